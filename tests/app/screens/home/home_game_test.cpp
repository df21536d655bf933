#include "app/screens/home/home_screen.h"
#include "app/data/database_helper.h"
#include "app/idle_game/game_session.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/shell/main.h"
#include "app/idle_game/talent_selection_dialog.h"
#include "app/shell/view_controller.h"
#include "app/widgets/modal_barrier.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include <future>
#include <QVBoxLayout>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

std::optional<nlohmann::json> savedGame(ScratchDatabase& db) {
  auto row = db.sync([](data::Database& d) { return data::getIdleGameState(d); });
  if (!row) return std::nullopt;
  return nlohmann::json::parse((*row)["game_state"].get<std::string>());
}

HomeScreen* startHome(std::unique_ptr<MyApp>& app) {
  auto* home = new HomeScreen();
  app = std::make_unique<MyApp>(home);
  app->resize(1280, 800);
  app->show();
  return home;
}

TEST(HomeGameTest, FirstStartCreatesTheGameAndSavesIt) {
  ScratchDatabase db;
  std::unique_ptr<MyApp> app;
  HomeScreen* home = startHome(app);
  EXPECT_EQ(home->gamePanel(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel() != nullptr; }));
  ASSERT_NE(home->gameState(), nullptr);
  // The scene starts the battle; every notification saves the whole game.
  ASSERT_TRUE(waitUntil([&] { return savedGame(db).has_value(); }));
  EXPECT_EQ((*savedGame(db))["player"]["level"], 1);
}

TEST(HomeGameTest, UnreadableSavesStartANewGameThatOverwritesThem) {
  // A valid save padded past 1 MB is unreadable as well.
  const std::string giant = R"({"souls": 5, "pad": ")" + std::string(1024 * 1024, 'x') + "\"}";
  const std::string bad[] = {"not json", "[1,2]", R"({"souls": 5.0})", R"({"player": {"maxHealth": 100}})",
                             giant};
  for (const std::string& full : bad) {
    const std::string text = full.substr(0, 40);
    ScratchDatabase db;
    db.sync([&full](data::Database& d) {
      data::Record r = data::Record::object();
      r["game_state"] = full;
      return data::saveIdleGameState(d, r);
    });
    std::unique_ptr<MyApp> app;
    HomeScreen* home = startHome(app);
    ASSERT_TRUE(waitUntil([&] { return home->gameState() != nullptr; })) << text;
    EXPECT_EQ(home->gameState()->souls(), 0) << text;
    EXPECT_EQ(home->gameState()->player().maxHealth, 100.0) << text;
    home->gameState()->addXp(5);
    DatabaseHelper::instance().waitForIdle();
    auto saved = savedGame(db);
    ASSERT_TRUE(saved.has_value()) << text;
    EXPECT_EQ((*saved)["player"]["xp"], 5) << text;
  }
}

TEST(HomeGameTest, LoadsTheSavedGameAndSavesOnceMoreWhenRemoved) {
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    data::Record r = data::Record::object();
    r["game_state"] = R"({"player":{"xp":42,"level":3,"xpToLevel":338},"souls":77})";
    return data::saveIdleGameState(d, r);
  });
  std::unique_ptr<MyApp> app;
  HomeScreen* home = startHome(app);
  ASSERT_TRUE(waitUntil([&] { return home->gameState() != nullptr; }));
  EXPECT_EQ(home->gameState()->souls(), 77);
  EXPECT_EQ(home->gameState()->player().level, 3);
  // A change that no notification announced reaches the store with the final save.
  home->gameState()->player().xp = 99;
  app.reset();
  DatabaseHelper::instance().waitForIdle();
  EXPECT_EQ((*savedGame(db))["player"]["xp"], 99);
  EXPECT_EQ((*savedGame(db))["souls"], 77);
}

// Closing the window while the level-up talent dialog is open ends the run as
// always: the dialog goes without an answer, the talent stays pending and the
// final save has it. The toolkit drops a window's close requests while a
// modal window blocks it, so no dialog may be modal to it.
TEST(HomeGameTest, ClosingTheWindowWithTheTalentDialogOpenKeepsThePendingTalent) {
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    data::Record r = data::Record::object();
    r["game_state"] = R"({"player":{"level":2,"xp":5,"xpToLevel":225,"hasPendingTalent":true},"souls":40})";
    return data::saveIdleGameState(d, r);
  });
  auto window = std::make_unique<QWidget>();
  window->resize(1280, 800);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new AppViewController(window.get());
  layout->addWidget(view);
  window->show();
  TalentSelectionDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (dialog = findDialog<TalentSelectionDialog>(QStringLiteral("levelUpTalentDialog")));
  }, 10000));
  EXPECT_FALSE(dialog->isClosable());
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  // The window takes no clicks or keys meanwhile.
  auto* home = view->findChild<HomeScreen*>();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(ModalBarrier::blocks(window.get()));

  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(waitUntil([] { return findDialog<TalentSelectionDialog>(QStringLiteral("levelUpTalentDialog")) == nullptr; }));
  // Nothing is left open that would keep the program from ending.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  window.reset();  // the screens end and the store finishes its queue
  auto saved = savedGame(db);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ((*saved)["player"]["hasPendingTalent"], true);
  EXPECT_EQ((*saved)["player"]["level"], 2);
}

}  // namespace

// Experience earned on a journal lands after a restore replaced the hero
// (the store was busy meanwhile, as when another program holds the file):
// it goes to the restored hero once loaded, never to the one that went.
TEST(HomeGameTest, AnAwardLandingAfterARestoreGoesToTheRestoredHero) {
  ScratchDatabase db;
  const qint64 journal = db.sync([](data::Database& d) {
    return data::insertJournal(d, {{"game_title", "Trip"}, {"created_at", "2024-01-01T10:00:00.000"}});
  });
  std::unique_ptr<MyApp> app;
  HomeScreen* home = startHome(app);
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel() != nullptr; }));
  const qint64 xpBefore = home->gameState()->player().xp;
  auto* screen = new JournalDetailScreen(journal, QStringLiteral("Trip"), {}, home->gameSession());
  app->navigator()->push(screen);
  ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));

  // The store is held up; the award's write waits behind it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  DatabaseHelper::instance().run([released](data::Database&) { released.wait(); });
  screen->_addXp(10);
  app->navigator()->pop();
  QTest::qWait(50);  // the page is gone
  home->suspendGameSaves();
  home->reloadAfterRestore(true);
  EXPECT_EQ(home->gamePanel(), nullptr);
  EXPECT_EQ(home->gameState(), nullptr);
  release.set_value();
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel() != nullptr && home->gameState(); }));
  EXPECT_TRUE(waitUntil([&] { return home->gameState()->player().xp == xpBefore + 10; }))
      << home->gameState()->player().xp;
}
