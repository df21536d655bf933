// Journal list with 10,000 journals: a reload of the home screen's list
// (store read, model reset, layout and first paint), and a cold start of the
// shell (store open, first load, list shown) with 10,000 and 100,000. The
// whole program's start-up is timed by tools/measure_startup.sh.
#include "app/data/database_helper.h"
#include "app/event_loop.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/shell/main.h"
#include "core/data/journal_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tallowmere;

namespace {

QString seededDatabase(QTemporaryDir& dir, int journals) {
  const QString path = dir.path() + QStringLiteral("/Tallowmere.db");
  DatabaseHelper::instance().resetForTesting(path);
  DatabaseHelper::instance()
      .run([journals](data::Database& db) {
        // One transaction around all inserts; without it SQLite would commit each journal
        // separately, which is far slower.
        sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
        const char* tags[] = {"", "travel, art", "work", "health, family, work", "art"};
        for (int i = 0; i < journals; ++i) {
          data::Record r = data::Record::object();
          r["game_title"] = "Journal number " + std::to_string(i);
          char created[40];
          // Days stop at 28 so that they exist in every month, and i as the fraction keeps the
          // times distinct below a million journals. Journal 4321 gets 2024-02-10T10:01:12.004321,
          // so creation order differs from insertion order.
          std::snprintf(created, sizeof created, "2024-%02d-%02dT10:%02d:%02d.%06d", 1 + i % 12, 1 + i % 28,
                        i % 60, (i / 60) % 60, i);
          r["created_at"] = created;
          r["tags"] = tags[i % 5];
          data::insertJournal(db, r);
        }
        sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
        return 0;
      })
      .waitForFinished();
  return path;
}

// qWaitFor() keeps the event loop running, which lets the loaded rows reach the list while this
// waits.
void waitShown(HomeScreen* home) {
  QTest::qWaitFor([home] { return home->listState() == HomeScreen::ListState::Rows; }, 60000);
  // Layout and paint what the list shows.
  home->journalList()->viewport()->grab();
}

void BM_ReloadJournalList(benchmark::State& state) {
  QTemporaryDir dir;
  seededDatabase(dir, static_cast<int>(state.range(0)));
  MyApp app;
  // The shell made without a page of its own brings its HomeScreen along, so it is looked up here
  // instead of being pushed.
  auto* home = app.findChild<HomeScreen*>();
  app.resize(1280, 800);
  app.show();
  // The first load finishes before the loop, so only reloads are timed.
  waitShown(home);
  for (auto _ : state) {
    home->_refreshData();
    waitShown(home);
  }
  state.SetLabel(std::to_string(home->journalModel()->rowCount()) + " rows");
}
BENCHMARK(BM_ReloadJournalList)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_StartUpToListShown(benchmark::State& state) {
  QTemporaryDir dir;
  // Seeded once for all iterations; each then opens the same file again.
  const QString path = seededDatabase(dir, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DatabaseHelper::instance().resetForTesting(path);  // closed: the open is part of start-up
    // Made and destroyed within the iteration, so the shell's teardown counts in the time as well.
    MyApp app;
    auto* home = app.findChild<HomeScreen*>();
    app.resize(1280, 800);
    app.show();
    waitShown(home);
  }
}
// Both sizes fit the six-digit fraction of created_at.
BENCHMARK(BM_StartUpToListShown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  // Set up before any benchmark makes a shell, as is the theme; the benchmarks themselves run
  // inside RunSpecifiedBenchmarks(), while the QApplication still exists.
  installEventLoopDeferral();
  applyTheme();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
