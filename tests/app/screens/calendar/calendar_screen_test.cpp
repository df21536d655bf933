/*
 * Drives the calendar through the running program: entries and tasks go into a scratch database,
 * the shell starts on it, and key presses and clicks do what a user would. The fixture holds the
 * database, the shell and the helpers that wait for loading, because the calendar reads its data
 * asynchronously. Tests insert their rows before start(), then open the calendar as a page, as a
 * tab or from the bar of earlier years, and compare dates, focus and spoken texts. The heat map
 * colours are tested at the end without a window.
 */
#include "app/screens/calendar/calendar_screen.h"
#include "app/shell/main.h"
#include "app/platform/app_folders.h"
#include "app/screens/backups/home_menu_button.h"
#include "app/screens/calendar/calendar_hookup.h"
#include "app/screens/calendar/calendar_texts.h"
#include "app/screens/calendar/day_items_model.h"
#include "app/screens/calendar/day_panel.h"
#include "app/screens/calendar/heat_map_colors.h"
#include "app/screens/calendar/heat_map_model.h"
#include "app/screens/calendar/heat_map_view.h"
#include "app/screens/calendar/on_this_day_bar.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/home/home_layout.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Builds a time without an offset, such as 2026-12-03T10:00:00.000, so it names the same calendar
// day in whatever time zone the test runs.
QString at(const QDate& date, const char* time = "10:00:00.000") {
  return date.toString(Qt::ISODate) + QLatin1Char('T') + QLatin1String(time);
}

class CalendarTest : public ::testing::Test {
 protected:
  // Closing the bar is remembered in the settings, which outlive a single test. Without this, a
  // bar closed by one test would stay hidden in the next one run on the same day.
  void SetUp() override {
    AppFolders::settings()->remove(QString::fromLatin1(OnThisDayBar::kClosedOnKey));
  }
  // Takes the shell down while the scratch database still exists.
  void TearDown() override { app_.reset(); }

  qint64 journal(const char* title) {
    return db_.sync([title](data::Database& d) {
      return data::insertJournal(
          d, {{"game_title", title}, {"created_at", "2020-01-01T00:00:00.000"}});
    });
  }
  // The creation time is stored as the text given, unchecked, so a test can also store forms the
  // calendar has to cope with or cannot read.
  qint64 entry(qint64 journal, const QString& title, const QString& createdAt) {
    return db_.sync([=](data::Database& d) {
      return data::insertEntry(d, {{"journal_id", journal},
                                   {"title", title.toStdString()},
                                   {"content", R"([{"insert":"Text\n"}])"},
                                   {"created_at", createdAt.toStdString()}});
    });
  }

