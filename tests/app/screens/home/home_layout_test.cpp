#include "app/screens/home/home_layout.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/main.h"
#include "app/screens/home/home_screen.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QTabWidget>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// 900 pixels and more: the game column beside the journals; 899: the tabs
// "Journals", "Game" and "Calendar", each as wide as the window; and back.
TEST(HomeLayoutTest, NarrowWindowsShowTheJournalsAndTheGameInTabs) {
  ScratchDatabase db;
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(900, 560);
  app.show();
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel() != nullptr; }));
  auto* layout = home->findChild<HomeLayout*>();
  ASSERT_NE(layout, nullptr);
  QWidget* column = home->findChild<QWidget*>(QStringLiteral("leftColumn"));
  EXPECT_TRUE(layout->isWide());
  EXPECT_EQ(column->width(), 500);
  // The journals' side: its header's add button stands for it (an empty
  // list shows a hint instead of the list).
  QWidget* add = home->findChild<QWidget*>(QStringLiteral("addJournalButton"));
  QWidget* journals = add->parentWidget()->parentWidget();
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel()->isVisible(); }));
  EXPECT_TRUE(add->isVisible());
  EXPECT_GE(journals->width(), 395);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    app.resize(899, 560);
    ASSERT_TRUE(waitUntil([&] { return !layout->isWide(); }));
    QTabWidget* tabs = layout->tabs();
    ASSERT_TRUE(tabs && tabs->isVisible());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Journals"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Game"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Calendar"));
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }));
    EXPECT_GE(journals->width(), 850);
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return home->gamePanel()->isVisible(); }));
    EXPECT_FALSE(add->isVisible());
    EXPECT_GT(column->width(), 500);

    app.resize(900, 560);
    ASSERT_TRUE(waitUntil([&] { return layout->isWide(); }));
    ASSERT_TRUE(waitUntil([&] { return column->width() == 500; }));
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_TRUE(add->isVisible() && home->gamePanel()->isVisible());
  }
}

}  // namespace
