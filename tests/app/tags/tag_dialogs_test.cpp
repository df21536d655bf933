/*
 * Opens the create and edit dialogs on a running shell, picks tags in their selector, and follows
 * the choice to the stored text and back to the journal list. A journal keeps its tags as one
 * comma-separated text, which the selector and the list present as separate names. Loading and
 * saving finish later than the click that starts them, so results are waited for before they are
 * compared. SetUp adds a trigger that counts updates, which lets a test show that closing a dialog
 * wrote nothing.
 */
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/shell/main.h"
#include "app/widgets/fitting_scroll_area.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/tag_selector.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// The shell is declared last and so is destroyed first, while the scratch database still exists.
class TagDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.sync([](data::Database& d) {
      for (auto [title, tags] : {std::pair{"One", "work, Travel"}, std::pair{"Two", "work"}}) {
        data::Record r = data::Record::object();
        r["game_title"] = title;
        // "One" gets January 1 and "Two" January 2. The list puts the newest first, so "Two" is
        // row 0 and "One" row 1.
        r["created_at"] = std::string("2024-01-0") + (title[0] == 'O' ? "1" : "2") + "T10:00:00.000";
        r["tags"] = tags;
        data::insertJournal(d, r);
      }
      // Counts every update of Journals, so a test can tell that nothing was written.
      sqlite3_exec(d.handle(),
                   "CREATE TABLE Writes(n INTEGER); INSERT INTO Writes VALUES(0);"
                   "CREATE TRIGGER count_writes AFTER UPDATE ON Journals BEGIN UPDATE Writes SET n = n + 1; END;",
                   nullptr, nullptr, nullptr);
      return 0;
    });
    // The shell is created after the journals are inserted, so its first load already finds both
    // rows.
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    ASSERT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
  }

  // Returns the number of journal rows updated since SetUp. Inserts do not count, because the
  // trigger fires on updates only.
  int writes() {
    return db_.sync([](data::Database& d) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(d.handle(), "SELECT n FROM Writes", -1, &st, nullptr);
      sqlite3_step(st);
      int n = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      return n;
    });
  }

  // Row is a position in the order getAllJournals returns, and row 0 there is the same journal as
  // row 0 of the list.
  std::string storedTags(int row) {
    return db_.sync([row](data::Database& d) { return data::getAllJournals(d)[static_cast<size_t>(row)]["tags"]; });
  }

  // Returns null if no dialog opened, so callers assert on it where a failure is possible.
  ModalDialog* openEditTags(int row) {
    home_->_showEditTagsDialog(home_->journalModel()->journal(row));
    auto* dialog = findDialog<ModalDialog>(QStringLiteral("editTagsDialog"));
    if (dialog) {
      auto* selector = dialog->findChild<TagSelector*>();
      // Any tag on either side ends this wait. For a journal that has tags of its own this can
      // happen before the known tags arrive, so tests that need those wait for them separately.
      waitUntil([selector] { return !selector->unselectedTags().isEmpty() || !selector->selected().isEmpty(); });
      QTest::qWait(20);
    }
    return dialog;
  }

  // Outlives the store's connection when a test opens it through the VFS.
  std::unique_ptr<data::testing::FaultVfs> vfs_;
  ScratchDatabase db_;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
};

TEST_F(TagDialogsTest, CreateOffersDistinctNamesAndStoresJoinedText) {
  home_->_showAddJournalDialog();
  ModalDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("createDialog"))); }));
  auto* selector = dialog->findChild<TagSelector*>();
  ASSERT_NE(selector, nullptr);
  // "work" is held by two journals and offered once, sorted without case.
  EXPECT_EQ(selector->unselectedTags(), (QStringList{QStringLiteral("Travel"), QStringLiteral("work")}));
  EXPECT_TRUE(selector->selected().isEmpty());
  EXPECT_EQ(selector->inputField()->placeholderText(), QStringLiteral("Add a tag"));

  // The text typed here becomes the journal's title; the tags are added below through the selector
  // directly.
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("titleField")), QStringLiteral("Three"));
  selector->_addTag(QStringLiteral("work"));
  // The outer blanks are dropped and the inner one is kept, so the stored text reads "work, new
  // one".
  selector->_addTag(QStringLiteral(" new one "));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("createButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return home_->journalModel()->rowCount() == 3; }));
  // The new journal has the latest creation time, so it is row 0.
  EXPECT_EQ(storedTags(0), "work, new one");
  EXPECT_EQ(home_->journalModel()->index(0).data(JournalListModel::TagsRole).toStringList(),
            (QStringList{QStringLiteral("work"), QStringLiteral("new one")}));
}

