// A backup of a database of 10,000 journals and 100,000 entries (about
// 250 MB) while the user interface runs and the battle saves 30 times a
// second: wall time, and the longest the event loop of the window stalls
// meanwhile (the same loop without a backup for comparison).
#include "app/data/backup_service.h"
#include "app/data/database_helper.h"
#include "app/event_loop.h"
#include "core/data/journal_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace tallowmere;

namespace {

// Kept between runs: building it takes a while.
QString seededDatabase() {
  const QString folder = QDir::tempPath() + QStringLiteral("/tallowmere-bench-backup/databases");
  const QString path = folder + QStringLiteral("/Tallowmere.db");
  DatabaseHelper::instance().resetForTesting(path);
  if (QFileInfo(path).size() > 200'000'000 && QFileInfo(path).size() < 300'000'000) return path;
  QDir(folder).removeRecursively();
  DatabaseHelper::instance()
      .run([](data::Database& db) {
        data::Transaction t(db);
        // Mostly short entries and every fifth a long one: about 250 MB.
        std::string text;
        for (int i = 0; i < 7000; ++i) text += char('a' + (i * 7) % 26);
        for (int j = 0; j < 10000; ++j) {
          const int64_t id = data::insertJournal(
              db, {{"game_title", "Journal " + std::to_string(j)}, {"created_at", "2024-01-01T10:00:00.000"}});
          for (int e = 0; e < 10; ++e) {
            data::insertEntry(db, {{"journal_id", id},
                                   {"title", "Entry " + std::to_string(e)},
                                   {"content", R"([{"insert":")" + text.substr(0, e % 5 == 4 ? 7000 : 950) +
                                                   std::to_string(j * 10 + e) + R"(\n"}])"},
                                   {"created_at", "2024-01-01T11:00:00.000"}});
          }
        }
        t.commit();
        return 0;
      })
      .waitForFinished();
  DatabaseHelper::instance().resetForTesting(path);  // checkpointed and closed
  return path;
}

struct Run {
  double seconds = 0;
  double longestStallMs = 0;
  int stallsOver16Ms = 0;
  int saves = 0;
};

// Runs the event loop with a 1 ms timer and the battle's saves until done()
// holds, measuring the longest gap between two turns of the loop.
Run runLoop(const std::function<bool()>& done) {
  Run run;
  QEventLoop loop;
  QElapsedTimer wall, gap;
  QTimer tick, battle, check;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double ms = gap.nsecsElapsed() / 1e6;
    run.longestStallMs = std::max(run.longestStallMs, ms);
    if (ms > 16) ++run.stallsOver16Ms;
    gap.restart();
  });
  battle.setInterval(33);
  QObject::connect(&battle, &QTimer::timeout, [&] {
    ++run.saves;
    DatabaseHelper::instance().saveIdleGameState({{"game_state", std::string(3000, 's')}});
  });
  check.setInterval(5);
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  wall.start();
  gap.start();
  tick.start();
  battle.start();
  check.start();
  loop.exec();
  run.seconds = wall.nsecsElapsed() / 1e9;
  return run;
}

void report(benchmark::State& state, const Run& run) {
  state.counters["longest_stall_ms"] = run.longestStallMs;
  state.counters["stalls_over_16ms"] = run.stallsOver16Ms;
  state.counters["saves"] = run.saves;
}

void BM_BackupWhileTheWindowRuns(benchmark::State& state) {
  const QString path = seededDatabase();
  const QString backups = BackupService::folderFor(path);
  for (auto _ : state) {
    QFuture<QString> backup = BackupService::instance().backupNow(false);
    const Run run = runLoop([&] { return backup.isFinished(); });
    state.SetIterationTime(run.seconds);
    report(state, run);
    if (backup.resultCount() == 0) state.SkipWithError("the backup failed");
    QDir(backups).removeRecursively();
  }
  state.SetLabel(QString::number(QFileInfo(path).size() / 1e6, 'f', 0).toStdString() + " MB");
}
BENCHMARK(BM_BackupWhileTheWindowRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WindowWithoutBackup(benchmark::State& state) {
  seededDatabase();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const Run run = runLoop([&] { return t.elapsed() > 3000; });
    state.SetIterationTime(run.seconds);
    report(state, run);
  }
}
BENCHMARK(BM_WindowWithoutBackup)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  installEventLoopDeferral();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
