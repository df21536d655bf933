// The editing view as the user meets it: links, check boxes, list keys,
// paste, embeds and the resize handle.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/editor/image_store.h"
#include "app/editor/inline_video.h"
#include "app/shell/main.h"
#include "app/widgets/message_bar.h"
#include "support/app_test_support.h"
#include "support/editor_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <string>

namespace tallowmere::editor {
namespace {

using testing::waitUntil;

// Keeps the tests in terms of the stored JSON: they open an entry from it and compare serialize()
// with it.
content::Document parse(const std::string& json) {
  return content::Document::fromJson(content::readJson(json));
}

// Drives a real view in a window by mouse and keyboard, and checks the outcome mostly through the
// controller's serialized text. Offsets in the tests are document positions, where an embed and a
// line break each count as one.
class EditorViewTest : public ::testing::Test {
 protected:
  // Can be called again within a test to start from fresh text. controller_ and view_ are read
  // anew each time, so pointers or rectangles taken before the call should not be used after it.
  void open(const std::string& stored) {
    window_.open(parse(stored));
    controller_ = window_.controller;
    view_ = window_.view;
  }

  // A point inside the character at position, in viewport coordinates.
  QPoint pointAt(int position) const {
    // A separate cursor, so that working out the point does not move the one in the view.
    // cursorRect() lies at the character's left edge; three pixels further right is inside it, yet
    // near enough to that edge for a click to put the cursor at this same position.
    QTextCursor c(view_->document());
    c.setPosition(position);
    const QRect r = view_->cursorRect(c);
    return QPoint(r.left() + 3, r.center().y());
  }

  QString message() const { return window_.app->messageBar()->text(); }

  testing::EditorWindow window_;
  // Both are borrowed from window_ and stay null until open() has been called.
  EditorController* controller_ = nullptr;
  EditorView* view_ = nullptr;
};

// The words start at 0 (web), 4 (mail), 9 (script) and 16 (file), so the clicks at 1, 5, 10 and 18
// each land inside one of them.
TEST_F(EditorViewTest, LinksOpenOnlyWithCtrlClickAndOnlyForWebAndMail) {
  // Put in place before any click, so that links are recorded in launched instead of being opened
  // on the machine running the test.
  testing::FakeLinkOpener* opener = testing::installFakeLinkOpener();
  open(
      R"x([{"insert":"web","attributes":{"link":"https://example.com/a"}},{"insert":" "},{"insert":"mail","attributes":{"link":"mailto:me@example.com"}},{"insert":" "},{"insert":"script","attributes":{"link":"javascript:alert(1)"
}
},{"insert":" "},{"insert":"file","attributes":{"link":"file:///etc/passwd"}},{"insert":"\n"}])x");
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(1));
  EXPECT_TRUE(opener->launched.isEmpty());
  EXPECT_EQ(controller_->extentOffset(), 1);  // a plain click places the cursor

  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(1));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(5));
  EXPECT_EQ(opener->launched, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                           QUrl(QStringLiteral("mailto:me@example.com"))}));

  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(10));
  EXPECT_EQ(message(),
            QStringLiteral("This link was not opened: javascript links are not supported"));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(18));
  EXPECT_EQ(message(), QStringLiteral("This link was not opened: file links are not supported"));
  // The two refused links added nothing to the two that were opened.
  EXPECT_EQ(opener->launched.size(), 2);
}

TEST_F(EditorViewTest, CheckBoxesTickOnClickAndWithCtrlEnter) {
  open(
      R"x([{"insert":"task"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])x");
  // The box sits in the margin left of the line's first character, so it is reached by going 14
  // pixels left from a point in the text.
  const QPoint text = pointAt(0);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, text - QPoint(14, 0));
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"task"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])x");
  // Position 6 is inside "done", which covers 5 to 8. Ctrl+Enter must tick or untick that line
  // without adding a line break, and leave the first line alone.
  controller_->setSelection(6, 6);
  QTest::keyClick(view_, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"task"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"done"},{"insert":"\n","attributes":{"list":"unchecked"}}])x");
  // A click on the text itself only moves the cursor.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(2));
  EXPECT_EQ(controller_->extentOffset(), 2);
  EXPECT_EQ(controller_->selectionAttributes()["list"], "checked");
}

