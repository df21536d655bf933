// Search queries of any text: never an error from the index, and the marks
// of titles and snippets always lie inside their text, in order.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/search/search_index.h"
#include "core/search/search_query.h"
#include "core/search/text_matches.h"
#include "core/search/tokenizer.h"

namespace data = tallowmere::data;
namespace search = tallowmere::search;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Carrying the previous end in `last` lets ranges touch but not overlap: 0-3 then 3-5 passes,
// while 0-3 then 2-5 aborts because 2 is below 3. Empty and reversed ranges abort too.
void checkMarks(const search::MarkedText& marked) {
  std::size_t last = 0;
  for (const search::TextRange& range : marked.marks) {
    check(range.begin >= last && range.begin < range.end && range.end <= marked.text.size());
    last = range.end;
  }
}

struct Store {
  Store() : db(data::Database::openInMemory()), index(db) {
    // The indexed text holds quotes, punctuation and words such as NEAR, and, or, so queries
    // written like search syntax have something to match and mark.
    const int64_t journal =
        data::insertJournal(db, {{"game_title", "Café notes"}, {"created_at", "1"}, {"tags", "a, b"}});
    data::insertEntry(db, {{"journal_id", journal},
                           {"title", "near NEAR and or"},
                           {"content", R"([{"insert":"quick brown \"fox\" -x a:b 😀 שלום\n"}])"},
                           {"created_at", "2"}});
    data::insertTask(db, {{"journal_id", journal}, {"description", "* ( ) ^"}, {"created_at", "3"}});
    while (index.hasWork()) index.buildStep(std::chrono::seconds(1));
  }
  // Must stay declared before `index`: members are built in this order and destroyed in reverse,
  // so the index is made from an open database and goes before it.
  data::Database db;
  search::SearchIndex index;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Built on the first input and kept for the rest; no later step adds or changes records here.
  static Store store;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  try {
    for (const search::SearchHit& hit : store.index.search({input})) {
      checkMarks(hit.title);
      checkMarks(hit.snippet);
    }
  } catch (const std::exception&) {
    std::abort();  // any text is a search, never an error
  }
  check(store.index.state() == search::IndexState::Ready);

  // The same input now goes to the parser and marker directly, serving as both query and marked
  // text, so marks are tested even when the search above found nothing.
  const search::Query query = search::parseQuery(input, store.index.tokenizer());
  check(query.phrases.size() <= search::kMaxPhrases);
  checkMarks(search::markMatches(input, query, store.index.tokenizer()));
  checkMarks(search::snippet(input, query, store.index.tokenizer(), 5));
  return 0;
}
