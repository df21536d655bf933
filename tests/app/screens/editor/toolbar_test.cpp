/*
 * Drives the editor page's toolbar, shortcuts and dialogs with simulated clicks and keys, and
 * reads the outcome back mostly as the JSON that the controller serializes. The tests of
 * formatting, links and media start from a page with "abc" selected, so a command has text to act
 * on. An attribute on text splits "abc" from its newline, while an attribute of the line sits on
 * the newline's own insert. The JSON is compared as an exact string, so the order of keys and the
 * way inserts are split count as well. The last test opens its own two-line page and follows the
 * keyboard focus, each step starting where the one before left off.
 */
#include "editor_fixture.h"

#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/insert_media_dialog.h"
#include "app/screens/editor/link_dialog.h"
#include "app/widgets/modal_barrier.h"

#include <QColorDialog>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Tests with a table call openSelected() again for each case, so formatting written by one case is
// not there for the next.
class ToolbarTest : public EditorFixture {
 protected:
  // A page holding "abc" with all of it selected.
  EntryEditorScreen* openSelected() {
    EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"abc\n"}])"), QStringLiteral("T"));
    // Offsets 0 to 3 take in the three letters but not the newline at 3. That is why the expected
    // text for inline formats has a separate, unformatted "\n".
    page->controller()->setSelection(0, 3);
    page->editorView()->setFocus();
    return page;
  }
};

// The second click relies on the selection outliving the first one: it has to act on the same
// three letters to undo what was written.
TEST_F(ToolbarTest, EachButtonWritesItsAttributeAndTogglesBack) {
  struct Case {
    const char* button;
    const char* expected;
  };
  // The first seven cases format the letters, the last five the line, whose attribute is stored on
  // the newline. A new check list item starts as "unchecked".
  const Case cases[] = {
      {"boldButton", R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])"},
      {"italicButton", R"([{"insert":"abc","attributes":{"italic":true}},{"insert":"\n"}])"},
      {"underlineButton", R"([{"insert":"abc","attributes":{"underline":true}},{"insert":"\n"}])"},
      {"strikeButton", R"([{"insert":"abc","attributes":{"strike":true}},{"insert":"\n"}])"},
      {"codeButton", R"([{"insert":"abc","attributes":{"code":true}},{"insert":"\n"}])"},
      {"subscriptButton", R"([{"insert":"abc","attributes":{"script":"sub"}},{"insert":"\n"}])"},
      {"superscriptButton",
       R"([{"insert":"abc","attributes":{"script":"super"}},{"insert":"\n"}])"},
      {"orderedListButton",
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
      {"bulletListButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
      {"checkListButton",
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"unchecked"}}])"},
      {"codeBlockButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"code-block":true}}])"},
      {"quoteButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"blockquote":true}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EntryEditorScreen* page = openSelected();
    QToolButton* button = page->toolbar()->button(QString::fromLatin1(c.button));
    // An assertion ends the whole test, not just this case, because the next lines use the
    // pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
    EXPECT_TRUE(button->isChecked());  // lit at the cursor
    QTest::mouseClick(button, Qt::LeftButton);
    // Going back means more than dropping the attribute: the two inserts must be joined into one
    // again, or the strings differ.
    EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
    EXPECT_FALSE(button->isChecked());
  }
}