// The keys are sent one after another to the same entry, so each step depends on the text and
// cursor left by the one before.
TEST_F(EditorViewTest, ListKeys) {
  open(
      R"x([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"plain\n"}])x");
  controller_->setSelection(3, 3);
  QTest::keyClick(view_, Qt::Key_Tab);
  EXPECT_EQ(controller_->selectionAttributes()["indent"], 1);
  QTest::keyClick(view_, Qt::Key_Backtab, Qt::ShiftModifier);
  // Back at the outermost level the attribute is gone, not zero; a missing key compares equal to
  // nullptr.
  EXPECT_EQ(controller_->selectionAttributes()["indent"], nullptr);

  // Enter continues the list; Enter on the new empty item ends the list.
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClicks(view_, QStringLiteral("two"));
  QTest::keyClick(view_, Qt::Key_Return);
  // The first Enter after "two" makes an empty item. This second one turns it into a plain line
  // instead of adding another, so "after" is typed outside the list.
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClicks(view_, QStringLiteral("after"));
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"after\nplain\n"}])x");

  // Tab outside a list is a tab character; Backspace at the start of a list
  // line takes it out of the list.
  controller_->setSelection(8, 8);
  QTest::keyClick(view_, Qt::Key_Tab);
  controller_->setSelection(4, 4);
  // The line break before "two" has to stay: what Backspace removes here is the line's list
  // attribute.
  QTest::keyClick(view_, Qt::Key_Backspace);
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two\n\tafter\nplain\n"}])x");
}

TEST_F(EditorViewTest, TypedTextTakesNothingFromAnEmbedOrAStandIn) {
  // (The image is a link; text typed after it is past the link's end.)
  open(
      R"x([{"insert":{"image":"/none.png"},"attributes":{"style":"width: 40px; height: 30px; ","link":"https://l"}},{"insert":"a\r"},{"insert":"\n"}])x");
  // Right after the image, whose format carries its style and link. Typed text normally takes the
  // format of the character before it, which here would make the "x" part of the link.
  controller_->setSelection(1, 1);
  QTest::keyClicks(view_, QStringLiteral("x"));
  // With the "x" in, the positions are image 0, x 1, a 2, carriage return 3, so 4 is just past the
  // carriage return. The "y" must be saved as itself and not as another carriage return.
  controller_->setSelection(4, 4);
  QTest::keyClicks(view_, QStringLiteral("y"));
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":{"image":"/none.png"},"attributes":{"style":"width: 40px; height: 30px; ","link":"https://l"}},{"insert":"xa\ry\n"}])x");
}

// Typed text joins a link only between two of its characters: at its end,
// and on a new line after it, it is plain.
TEST_F(EditorViewTest, TypingAtTheEndOfALinkIsPlainText) {
  const std::string linked =
      R"x([{"insert":"Visit "},{"insert":"https://example.net","attributes":{"link":"https://example.net","bold":true}},{"insert":"\n"}])x";
  open(linked);
  // "Visit " has 6 characters and the address 19, so 25 is the end of the link.
  controller_->setSelection(25, 25);
  QTest::keyClicks(view_, QStringLiteral(" after"));
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClicks(view_, QStringLiteral("Next"));
  // Other attributes carry on as typing always does.
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"Visit "},{"insert":"https://example.net","attributes":{"link":"https://example.net","bold":true}},{"insert":" after","attributes":{"bold":true}},{"insert":"\n"},{"insert":"Next","attributes":{"bold":true}},{"insert":"\n"}])x");

  // Inside the link, and on a link that starts its line, typing in the middle
  // stays in the link; just before it, it does not.
  open(linked);
  controller_->setSelection(10, 10);
  QTest::keyClicks(view_, QStringLiteral("s"));
  // Position 6 is the boundary before the link. The "<" goes with the plain text to its left and
  // takes neither the link nor the bold.
  controller_->setSelection(6, 6);
  QTest::keyClicks(view_, QStringLiteral("<"));
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"Visit <"},{"insert":"httpss://example.net","attributes":{"link":"https://example.net","bold":true}},{"insert":"\n"}])x");
}

