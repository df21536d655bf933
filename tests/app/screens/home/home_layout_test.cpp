#include "app/screens/home/home_layout.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QPushButton>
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

// Across the switch the focused control keeps the focus (its tab brought
// forward in the narrow arrangement): a journal row stays the row, a game
// button the button.
TEST(HomeLayoutTest, TheFocusStaysOnItsControlAcrossTheSwitch) {
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    return data::insertJournal(d, {{"game_title", "Trip"}, {"created_at", "2026-12-02T10:00:00.000"}, {"tags", ""}});
  });
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(560, 700);
  app.show();
  app.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
  ASSERT_TRUE(waitUntil([&] { return home->gamePanel() && home->listState() == HomeScreen::ListState::Rows; }));
  auto* layout = home->findChild<HomeLayout*>();
  QListView* list = home->journalList();
  layout->tabs()->setCurrentIndex(0);
  list->setFocus(Qt::TabFocusReason);
  list->setCurrentIndex(list->model()->index(0, 0));
  ASSERT_TRUE(list->hasFocus());

  app.resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return layout->isWide(); }));
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(list->currentIndex().row(), 0);

  // A game button, on the way to the narrow arrangement: its tab comes forward.
  QList<QPushButton*> buttons = home->gamePanel()->findChildren<QPushButton*>();
  QPushButton* button = nullptr;
  for (QPushButton* b : buttons) {
    if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) button = b;
  }
  ASSERT_NE(button, nullptr);
  button->setFocus(Qt::TabFocusReason);
  app.resize(560, 700);
  ASSERT_TRUE(waitUntil([&] { return !layout->isWide(); }));
  EXPECT_EQ(QApplication::focusWidget(), button);
  EXPECT_EQ(layout->tabs()->tabText(layout->tabs()->currentIndex()), QStringLiteral("Game"));
  EXPECT_TRUE(button->isVisible());
}

}  // namespace
