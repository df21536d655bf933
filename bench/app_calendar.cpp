// The calendar with 100,000 entries: opening a year spread over its days
// (the counts read, streaks worked out, the squares laid out and drawn, the
// chosen day's entries listed) and opening a day that holds all 100,000.
// The store's own reads are in bench/core_calendar.cpp.
#include "app/data/database_helper.h"
#include "app/event_loop.h"
#include "app/shell/main.h"
#include "app/screens/calendar/calendar_screen.h"
#include "app/screens/calendar/day_panel.h"
#include "app/screens/calendar/heat_map_view.h"
#include "core/calendar/writing_days.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tallowmere;

namespace {

// Entries of one journal: `entries` made in 2025, spread over its days, or
// all on 1 June.
void seed(QTemporaryDir& dir, int entries, bool oneDay) {
  DatabaseHelper::instance().resetForTesting(dir.path() + QStringLiteral("/Tallowmere.db"));
  DatabaseHelper::instance()
      .run([entries, oneDay](data::Database& db) {
        db.exec(
            "INSERT INTO Journals (game_title, created_at, tags) VALUES ('J', '2025-01-01', '')");
        const std::string day =
            oneDay ? "'2025-06-01'" : "date('2025-01-01', '+' || (i % 365) || ' days')";
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(entries - 1) +
            ") INSERT INTO Entries (journal_id, title, content, created_at) "
            "SELECT 1, 'Entry ' || i, '[{\"insert\":\"Some text\\n\"}]', " +
            day +
            " || 'T' || printf('%02d:%02d:%02d.%03d', i % 24, i % 60, (i / 60) % 60, i % 1000) "
            "FROM n";
        db.exec(sql.c_str());
        // The day index is made once, at the first read; not part of an opening.
        calendar::prepareCalendarIndex(db);
        return 0;
      })
      .waitForFinished();
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From the push of the page to the year drawn and the day's entries listed.
void openCalendar(benchmark::State& state, bool oneDay) {
  QTemporaryDir dir;
  seed(dir, static_cast<int>(state.range(0)), oneDay);
  MyApp app(new QWidget());
  app.resize(1280, 800);
  app.show();
  if (!QTest::qWaitForWindowExposed(&app)) state.SkipWithError("the window was not shown");
  // The search index is built once, at the first start, in slices on the
  // store's worker; an opening meanwhile can wait up to a slice for it.
  // Timed here: the program as it runs every day after.
  DatabaseHelper::instance().run([](data::Database&) { return 0; }).waitForFinished();
  if (!QTest::qWaitFor(
          [] {
            return DatabaseHelper::instance().searchStatus().state() == SearchStatus::State::Ready;
          },
          600000)) {
    state.SkipWithError("the search index was not built");
  }
  int rows = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    auto* page = new CalendarScreen(CalendarScreen::Mode::Page, QDate(2025, 6, 1));
    // Woken by the screen itself, not by polling: the time is the screen's.
    QEventLoop wait;
    bool dayShown = false;
    QObject::connect(page, &CalendarScreen::dayLoaded, &wait, [&] {
      dayShown = true;
      if (page->isLoaded()) wait.quit();
    });
    app.navigator()->push(page);
    if (!dayShown) wait.exec();
    page->heatMap()->viewport()->grab();
    page->dayPanel()->list()->viewport()->grab();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    cpu += processCpuSeconds() - cpuBefore;
    rows = page->dayPanel()->list()->model()->rowCount();
    app.navigator()->pop();
    QCoreApplication::processEvents();
  }
  // Both threads' processor time: what the opening costs on an idle machine.
  state.counters["cpu_ms"] =
      benchmark::Counter(cpu * 1000 / static_cast<double>(state.iterations()));
  state.SetLabel(std::to_string(rows) + " rows on the day shown");
}

void BM_OpenCalendarYear(benchmark::State& state) { openCalendar(state, false); }
BENCHMARK(BM_OpenCalendarYear)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

void BM_OpenCalendarOnADayOfAllEntries(benchmark::State& state) { openCalendar(state, true); }
BENCHMARK(BM_OpenCalendarOnADayOfAllEntries)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  installEventLoopDeferral();
  applyTheme();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