// The brackets show where the pasted text joins what was there. The "[" ends up on the heading's
// line with the first pasted line, and the "]" on a line of its own after the list item.
TEST_F(EditorViewTest, PastingHtmlKeepsWhatEntriesCanHold) {
  open(R"x([{"insert":"[]\n"}])x");
  controller_->setSelection(1, 1);
  auto* html = new QMimeData();
  // Mixes markup an entry has attributes for with some that is dropped: the span's colour and
  // size, the embedded data image and the script, whose text must not turn up either.
  html->setHtml(QStringLiteral(
      "<h2>Title</h2><p><b>bold</b> <span style='color:#ff0000;font-size:30px'>red</span> "
      "H<sub>2</sub>O <a href='https://example.com'>site</a> <code>x</code></p>"
      "<ul><li>item</li></ul><img src='data:image/png;base64,AAAA'><script>alert(1)</script>"));
  // The clipboard takes ownership of the data, so nothing is deleted here.
  QApplication::clipboard()->setMimeData(html);
  view_->paste();
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"[Title"},{"insert":"\n","attributes":{"header":2}},{"insert":"bold","attributes":{"bold":true}},{"insert":" red H"},{"insert":"2","attributes":{"script":"sub"}},{"insert":"O "},{"insert":"site","attributes":{"link":"https://example.com"}},{"insert":" "},{"insert":"x","attributes":{"code":true}},{"insert":"\nitem"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"]\n"}])x");
}

TEST_F(EditorViewTest, CopyAndPasteInsideTheEditorKeepsEverything) {
  const std::string stored =
      R"x([{"insert":"a"},{"insert":"b","attributes":{"x-unknown":[1.0],"bold":"yes"}},{"insert":{"formula":"x"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"checked","align":"r"}},{"insert":"d\n"}])x";
  open(stored);
  // The positions are a 0, b 1, formula 2, c 3, line break 4, d 5. The selection takes in the line
  // break, so the line's list and "align" attributes are copied as well.
  controller_->setSelection(1, 5);
  view_->copy();
  controller_->setSelection(6, 6);
  view_->paste();
  // The pasted line break ends the line that began with "d", so that line becomes the checked item
  // and an empty plain line is left behind it. Values must survive exactly: 1.0 is not to become
  // 1, nor "yes" to become true.
  EXPECT_EQ(
      controller_->serialize(),
      R"x([{"insert":"a"},{"insert":"b","attributes":{"x-unknown":[1.0],"bold":"yes"}},{"insert":{"formula":"x"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"checked","align":"r"}},{"insert":"d"},{"insert":"b","attributes":{"x-unknown":[1.0],"bold":"yes"}},{"insert":{"formula":"x"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"checked","align":"r"}},{"insert":"\n"}])x");
}

// Each pasted piece is converted on its own: a U+FEFF starting one stays.
TEST_F(EditorViewTest, PastedPiecesKeepALeadingZeroWidthNoBreakSpace) {
  open(
      "[{\"insert\":\"\uFEFFa\"},{\"insert\":\"\uFEFFb\",\"attributes\":{\"bold\":true}},"
      "{\"insert\":\"\\n\uFEFFc\\n\"}]");
  // Each U+FEFF counts as a character, so the text before the last line break is 7 long. The paste
  // goes right behind it, where the "c" and the first pasted piece join into one plain run.
  controller_->setSelection(0, 7);
  view_->copy();
  controller_->setSelection(7, 7);
  view_->paste();
  EXPECT_EQ(controller_->serialize(),
            "[{\"insert\":\"\uFEFFa\"},{\"insert\":\"\uFEFFb\",\"attributes\":{\"bold\":true}},"
            "{\"insert\":\"\\n\uFEFFc\uFEFFa\"},{\"insert\":\"\uFEFFb\",\"attributes\":{\"bold\":"
            "true}},{\"insert\":\"\\n\uFEFFc\\n\"}]");
}