TEST_F(TagDialogsTest, EditTagsWritesOnlyChanges) {
  // Row 0 is "Two" (newest), tagged "work".
  auto* dialog = openEditTags(0);
  ASSERT_NE(dialog, nullptr);
  auto* selector = dialog->findChild<TagSelector*>();
  EXPECT_EQ(selector->selected(), QStringList{QStringLiteral("work")});
  // The known tags arrive from the store after the dialog opens.
  ASSERT_TRUE(waitUntil([&] { return selector->unselectedTags() == QStringList{QStringLiteral("Travel")}; }));

  // Unchanged: closes without writing.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
  // Checked without waiting: with nothing to save, the dialog closes during the click itself.
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("editTagsDialog")), nullptr);
  EXPECT_EQ(writes(), 0);

  // Removing every tag writes the empty text.
  dialog = openEditTags(0);
  // The dialog was opened anew, so the selector has to be looked up again; the earlier pointer
  // belonged to the closed one.
  selector = dialog->findChild<TagSelector*>();
  // "work" is the only selected tag, so the first chip found is the right one.
  auto* chip = selector->selectedChips()->findChild<QAbstractButton*>();
  chip->setFocus();
  QTest::keyClick(chip, Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return selector->selected().isEmpty(); }));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
  // This time there is something to write, so the closing is waited for, unlike in the unchanged
  // case.
  ASSERT_TRUE(waitUntil([&] { return findDialog<ModalDialog>(QStringLiteral("editTagsDialog")) == nullptr; }));
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(storedTags(0), "");
  // The list must show no tags at all; an empty text split into one blank name would fail here.
  ASSERT_TRUE(waitUntil([&] {
    return home_->journalModel()->rowCount() == 2 &&
           home_->journalModel()->index(0).data(JournalListModel::TagsRole).toStringList().isEmpty();
  }));
}

// Return in the tag field adds the typed tag and does nothing else: several
// tags go in from the keyboard alone and the dialog stays open.
TEST_F(TagDialogsTest, ReturnInTheTagFieldOnlyAddsTheTag) {
  for (const char* name : {"createDialog", "editTagsDialog"}) {
    SCOPED_TRACE(name);
    ModalDialog* dialog = nullptr;
    if (QLatin1String(name) == QLatin1String("createDialog")) {
      home_->_showAddJournalDialog();
      ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QString::fromLatin1(name))); }));
      // With a title filled in, a Return that also pressed the create button could really create a
      // journal, and the row count at the end would show it.
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("titleField")), QStringLiteral("Trip"));
    } else {
      dialog = openEditTags(0);
      ASSERT_NE(dialog, nullptr);
    }
    auto* selector = dialog->findChild<TagSelector*>();
    QLineEdit* field = selector->inputField();
    field->setFocus();
    for (const char* tag : {"first", "second"}) {
      QTest::keyClicks(field, QString::fromLatin1(tag));
      QTest::keyClick(field, Qt::Key_Return);
      QTest::qWait(20);
      EXPECT_TRUE(dialog->isVisible());
    }
    // Only the last two are compared because the edit dialog already has "work" selected: there
    // the list has three names and the comparison starts at 1, in the create dialog it has two and
    // starts at 0.
    EXPECT_EQ(selector->selected().mid(selector->selected().size() - 2),
              (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(QApplication::focusWidget(), field);
    closeDialog(dialog);
  }
  QTest::qWait(20);
  // Both dialogs were closed without saving, so there are still two journals and no update.
  EXPECT_EQ(home_->journalModel()->rowCount(), 2);
  EXPECT_EQ(writes(), 0);
}

