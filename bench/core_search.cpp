// Full-text search costs on a large store: 10,000 journals, 100,000 entries
// of about 2 KB and 20,000 tasks.
//
//   BM_BuildIndex    the whole index from nothing, in the slices the store's
//                    worker runs between other jobs (longest slice reported)
//   BM_Search        top 50 results with marked titles and snippets
//   BM_SaveEntry     one entry saved (its own transaction), without and with
//                    the index following it
//
// The store is generated once per run (a few seconds) in a temporary folder.
// Text is drawn from a 30,000-word vocabulary with Zipf frequencies, a few
// real words placed at known ranks so that the queries read naturally.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <cstdio>
#include <string>
#include <vector>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/search/search_index.h"
#include "core/search/search_query.h"
#include "core/search/tokenizer.h"

namespace {

using namespace tallowmere;
using data::Database;

// All benchmarks here work on one shared store, created on first use and deleted at exit. Its rows
// come from generators with fixed seeds, and the index is built over them in time-limited steps.
// The build benchmark starts the index over and measures those steps; the others first finish any
// outstanding index work outside the clock. The two write benchmarks attach or detach the index as
// row observer and attach it again afterwards. Their writes stay in the store, so whatever runs
// later sees them.
constexpr int kJournals = 10'000;
constexpr int kEntries = 100'000;
constexpr int kTasks = 20'000;
constexpr size_t kEntryBytes = 2'000;
constexpr auto kSlice = std::chrono::milliseconds(100);

// A word's position in the list is its rank, and its rank alone decides how often it is drawn. The
// seed is fixed in the constructor, so a second instance, as the write benchmarks create, holds
// the same words as the one that filled the store.
class Vocabulary {
 public:
  Vocabulary() {
    const std::map<size_t, const char*> placed = {
        {0, "the"},       {1, "and"},      {2, "to"},       {3, "of"},       {4, "was"},
        {5, "in"},        {6, "it"},       {7, "my"},       {8, "that"},     {9, "with"},
        {40, "today"},    {120, "journal"}, {150, "morning"}, {300, "garden"}, {800, "coffee"},
        {3000, "lighthouse"}, {6000, "violin"}};
    const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "ta", "sha", "vel", "dor", "in",
                               "en", "ar", "ith", "um", "qua", "zen", "bri", "fel", "gor", "hal",
                               "pe", "so", "ti", "wu", "ox", "be", "cra", "del", "fon", "gri"};
    std::mt19937_64 random(7);
    std::vector<std::string> made;
    std::set<std::string> seen;
    // The placed words count as seen from the start, so a generated word cannot repeat one of
    // them, even one whose rank comes later.
    for (auto& [rank, word] : placed) seen.insert(word);
    while (words_.size() < 30'000) {
      const size_t rank = words_.size();
      // The current size is the rank of the next word. A placed word goes in exactly when the list
      // reaches its rank, so "garden" lands at index 300.
      if (auto it = placed.find(rank); it != placed.end()) {
        words_.push_back(it->second);
        continue;
      }
      std::string word;
      const int parts = 2 + static_cast<int>(random() % 3);
      for (int i = 0; i < parts; ++i) word += syllables[random() % std::size(syllables)];
      // A repeated word is dropped and the loop tries again for the same rank, so the list has no
      // duplicates and ends at exactly 30,000.
      if (seen.insert(word).second) words_.push_back(word);
    }
    double sum = 0;
    for (size_t rank = 0; rank < words_.size(); ++rank) {
      // Running totals of 1/(rank + 1): 1, 1.5, 1.833 and so on, up to about 10.9 for 30,000
      // words. "the" at rank 0 is therefore about 9 percent of all drawn words.
      sum += 1.0 / static_cast<double>(rank + 1);
      cumulative_.push_back(sum);
    }
  }