// The view does not insert a pasted picture itself. It hands it on through imagePasted, and the
// document stays as it was.
TEST_F(EditorViewTest, APastedImageGoesToTheOwner) {
  open(R"x([{"insert":"\n"}])x");
  QSignalSpy pasted(view_, &EditorView::imagePasted);
  auto* data = new QMimeData();
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  data->setImageData(image);
  QApplication::clipboard()->setMimeData(data);
  view_->paste();
  // An ASSERT, since front() on an empty list below would be undefined.
  ASSERT_EQ(pasted.size(), 1);
  EXPECT_EQ(pasted.front().front().value<QImage>().size(), QSize(8, 6));
  EXPECT_EQ(controller_->serialize(), R"x([{"insert":"\n"}])x");
}

TEST_F(EditorViewTest, ImagesDecodeAtTheirDrawnSize) {
  QTemporaryDir dir;
  const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
  QImage big(2400, 1600, QImage::Format_RGB32);
  big.fill(QColor(30, 120, 200));
  ASSERT_TRUE(big.save(photo, "JPEG"));
  // No file is made under this name, so the store has to report it as missing.
  const QString missing = dir.filePath(QStringLiteral("gone.png"));
  open("[{\"insert\":{\"image\":\"" + photo.toStdString() + "\"}},{\"insert\":{\"image\":\"" +
       missing.toStdString() +
       "\"}},{\"insert\":{\"image\":\"ftp://example.com/a.png\"}},{\"insert\":\"\\n\"}]");
  // Connected after open(), so that it counts changes caused by images arriving and not the
  // loading of the entry.
  QSignalSpy changes(controller_, &EditorController::contentChanged);
  ImageStore& store = ImageStore::instance();
  ASSERT_TRUE(waitUntil([&] { return store.status(photo) == ImageStore::Status::Ready; }));
  EXPECT_EQ(store.naturalSize(photo), QSize(2400, 1600));
  EXPECT_TRUE(waitUntil([&] { return store.status(missing) == ImageStore::Status::Missing; }));
  EXPECT_EQ(store.status(QStringLiteral("ftp://example.com/a.png")),
            ImageStore::Status::NotFetched);

  // Laid out to fit the width, and decoded at that size, not at 2400 x 1600.
  QRectF drawn;
  // The layout follows once the picture's size is known. The picture is 2400 wide, so a width
  // between 0 and 800 means that it has been fitted to the page.
  ASSERT_TRUE(waitUntil([&] {
    drawn = view_->embedRect(0);
    return drawn.width() > 0 && drawn.width() < 800;
  }));
  EXPECT_NEAR(drawn.height() / drawn.width(), 1600.0 / 2400.0, 0.01);
  view_->viewport()->repaint();
  QImage decoded;
  // The width can still change once (a scroll bar appearing): until the
  // decode for the final width lands, the store hands out the earlier one.
  ASSERT_TRUE(waitUntil([&] {
    view_->viewport()->repaint();
    drawn = view_->embedRect(0);
    // Asks for the size in device pixels, which is what painting needs: an image drawn 600 wide on
    // a screen with ratio 2 is wanted at 1200. The comparison below allows one pixel for rounding.
    decoded = store.image(photo, (drawn.size() * view_->devicePixelRatioF()).toSize());
    return !decoded.isNull() &&
           std::abs(decoded.width() - drawn.width() * view_->devicePixelRatioF()) <= 1;
  })) << decoded.width() << " decoded for " << drawn.width() << " drawn";
  EXPECT_LT(decoded.width(), 2400);
  EXPECT_EQ(view_->embedRect(1).height(), 56);  // the box naming the missing file
  EXPECT_EQ(changes.size(), 0);                 // loading and laying out images is no edit
  // Qt itself never read the file (it would have read it whole).
  EXPECT_FALSE(
      controller_->document()->resource(QTextDocument::ImageResource, QUrl(photo)).isValid());
}

