/*
 * Drives the editor page the way a user would, with keys, clicks and window resizes, and checks
 * what it shows and what it hands back on leaving. Most tests open a page, act on its title field
 * or text, and then wait on the fixture's future: a saved page yields a map with title and
 * content, an abandoned one an invalid QVariant. The layout tests resize the shell and look at the
 * same page again, so they also prove that text and focus survive a change of layout. Others cover
 * the question asked before changes are lost and the fallback for content that can't be parsed.
 */
#include "editor_fixture.h"

#include "app/idle_game/idle_game_widget.h"
#include "app/widgets/modal_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class EditorScreenTest : public EditorFixture {};

TEST_F(EditorScreenTest, NewEntryOpensEmptyWithHintAndTitleFocused) {
  EntryEditorScreen* page = open();
  EXPECT_FALSE(page->isLoading());
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("titleBarText"))->text(),
            QStringLiteral("Edit Entry"));
  EXPECT_TRUE(page->titleField()->text().isEmpty());
  EXPECT_EQ(page->titleField()->placeholderText(), QStringLiteral("Entry Title"));
  // An empty document still holds its closing line break, so it serializes to one insert of "\n"
  // and not to an empty list.
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"\n"}])");
  EXPECT_TRUE(page->saveButton()->isVisible());
  EXPECT_EQ(page->saveButton()->toolTip(), QStringLiteral("Save"));
  EXPECT_EQ(QApplication::focusWidget(), page->titleField());
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("mediaBar"))->height(), 52);
}

TEST_F(EditorScreenTest, ExistingEntryOpensItsTitleAndText) {
  EntryEditorScreen* page =
      open(QStringLiteral(R"([{"insert":"Rain all day\n"}])"), QStringLiteral("Tuesday"));
  EXPECT_EQ(page->titleField()->text(), QStringLiteral("Tuesday"));
  // The closing "\n" of the stored text is the document's own last line break and does not appear
  // in the plain text.
  EXPECT_EQ(page->editorView()->toPlainText(), QStringLiteral("Rain all day"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("titleBarText"))->text(),
            QStringLiteral("Edit Entry"));
}

TEST_F(EditorScreenTest, SaveNeedsATitleAndHandsBackTrimmedTitleAndContent) {
  EntryEditorScreen* page = open();
  // Three spaces make the field non-empty, yet the save must be refused: a title counts only after
  // trimming.
  QTest::keyClicks(page->titleField(), QStringLiteral("   "));
  page->_saveDocument();
  EXPECT_FALSE(left());
  EXPECT_EQ(message(), QStringLiteral("Please enter a title for your entry."));

  page->titleField()->setText(QStringLiteral("  A walk  "));
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("Cold"));
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  // The page's result arrives through the future, possibly after the click has returned, so the
  // test waits before reading it.
  ASSERT_TRUE(waitUntil([this] { return left(); }));
  const QVariantMap saved = result().toMap();
  EXPECT_EQ(saved.value(QStringLiteral("title")).toString(), QStringLiteral("A walk"));
  // Only "Cold" was typed; the line break after it is the one the empty document already had.
  EXPECT_EQ(saved.value(QStringLiteral("content")).toString(),
            QStringLiteral(R"([{"insert":"Cold\n"}])"));
  EXPECT_EQ(saved.size(), 2);
}

TEST_F(EditorScreenTest, CtrlSSaves) {
  EntryEditorScreen* page = open(std::nullopt, QStringLiteral("Title"));
  // The shortcut is sent while the title has the keyboard, showing that it does not depend on the
  // text being focused.
  QTest::keyClick(page->titleField(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([this] { return left(); }));
  EXPECT_EQ(result().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Title"));
}

// The widths sit on both sides of each limit. At 981 the text gets 981 - 500 - 1 = 480 pixels and
// the page stays Desktop; at 980 it would get 479, so the page turns to tabs. Without a game there
// is no second panel to put in a tab, and both 600 and 599 stay Desktop.
TEST_F(EditorScreenTest, LayoutFollowsTheWindowWidth) {
  struct Case {
    int width;
    bool withGame;
    EntryEditorScreen::Layout layout;
  };
  // Tabs below 600 pixels, and wherever the text would be narrower than 480
  // beside the game column (981 = 500 + the rule + 480).
  for (const Case& c : {Case{981, true, EntryEditorScreen::Layout::Desktop},
                        Case{980, true, EntryEditorScreen::Layout::Tabbed},
                        Case{700, true, EntryEditorScreen::Layout::Tabbed},
                        Case{599, true, EntryEditorScreen::Layout::Tabbed},
                        Case{600, false, EntryEditorScreen::Layout::Desktop},
                        Case{599, false, EntryEditorScreen::Layout::Desktop},
                        Case{1400, true, EntryEditorScreen::Layout::Desktop}}) {
    SCOPED_TRACE(c.width);
    // Each case gets a new shell and page, so no layout carries over from the case before; the
    // game state is shared by those that use it.
    EntryEditorScreen* page = open(std::nullopt, std::nullopt, c.withGame, c.width);
    EXPECT_EQ(page->currentLayout(), c.layout);
    EXPECT_EQ(page->gamePanel() != nullptr, c.withGame);
    if (c.layout == EntryEditorScreen::Layout::Desktop && c.withGame) {
      EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("gameColumn"))->width(), 500);
    }
    if (c.layout == EntryEditorScreen::Layout::Tabbed) {
      ASSERT_EQ(page->tabs()->count(), 2);
      EXPECT_EQ(page->tabs()->tabText(0), QStringLiteral("Editor"));
      EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Game"));
      EXPECT_EQ(page->tabs()->currentIndex(), 0);
    }
  }
}