  // May be called again after app_.reset() to act as a restart: it makes a new HomeScreen and
  // shell on the same database and settings. The width chooses between the wide and the narrow
  // layout.
  void start(int width = 1280) {
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(width, 800);
    app_->show();
    app_->activateWindow();
    // The game state marks the end of the home screen's loading. The window must also be active,
    // or the simulated keys and the focus checks would have nothing to rely on.
    ASSERT_TRUE(waitUntil([this] { return home_->gameState() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
  }
  QWidget* top() const { return app_->navigator()->top(); }

  // Ctrl+Shift+C in the wide layout: the calendar as a page, read.
  CalendarScreen* openPage() {
    // The result is null when no calendar page came to the top, so the tests check it before use.
    QTest::keyClick(home_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    CalendarScreen* page = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      page = qobject_cast<CalendarScreen*>(top());
      return page && page->isLoaded();
    }));
    return page;
  }
  // Shows the day and waits until its entries are listed.
  static void showDay(CalendarScreen* calendar, const QDate& date) {
    bool shown = false;
    // Connected before the day is asked for, so a signal sent during the call is not missed. The
    // date is compared because a load for another day may still be arriving.
    auto connection = QObject::connect(calendar, &CalendarScreen::dayLoaded,
                                       [&] { shown = calendar->dayPanel()->date() == date; });
    calendar->showDay(date);
    EXPECT_TRUE(waitUntil([&] { return shown; })) << date.toString(Qt::ISODate).toStdString();
    // The lambda refers to a local variable, so the connection must not outlive this function.
    QObject::disconnect(connection);
  }
  static QString spokenCell(CalendarScreen* calendar, const QDate& date) {
    // Finds the square through the model but reads its name through the accessibility interface,
    // so the test sees what a screen reader is given. Rows are weekdays and columns are weeks. A
    // missing cell gives an empty string.
    const QModelIndex index = calendar->heatMapModel()->indexOf(date);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(calendar->heatMap());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(index.row(), index.column());
    return cell ? cell->text(QAccessible::Name) : QString();
  }

  ScratchDatabase db_;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
};

TEST_F(CalendarTest, KeysMoveADayAWeekAMonthAndAcrossYears) {
  start();
  CalendarScreen* calendar = openPage();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->currentDate(), QDate::currentDate());
  EXPECT_TRUE(calendar->heatMap()->hasFocus());
  // The first day of the week matters just for Home and End; the other rows leave it at Monday.
  struct Move {
    QDate from;
    Qt::Key key;
    QDate to;
    Qt::DayOfWeek firstDay = Qt::Monday;
  };
  // 3 December 2026 is a Thursday. Its week runs from 30 November to 6 December when it starts on
  // Monday, and from 29 November to 5 December when it starts on Sunday. Page Up from 31 March has
  // no 31 February to land on, so it takes the month's last day: the 28th in 2026, the 29th in the
  // leap year 2024.
  const Move moves[] = {
      {{2026, 12, 3}, Qt::Key_Down, {2026, 12, 4}},
      {{2026, 12, 3}, Qt::Key_Up, {2026, 12, 2}},
      {{2026, 12, 3}, Qt::Key_Right, {2026, 12, 4}},
      {{2026, 12, 3}, Qt::Key_Left, {2026, 12, 2}},
      {{2026, 12, 3}, Qt::Key_PageUp, {2026, 11, 3}},
      {{2026, 12, 3}, Qt::Key_PageDown, {2027, 1, 3}},
      {{2026, 3, 31}, Qt::Key_PageUp, {2026, 2, 28}},
      {{2024, 3, 31}, Qt::Key_PageUp, {2024, 2, 29}},
      {{2026, 12, 3}, Qt::Key_Home, {2026, 11, 30}},
      {{2026, 12, 3}, Qt::Key_End, {2026, 12, 6}},
      {{2026, 12, 3}, Qt::Key_Home, {2026, 11, 29}, Qt::Sunday},
      {{2026, 12, 3}, Qt::Key_End, {2026, 12, 5}, Qt::Sunday},
      {{2026, 12, 31}, Qt::Key_Down, {2027, 1, 1}},
      {{2026, 1, 1}, Qt::Key_Up, {2025, 12, 31}},
      {{2026, 1, 1}, Qt::Key_Left, {2025, 12, 31}},
      {{1970, 1, 1}, Qt::Key_Up, {1969, 12, 31}},
      {{1, 1, 1}, Qt::Key_Up, {1, 1, 1}},  // nothing before the first year
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.from.toString(Qt::ISODate).toStdString() + " key " + std::to_string(m.key));
    // Set for each row, since the calendar is shared by the whole table and a Sunday from one row
    // would carry over into the next.
    calendar->setFirstDayOfWeek(m.firstDay);
    calendar->showDay(m.from);
    ASSERT_EQ(calendar->currentDate(), m.from);
    QTest::keyClick(calendar->heatMap(), m.key);
    EXPECT_EQ(calendar->currentDate(), m.to);
    EXPECT_EQ(calendar->year(), m.to.year());
    EXPECT_EQ(calendar->yearLabel()->text(), QString::number(m.to.year()));
    EXPECT_TRUE(calendar->heatMap()->hasFocus());
  }
  // The weekday initials follow the first day of the week.
  calendar->setFirstDayOfWeek(Qt::Sunday);
  // Row 0 is the first day of the week, so with Sunday first the initials begin S, M.
  EXPECT_EQ(calendar->heatMapModel()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
            QStringLiteral("S"));
  EXPECT_EQ(calendar->heatMapModel()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(),
            QStringLiteral("M"));
  // The year arrows keep the day; 29 February becomes the 28th.
  calendar->showDay({2024, 2, 29});
  calendar->nextYearButton()->click();
  // The day that was cut off is not remembered: 29 February 2024 goes to 28 February 2025, and the
  // way back ends on 28 February 2024, not on the 29th.
  EXPECT_EQ(calendar->currentDate(), QDate(2025, 2, 28));
  calendar->previousYearButton()->click();
  EXPECT_EQ(calendar->currentDate(), QDate(2024, 2, 28));
  // Escape leaves the page.
  calendar->heatMap()->setFocus();
  QTest::keyClick(calendar->heatMap(), Qt::Key_Escape);
  EXPECT_EQ(top(), home_);
}