TEST_F(EditorViewTest, TheHandleResizesTheSelectedImage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.png"));
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(path));
  open("[{\"insert\":{\"image\":\"" + path.toStdString() +
       "\"},\"attributes\":{\"style\":\"border: 1px; \"}},{\"insert\":\"\\n\"}]");
  // The picture is narrow enough to be shown at its natural width. The rectangle must not be taken
  // before that, or the corner worked out from it would miss the handle.
  ASSERT_TRUE(waitUntil([&] { return view_->embedRect(0).width() == 400; }));
  const QRectF rect = view_->embedRect(0);
  // The handle belongs to a selected embed, so the image is selected by a click before the drag.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center().toPoint());
  EXPECT_EQ(view_->selectedEmbed(), 0);
  // One pixel inside the corner, where a press takes hold of the handle.
  const QPoint corner = rect.bottomRight().toPoint() - QPoint(1, 1);
  const QPoint target = corner - QPoint(200, 0);
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, corner);
  QTest::mouseMove(view_->viewport(), target);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, target);
  // The aspect is kept; other style pairs stay.
  const double width = target.x() - rect.left();
  // The new width runs from the image's left edge to the pointer, so it is not simply 400 - 200.
  // With the left edge at 10, the corner is at 409 and the target at 209, which gives a width of
  // 199 and a height of 200 * 199 / 400 = 99.5, rounded to 100.
  const long w = std::lround(width);
  const long h = std::lround(rect.height() * width / rect.width());
  EXPECT_EQ(controller_->serialize(),
            "[{\"insert\":{\"image\":\"" + path.toStdString() +
                "\"},\"attributes\":{\"style\":\"border: 1px; width: " + std::to_string(w) +
                "px; height: " + std::to_string(h) + "px; \"}},{\"insert\":\"\\n\"}]");
  EXPECT_TRUE(waitUntil([&] { return view_->embedRect(0).width() == w; }));
}

// The outline and handle of a selected embed come with a selection made with
// the keyboard and go with it, now that moving the cursor no longer repaints
// the whole page: what the window shows (not a fresh repaint) is checked.
TEST_F(EditorViewTest, TheOutlineComesAndGoesWithTheSelection) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.png"));
  QImage image(300, 150, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(path));
  open("[{\"insert\":\"ab\"},{\"insert\":{\"image\":\"" + path.toStdString() +
       "\"}},{\"insert\":\"cd\\n\"}]");
  view_->setFocus();
  ASSERT_TRUE(waitUntil([&] { return view_->embedRect(2).width() == 300; }));
  const QColor highlight = view_->palette().color(QPalette::Highlight);
  // The window as shown, inside the handle just outside the image's corner.
  const auto shown = [&] {
    // Lets pending paint events reach the screen first.
    QTest::qWait(50);
    // The handle reaches a little beyond the image, so this point shows the handle's colour and
    // not the dark green of the picture.
    const QPoint corner = view_->embedRect(2).bottomRight().toPoint() + QPoint(3, 3);
    const QPoint inWindow = view_->viewport()->mapTo(view_->window(), corner);
    // Reads the pixels from the screen. Rendering the widget into an image would paint it anew and
    // hide an area that was not updated.
    const QImage window = view_->screen()->grabWindow(view_->window()->winId()).toImage();
    // The grabbed image is in device pixels, so the window coordinates are scaled to match.
    return window.pixelColor(inWindow * window.devicePixelRatio());
  };
  QTextCursor cursor = view_->textCursor();
  // Position 2 is just before the image. With nothing selected there must be no handle yet.
  cursor.setPosition(2);
  view_->setTextCursor(cursor);
  EXPECT_NE(shown(), highlight);
  // Extends the selection from 2 to 3, which is exactly the image.
  QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(view_->selectedEmbed(), 2);
  EXPECT_EQ(shown(), highlight);
  // Without Shift the key drops the selection, so no embed is selected (-1) and the handle must be
  // gone from the screen.
  QTest::keyClick(view_, Qt::Key_Right);
  EXPECT_EQ(view_->selectedEmbed(), -1);
  EXPECT_NE(shown(), highlight);
}

