// Fills a journal database with plausible data for trying out and measuring:
//   seed_db <path> <journals> [entries-per-journal] [tasks-per-journal] [entry-bytes]
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/data/tags_text.h"
#include "core/data/time_text.h"

namespace {

using namespace tallowmere::data;

// Succeeds only if the whole argument is one non-negative decimal number that fits a long. Empty
// text, "12x", "+5" and overflowing values fail. "-5" is written to value before being refused, so
// value counts only when this returns true.
bool parseCount(const char* text, long& value) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && value >= 0;
}

constexpr const char* kTitles[] = {"Morning pages", "Trip to the coast", "Garden log",
                                   "Reading notes", "Work ideas",        "Recipes",
                                   "Training plan", "Dream journal",     "Project Orion"};
constexpr const char* kTags[] = {"work", "travel", "ideas", "health", "Books", "family", "art"};
constexpr const char* kWords[] = {"the",   "quiet", "river", "carried", "notes", "about",
                                  "small", "steps", "today", "felt",    "new",   "and",
                                  "maybe", "later", "we",    "walked",  "past",  "café"};
constexpr const char* kTasks[] = {"Buy stamps",       "Call the plumber", "Finish chapter 3",
                                  "Water the plants", "Book tickets",     "Back up photos"};

}  // namespace

int main(int argc, char** argv) {
  // Defaults in command-line order, with argv[i] overwriting counts[i - 2]. Arguments "x.db 10 5"
  // give {10, 5, 4, 600}. The leading 0 is always replaced, because argc must be at least 3.
  long counts[4] = {0, 3, 4, 600};
  bool ok = argc >= 3 && argc <= 6;
  for (int i = 2; ok && i < argc; ++i) ok = parseCount(argv[i], counts[i - 2]);
  if (!ok) {
    std::fprintf(stderr,
                 "usage: seed_db <path> <journals> [entries-per-journal] [tasks-per-journal] "
                 "[entry-bytes]\n");
    // Status 2 means bad arguments, returned before the database is opened; a failure while
    // filling returns 1.
    return 2;
  }
  auto [journals, entriesPer, tasksPer, entryBytes] = counts;

  try {
    Database db = Database::open(argv[1]);
    // The fixed seed repeats the same draws on every run with equal arguments, but dates still
    // shift because they count back from now. Adding or moving a draw changes all data after it.
    std::mt19937_64 random(20240305);
    // Taking the list by reference keeps its array type, so the sizeof division yields the element
    // count.
    auto pick = [&](auto& list) { return list[random() % (sizeof list / sizeof list[0])]; };
    auto now = std::chrono::system_clock::now();
    // Somewhere in the past year, to the microsecond.
    auto pastTime = [&] {
      // The modulus is 365 days in microseconds: 365 * 86,400 * 1,000,000.
      return creationTimeText(now - std::chrono::microseconds(random() % 31'536'000'000'000ULL));
    };

    // One transaction for the whole fill: this is a tool, not the app.
    Transaction fill(db);
    for (long j = 0; j < journals; ++j) {
      std::vector<std::string> tags;
      // Draws zero to two tags; a repeated draw is dropped, leaving one.
      for (unsigned t = random() % 3; t > 0; --t) {
        std::string tag = pick(kTags);
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
      }
      // The journal goes in first because its entries and tasks need the returned id.
      int64_t id = insertJournal(
          db, {{"game_title", std::string(pick(kTitles)) + " " + std::to_string(j + 1)},
               {"created_at", pastTime()},
               {"tags", joinTags(tags)}});
      for (long e = 0; e < entriesPer; ++e) {
        std::string text;
        // Counts bytes, not characters, and stops after the word that reaches the limit, so text
        // may run slightly over. With entryBytes 0 only the final newline remains.
        while (static_cast<long>(text.size()) < entryBytes) {
          text += pick(kWords);
          text += random() % 12 == 0 ? ".\n" : " ";
        }
        text += "\n";
        Record content = Record::array({{{"insert", text}}});
        insertEntry(db, {{"journal_id", id},
                         {"title", "Entry " + std::to_string(e + 1)},
                         {"content", content.dump()},
                         {"created_at", pastTime()}});
      }
      for (long t = 0; t < tasksPer; ++t) {
        insertTask(db, {{"journal_id", id},
                        {"description", pick(kTasks)},
                        {"is_completed", static_cast<int64_t>(random() % 2)},
                        {"created_at", pastTime()}});
      }
    }
    // Reached only when every insert succeeded; an exception jumps past it to the handler.
    fill.commit();
    // The totals are multiplied out rather than counted, which holds because each journal gets the
    // same number of entries and tasks.
    std::printf("%s: %ld journals, %ld entries, %ld tasks\n", argv[1], journals,
                journals * entriesPer, journals * tasksPer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed_db: %s\n", e.what());
    return 1;
  }
  return 0;
}
