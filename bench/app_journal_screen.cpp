// The journal screen on a large journal: 5,000 entries of about 2 KB of
// formatted content each and 500 tasks.
//   - opening the page until its lists are painted;
//   - a full reload after a task is checked (the store write, the reload and
//     the paint);
//   - the parts of a reload, to see where the time goes;
//   - resident memory after opening the journal and after 20 more openings
//     and closings.
#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/event_loop.h"
#include "app/shell/main.h"
#include "app/screens/journal/displayable_entry.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/screens/journal/journal_items_view.h"
#include "app/screens/journal/journal_lists_pane.h"
#include "core/content/document.h"
#include "core/data/journal_store.h"
#include "app/idle_game/game_session.h"
#include "core/idle_game/game_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace tallowmere;

namespace {

// Measures the journal screen against one shared, seeded store. journal() builds the data on its
// first call; the benchmarks then either drive real screens through openJournal, waitForReload,
// paintLists and closeJournal, or time single stages such as the entry read and the preview build.
// Wall time comes from the benchmark library's clock or is handed to it by hand, while CpuCounter
// adds the CPU time of the whole process. The application object has to exist before a benchmark
// runs, because the widgets depend on it, so main creates it first.
constexpr int kEntries = 5000;
constexpr int kTasks = 500;

// About 2 KB of stored content: a heading, paragraphs with formatted runs and
// a short bullet list.
std::string formattedEntry(int n) {
  const char* keys[] = {"bold", "italic", "underline", "strike", "code"};
  content::Json ops = content::Json::array();
  ops.push_back({{"insert", "Day " + std::to_string(n)}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  int run = 0;
  // The size is that of the whole array's JSON text, so brackets and attributes count as well as
  // the words. The test runs before a paragraph is added, so the last paragraph can carry the text
  // past 1850 bytes.
  while (ops.dump().size() < 1850) {
    ops.push_back({{"insert", "Walked along the river before work, " + std::to_string(run) + " "}});
    ops.push_back({{"insert", "the light was low"}, {"attributes", {{keys[run % 5], true}}}});
    ops.push_back({{"insert", " and the water quiet; wrote this down at lunch."}});
    // A line's format sits on the newline that ends it, so paragraphs 2, 5, 8 and so on become
    // bullets while the others end in a plain newline.
    if (run % 3 == 2) {
      ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
    } else {
      ops.push_back({{"insert", "\n"}});
    }
    ++run;
  }
  return content::Document::fromJson(ops).serialize();
}

// Seeds the store in its constructor and keeps what the benchmarks need later: the journal's id
// and the summed size of the entry contents. dir is a member because the database file lives
// inside it and the folder is removed when the object is destroyed. It is declared first, so it
// exists before the constructor body asks for its path.
struct Journal {
  QTemporaryDir dir;
  qint64 id = 0;
  std::size_t contentBytes = 0;

  Journal() {
    DatabaseHelper::instance().resetForTesting(dir.path() + QStringLiteral("/Tallowmere.db"));
    // The seeding is one job, and the wait at its end blocks until it is done. That keeps the
    // captured this valid for the job and guarantees that id and contentBytes are filled in when
    // the constructor returns.
    DatabaseHelper::instance()
        .run([this](data::Database& db) {
          // One transaction spans all 5,501 inserts. In SQLite's autocommit mode each insert would
          // otherwise be committed on its own, which is far slower.
          sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
          data::Record journal = data::Record::object();
          journal["game_title"] = "Ten years of mornings";
          journal["created_at"] = "2014-01-01T08:00:00.000";
          journal["tags"] = "daily, river, work";
          id = data::insertJournal(db, journal);
          char created[40];
          for (int i = 0; i < kEntries; ++i) {
            // Treats a year as 12 months of 28 days (336 entries, one a day), so no date is ever
            // invalid. Entry 400 gives year 2010 + 1, month 1 + 14 % 12 = 3, day 1 + 8 = 9, minute
            // 40 and second 6: 2011-03-09T08:40:06.000. The last entry, 4999, falls in 2024.
            std::snprintf(created, sizeof created, "%04d-%02d-%02dT08:%02d:%02d.000",
                          2010 + i / 336, 1 + (i / 28) % 12, 1 + i % 28, i % 60, (i / 60) % 60);
            data::Record entry = data::Record::object();
            entry["journal_id"] = id;
            entry["title"] = "Morning " + std::to_string(i);
            entry["content"] = formattedEntry(i);
            // get_ref reads the string in place, so measuring the 2 KB text doesn't copy it.
            contentBytes += entry["content"].get_ref<const std::string&>().size();
            entry["created_at"] = created;
            data::insertEntry(db, entry);
          }
          for (int i = 0; i < kTasks; ++i) {
            // Month and day advance together, both within valid ranges: task 30 gets month 7, day
            // 3 and minute 30.
            std::snprintf(created, sizeof created, "2024-%02d-%02dT09:%02d:00.000", 1 + i % 12,
                          1 + i % 28, i % 60);
            data::Record task = data::Record::object();
            task["journal_id"] = id;
            task["description"] = "Task number " + std::to_string(i) + ": water the plants";
            // Tasks 0, 3, 6 and so on up to 498 are completed, 167 of the 500.
            task["is_completed"] = i % 3 == 0 ? 1 : 0;
            task["created_at"] = created;
            data::insertTask(db, task);
          }
          sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
          return 0;
        })
        .waitForFinished();
  }
};

// The static is built on the first call and then shared until the process ends. Benchmarks call
// this before their timed loop, even when they ignore the result, so that the seeding never lands
// inside a measurement.
Journal& journal() {
  static Journal j;
  return j;
}

// CPU time of the whole process (every thread) in milliseconds: on a busy
// machine the wall time of a part says little, its CPU time still does.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Adds user and system time, with seconds scaled up and microseconds scaled down to
  // milliseconds: 2 s and 500,000 us make 2500 ms.
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reports the process CPU time per iteration of the timed code.
class CpuCounter {
 public:
  explicit CpuCounter(benchmark::State& state) : state_(state) {}
  // Publishes the sum when the counter goes out of scope, at the end of the benchmark function and
  // so after its loop. kAvgIterations makes the library divide the sum by the number of
  // iterations.
  ~CpuCounter() {
    state_.counters["cpu_ms"] = benchmark::Counter(total_, benchmark::Counter::kAvgIterations);
  }
  void start() { begin_ = processCpuMs(); }
  // Adds the time since the last start, so the calls must come in pairs; work between a stop and
  // the next start is left out.
  void stop() { total_ += processCpuMs() - begin_; }

 private:
  benchmark::State& state_;
  double begin_ = 0;
  double total_ = 0;
};

// Median and fastest of the iterations' times, in milliseconds.
void reportSpread(benchmark::State& state, std::vector<double> ms) {
  // Without this, front() and the median's index would read from an empty vector.
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  // With 15 values this is index 7, the true middle; with 20 it is index 10, the upper of the two
  // middle values.
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
}

// Runs the event loop (the game panel's frames included) until the screen's
// next reload has reached its lists.
void waitForReload(JournalDetailScreen* screen) {
  QEventLoop loop;
  // A signal sent before this connection is missed, so the reload must still be under way when the
  // function is called. Success, failure or the 60-second limit ends the wait, and the caller
  // isn't told which.
  QObject::connect(screen, &JournalDetailScreen::dataRefreshed, &loop, &QEventLoop::quit);
  QObject::connect(screen, &JournalDetailScreen::refreshFailed, &loop, &QEventLoop::quit);
  // The loop is the timer's receiver, so a timeout that comes after the loop has been destroyed
  // calls nothing.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
}

void paintLists(JournalDetailScreen* screen) {
  // grab() renders the widget into a pixmap before it returns, so the painting falls inside the
  // caller's timing instead of waiting for a later paint event. The pixmap itself is dropped.
  screen->listsPane(JournalItemsModel::Section::Tasks)->view()->viewport()->grab();
}

// Pushes a new screen and returns once its lists are loaded and painted. The screen is handed to
// the navigator and not deleted here; use the returned pointer only until closeJournal.
JournalDetailScreen* openJournal(MyApp& app, GameSession& game) {
  auto* screen = new JournalDetailScreen(journal().id, QStringLiteral("Ten years of mornings"),
                                         QStringLiteral("daily, river, work"), &game);
  app.navigator()->push(screen);
  // Waiting for a load that has already ended would sit out the full time limit, since its signal
  // would not come again.
  if (screen->isLoading()) waitForReload(screen);
  paintLists(screen);
  return screen;
}

void closeJournal(MyApp& app) {
  app.navigator()->pop();
  // Deferred deletes are not delivered by processEvents when no event loop is running, so they are
  // sent explicitly. Without this, closed pages could pile up and distort later iterations and the
  // memory figures.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void setLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(kEntries) + " entries (" +
                 std::to_string(journal().contentBytes / 1024 / 1024) + " MB), " +
                 std::to_string(kTasks) + " tasks");
}

void BM_OpenToListsPainted(benchmark::State& state) {
  journal();
  GameSession game;
  game.adopt(std::make_unique<IdleGameState>());
  MyApp app(new QWidget());
  app.resize(1400, 900);
  app.show();
  CpuCounter cpu(state);
  std::vector<double> ms;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    cpu.start();
    openJournal(app, game);
    cpu.stop();
    ms.push_back(timer.nsecsElapsed() / 1e6);
    // The library expects seconds and, with UseManualTime, counts nothing else, so closing the
    // journal below stays out of the result.
    state.SetIterationTime(ms.back() / 1e3);
    closeJournal(app);
  }
  reportSpread(state, ms);
  setLabel(state);
}
BENCHMARK(BM_OpenToListsPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_ReloadAfterCheckingATask(benchmark::State& state) {
  journal();
  GameSession game;
  game.adopt(std::make_unique<IdleGameState>());
  MyApp app(new QWidget());
  app.resize(1400, 900);
  app.show();
  JournalDetailScreen* screen = openJournal(app, game);
  bool checked = true;
  CpuCounter cpu(state);
  std::vector<double> ms;
  for (auto _ : state) {
    // Copied before the clock starts, so the record doesn't depend on the screen's task list while
    // the reload is replacing it. It is fetched again each time to carry the state left by the
    // last pass.
    const data::Record task = screen->tasks()[1];
    QElapsedTimer timer;
    timer.start();
    cpu.start();
    // The second argument is the task's completion as the screen knows it before the change; the
    // third is the new value.
    screen->_onTaskChecked(task, screen->completedTaskIds().contains(task["id"].get<qint64>()),
                           checked);
    // The wait connects after the call above, so it relies on the refresh being signalled through
    // the event loop and not from within _onTaskChecked.
    waitForReload(screen);
    paintLists(screen);
    cpu.stop();
    ms.push_back(timer.nsecsElapsed() / 1e6);
    state.SetIterationTime(ms.back() / 1e3);
    // Alternating the value makes each pass a real change; the 20 iterations are ten checks and
    // ten unchecks.
    checked = !checked;
  }
  reportSpread(state, ms);
  setLabel(state);
}
BENCHMARK(BM_ReloadAfterCheckingATask)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// ---- Where a reload's time goes ----

std::shared_ptr<data::Records> readEntries() {
  const qint64 id = journal().id;
  return DatabaseHelper::instance()
      .run([id](data::Database& db) {
        // The records are wrapped in a shared pointer so that passing the result through the
        // future copies a pointer, not 5,000 entries.
        return std::make_shared<data::Records>(data::getEntriesForJournal(db, id));
      })
      .result();
}

std::shared_ptr<DisplayableEntries> previews(std::shared_ptr<data::Records> records,
                                             std::shared_ptr<const DisplayableEntries> previous) {
  QFuture<std::shared_ptr<DisplayableEntries>> built =
      buildDisplayableEntries(std::move(records), std::move(previous));
  // result() blocks until the previews are built, so callers time the complete build. A null
  // previous means there are no earlier previews to reuse.
  return built.result();
}

void BM_Part_ReadEntries(benchmark::State& state) {
  journal();
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    benchmark::DoNotOptimize(readEntries());
    cpu.stop();
  }
}
BENCHMARK(BM_Part_ReadEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Part_ReadTasks(benchmark::State& state) {
  const qint64 id = journal().id;
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    // Only the count leaves the job, so the records are freed inside it and their release is part
    // of the measured time.
    benchmark::DoNotOptimize(
        DatabaseHelper::instance()
            .run([id](data::Database& db) { return data::getTasksForJournal(db, id).size(); })
            .result());
    cpu.stop();
  }
}
BENCHMARK(BM_Part_ReadTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Part_PreviewsFromScratch(benchmark::State& state) {
  journal();
  CpuCounter cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    // The entries are read afresh for each pass with the clock paused, leaving only the preview
    // build in the result.
    auto records = readEntries();
    state.ResumeTiming();
    cpu.start();
    benchmark::DoNotOptimize(previews(records, nullptr));
    cpu.stop();
  }
}
BENCHMARK(BM_Part_PreviewsFromScratch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_Part_PreviewsKept(benchmark::State& state) {
  journal();
  // Built once from a separate read. Each pass then compares against it records with the same
  // content in newly allocated objects, as a reload would.
  std::shared_ptr<const DisplayableEntries> previous = previews(readEntries(), nullptr);
  CpuCounter cpu(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto records = readEntries();
    state.ResumeTiming();
    cpu.start();
    benchmark::DoNotOptimize(previews(records, previous));
    cpu.stop();
  }
}
BENCHMARK(BM_Part_PreviewsKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The page built and pushed, and the window's first paint (the game panel
// included), before any of the journal has been read.
void BM_Part_PageBuiltAndWindowPainted(benchmark::State& state) {
  journal();
  GameSession game;
  game.adopt(std::make_unique<IdleGameState>());
  MyApp app(new QWidget());
  app.resize(1400, 900);
  app.show();
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    auto* screen = new JournalDetailScreen(journal().id, QStringLiteral("Ten years of mornings"),
                                           QStringLiteral("daily, river, work"), &game);
    app.navigator()->push(screen);
    // Renders the whole window at once, without going back to an event loop for the paint.
    app.grab();
    cpu.stop();
    state.PauseTiming();
    // The load started by the push has to finish before the page is closed. The wait connects only
    // here, so it depends on that load not having signalled yet.
    waitForReload(screen);
    closeJournal(app);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Part_PageBuiltAndWindowPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_Part_ListsReplacedAndPainted(benchmark::State& state) {
  journal();
  GameSession game;
  game.adopt(std::make_unique<IdleGameState>());
  MyApp app(new QWidget());
  app.resize(1400, 900);
  app.show();
  JournalDetailScreen* screen = openJournal(app, game);
  JournalListsPane* pane = screen->listsPane(JournalItemsModel::Section::Tasks);
  // The same contents are set on every pass, so the store and the preview build play no part; what
  // remains is the model's update, the layout and the paint.
  auto contents = std::make_shared<JournalContents>();
  contents->entries = screen->entries();
  contents->tasks = screen->tasks();
  CpuCounter cpu(state);
  for (auto _ : state) {
    cpu.start();
    pane->model()->setContents(contents, screen->completedTaskIds());
    // Forces the layout now; an item view may otherwise put it off until later.
    pane->view()->doItemsLayout();
    paintLists(screen);
    cpu.stop();
  }
}
BENCHMARK(BM_Part_ListsReplacedAndPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// ---- Memory ----

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 is a starts-with test. Past the six-character tag, stod skips the
    // blanks and stops at the unit: 204800 kB gives 200 MB. If no such line is found, the function
    // returns -1.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return -1;
}

// Heap in use (what the allocator has handed out and not been given back).
double heapMegabytes() { return double(mallinfo2().uordblks) / (1 << 20); }

// Resident size and heap after the first opening, and after the 20th and
// 60th closing. Argument 0 runs with Qt's pixmap cache off: the Fusion style
// caches every push button's look keyed by the button's palette, and each
// new widget has a palette of its own, so every game panel adds its buttons
// to that cache until its limit (10 MB) is reached.
void BM_MemoryOpenAndClose(benchmark::State& state) {
  // The cache limit is global to the process, so it is saved here and put back at the end;
  // otherwise the run with the cache off would affect whatever runs after it.
  const int defaultLimit = QPixmapCache::cacheLimit();
  if (state.range(0) == 0) QPixmapCache::setCacheLimit(0);
  journal();
  GameSession game;
  game.adopt(std::make_unique<IdleGameState>());
  {
    // The inner block destroys the window before the cache limit is restored. game is declared
    // outside it because the screens are given its address and must not outlive it.
    MyApp app(new QWidget());
    app.resize(1400, 900);
    app.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
      state.counters["rss_before_MB"] = residentMegabytes();
      openJournal(app, game);
      state.counters["rss_open_MB"] = residentMegabytes();
      state.counters["heap_open_MB"] = heapMegabytes();
      closeJournal(app);
      for (int i = 1; i <= 60; ++i) {
        // The opening and closing above count as the first, so round 1 just records figures and 59
        // more openings follow.
        if (i > 1) {
          openJournal(app, game);
          closeJournal(app);
        }
        if (i == 1 || i == 20 || i == 60) {
          const std::string n = std::to_string(i);
          state.counters["rss_closed_" + n + "_MB"] = residentMegabytes();
          state.counters["heap_closed_" + n + "_MB"] = heapMegabytes();
        }
      }
    }
  }
  QPixmapCache::setCacheLimit(defaultLimit);
  setLabel(state);
}
BENCHMARK(BM_MemoryOpenAndClose)
    ->ArgName("pixmap_cache")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is created, so it must be set earlier. A
  // platform chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Points Qt's standard paths at test locations, so that code looking them up doesn't touch the
  // user's own files.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  installEventLoopDeferral();
  applyTheme();
  // Runs after QApplication has taken its own arguments out of argv, leaving the rest for the
  // benchmark flags.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