  const std::string& draw(std::mt19937_64& random) const {
    std::uniform_real_distribution<double> pick(0, cumulative_.back());
    // Finds the first total above the picked number: 1.2 passes over 1 and stops at 1.5, which is
    // index 1, "and". Binary search works because the totals only grow.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), pick(random));
    // Rounding can make the distribution return its upper bound, which would put the iterator at
    // the end; the limit then gives the last word.
    return words_[std::min<size_t>(static_cast<size_t>(it - cumulative_.begin()), words_.size() - 1)];
  }

  std::string words(std::mt19937_64& random, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += draw(random);
    }
    return text;
  }

 private:
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

// Stored entry content: a heading line, then sentences with a bold stretch.
std::string entryContent(const Vocabulary& vocabulary, std::mt19937_64& random) {
  // The JSON is pasted together without escaping, which works because vocabulary words hold only
  // lowercase letters. In the raw strings \n stays a backslash and an n, so it is the JSON escape
  // and not a line break.
  std::string text = R"([{"insert":")" + vocabulary.words(random, 4) +
                     R"("},{"insert":"\n","attributes":{"header":2}},{"insert":")";
  size_t sentences = 0;
  // Stops adding at 1,880 bytes, leaving room for the sentence that crosses the limit and for the
  // closing text.
  while (text.size() < kEntryBytes - 120) {
    std::string sentence = vocabulary.words(random, 8 + static_cast<int>(random() % 10));
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    text += sentence + ". ";
    // The counter is not reset, so an entry gets one bold stretch, after its fourth sentence. The
    // text added closes the running insert, adds the bold one and opens another for the sentences
    // that follow.
    if (++sentences == 4) {
      text += R"("},{"insert":")" + vocabulary.words(random, 3) + R"(","attributes":{"bold":true}},{"insert":" )";
    }
  }
  return text + R"(\n"}])";
}

std::string timeText(int64_t minutes) {
  // Five years of writing from 2020 on, in order.
  const int64_t day = minutes / (24 * 60);
  // Years count as 365 days. The last entry, at 99,999 * 25 minutes, falls on day 1,736 and so in
  // 2024.
  const int year = 2020 + static_cast<int>(day / 365);
  const int dayOfYear = static_cast<int>(day % 365);
  char text[40];
  // Month and day are each taken from the day of the year: day 40 gives month 2 and day 13. Days
  // stay within 1 to 28, so the date exists in every month.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00.000", year, 1 + dayOfYear / 31 % 12,
                1 + dayOfYear % 28, static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60));
  return text;
}