TEST_F(EditorViewTest, VideosPlayOnlyWhenClicked) {
  // One local path that does not exist and one address with a scheme that is not played. Each has
  // to be marked as failed on the click, before a player is made.
  open(
      R"x([{"insert":{"video":"/no/such/clip.mp4"}},{"insert":{"video":"rtsp://example.com/v"}},{"insert":"\n"}])x");
  QTest::qWait(50);
  EXPECT_EQ(view_->video()->player(), nullptr);  // nothing starts by itself
  const QRectF first = view_->embedRect(0);
  ASSERT_GT(first.width(), 0);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, first.center().toPoint());
  EXPECT_TRUE(view_->video()->hasFailed(QStringLiteral("/no/such/clip.mp4")));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    view_->embedRect(1).center().toPoint());
  EXPECT_TRUE(view_->video()->hasFailed(QStringLiteral("rtsp://example.com/v")));
  EXPECT_EQ(view_->video()->player(), nullptr);  // neither was ever handed to the player
}

// Styled after the first layout, every styled line would be laid out a
// second time, one by one: seconds for a long entry.
TEST_F(EditorViewTest, LineStylesAreInPlaceBeforeTheFirstLayout) {
  EditorController controller(parse(
      R"x([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"x","attributes":{"size":"huge"}},{"insert":"\n"}])x"));
  // Built without the test's window and not shown, so the formats found below were set while the
  // view was constructed.
  EditorView view(&controller);
  const QTextBlock title = view.document()->firstBlock();
  // The styles are the extra formats on each block's QTextLayout, not character formats in the
  // document. An ASSERT, as front() below needs at least one.
  ASSERT_FALSE(title.layout()->formats().isEmpty());
  EXPECT_EQ(title.layout()->formats().front().format.fontWeight(), QFont::Bold);
  // The second line has no line attribute; its format comes from the "huge" text size.
  EXPECT_FALSE(title.next().layout()->formats().isEmpty());
}

