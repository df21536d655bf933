// Exchange files at scale: import of 10,000 journals with 5 entries of 2 KB
// and 5 tasks each (110,000 rows, each its own insert), and their export by a
// tag that all of them carry.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/data/database.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"

namespace {

using namespace tallowmere::data;

// Times journal import and export on file databases in a temporary folder named after the process.
// One source database is filled and exported when its text is first asked for, and both benchmarks
// work from that text. The import loads it into a newly created file on each pass, with creation
// and closing outside the clock. The export loads it once as setup and times only the export call.
// The folder is removed when the program ends.
constexpr int kJournals = 10'000;
constexpr int kChildren = 5;

std::filesystem::path benchFolder() {
  static const auto folder = [] {
    auto f = std::filesystem::temp_directory_path() /
             ("tallowmere-bench-exchange-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Takes the path at start-up so that it outlives the folder's own static.
struct Cleanup {
  std::filesystem::path folder = benchFolder();
  ~Cleanup() { std::filesystem::remove_all(folder); }
} cleanup;

Database freshDatabase(const std::string& name) {
  std::string file = (benchFolder() / name).string();
  // Names come round again: each repetition restarts at import0.db and reuses export.db. SQLite
  // keeps its -wal and -shm files beside the database, so all three must go or an old log could
  // meet a new file.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  return Database::open(file);
}

// The loop adds a 46-byte phrase until 2,000 bytes are reached, so the text ends between 2,000 and
// 2,045 bytes before its newline.
std::string entryContent(int n) {
  std::string text = "Day " + std::to_string(n) + ": ";
  while (text.size() < 2000) text += "walked along the river and wrote it all down. ";
  return Record::array({{{"insert", text + "\n"}}}).dump();
}

// The exchange text, written once by exporting a database filled in one
// transaction.
const std::string& documentText() {
  static const std::string text = [] {
    Database db = freshDatabase("source.db");
    Transaction fill(db);
    for (int j = 0; j < kJournals; ++j) {
      int64_t id = insertJournal(db, {{"game_title", "Journal " + std::to_string(j)},
                                      {"created_at", "2024-03-05T14:07:09.123456"},
                                      {"tags", "bench, travel"}});
      for (int k = 0; k < kChildren; ++k) {
        insertEntry(db, {{"journal_id", id},
                         {"title", "Entry " + std::to_string(k)},
                         {"content", entryContent(j * kChildren + k)},
                         {"created_at", "2024-03-06T10:00:00.000"}});
        insertTask(db, {{"journal_id", id},
                        {"description", "Task " + std::to_string(k)},
                        {"is_completed", k % 2},
                        {"created_at", "2024-03-07T10:00:00.000"}});
      }
    }
    fill.commit();
    return exportJournalsByTag(db, "bench");
  }();
  return text;
}

void BM_ImportJournals(benchmark::State& state) {
  // Fetched before the loop, because the first call fills and exports the source database.
  const std::string& text = documentText();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Held in an optional so that reset() can close the database while the clock is stopped.
    std::optional<Database> db(freshDatabase("import" + std::to_string(run++) + ".db"));
    state.ResumeTiming();
    importJournalsFromJson(*db, text);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  // One journal with 5 entries and 5 tasks is 11 rows, so 10,000 journals make 110,000.
  state.counters["rows"] = kJournals * (1 + 2 * kChildren);
}
BENCHMARK(BM_ImportJournals)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

void BM_ExportJournalsByTag(benchmark::State& state) {
  Database db = freshDatabase("export.db");
  importJournalsFromJson(db, documentText());
  size_t size = 0;
  for (auto _ : state) {
    std::string text = exportJournalsByTag(db, "bench");
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ExportJournalsByTag)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