struct BenchStore {
  BenchStore() {
    folder = std::filesystem::temp_directory_path() /
             ("tallowmere-bench-search-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    file = (folder / "Tallowmere.db").string();
    db.emplace(Database::open(file));
    Vocabulary vocabulary;
    std::mt19937_64 random(11);
    const char* tags[] = {"work", "home", "travel", "ideas", "health", "family", "reading",
                          "music", "garden", "money", "school", "friends"};
    const auto started = std::chrono::steady_clock::now();
    // One transaction covers all 130,000 rows, so the fill does not pay for a commit per row.
    data::Transaction fill(*db);
    for (int j = 0; j < kJournals; ++j) {
      std::string tagText = tags[random() % std::size(tags)];
      // About half of the journals get a second tag, which may be the same as the first.
      if (random() % 2) tagText += std::string(", ") + tags[random() % std::size(tags)];
      data::insertJournal(*db, {{"game_title", vocabulary.words(random, 3)},
                                {"created_at", timeText(j * 200)},
                                {"tags", tagText}});
    }
    for (int e = 0; e < kEntries; ++e) {
      // Relies on the journals inserted above having received the ids 1 to kJournals, as entries
      // and tasks pick their journal by number.
      data::insertEntry(*db, {{"journal_id", 1 + static_cast<int64_t>(random() % kJournals)},
                              {"title", vocabulary.words(random, 4)},
                              {"content", entryContent(vocabulary, random)},
                              {"created_at", timeText(e * 25)}});
    }
    for (int t = 0; t < kTasks; ++t) {
      data::insertTask(*db, {{"journal_id", 1 + static_cast<int64_t>(random() % kJournals)},
                             {"description", vocabulary.words(random, 6)},
                             {"is_completed", static_cast<int64_t>(random() % 2)},
                             {"created_at", timeText(t * 120)}});
    }
    fill.commit();
    // Taken before the index object exists, so it covers generating and committing the rows only.
    generationSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    index = std::make_unique<search::SearchIndex>(*db);
  }
  ~BenchStore() {
    // The index was built on the database and has to go first. Both are reset by hand because
    // members are destroyed only after this body, and the files should be closed before the folder
    // is removed.
    index.reset();
    db.reset();
    std::filesystem::remove_all(folder);
  }

  // Does nothing when the index has no work left, so each benchmark can call it as setup whatever
  // ran before.
  void buildAll() {
    while (index->hasWork()) index->buildStep(kSlice);
  }

  std::filesystem::path folder;
  std::string file;
  std::optional<Database> db;
  std::unique_ptr<search::SearchIndex> index;
  double generationSeconds = 0;
};

BenchStore& store() {
  static BenchStore instance;
  return instance;
}

// Processor time of the whole process, all threads together. It leaves out time spent waiting, for
// instance for the disk, so it can be below the wall time of the same stretch.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The result is in bytes, not a number of pages: dbstat has a row per page and pgsize is that
// page's full size, free space included. The condition is pasted into the SQL, so pass only
// literals.
int64_t pagesOf(Database& db, const char* condition) {
  data::Statement stmt = db.prepare(std::string("SELECT sum(pgsize) FROM dbstat WHERE ") + condition);
  return stmt.step() ? stmt.columnInt64(0) : 0;
}

void BM_BuildIndex(benchmark::State& state) {
  BenchStore& bench = store();
  double longest = 0;
  double cpu = 0;
  double untilReady = 0;  // searchable and complete; merging follows
  int slices = 0;
  for (auto _ : state) {
    // Dropping the index of the previous round is not part of building.
    state.PauseTiming();
    bench.index->rebuild();
    bench.index->buildStep(kSlice);
    state.ResumeTiming();
    const double cpuStart = cpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    bool ready = false;
    while (bench.index->hasWork()) {
      // Looked at between slices, so the moment is known only to within a slice. The flag keeps
      // later slices, which are merging, from adding to the time again.
      if (!ready && bench.index->state() == search::IndexState::Ready) {
        ready = true;
        untilReady += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      }
      const auto sliceStart = std::chrono::steady_clock::now();
      bench.index->buildStep(kSlice);
      // The maximum over all rounds, unlike the other timings, which are divided by the
      // iterations.
      longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - sliceStart)
                                      .count());
      ++slices;
    }
    cpu += cpuSeconds() - cpuStart;
    // Running out of work without being Ready means that the build stopped on a problem, so the
    // figures would not describe a full index.
    if (bench.index->state() != search::IndexState::Ready) state.SkipWithError(bench.index->problem().c_str());
  }
  Database& db = *bench.db;
  // Splits the file by table and index name: whatever starts with "Search", such as SearchText,
  // counts as index and the rest as store. A ratio of 0.5 would mean an index half the size of the
  // store.
  const double indexBytes = static_cast<double>(pagesOf(db, "name LIKE 'Search%'"));
  const double storeBytes = static_cast<double>(pagesOf(db, "name NOT LIKE 'Search%'"));
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["until_ready_s"] = untilReady / static_cast<double>(state.iterations());
  state.counters["longest_slice_ms"] = longest;
  state.counters["slices"] = slices / static_cast<double>(state.iterations());
  state.counters["store_MB"] = storeBytes / 1048576;
  state.counters["index_MB"] = indexBytes / 1048576;
  state.counters["index_ratio"] = indexBytes / storeBytes;
  state.counters["generation_s"] = bench.generationSeconds;
}
BENCHMARK(BM_BuildIndex)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Search(benchmark::State& state, const char* text) {
  BenchStore& bench = store();
  bench.buildAll();
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<search::SearchHit> found = bench.index->search({text});
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  // The search returns only its top results, so the number of all matches is counted directly with
  // the same parsed query. This happens after the loop and is not timed.
  data::Statement count =
      bench.db->prepare("SELECT count(*) FROM SearchText WHERE SearchText MATCH ?");
  search::Tokenizer tokenizer(bench.db->handle());
  count.bind(1, search::matchExpression(search::parseQuery(text, tokenizer)));
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["matching"] = count.step() ? static_cast<double>(count.columnInt64(0)) : 0;
}
BENCHMARK_CAPTURE(BM_Search, one_word, "garden")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, three_words, "morning coffee garden")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
// Rank 3,000 against 300 for "garden" makes this word about ten times rarer in the drawn text.
BENCHMARK_CAPTURE(BM_Search, rare_word, "lighthouse")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
// No syllable contains a "j", so "journ" is not a word of the vocabulary; in the generated text
// only "journal" begins with it.
BENCHMARK_CAPTURE(BM_Search, prefix_while_typing, "journ")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, word_in_every_entry, "the")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, phrase, "\"morning coffee\"")->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);

