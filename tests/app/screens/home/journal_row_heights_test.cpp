#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QListView>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Rows are given a guessed height (one line of chips) until they are shown;
// a shown row, or one scrolled to, has its true height, so chips that wrap
// onto further lines are never cut off or overlapped.
TEST(JournalRowHeights, MeasuredWhenShownGuessedBefore) {
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    std::string tags;
    for (int t = 0; t < 14; ++t) tags += (t ? ", " : "") + std::string("long tag name ") + std::to_string(t);
    for (int i = 0; i < 300; ++i) {
      data::insertJournal(d, {{"game_title", "Journal " + std::to_string(i)},
                              {"created_at", "2024-01-01T10:00:00." + std::to_string(100000 + i)},
                              {"tags", tags}});
    }
    return 0;
  });
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(1280, 800);
  app.show();
  ASSERT_TRUE(waitUntil([home] { return home->listState() == HomeScreen::ListState::Rows; }));
  QListView* list = home->journalList();
  list->viewport()->grab();  // laid out and painted

  const QModelIndex first = home->journalModel()->index(0);
  const QModelIndex last = home->journalModel()->index(299);
  const int shown = list->visualRect(first).height();
  const int guessed = list->visualRect(last).height();
  EXPECT_GT(shown, guessed) << "the chips of a shown row wrap onto several lines";

  list->scrollTo(last);
  list->viewport()->grab();
  EXPECT_EQ(list->visualRect(last).height(), shown);
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(last)));
  // Rows just above it were shown with it, and measured too.
  EXPECT_EQ(list->visualRect(home->journalModel()->index(298)).height(), shown);
}

}  // namespace