// A small window (520 x 480): the toolbar keeps the rows it needs and the
// text at least half the page; the image button moves into the title's row
// and back when the window grows again.
TEST_F(EditorScreenTest, ASmallWindowLeavesTheTextHalfThePage) {
  EntryEditorScreen* page = open(std::nullopt, std::nullopt, true, 520);
  // open() makes the window 800 high, so the low height has to be set afterwards, and the events
  // run before anything is measured.
  app_->resize(520, 480);
  QCoreApplication::processEvents();
  ASSERT_EQ(page->currentLayout(), EntryEditorScreen::Layout::Tabbed);
  // The pointer is looked up once and checked again after the window grows, so it must be the same
  // button that moves between the rows, not a new one.
  auto* image = page->findChild<QWidget*>(QStringLiteral("mediaImageButton"));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isVisible());
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("mediaBar"))->isVisible());
  // Doubling the text's height avoids the rounding that halving an odd page height would bring.
  EXPECT_GE(page->editorView()->height() * 2, page->height())
      << page->editorView()->height() << " of " << page->height();
  app_->resize(520, 800);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("mediaBar"))->isVisible());
  EXPECT_TRUE(image->isVisible());
}

TEST_F(EditorScreenTest, ResizingAcrossTheThresholdKeepsTheWork) {
  // 1000 is above the 981 needed beside the game column, so the page starts as Desktop; 599 then
  // forces tabs.
  EntryEditorScreen* page = open(std::nullopt, std::nullopt, true, 1000);
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("draft"));
  app_->resize(599, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(page->currentLayout(), EntryEditorScreen::Layout::Tabbed);
  app_->resize(1000, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(page->currentLayout(), EntryEditorScreen::Layout::Desktop);
  // Rebuilding the view from the content the page was opened with would lose the typed word, as
  // that content was empty.
  EXPECT_EQ(page->editorView()->toPlainText(), QStringLiteral("draft"));
  EXPECT_TRUE(page->gamePanel()->isVisible());
}

// The focused control keeps the focus across the switch: the text (its
// tab in front), and a game button (the "Game" tab brought forward).
TEST_F(EditorScreenTest, TheFocusStaysOnItsControlAcrossTheSwitch) {
  EntryEditorScreen* page = open(std::nullopt, std::nullopt, true, 1000);
  page->editorView()->setFocus();
  app_->resize(560, 800);
  // The wait lets the switch finish even if it takes more than one round of events; checking the
  // focus earlier could see the old layout.
  ASSERT_TRUE(waitUntil([&] { return page->currentLayout() == EntryEditorScreen::Layout::Tabbed; }));
  EXPECT_EQ(QApplication::focusWidget(), page->editorView());
  app_->resize(1000, 800);
  ASSERT_TRUE(waitUntil([&] { return page->currentLayout() == EntryEditorScreen::Layout::Desktop; }));
  EXPECT_EQ(QApplication::focusWidget(), page->editorView());

  QPushButton* button = nullptr;
  // Takes the last button that is visible, enabled and reachable by Tab, since a hidden or
  // disabled one could not hold the focus this test follows.
  for (QPushButton* b : page->gamePanel()->findChildren<QPushButton*>()) {
    if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) button = b;
  }
  ASSERT_NE(button, nullptr);
  button->setFocus(Qt::TabFocusReason);
  app_->resize(560, 800);
  ASSERT_TRUE(waitUntil([&] { return page->currentLayout() == EntryEditorScreen::Layout::Tabbed; }));
  EXPECT_EQ(QApplication::focusWidget(), button);
  // A widget on a hidden tab cannot keep the focus, so the "Game" tab, index 1, has to be in
  // front.
  EXPECT_EQ(page->tabs()->currentIndex(), 1);
  app_->resize(1000, 800);
  ASSERT_TRUE(waitUntil([&] { return page->currentLayout() == EntryEditorScreen::Layout::Desktop; }));
  EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(EditorScreenTest, LeavingAnUnchangedPageHandsBackNothingAtOnce) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"x\n"}])"), QStringLiteral("T"));
  QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([this] { return left(); }));
  // An invalid value tells the caller that nothing was saved, where a save would give a map.
  EXPECT_FALSE(result().isValid());
}

