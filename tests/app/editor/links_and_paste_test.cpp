// What a stranger's entry or a pasted page can make the editor do: links
// open only what they say, and pasted HTML is bounded and loads nothing.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/editor/html_bounds.h"
#include "app/shell/main.h"
#include "app/widgets/message_bar.h"
#include "core/content/json_reader.h"
#include "support/app_test_support.h"
#include "support/editor_window.h"
#include "support/ui_watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace tallowmere::editor {
namespace {

using testing::waitUntil;

// Feeds links and clipboard HTML from outside into a real editor window and checks what gets
// opened, what lands in the document and what the message bar says. A test calls open() or
// openLink() first: until then controller_ and view_ are null, and message() reads through the
// window's app. Links are followed by a Ctrl+click and caught by a fake opener, while pastes go
// through the application clipboard. Tests that loop over cases reset the app after each one and
// open a new window for the next.
class OutsideContentTest : public ::testing::Test {
 protected:
  void open(const content::Json& operations) {
    window_.open(content::Document::fromJson(operations));
    controller_ = window_.controller;
    view_ = window_.view;
  }

  // An entry holding one link, "L", and a line break.
  void openLink(const std::string& href) {
    open(content::Json::array({{{"insert", "L"}, {"attributes", {{"link", href}}}},
                               {{"insert", "\n"}}}));
  }

  void ctrlClickFirstCharacter() {
    QTextCursor c(view_->document());
    c.setPosition(0);
    // cursorRect() is in viewport coordinates, so the click goes to the viewport; 3 pixels right
    // of the edge puts it on the character itself.
    const QRect r = view_->cursorRect(c);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(r.left() + 3, r.center().y()));
  }

  QString message() const { return window_.app->messageBar()->text(); }

  testing::EditorWindow window_;
  EditorController* controller_ = nullptr;
  EditorView* view_ = nullptr;
};

TEST_F(OutsideContentTest, LinksOpenOnlyWhatTheySay) {
  const std::string longLink = "https://example.com/" + std::string(2000, 'a');
  // An empty opened string means the href must come out unchanged. In mailto links the attach and
  // attachment parameters are dropped whatever their case, also when written as %61ttach or split
  // off by a semicolon; an https query keeps its attach. longLink has 20 + 2000 = 2020 characters
  // and is refused, while its first 2000 are just within the limit.
  struct Case {
    std::string href;
    const char* opened;  // null when nothing may be opened
    const char* message;
  } cases[] = {
      {"mailto:x@example.com?attach=/root/.ssh/id_rsa", "mailto:x@example.com", ""},
      {"mailto:x@example.com?subject=Hi&ATTACHMENT=%2Fetc%2Fpasswd&body=b",
       "mailto:x@example.com?subject=Hi&body=b", ""},
      {"MAILTO:x@example.com?%61ttach=/a;Attach=/b&cc=y@example.com",
       "mailto:x@example.com?cc=y@example.com", ""},
      {"https://example.com/?attach=1", "https://example.com/?attach=1", ""},
      {longLink, nullptr, "This link was not opened: it is longer than 2,000 characters"},
      {longLink.substr(0, 2000), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href.substr(0, 80));
    testing::FakeLinkOpener* opener = testing::installFakeLinkOpener();
    openLink(c.href);
    ctrlClickFirstCharacter();
    // A refused link gives no event to wait for, so a fixed pause lets a wrong launch show up.
    QTest::qWait(20);
    if (!c.opened) {
      EXPECT_TRUE(opener->launched.isEmpty());
    } else {
      ASSERT_EQ(opener->launched.size(), 1);
      const QString expected = *c.opened ? QString::fromLatin1(c.opened)
                                         : QString::fromStdString(c.href);
      EXPECT_EQ(opener->launched.front().toString(QUrl::FullyEncoded), expected);
    }
    EXPECT_EQ(message(), QString::fromLatin1(c.message));
    window_.app.reset();
  }
}

TEST_F(OutsideContentTest, ALinkNoProgramTakesSaysSo) {
  testing::FakeLinkOpener* opener = testing::installFakeLinkOpener();
  opener->launchAnswer = false;
  openLink("https://example.com/<b>x</b>");
  ctrlClickFirstCharacter();
  ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
  // The address appears as written, with its angle brackets neither escaped nor stripped.
  EXPECT_EQ(message(), QStringLiteral("No program could open this link: https://example.com/<b>x</b>"));
}