// Unlike the buttons, a drop-down is told its value by position, so reordering the entries of a
// box breaks these cases.
TEST_F(ToolbarTest, DropDownsWriteTheirValuesAndShowTheLine) {
  struct Case {
    const char* box;
    int index;
    const char* expected;
  };
  // The index is not the value: entry 1 of the header box writes header 2, and entry 3 is plain
  // text. Cases that expect plain text start from an unformatted page, so they show that the entry
  // adds no attribute.
  const Case cases[] = {
      {"headerBox", 1, R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":2}}])"},
      {"headerBox", 3, R"([{"insert":"abc\n"}])"},
      {"fontFamilyBox", 2, R"([{"insert":"abc","attributes":{"font":"serif"}},{"insert":"\n"}])"},
      {"fontFamilyBox", 8,
       R"([{"insert":"abc","attributes":{"font":"roboto-mono"}},{"insert":"\n"}])"},
      {"fontSizeBox", 3, R"([{"insert":"abc","attributes":{"size":"huge"}},{"insert":"\n"}])"},
      {"fontSizeBox", 0, R"([{"insert":"abc\n"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index));
    EntryEditorScreen* page = openSelected();
    auto* box = page->toolbar()->findChild<QComboBox*>(QString::fromLatin1(c.box));
    ASSERT_NE(box, nullptr);
    // Emitting the signal stands in for a user's choice. It does not move the box's own index, so
    // the check of currentIndex() below shows that the toolbar set the box from the line.
    box->activated(c.index);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
    EXPECT_EQ(box->currentIndex(), c.index);
  }
}

TEST_F(ToolbarTest, KeyboardShortcutsFormat) {
  // Both tables share this type; a key is paired with its modifiers because the same key can mean
  // two things, as Ctrl+= for subscript and Ctrl+Shift+= for superscript.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  };
  // The list keys are sent as digits with Shift held, not as the symbols a keyboard layout may put
  // there.
  const Case cases[] = {
      {Qt::Key_B, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])"},
      {Qt::Key_I, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"italic":true}},{"insert":"\n"}])"},
      {Qt::Key_U, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"underline":true}},{"insert":"\n"}])"},
      {Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
      {Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
      {Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"unchecked"}}])"},
      {Qt::Key_1, Qt::ControlModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":1}}])"},
      {Qt::Key_3, Qt::ControlModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":3}}])"},
  };
  // The commands that had only a button.
  const Case moreCases[] = {
      {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc","attributes":{"strike":true}},{"insert":"\n"}])"},
      {Qt::Key_E, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"code":true}},{"insert":"\n"}])"},
      {Qt::Key_Equal, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"script":"sub"}},{"insert":"\n"}])"},
      {Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc","attributes":{"script":"super"}},{"insert":"\n"}])"},
      // With Shift held a US keyboard sends the shifted symbol.
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc","attributes":{"script":"super"}},{"insert":"\n"}])"},
      {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"code-block":true}}])"},
      {Qt::Key_BracketRight, Qt::ControlModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"indent":1}}])"},
  };
  for (const Case& c : cases) {
    // The expected JSON serves as the label of the case, since a key code would say little in a
    // failure message.
    SCOPED_TRACE(c.expected);
    EntryEditorScreen* page = openSelected();
    // The key goes to the text view, where the focus is while writing, so the shortcut has to work
    // from there and not just from the toolbar.
    QTest::keyClick(page->editorView(), c.key, c.modifiers);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
  }
  for (const Case& c : moreCases) {
    SCOPED_TRACE(c.expected);
    EntryEditorScreen* page = openSelected();
    QTest::keyClick(page->editorView(), c.key, c.modifiers);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
  }
  EntryEditorScreen* page = openSelected();
  // Ctrl+2 makes the line a heading and Ctrl+0 takes it back to plain text. Only the end state is
  // compared, which must be a single insert again.
  QTest::keyClick(page->editorView(), Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(page->editorView(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
}

// Follows a half-transparent colour from the dialog into the stored attribute.
TEST_F(ToolbarTest, ColourKeepsItsAlpha) {
  EntryEditorScreen* page = openSelected();
  QTest::mouseClick(page->toolbar()->button(QStringLiteral("textColorButton")), Qt::LeftButton);
  auto* dialog = findDialog<QColorDialog>(QStringLiteral("colorDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  // Blocks the window without the toolkit's modality, so the window can
  // still be closed while it is open.
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  // With no modal window known to the toolkit, the barrier is what keeps input from the page, so
  // both checks belong together.
  EXPECT_TRUE(ModalBarrier::blocks(page->window()));
  // QColor takes red, green, blue, alpha, but the attribute is written alpha first in capitals: 21
  // 96 f3 with alpha 80 becomes "#802196F3".
  dialog->setCurrentColor(QColor(0x21, 0x96, 0xf3, 0x80));
  // Accepting must apply the colour before it returns, as the document is read right after without
  // waiting.
  dialog->accept();
  EXPECT_EQ(page->controller()->serialize(),
            R"([{"insert":"abc","attributes":{"color":"#802196F3"}},{"insert":"\n"}])");
}

TEST_F(ToolbarTest, LinkDialogSetsAndRemovesTheLink) {
  EntryEditorScreen* page = openSelected();
  QTest::keyClick(page->editorView(), Qt::Key_K, Qt::ControlModifier);
  auto* dialog = findDialog<LinkDialog>(QStringLiteral("linkDialog"));
  ASSERT_NE(dialog, nullptr);
  // The address contains a space on purpose: it must be stored as typed, not percent-encoded or
  // cut at the space.
  QTest::keyClicks(dialog->field(), QStringLiteral("https://example.org/a b"));
  QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
  EXPECT_EQ(
      page->controller()->serialize(),
      R"([{"insert":"abc","attributes":{"link":"https://example.org/a b"}},{"insert":"\n"}])");

  // From a cursor inside the link, the whole link is edited.
  page->controller()->setSelection(1, 1);
  // The cursor stands between "a" and "b" with nothing selected, so the command has to find the
  // link's extent, 0 to 3, by itself.
  QTest::keyClick(page->editorView(), Qt::Key_K, Qt::ControlModifier);
  dialog = findDialog<LinkDialog>(QStringLiteral("linkDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->field()->text(), QStringLiteral("https://example.org/a b"));
  // Removing must clear all three letters. If it worked from the cursor alone, part of "abc" would
  // keep the link and the text would stay split.
  QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
}

// The selected letters are replaced by the embed, and the newline that ends the line stays behind
// as its own insert.
TEST_F(ToolbarTest, InsertButtonsPutTheSourceInPlaceOfTheSelection) {
  struct Case {
    const char* button;
    bool fromLibrary;
    const char* expected;
  };
  // The same picture path goes through both buttons, which shows that the button and not the file
  // extension decides between image and video. The link case keeps its query, "?a=1".
  const Case cases[] = {
      {"insertImageButton", true, R"([{"insert":{"image":"/pictures/Cat.PNG"}},{"insert":"\n"}])"},
      {"insertVideoButton", true, R"([{"insert":{"video":"/pictures/Cat.PNG"}},{"insert":"\n"}])"},
      {"insertImageButton", false,
       R"([{"insert":{"image":"http://example.org/x.png?a=1"}},{"insert":"\n"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EntryEditorScreen* page = openSelected();
    QTest::mouseClick(page->toolbar()->button(QString::fromLatin1(c.button)), Qt::LeftButton);
    auto* dialog = findDialog<InsertMediaDialog>(QStringLiteral("insertMediaDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cameraButton()->isEnabled());
    if (c.fromLibrary) {
      // The answer is queued before the click, so that it is ready when a file is asked for.
      dialogs_->nextOpen.push_back(QStringLiteral("/pictures/Cat.PNG"));
      QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    } else {
      QTest::keyClicks(dialog->linkField(), QStringLiteral("http://example.org/x.png?a=1"));
      // Return in the field confirms the link, so no button is needed on this path.
      QTest::keyClick(dialog->linkField(), Qt::Key_Return);
    }
    // The insert may come after the click or key has returned, so the document is polled for up to
    // two seconds. On a timeout the message shows what it held instead.
    ASSERT_TRUE(
        waitUntil([page, &c] { return page->controller()->serialize() == c.expected; }, 2000))
        << page->controller()->serialize();
    EXPECT_TRUE(QDir(mediaFolder()).isEmpty());  // not copied
  }
}

// Every command has its keys in its tooltip; the name alone is what a
// screen reader says.
TEST_F(ToolbarTest, TooltipsShowTheKeys) {
  const std::pair<const char*, const char*> buttons[] = {
      {"strikeButton", "Strikethrough (Ctrl+Shift+X)"},
      {"codeButton", "Inline code (Ctrl+E)"},
      {"subscriptButton", "Subscript (Ctrl+=)"},
      {"superscriptButton", "Superscript (Ctrl+Shift+=)"},
      {"quoteButton", "Quote (Ctrl+Shift+Q)"},
      {"codeBlockButton", "Code block (Ctrl+Alt+C)"},
      {"indentButton", "Increase indent (Ctrl+])"},
      {"outdentButton", "Decrease indent (Ctrl+[)"},
  };
  EntryEditorScreen* page = openSelected();
  for (const auto& [name, tooltip] : buttons) {
    QToolButton* button = page->toolbar()->button(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(tooltip));
    // The expected name is the tooltip up to the first " (", so "Inline code (Ctrl+E)" gives
    // "Inline code".
    EXPECT_EQ(button->accessibleName(), QString::fromUtf8(tooltip).section(QStringLiteral(" ("), 0, 0));
  }
}

// Indent and outdent by keys on any line, not only list lines.
TEST_F(ToolbarTest, BracketKeysIndentAndOutdent) {
  EntryEditorScreen* page = openSelected();
  // Two steps in and one out leave indent 1. This shows that the steps add up, and that outdent
  // takes off one level instead of clearing the indent.
  QTest::keyClick(page->editorView(), Qt::Key_BracketRight, Qt::ControlModifier);
  QTest::keyClick(page->editorView(), Qt::Key_BracketRight, Qt::ControlModifier);
  QTest::keyClick(page->editorView(), Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(page->controller()->serialize(),
            R"([{"insert":"abc"},{"insert":"\n","attributes":{"indent":1}}])");
}

// The keyboard's ways out of the text and back: the text keeps its Tab, and
// the toolbar is one Tab stop walked with the arrows, Home and End.
TEST_F(ToolbarTest, KeyboardReachesTheToolbarAndComesBack) {
  // The text is "plain\nitem\n": offsets 0 to 5 lie on the indented line, and "item" starts at 6
  // on the list line. The cursor positions below depend on these lengths.
  EntryEditorScreen* page = open(
      QStringLiteral(R"([{"insert":"plain"},{"insert":"\n","attributes":{"indent":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}}])"),
      QStringLiteral("T"));
  EditorToolbar* toolbar = page->toolbar();
  auto* view = page->editorView();
  // Looked up at each call, because the focus moves with nearly every key. Keys go to whichever
  // widget holds it, as from a real keyboard.
  auto focused = [] { return QApplication::focusWidget(); };
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
  };
  view->setFocus();
  page->controller()->setSelection(2, 2);

  // One Tab stop in the whole toolbar.
  int stops = 0;
  // TabFocus is one bit of the policy, so a control that also takes focus by click is counted too.
  for (QWidget* item : toolbar->items()) stops += (item->focusPolicy() & Qt::TabFocus) ? 1 : 0;
  EXPECT_EQ(stops, 1);

  // F10 and Alt+F10 go to the toolbar; Escape comes back to the same cursor.
  for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)}) {
    press(Qt::Key_F10, modifiers);
    ASSERT_TRUE(toolbar->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), view);
    // The cursor was put at 2 before the round trip. Escape must also stay within the page, which
    // is why the page is checked not to have been left.
    EXPECT_EQ(page->controller()->extentOffset(), 2);
    EXPECT_FALSE(left());
  }

  // Walking: Home to the first control that can take the focus (Undo waits
  // for something to undo), End to the last, the arrows one by one with
  // wrapping; Tab and Shift+Tab find the toolbar at the control last used.
  std::vector<QWidget*> reachable;
  // This is a snapshot of the controls as they are now. The walks compared with it come before the
  // steps that format text, since those can enable further controls.
  for (QWidget* item : toolbar->items()) {
    if (item->isEnabled() && item->isVisible()) reachable.push_back(item);
  }
  ASSERT_GT(reachable.size(), 20u);
  EXPECT_EQ(reachable.back(), toolbar->button(QStringLiteral("searchButton")));
  press(Qt::Key_F10);
  press(Qt::Key_End);
  EXPECT_EQ(focused(), reachable.back());
  // From the last control, Left goes to the last but one, the first Right returns to the last, and
  // the second Right wraps round to the first.
  press(Qt::Key_Left);
  EXPECT_EQ(focused(), reachable[reachable.size() - 2]);
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(focused(), reachable.front());
  press(Qt::Key_End);
  press(Qt::Key_Home);
  EXPECT_EQ(focused(), reachable.front());
  // Right walks them in order; a drop-down keeps Up and Down for its value.
  QToolButton* bold = toolbar->button(QStringLiteral("boldButton"));
  // The focus is on item 0 here, so the first Right must land on item 1. The bound ends the loop
  // if Bold is never met, and the assertion after it reports that.
  for (std::size_t i = 1; i < reachable.size() && focused() != bold; ++i) {
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), reachable[i]) << i;
  }
  ASSERT_EQ(focused(), bold);
  auto* size = toolbar->findChild<QComboBox*>(QStringLiteral("fontSizeBox"));
  press(Qt::Key_Left);
  ASSERT_EQ(focused(), size);
  press(Qt::Key_Down);
  EXPECT_EQ(focused(), size);
  EXPECT_EQ(size->currentIndex(), 1);  // for what is typed next
  press(Qt::Key_Right);
  ASSERT_EQ(focused(), bold);
  // Space and Enter press the button, the focus stays.
  page->controller()->setSelection(0, 5);
  // The selection now covers "plain", so Bold has text to act on and lights up for it.
  press(Qt::Key_Space);
  EXPECT_TRUE(waitUntil([&] { return bold->isChecked(); }));
  EXPECT_EQ(focused(), bold);
  // Counted again after the walk: the Tab stop must have moved to Bold, the control last used,
  // without leaving a second one behind.
  stops = 0;
  for (QWidget* item : toolbar->items()) stops += (item->focusPolicy() & Qt::TabFocus) ? 1 : 0;
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(bold->focusPolicy() & Qt::TabFocus);
  press(Qt::Key_Escape);
  EXPECT_EQ(focused(), view);
  EXPECT_EQ(page->controller()->baseOffset(), 0);
  EXPECT_EQ(page->controller()->extentOffset(), 5);

  // Ctrl+Shift+Tab goes back from the text to the toolbar, at Bold; Shift+Tab
  // then reaches the Image button and the title.
  press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(focused(), bold);
  // Qt reports Shift+Tab as Key_Backtab. As the toolbar has a single stop, one press leaves it
  // altogether.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused()->objectName(), QStringLiteral("mediaImageButton"));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), page->titleField());
  // Going forwards the order is different: Tab takes the title straight to the text, passing over
  // the Image button and the toolbar.
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), view);
  // Ctrl+Tab goes on forwards, out of the text and past the toolbar.
  press(Qt::Key_Tab, Qt::ControlModifier);
  // The control reached is left open; what counts is that it is neither the text nor in the
  // toolbar.
  EXPECT_NE(focused(), view);
  EXPECT_FALSE(toolbar->isAncestorOf(focused()));

  // Shift+Tab at the start of a line that is not in a list goes to the
  // title, even an indented one; elsewhere it stays in the text.
  view->setFocus();
  page->controller()->setSelection(3, 3);
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), view);
  page->controller()->setSelection(6, 6);  // the list line
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), view);
  page->controller()->setSelection(0, 0);
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), page->titleField());
  // The text's own Tab is still a tab character.
  view->setFocus();
  // Offset 5 is the end of "plain", just before its newline, so the tab character must show up
  // directly after the word.
  page->controller()->setSelection(5, 5);
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), view);
  EXPECT_TRUE(page->editorView()->toPlainText().startsWith(QStringLiteral("plain\t")));
}

}  // namespace