// 200 selected tags and 200 known ones: the dialog grows to the window's
// height and scrolls, vertically only; every chip can be reached.
TEST_F(TagDialogsTest, ManyTagsAllShowAndScroll) {
  QStringList many, known;
  for (int i = 0; i < 200; ++i) {
    // The numbers are padded to three digits, as in "tag 007", so sorting by text and by number
    // gives the same order.
    many << QStringLiteral("tag %1").arg(i, 3, 10, QLatin1Char('0'));
    known << QStringLiteral("known %1").arg(i, 3, 10, QLatin1Char('0'));
  }
  const std::string manyText = many.join(QStringLiteral(", ")).toStdString();
  const std::string knownText = known.join(QStringLiteral(", ")).toStdString();
  db_.sync([&](data::Database& d) {
    data::Record r = data::Record::object();
    r["game_title"] = "Many";
    r["created_at"] = "2024-02-01T10:00:00.000";
    r["tags"] = manyText;
    data::insertJournal(d, r);
    // The record is used again with all three fields replaced. The first journal is newer than the
    // seeded ones and becomes row 0; this one is older than all of them.
    r["game_title"] = "Other";
    r["created_at"] = "2023-02-01T10:00:00.000";
    r["tags"] = knownText;
    return data::insertJournal(d, r);
  });
  // The rows were inserted behind the list's back, so it has to be told to load again. Two seeded
  // and two new journals make four.
  home_->_refreshData();
  ASSERT_TRUE(waitUntil([&] { return home_->journalModel()->rowCount() == 4; }));
  auto* dialog = openEditTags(0);
  ASSERT_NE(dialog, nullptr);
  auto* selector = dialog->findChild<TagSelector*>();
  // The 200 known tags plus "work" and "Travel" from the seeded journals make 202; the journal's
  // own 200 are selected and not offered again.
  ASSERT_TRUE(waitUntil([&] { return selector->unselectedTags().size() == 202; }));
  QTest::qWait(50);
  FittingScrollArea* scroll = dialog->scrollingContent();
  ASSERT_NE(scroll, nullptr);
  EXPECT_LE(dialog->frameGeometry().height(), app_->height());
  EXPECT_GT(dialog->height(), app_->height() / 2);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  const QRect content = scroll->widget()->rect();
  const auto chips = selector->findChildren<QAbstractButton*>();
  int shown = 0;
  for (QAbstractButton* chip : chips) {
    // The selector may contain other buttons, so only direct children of the two chip areas are
    // counted.
    if (chip->parentWidget() == selector->selectedChips() || chip->parentWidget() == selector->unselectedChips()) {
      // The chip's rectangle is translated into the coordinates of the scrolled content. Lying
      // inside it means that scrolling can bring the whole chip into view.
      const QRect at(chip->mapTo(scroll->widget(), QPoint(0, 0)), chip->size());
      EXPECT_TRUE(content.contains(at)) << chip->text().toStdString();
      ++shown;
    }
  }
  EXPECT_EQ(shown, 200 + 202);
  // The last chip can be scrolled to and removed.
  auto* last = selector->selectedChips()->findChildren<QAbstractButton*>().last();
  last->setFocus(Qt::TabFocusReason);
  scroll->ensureWidgetVisible(last);
  QTest::keyClick(last, Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return selector->selected().size() == 199; }));
  closeDialog(dialog);
}

// A failed save says why in the message bar as well as on the console, and
// the dialog stays open with the tags as chosen.
TEST_F(TagDialogsTest, FailedSaveIsShownAndKeepsTheDialog) {
  auto* dialog = openEditTags(0);
  ASSERT_NE(dialog, nullptr);
  auto* selector = dialog->findChild<TagSelector*>();
  // Adds a tag so that there is a change to save; an unchanged set would close the dialog without
  // touching the disk.
  selector->_addTag(QStringLiteral("kept"));
  vfs_ = std::make_unique<data::testing::FaultVfs>();
  DatabaseHelper::instance().resetForTesting(db_.path());  // reopens through the faulty disk
  // Writes start to fail only after the store was reopened, so the error hits the save and not the
  // opening. SQLite's own text for this code is what follows the colon in the message.
  vfs_->failWrites(SQLITE_FULL);
  ::testing::internal::CaptureStderr();
  auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveButton"));
  QTest::mouseClick(save, Qt::LeftButton);
  // The save is over once its button is enabled again and the message bar has a text; either one
  // alone could be true too early.
  ASSERT_TRUE(waitUntil([&] { return save->isEnabled() && !app_->messageBar()->text().isEmpty(); }));
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(app_->messageBar()->text().toStdString(), "Error updating tags: database or disk is full");
  EXPECT_NE(console.find("Error updating tags: database or disk is full"), std::string::npos) << console;
  EXPECT_TRUE(dialog->isVisible());
  // The journal's own tag and the unsaved one are both still selected, so the user can try again
  // without choosing anew.
  EXPECT_EQ(selector->selected(), (QStringList{QStringLiteral("work"), QStringLiteral("kept")}));
  // Writes work again before the dialog is closed and the fixture is torn down.
  vfs_->heal();
  closeDialog(dialog);
}

}  // namespace