// times must not be negative, since the cast for reserve() would turn it into a huge size.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * std::size_t(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Each hostile page falls back to plain text with a message, and the window
// is never held up for long on the way.
TEST_F(OutsideContentTest, HugeOrDeepHtmlIsPastedAsPlainTextWithoutFreezing) {
  const QString fallback = QStringLiteral(
      "Pasted as plain text: the copied formatting is too large or too deeply nested");
  // The 65 spans are one level over the limit; with no plain form, the text comes from the HTML
  // with tags dropped and entities decoded. The last page is only two levels deep but has 80,000
  // pieces of 33 bytes, about 2.6 MB, so size alone rejects it.
  struct Case {
    const char* name;
    std::string html;
    const char* text;  // the clipboard's plain form; null when it has none
    QString pasted;
  } cases[] = {
      {"100,000 nested <b>", repeated("<b>", 100000) + "deep" + repeated("</b>", 100000),
       "deep", QStringLiteral("deep")},
      {"10,000 nested lists", repeated("<ul><li>", 10000) + "item", "item",
       QStringLiteral("item")},
      {"65 nested <span>, no plain form", repeated("<span>", 65) + "a &lt;b&gt; &amp; c",
       nullptr, QStringLiteral("a <b> & c")},
      {"over 2 MB", "<p>" + repeated("<span style=\"color:red\">w</span> ", 80000) + "</p>",
       "words", QStringLiteral("words")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(content::Json::array({{{"insert", "\n"}}}));
    auto* data = new QMimeData();
    data->setHtml(QString::fromStdString(c.html));
    if (c.text) data->setText(QString::fromLatin1(c.text));
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    // Started after the page is built, so that only the paste and the events after it are timed.
    testing::UiWatchdog watchdog;
    view_->paste();
    QTest::qWait(150);
    EXPECT_LT(watchdog.largestGapMs(), 100);
    EXPECT_EQ(view_->toPlainText(), c.pasted);
    EXPECT_EQ(message(), fallback);
    window_.app.reset();
  }
}

TEST_F(OutsideContentTest, PastedHtmlWithinBoundsKeepsItsFormatting) {
  // 64 levels is still read as HTML.
  open(content::Json::array({{{"insert", "\n"}}}));
  auto* data = new QMimeData();
  data->setHtml(QString::fromStdString(repeated("<span>", 63) + "<b>bold</b>"));
  QApplication::clipboard()->setMimeData(data);
  view_->paste();
  EXPECT_EQ(controller_->serialize(), R"([{"insert":"bold","attributes":{"bold":true}},{"insert":"\n"}])");
  EXPECT_EQ(message(), QString());
  // The second p and the second li each close the one before, giving p then li; br, img and the
  // self-closed x add no level.
  EXPECT_EQ(htmlNestingDepth(u"<p>a<p>b<li>c<li>d<br><img src=x><x/>"), 2);
  // Style content, tags inside a comment and a > inside a quoted attribute must not count, so the
  // depth stays 1.
  EXPECT_EQ(htmlNestingDepth(u"<style>b{}</style><!-- <b><b> --><b title='>'>x</b>"), 1);
}

// Qt's HTML reader opens the local files that a page names (style sheets,
// backgrounds); a paste opens none.
TEST_F(OutsideContentTest, PastedHtmlLoadsNoLocalFiles) {
  QTemporaryDir dir;
  const QString css = dir.filePath(QStringLiteral("private.css"));
  QFile file(css);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("p { font-weight: bold; font-style: italic; }");
  file.close();
  const QString url = QUrl::fromLocalFile(css).toString();
  open(content::Json::array({{{"insert", "\n"}}}));
  auto* data = new QMimeData();
  // The one style sheet is named in three ways: as a link, an import and a background image.
  data->setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                               "<style>@import url(%1);</style></head>"
                               "<body><p style=\"background-image: url(%1)\">plain</p></body></html>")
                    .arg(url));
  QApplication::clipboard()->setMimeData(data);
  view_->paste();
  // Had the sheet been read, the text would carry bold and italic.
  EXPECT_EQ(controller_->serialize(), R"([{"insert":"plain\n"}])");
}

}  // namespace
}  // namespace tallowmere::editor
