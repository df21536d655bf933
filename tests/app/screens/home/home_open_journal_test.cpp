/*
 * Opens journals from the home list by mouse and keyboard and checks which page, if any, the
 * navigator then shows. Rows and the saved game load separately, and a journal opens only once the
 * game model is there, so the tests wait for both before they click or press Enter. Journals are
 * stored before the window starts, and their creation times decide the order, newest first.
 */
#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QMenu>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// The fixture stores journals directly, bypassing the screens, and then shows the home screen in a
// real window.
class HomeOpenJournalTest : public ::testing::Test {
 protected:
  qint64 addJournal(const std::string& title, const std::string& createdAt,
                    const std::string& tags = "") {
    return db_.sync([&](data::Database& d) {
      data::Record r = data::Record::object();
      r["game_title"] = title;
      r["created_at"] = createdAt;
      r["tags"] = tags;
      return data::insertJournal(d, r);
    });
  }
  // Needs at least one stored journal, since it waits for the list to have rows. The check is an
  // EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
  HomeScreen* start() {
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    EXPECT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
    return home_;
  }
  void clickRow(int row) {
    QListView* list = home_->journalList();
    // The rectangle is in viewport coordinates, so the click goes to the viewport. Staying 40
    // pixels from the left keeps clear of the options button at the right end.
    const QRect rect = list->visualRect(home_->journalModel()->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 40, rect.center().y()));
  }
  QStringList titles() {
    QStringList out;
    for (int i = 0; i < home_->journalModel()->rowCount(); ++i) {
      out << home_->journalModel()->index(i).data(JournalListModel::TitleRole).toString();
    }
    return out;
  }

  // Members are destroyed in reverse order, so the window goes first, while the database still
  // exists.
  ScratchDatabase db_;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
};

TEST_F(HomeOpenJournalTest, NothingOpensWithoutAGameModel) {
  addJournal("Trip", "2024-01-01T10:00:00.000");
  // Reading the saved game fails: no model for this run.
  db_.sync([](data::Database& d) {
    // The table must be gone before start(), which is when the saved game is read.
    return sqlite3_exec(d.handle(), "DROP TABLE IdleGame", nullptr, nullptr, nullptr);
  });
  ::testing::internal::CaptureStderr();
  start();
  // Lets the failed read finish and its result arrive; otherwise a null model could just mean that
  // it had not loaded yet.
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(50);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(home_->gameState(), nullptr);
  clickRow(0);
  home_->journalList()->setCurrentIndex(home_->journalModel()->index(0));
  QTest::keyClick(home_->journalList(), Qt::Key_Return);
  QTest::qWait(30);
  // A depth of 1 is the home screen alone.
  EXPECT_EQ(app_->navigator()->depth(), 1);
}

TEST_F(HomeOpenJournalTest, OpensWithTheJournalAndTheModelAndReloadsOnReturn) {
  addJournal("Old", "2024-01-01T10:00:00.000");
  // The empty tag in the middle must reach the page unchanged.
  const qint64 trip = addJournal("Trip", "2024-02-01T10:00:00.000", "sea, , sun");
  start();
  ASSERT_TRUE(waitUntil([this] { return home_->gameState() != nullptr; }));
  clickRow(0);
  auto* screen = qobject_cast<JournalDetailScreen*>(app_->navigator()->top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->journalId(), trip);
  EXPECT_EQ(screen->journalTitle(), QStringLiteral("Trip"));
  EXPECT_EQ(screen->journalTags(), QStringLiteral("sea, , sun"));
  // Addresses are compared: the page works on the home screen's own model, not on a copy.
  EXPECT_EQ(&screen->activeGameState(), home_->gameState());

  // A journal added meanwhile shows once the page has closed.
  addJournal("Newest", "2024-03-01T10:00:00.000");
  bool loaded = false;
  // Connected before the click, so the reload cannot be missed.
  QObject::connect(home_, &HomeScreen::journalsLoaded, [&] { loaded = true; });
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return loaded; }));
  EXPECT_EQ(app_->navigator()->depth(), 1);
  // "Newest" pushes "Trip" from row 0 to row 1, so the row checked next shows that the focus
  // follows the journal and not the position.
  EXPECT_EQ(titles(),
            (QStringList{QStringLiteral("Newest"), QStringLiteral("Trip"), QStringLiteral("Old")}));
  // The focus is back on the journal just closed.
  EXPECT_EQ(home_->journalList()->currentIndex().row(), 1);

  // Enter on the focused row opens it too.
  QTest::keyClick(home_->journalList(), Qt::Key_Return);
  screen = qobject_cast<JournalDetailScreen*>(app_->navigator()->top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->journalId(), trip);
}

// The keyboard starts on the journals: Enter opens the newest at once.
TEST_F(HomeOpenJournalTest, StartsWithTheFocusOnTheList) {
  addJournal("Old", "2024-01-01T10:00:00.000");
  const qint64 newest = addJournal("Newest", "2024-02-01T10:00:00.000");
  start();
  app_->activateWindow();
  ASSERT_TRUE(waitUntil([this] { return home_->gameState() != nullptr; }));
  // The key below is sent to the list whatever has the focus, so this wait is the real check.
  ASSERT_TRUE(waitUntil([this] { return home_->journalList()->hasFocus(); }));
  QTest::keyClick(home_->journalList(), Qt::Key_Return);
  auto* screen = qobject_cast<JournalDetailScreen*>(app_->navigator()->top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->journalId(), newest);
}

TEST_F(HomeOpenJournalTest, TheMoreButtonOpensOptionsNotTheJournal) {
  addJournal("Trip", "2024-01-01T10:00:00.000");
  start();
  ASSERT_TRUE(waitUntil([this] { return home_->gameState() != nullptr; }));
  QListView* list = home_->journalList();
  const QRect rect = list->visualRect(home_->journalModel()->index(0));
  // Same row, but 30 pixels from its right edge, where the options button is.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(rect.right() - 30, rect.center().y()));
  EXPECT_EQ(app_->navigator()->depth(), 1);
  auto* menu = home_->findChild<QMenu*>(QStringLiteral("journalOptions"));
  ASSERT_NE(menu, nullptr);
  menu->close();
}

}  // namespace
