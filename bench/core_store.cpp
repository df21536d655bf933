// Journal store costs: the home screen's list read and the per-frame game save.
//
// fsync count per save: run the fixed-count case under strace, e.g.
//   strace -c -f -e trace=fsync,fdatasync ./bench_core_store
//     --benchmark_filter=SaveIdleGameState_10000
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/data/time_text.h"

namespace {

using namespace tallowmere::data;

std::filesystem::path benchFolder() {
  auto folder = std::filesystem::temp_directory_path() /
                ("tallowmere-bench-store-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

struct FreshDatabase {
  explicit FreshDatabase(const std::string& name) : file((benchFolder() / name).string()) {
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    db.emplace(Database::open(file));
  }
  ~FreshDatabase() {
    db.reset();
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
  }
  std::string file;
  std::optional<Database> db;
};

void BM_GetAllJournals(benchmark::State& state) {
  FreshDatabase fresh("journals.db");
  Database& db = *fresh.db;
  {
    Transaction fill(db);
    auto now = std::chrono::system_clock::now();
    for (int i = 0; i < state.range(0); ++i) {
      insertJournal(db, {{"game_title", "Journal number " + std::to_string(i)},
                         {"created_at", creationTimeText(now - std::chrono::minutes(i * 7))},
                         {"tags", "work, travel, ideas"}});
    }
    fill.commit();
  }
  for (auto _ : state) {
    Records rows = getAllJournals(db);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetAllJournals)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A game document of about 1.5 KB that changes on every save, as in play.
std::string gameDocument(int64_t frame) {
  std::string text = R"({"player":{"level":12,"xp":)" + std::to_string(frame) + R"(,"abilities":[)";
  while (text.size() < 1500) text += R"({"class":"Fireball","cooldown":1.25,"remaining":0.5},)";
  text.back() = ']';
  return text + "}}";
}

void saveLoop(benchmark::State& state) {
  FreshDatabase fresh("game.db");
  Database& db = *fresh.db;
  // Prepared up front so the loop times the save alone.
  std::vector<Record> records;
  for (int64_t frame = 0; frame < 16; ++frame)
    records.push_back({{"game_state", gameDocument(frame)}});
  size_t frame = 0;
  for (auto _ : state) {
    saveIdleGameState(db, records[frame++ % records.size()]);
  }
  state.SetBytesProcessed(state.iterations() * 1500);
}

void BM_SaveIdleGameState(benchmark::State& state) { saveLoop(state); }
BENCHMARK(BM_SaveIdleGameState)->Unit(benchmark::kMicrosecond);

// Fixed count for counting fsync calls with strace.
void BM_SaveIdleGameState_10000(benchmark::State& state) { saveLoop(state); }
BENCHMARK(BM_SaveIdleGameState_10000)->Iterations(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