TEST_F(CalendarTest, EnterOpensTheDayAndItsEntriesOpenInTheEditor) {
  const qint64 garden = journal("Garden");
  const qint64 trips = journal("Trips");
  entry(garden, QStringLiteral("Supper"), QStringLiteral("2026-12-03T19:00:00.000"));
  // Six digits of fraction here and an offset in the next entry: both forms must be read and
  // counted on the day they name.
  entry(trips, QStringLiteral("Lake walk"), QStringLiteral("2026-12-03T08:15:00.000123"));
  entry(trips, QStringLiteral("Next day"), QStringLiteral("2026-12-04T08:15:00+02:00"));
  // A bare number is not taken as a date. This entry appears on no day and is the one counted in
  // the note under the squares.
  entry(trips, QStringLiteral("Epoch"), QStringLiteral("1764720000"));
  start();
  CalendarScreen* calendar = openPage();
  ASSERT_NE(calendar, nullptr);
  calendar->setFirstDayOfWeek(Qt::Monday);
  showDay(calendar, {2026, 12, 3});

  // What a screen reader says for the squares.
  EXPECT_EQ(spokenCell(calendar, {2026, 12, 3}),
            QStringLiteral("Thursday 3 December 2026, 2 entries"));
  EXPECT_EQ(spokenCell(calendar, {2026, 12, 4}), QStringLiteral("Friday 4 December 2026, 1 entry"));
  EXPECT_EQ(spokenCell(calendar, {2026, 12, 5}),
            QStringLiteral("Saturday 5 December 2026, no entries"));
  EXPECT_EQ(calendar->noteLabel()->text(),
            QStringLiteral("1 entry has a creation time without a date the calendar can read."));

  // Enter: into the day's list, oldest first, from every journal.
  DayPanel* day = calendar->dayPanel();
  EXPECT_EQ(day->heading()->text(), QStringLiteral("Thursday 3 December 2026"));
  QTest::keyClick(calendar->heatMap(), Qt::Key_Return);
  ASSERT_TRUE(day->list()->hasFocus());
  // Reads the current row anew at each call, so it can be used again after the selection moves.
  const auto spoken = [day] {
    return day->list()->currentIndex().data(Qt::AccessibleTextRole).toString();
  };
  // Supper was inserted first but is from 19:00. Lake walk at 08:15 comes before it, which shows
  // that the list is sorted by time and mixes the journals.
  EXPECT_EQ(spoken(), QStringLiteral("Lake walk, Trips, 08:15"));
  QTest::keyClick(day->list(), Qt::Key_Down);
  EXPECT_EQ(spoken(), QStringLiteral("Supper, Garden, 19:00"));
  // Tab goes on from the squares to the day, Shift+Tab back.
  calendar->heatMap()->setFocus();
  QTest::keyClick(calendar->heatMap(), Qt::Key_Tab);
  EXPECT_TRUE(day->list()->hasFocus());
  QTest::keyClick(day->list(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(calendar->heatMap()->hasFocus());
  EXPECT_EQ(calendar->currentDate(), QDate(2026, 12, 3));
  QTest::keyClick(calendar->heatMap(), Qt::Key_Return);
  // Escape: back to the squares, still in the calendar.
  QTest::keyClick(day->list(), Qt::Key_Escape);
  EXPECT_TRUE(calendar->heatMap()->hasFocus());
  EXPECT_EQ(top(), calendar);

  // Enter on the entry: its journal, and the editor on it above.
  QTest::keyClick(calendar->heatMap(), Qt::Key_Return);
  QTest::keyClick(day->list(), Qt::Key_Down);
  QTest::keyClick(day->list(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([this] { return qobject_cast<EntryEditorScreen*>(top()) != nullptr; }));
  auto* editor = qobject_cast<EntryEditorScreen*>(top());
  EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Supper"));
  // The pages are home at 0, the calendar at 1, the journal at 2 and the editor on top. That is
  // why two pops lead back to the calendar.
  auto* journalScreen = qobject_cast<JournalDetailScreen*>(app_->navigator()->pages().at(2));
  ASSERT_NE(journalScreen, nullptr);
  EXPECT_EQ(journalScreen->journalId(), garden);
  app_->navigator()->pop();
  app_->navigator()->pop();
  ASSERT_EQ(top(), calendar);

  // A day without writing says so, and Enter brings a reader to the words.
  QTest::keyClick(calendar->heatMap(), Qt::Key_Left);
  // The panel follows the squares with a delay, so the test waits for the new date before it reads
  // the message.
  ASSERT_TRUE(waitUntil([&] { return day->date() == QDate(2026, 12, 2); }));
  EXPECT_EQ(day->message(), QStringLiteral("No writing on this day."));
  QTest::keyClick(calendar->heatMap(), Qt::Key_Return);
  // An empty day has no row to select, so the focus goes to the widget that carries the message
  // and a screen reader speaks it.
  EXPECT_EQ(QApplication::focusWidget()->accessibleName(),
            QStringLiteral("No writing on this day."));
}

TEST_F(CalendarTest, StreaksAndCompletedTasksCountOnTheirLocalDays) {
  const QDate today = QDate::currentDate();
  const qint64 garden = journal("Garden");
  // Days 0 to 2 back form the current streak of 3 and days 36 to 40 back the longest of 5. They
  // are inserted out of order, so the count cannot lean on the order of the rows.
  for (int back : {0, 1, 2, 40, 39, 38, 37, 36}) {
    entry(garden, QStringLiteral("Day"), at(today.addDays(-back)));
  }
  // An entry dated tomorrow must not lengthen the current streak, which would otherwise be 4.
  entry(garden, QStringLiteral("Tomorrow"), at(today.addDays(1)));
  const qint64 task = db_.sync([garden](data::Database& d) {
    return data::insertTask(d, {{"journal_id", garden},
                                {"description", "Pack"},
                                {"created_at", "2019-05-01T10:00:00.000"}});
  });
  // The task was created in 2019 and is completed now. It is expected under today, so its day
  // comes from the completion and not from the creation. The wait makes sure the change is stored
  // before the calendar reads.
  DatabaseHelper::instance().updateTask({{"id", task}, {"is_completed", 1}}).waitForFinished();
  start();
  CalendarScreen* calendar = openPage();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->streakLabel()->text(),
            QStringLiteral("Current streak: 3 days \u00B7 Longest: 5 days"));
  EXPECT_EQ(spokenCell(calendar, today),
            calendarTexts::dayInWords(today) + QStringLiteral(", 1 entry, 1 completed task"));
  showDay(calendar, today);
  DayItemsModel* items = calendar->dayPanel()->model();
  // One heading and one row for the entry, then the same for the task.
  ASSERT_EQ(items->rowCount(), 4);  // two headings
  EXPECT_EQ(items->index(0).data().toString(), QStringLiteral("Entries"));
  EXPECT_EQ(items->index(2).data().toString(), QStringLiteral("Completed tasks"));
  EXPECT_TRUE(items->index(3)
                  .data(Qt::AccessibleTextRole)
                  .toString()
                  .startsWith(QStringLiteral("Pack, completed task, Garden, ")));
  // Headings have no flags, so they can be neither selected nor made current, and the arrow keys
  // have just real items to stop at.
  EXPECT_EQ(items->flags(items->index(0)), Qt::NoItemFlags);

  // A year without writing says so.
  calendar->showDay({1999, 6, 1});
  EXPECT_EQ(calendar->noteLabel()->text(), QStringLiteral("No writing in 1999."));
}

TEST_F(CalendarTest, TheMenuTheShortcutAndTheNarrowTab) {
  start();
  auto* menu = home_->findChild<HomeMenuButton*>()->menu();
  ASSERT_FALSE(menu->actions().isEmpty());
  QAction* calendarAction = menu->actions().first();
  EXPECT_EQ(calendarAction->text(), QStringLiteral("Calendar"));
  EXPECT_EQ(calendarAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
  calendarAction->trigger();
  ASSERT_TRUE(waitUntil([this] { return qobject_cast<CalendarScreen*>(top()) != nullptr; }));
  app_->navigator()->pop();

  // Narrowed (the wide layout holds the window at its least width until it
  // gives way), then down to 560.
  app_->resize(880, 800);
  auto* layout = home_->findChild<HomeLayout*>();
  // The layout must have turned narrow before the second resize, because the wide one would hold
  // the window above 560.
  ASSERT_TRUE(waitUntil([&] { return !layout->isWide(); }));
  app_->resize(560, 800);
  ASSERT_TRUE(waitUntil([&] { return app_->width() == 560; }));
  QTabWidget* tabs = layout->tabs();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Calendar"));
  CalendarScreen* tab = CalendarHookup::of(home_)->tab();
  // The tab is a calendar of its own, separate from the page opened earlier, and it puts off its
  // reading until it is shown.
  EXPECT_FALSE(tab->isLoaded());  // nothing is read before it is shown
  QTest::keyClick(home_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  // In the narrow layout the same shortcut selects the tab instead of pushing a page, so home
  // stays on top.
  EXPECT_EQ(tabs->currentWidget(), tab);
  EXPECT_EQ(top(), home_);
  ASSERT_TRUE(waitUntil([&] { return tab->isLoaded(); }));
  EXPECT_EQ(tab->currentDate(), QDate::currentDate());
  // The squares fit the narrow window.
  EXPECT_LE(tab->heatMap()->width(), 560);
}

TEST_F(CalendarTest, OnThisDayOpensTheDayAndClosesUntilTomorrow) {
  const QDate today = QDate::currentDate();
  // addYears() turns 29 February into the 28th in a year that is not a leap year, so the entries
  // below would not lie on the same day as today.
  if (today.month() == 2 && today.day() == 29) GTEST_SKIP() << "earlier years have no such day";
  const qint64 garden = journal("Garden");
  const QDate lastYear = today.addYears(-1);
  const QDate twoYearsAgo = today.addYears(-2);
  entry(garden, QStringLiteral("One"), at(twoYearsAgo));
  entry(garden, QStringLiteral("Two"), at(lastYear, "08:00:00.000"));
  entry(garden, QStringLiteral("Three"), at(lastYear, "21:00:00.000"));
  entry(garden, QStringLiteral("Today"), at(today));
  start();
  OnThisDayBar* bar = CalendarHookup::of(home_)->onThisDay();
  ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
  // Four entries exist, but today's own is left out of the count. The years are named from the
  // oldest on.
  EXPECT_EQ(bar->openButton()->text(), QStringLiteral("On this day: 3 entries from %1 and %2")
                                           .arg(twoYearsAgo.year())
                                           .arg(lastYear.year()));
  // Above the list, and before it for Tab.
  EXPECT_LT(bar->mapTo(home_, QPoint()).y(), home_->journalList()->mapTo(home_, QPoint()).y());
  bar->openButton()->setFocus();
  QTest::keyClick(bar->openButton(), Qt::Key_Return);
  CalendarScreen* calendar = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    calendar = qobject_cast<CalendarScreen*>(top());
    return calendar && calendar->isLoaded();
  }));
  // With several years to choose from, the bar opens the latest one.
  EXPECT_EQ(calendar->currentDate(), lastYear);
  app_->navigator()->pop();

  QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->isVisible());
  // Still closed after a restart on the same day.
  app_.reset();
  start();
  bar = CalendarHookup::of(home_)->onThisDay();
  // A hidden bar proves nothing until it has looked at the entries. The test therefore asks for a
  // refresh and waits for its signal before it checks that the bar stayed hidden.
  bool refreshed = false;
  QObject::connect(bar, &OnThisDayBar::refreshed, [&] { refreshed = true; });
  home_->_refreshData();
  ASSERT_TRUE(waitUntil([&] { return refreshed; }));
  EXPECT_FALSE(bar->isVisible());
}

TEST(HeatMapColorsTest, TheFirstShadeStandsOutFromAnEmptyDayAndShadesGrowLighter) {
  using namespace heatMapColors;
  // Shade 0 is the empty day. The other shades are measured against it, and the loop demands that
  // the contrast grows strictly from level to level.
  EXPECT_GE(contrast(shade(0), shade(1)), 3.0);
  for (int level = 2; level < kLevels; ++level) {
    EXPECT_GT(contrast(shade(0), shade(level)), contrast(shade(0), shade(level - 1))) << level;
  }
  struct Case {
    int64_t items;
    int level;
  };
  // The steps are 0, 1, 2 to 3, 4 to 6, and 7 or more. The pairs 3 and 4, and 6 and 7, sit on both
  // sides of a border, and the huge count shows that the level stops at 4.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{6, 3},
                        Case{7, 4}, Case{100000, 4}}) {
    EXPECT_EQ(levelFor(c.items), c.level) << c.items;
  }
}

}  // namespace
