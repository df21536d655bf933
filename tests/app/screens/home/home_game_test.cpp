#include "app/screens/home/home_screen.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/main.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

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
  const char* bad[] = {"not json", "[1,2]", R"({"souls": 5.0})", R"({"player": {"maxHealth": 100}})"};
  for (const char* text : bad) {
    ScratchDatabase db;
    db.sync([text](data::Database& d) {
      data::Record r = data::Record::object();
      r["game_state"] = text;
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

}  // namespace