// Saving an entry that exists (arg 1: with the index following the write).
void BM_SaveEntry(benchmark::State& state) {
  BenchStore& bench = store();
  bench.buildAll();
  Database& db = *bench.db;
  db.setRowObserver(state.range(0) != 0 ? bench.index.get() : nullptr);
  Vocabulary vocabulary;
  std::mt19937_64 random(state.range(0) + 99);
  // Two versions of each of 64 entries, so that every save changes the text.
  std::vector<data::Record> edits;
  for (int i = 0; i < 128; ++i) {
    edits.push_back({{"id", 1 + static_cast<int64_t>(random() % kEntries)},
                     {"title", vocabulary.words(random, 4)},
                     {"content", entryContent(vocabulary, random)}});
  }
  // The second half takes over the ids of the first, so edits i and 64 + i are two texts for one
  // entry.
  for (int i = 0; i < 64; ++i) edits[64 + i]["id"] = edits[i]["id"];
  size_t next = 0;
  for (auto _ : state) {
    const size_t k = next++;
    // Goes through the first 64 edits, then the other 64, then starts again: save 70 uses edit 6 +
    // 64 = 70 and save 134 uses edit 6. Two saves of the same edit are always 128 apart, with the
    // other text between them.
    data::updateEntry(db, edits[(k % 64) + 64 * (k / 64 % 2)]);
  }
  // The store is shared, so the index is attached again even after the case that ran without it.
  db.setRowObserver(bench.index.get());
  if (bench.index->state() != search::IndexState::Ready) state.SkipWithError("index damaged");
}
// With the index first: edits made without it leave it behind.
BENCHMARK(BM_SaveEntry)->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMicrosecond);

// Saving a new entry.
void BM_InsertEntry(benchmark::State& state) {
  BenchStore& bench = store();
  bench.buildAll();
  Database& db = *bench.db;
  db.setRowObserver(state.range(0) != 0 ? bench.index.get() : nullptr);
  Vocabulary vocabulary;
  std::mt19937_64 random(state.range(0) + 5);
  std::vector<data::Record> entries;
  for (int i = 0; i < 64; ++i) {
    entries.push_back({{"journal_id", 1 + static_cast<int64_t>(random() % kJournals)},
                       {"title", vocabulary.words(random, 4)},
                       {"content", entryContent(vocabulary, random)},
                       {"created_at", "2025-01-01T00:00:00.000"}});
  }
  size_t next = 0;
  // The 64 prepared records are used in turn, but every call adds a new row, so the store grows
  // with the number of iterations.
  for (auto _ : state) data::insertEntry(db, entries[next++ % entries.size()]);
  db.setRowObserver(bench.index.get());
}
BENCHMARK(BM_InsertEntry)->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