// A screen reader's view of the text: the characters, the caret, and per
// run the attributes that say what the text alone does not.
TEST_F(EditorViewTest, TheAccessibleTextTellsTheStructure) {
  open(
      R"x([{"insert":"Title"},{"insert":"\n","attributes":{"header":2}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":{"image":"/home/me/media/garden.jpg"}},{"insert":"see "},{"insert":"this","attributes":{"link":"https://example.net/a;b","bold":true}},{"insert":{"image":"https://example.org/x.png"}},{"insert":"\n"}])x");
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view_);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Entry text"));
  QAccessibleTextInterface* text = face->textInterface();
  ASSERT_NE(text, nullptr);
  // Lines are parted by "\n" here, although QTextDocument itself uses U+2029 between blocks.
  EXPECT_EQ(text->text(0, 10), QStringLiteral("Title\ndone"));
  // QTextDocument counts the final paragraph separator, which a reader is not told about.
  EXPECT_EQ(text->characterCount(), view_->document()->characterCount() - 1);
  controller_->setSelection(7, 7);
  EXPECT_EQ(text->cursorPosition(), 7);

  // One offset with what its attributes must and must not hold. Entries in has are matched as
  // whole name and value pairs, those in hasNot as plain substrings.
  struct Case {
    int offset;
    QStringList has;
    QStringList hasNot;
  };
  // The six lines before it make this 28. "see " follows at 29 to 32, "this" at 33 to 36 and the
  // second image at 37, which is where image + 5 and image + 9 come from.
  const int image = static_cast<int>(QStringLiteral("Title\ndone\ntodo\ndot\none\ntwo\n").size());
  // Colons and semicolons part the names, values and pairs, so inside a value they are written as
  // %3A and %3B. A picture from disk is told by its file name alone, without its folders; one from
  // the web by its whole address.
  const Case cases[] = {
      {1, {"heading-level:2"}, {"list-style"}},
      {7, {"list-style:check", "checked:true"}, {"heading-level"}},
      {12, {"list-style:check", "checked:false"}, {}},
      {16, {"list-style:bullet"}, {"checked"}},
      {20, {"list-style:ordered", "list-number:1"}, {}},
      {24, {"list-style:ordered", "list-number:2"}, {}},
      {image, {"image:garden.jpg"}, {"media"}},
      {image + 5, {"link:https%3A//example.net/a%3Bb", "font-weight:bold"}, {}},
      {image + 9, {"image:https%3A//example.org/x.png"}, {}},
  };
  for (const Case& c : cases) {
    int start = -1, end = -1;
    const QString attributes = text->attributes(c.offset, &start, &end);
    SCOPED_TRACE(c.offset);
    SCOPED_TRACE(attributes.toStdString());
    // With a semicolon put at both ends, a part matches complete pairs only: "list-number:1" is
    // not found in "list-number:12".
    for (const QString& part : c.has)
      EXPECT_TRUE((QLatin1Char(';') + attributes).contains(QLatin1Char(';') + part + QLatin1Char(';')))
          << part.toStdString();
    for (const QString& part : c.hasNot) EXPECT_FALSE(attributes.contains(part)) << part.toStdString();
    // start and end bound the run as a half-open range, which must contain the offset asked about.
    EXPECT_LE(start, c.offset);
    EXPECT_GT(end, c.offset);
  }
  // An image is a run of its own.
  int start = -1, end = -1;
  // The text right after it has different attributes, so the run must end after the image's single
  // character.
  text->attributes(image, &start, &end);
  EXPECT_EQ(start, image);
  EXPECT_EQ(end, image + 1);

  // Editing through the reader goes through the document's own edits.
  QAccessibleEditableTextInterface* editable = face->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // Text put in at the very start must join the heading's first run, so that "My Title" is saved
  // as one piece.
  editable->insertText(0, QStringLiteral("My "));
  // rfind() with position 0 can match at the start alone, so this is a test for a prefix.
  EXPECT_TRUE(controller_->serialize().rfind(R"x([{"insert":"My Title"})x", 0) == 0) << controller_->serialize();
  EXPECT_TRUE(controller_->canUndo());
}

// The controller and the view each keep a selection. A change on either side must show on the
// other, with the base as the cursor's anchor and the extent as its position.
TEST_F(EditorViewTest, SelectionFollowsBothWays) {
  open(R"x([{"insert":"hello world\n"}])x");
  controller_->setSelection(2, 7);
  EXPECT_EQ(view_->textCursor().anchor(), 2);
  EXPECT_EQ(view_->textCursor().position(), 7);
  // textCursor() returns a copy, so moving it has no effect on the view until it is set back.
  QTextCursor c = view_->textCursor();
  c.setPosition(9);
  view_->setTextCursor(c);
  EXPECT_EQ(controller_->baseOffset(), 9);
  EXPECT_EQ(controller_->extentOffset(), 9);
  QTest::keyClicks(view_, QStringLiteral("X"));
  // "hello wor" is nine characters, so the "X" goes in at 9 and the controller must follow the
  // cursor to 10.
  EXPECT_EQ(controller_->extentOffset(), 10);
  EXPECT_EQ(controller_->serialize(), R"x([{"insert":"hello worXld\n"}])x");
}

}  // namespace
}  // namespace tallowmere::editor
