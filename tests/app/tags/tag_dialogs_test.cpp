#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/main.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/tag_selector.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class TagDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.sync([](data::Database& d) {
      for (auto [title, tags] : {std::pair{"One", "work, Travel"}, std::pair{"Two", "work"}}) {
        data::Record r = data::Record::object();
        r["game_title"] = title;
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
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    ASSERT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
  }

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

  std::string storedTags(int row) {
    return db_.sync([row](data::Database& d) { return data::getAllJournals(d)[static_cast<size_t>(row)]["tags"]; });
  }

  ModalDialog* openEditTags(int row) {
    home_->_showEditTagsDialog(home_->journalModel()->journal(row));
    auto* dialog = findDialog<ModalDialog>(QStringLiteral("editTagsDialog"));
    if (dialog) {
      auto* selector = dialog->findChild<TagSelector*>();
      waitUntil([selector] { return !selector->unselectedTags().isEmpty() || !selector->selected().isEmpty(); });
      QTest::qWait(20);
    }
    return dialog;
  }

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

  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("titleField")), QStringLiteral("Three"));
  selector->_addTag(QStringLiteral("work"));
  selector->_addTag(QStringLiteral(" new one "));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("createButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return home_->journalModel()->rowCount() == 3; }));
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
  EXPECT_EQ(selector->unselectedTags(), QStringList{QStringLiteral("Travel")});

  // Unchanged: closes without writing.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("editTagsDialog")), nullptr);
  EXPECT_EQ(writes(), 0);

  // Removing every tag writes the empty text.
  dialog = openEditTags(0);
  selector = dialog->findChild<TagSelector*>();
  auto* chip = selector->selectedChips()->findChild<QAbstractButton*>();
  chip->setFocus();
  QTest::keyClick(chip, Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return selector->selected().isEmpty(); }));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return findDialog<ModalDialog>(QStringLiteral("editTagsDialog")) == nullptr; }));
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(storedTags(0), "");
  ASSERT_TRUE(waitUntil([&] {
    return home_->journalModel()->rowCount() == 2 &&
           home_->journalModel()->index(0).data(JournalListModel::TagsRole).toStringList().isEmpty();
  }));
}

}  // namespace
