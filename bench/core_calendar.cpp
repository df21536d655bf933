// The calendar's reads of the store with 100,000 entries in one year: every
// day's counts (one statement over the day index), a day's entries, "On this
// day", and the one-time making of the index.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/calendar/writing_days.h"
#include "core/data/database.h"

namespace {

using namespace tallowmere;

// Times the calendar's reads on a SQLite store that SeededStore fills with one recursive insert in
// a temporary folder named after the process. Each benchmark makes its own store and the reading
// ones prepare the index before their loop, so neither step is timed. BM_MakeDayIndex is the
// exception: it times the preparation and drops the index after each pass so that the next one has
// it to build. The folder is deleted with the store.
struct SeededStore {
  // entries made in 2025, spread over its days, or all on 1 June.
  explicit SeededStore(int entries, bool oneDay = false) {
    folder = std::filesystem::temp_directory_path() /
             ("tallowmere-bench-calendar-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db.emplace(data::Database::open((folder / "Tallowmere.db").string()));
    db->exec("INSERT INTO Journals (game_title, created_at, tags) VALUES ('J', '2025-01-01', '')");
    // i runs from 0 to entries - 1, one row each. Row 400 falls 400 % 365 = 35 days after 1
    // January and gets 2025-02-05T16:40:06.400. The journal id 1 is that of the single journal
    // inserted above.
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(entries - 1) +
        ") INSERT INTO Entries (journal_id, title, content, created_at) "
        "SELECT 1, 'Entry ' || i, '[]', " +
        std::string(oneDay ? "'2025-06-01'" : "date('2025-01-01', '+' || (i % 365) || ' days')") +
        " || 'T' || "
        "printf('%02d:%02d:%02d.%03d', i % 24, i % 60, (i / 60) % 60, i % 1000) FROM n";
    db->exec(sql.c_str());
  }
  ~SeededStore() {
    // Closes the database before its files are deleted; left to itself, the member would be
    // destroyed only after this body had run.
    db.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  // Optional because the database can be opened only once the constructor has made its folder.
  std::optional<data::Database> db;
};

void BM_MakeDayIndex(benchmark::State& state) {
  SeededStore store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    calendar::prepareCalendarIndex(*store.db);
    state.PauseTiming();
    // Dropped with the clock paused, so only the building counts.
    store.db->exec("DROP INDEX EntriesByDay");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MakeDayIndex)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadWritingDays(benchmark::State& state) {
  SeededStore store(static_cast<int>(state.range(0)));
  calendar::prepareCalendarIndex(*store.db);
  size_t days = 0;
  for (auto _ : state) days = calendar::loadWritingDays(*store.db).days.size();
  state.SetLabel(std::to_string(days) + " days");
}
BENCHMARK(BM_LoadWritingDays)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadDayItems(benchmark::State& state) {
  SeededStore store(static_cast<int>(state.range(0)));
  calendar::prepareCalendarIndex(*store.db);
  // In the spread store, 1 June is day offset 151, which 274 of the 100,000 rows share.
  for (auto _ : state) benchmark::DoNotOptimize(calendar::loadDayItems(*store.db, {2025, 6, 1}));
}
BENCHMARK(BM_LoadDayItems)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadDayOfAllEntries(benchmark::State& state) {
  // The flag puts all the rows on the day that is read, the worst case for a day's list.
  SeededStore store(static_cast<int>(state.range(0)), true);
  calendar::prepareCalendarIndex(*store.db);
  for (auto _ : state) benchmark::DoNotOptimize(calendar::loadDayItems(*store.db, {2025, 6, 1}));
}
BENCHMARK(BM_LoadDayOfAllEntries)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadOnThisDay(benchmark::State& state) {
  SeededStore store(static_cast<int>(state.range(0)));
  calendar::prepareCalendarIndex(*store.db);
  // Asks from a year after the seeded one, so that the entries of 1 June 2025 lie in the past.
  for (auto _ : state) benchmark::DoNotOptimize(calendar::loadOnThisDay(*store.db, {2026, 6, 1}));
}
BENCHMARK(BM_LoadOnThisDay)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