TEST_F(EditorScreenTest, LeavingAfterTypingAsksAndDiscardHandsBackNothing) {
  EntryEditorScreen* page = open();
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("words"));
  QTest::keyClick(page->editorView(), Qt::Key_Escape);
  auto* dialog = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Discard changes to this entry?"));
  auto* keep = dialog->findChild<QPushButton*>(QStringLiteral("keepEditingButton"));
  // With this button as the default, pressing Enter in the dialog keeps the text instead of
  // discarding it.
  EXPECT_TRUE(keep->isDefault());
  QTest::mouseClick(keep, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(left());

  // The dialog took the activation, and window shortcuts such as Alt+Left work only in an active
  // window.
  app_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
  // Alt+Left must ask the same question as Escape did, and the first answer must not have switched
  // the question off.
  QTest::keyClick(page->editorView(), Qt::Key_Left, Qt::AltModifier);
  dialog = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("discardButton")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([this] { return left(); }));
  EXPECT_FALSE(result().isValid());
}

// hasChanges() has to go back to false once the text is as it was opened, so it can't be a flag
// that stays set after the first key.
TEST_F(EditorScreenTest, TypingThenUndoingCountsAsUnchanged) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"x\n"}])"), QStringLiteral("T"));
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("ab"));
  EXPECT_TRUE(page->hasChanges());
  // The two typed letters may form one undo step or several, so undoing goes on until none is
  // left.
  page->controller()->undo();
  while (page->controller()->canUndo()) page->controller()->undo();
  EXPECT_FALSE(page->hasChanges());
}

TEST_F(EditorScreenTest, ClosingTheWindowWithChangesAsksFirst) {
  EntryEditorScreen* page = open();
  QTest::keyClicks(page->titleField(), QStringLiteral("unsaved"));
  // False means the window may not close yet. The callback runs only if the user later chooses to
  // discard, so here it can be empty.
  EXPECT_FALSE(app_->confirmClose([] {}));
  auto* dialog = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(dialog, nullptr);
  bool closed = false;
  closeDialog(dialog);
  QCoreApplication::processEvents();
  // Dismissing the first dialog was no consent, so a second attempt has to ask again.
  EXPECT_FALSE(app_->confirmClose([&closed] { closed = true; }));
  dialog = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("discardButton")),
                    Qt::LeftButton);
  // There is no wait here: the callback must have run by the time the click returns.
  EXPECT_TRUE(closed);
}

TEST_F(EditorScreenTest, EnterOrTabInTheTitleMovesIntoTheDocument) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    EntryEditorScreen* page = open();
    QTest::keyClicks(page->titleField(), QStringLiteral("Day"));
    QTest::keyClick(page->titleField(), key);
    EXPECT_EQ(QApplication::focusWidget(), page->editorView());
    // The key must move the focus without changing the title, so neither a tab nor a line break
    // may end up in it.
    EXPECT_EQ(page->titleField()->text(), QStringLiteral("Day"));
  }
}

// The four values fail in different ways: text that is not JSON, a list with no operations, an
// object where a list is expected, and an operation that deletes instead of inserting. Each must
// be shown exactly as stored, so the user loses nothing.
TEST_F(EditorScreenTest, UnreadableContentOpensAsPlainText) {
  for (const QString& stored :
       {QStringLiteral("two words\nsecond line"), QStringLiteral("[]"),
        QStringLiteral(R"({"insert":"x"})"), QStringLiteral("[{\"delete\":1}]")}) {
    EntryEditorScreen* page = open(stored, QStringLiteral("T"));
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->editorView()->toPlainText(), stored);
    // Falling back to plain text must not count as an edit, or leaving the page untouched would
    // ask about discarding.
    EXPECT_FALSE(page->hasChanges());
  }
}

}  // namespace
