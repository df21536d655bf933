#include <sqlite3.h>

#include <functional>
#include <string>

#include "core/content/stored_content.h"
#include "core/data/tags_text.h"
#include "core/search/doc_id.h"
#include "core/search/search_index.h"
#include "core/search/search_query.h"
#include "core/search/text_matches.h"
#include "core/search/tokenizer.h"

namespace tallowmere::search {

namespace {

// search_has_tag(tags text, name): whether the journal's tags hold the name,
// compared exactly as tag names are. Registered on the connection only; the
// database itself never refers to it.
void hasTag(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
  const auto* tags = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
  if (tags == nullptr || name == nullptr) {
    sqlite3_result_int(context, 0);
    return;
  }
  const std::string_view wanted(name, static_cast<size_t>(sqlite3_value_bytes(values[1])));
  bool found = false;
  for (const std::string& tag :
       data::splitTags(std::string_view(tags, static_cast<size_t>(sqlite3_value_bytes(values[0]))))) {
    if (tag == wanted) {
      found = true;
      break;
    }
  }
  sqlite3_result_int(context, found ? 1 : 0);
}

// The item of each index row, with its journal: rows whose item or journal
// is gone (deleted by another program) find no journal and drop out.
constexpr const char* kJoins =
    " LEFT JOIN Entries AS e ON (h.doc & 3) = 1 AND e.id = (h.doc >> 2)"
    " LEFT JOIN Tasks AS t ON (h.doc & 3) = 2 AND t.id = (h.doc >> 2)"
    " LEFT JOIN Journals AS j ON j.id = CASE h.doc & 3 WHEN 0 THEN h.doc >> 2"
    " WHEN 1 THEN e.journal_id WHEN 2 THEN t.journal_id END";

constexpr const char* kCreatedAt =
    "CASE h.doc & 3 WHEN 0 THEN j.created_at WHEN 1 THEN e.created_at ELSE t.created_at END";

// The matches are taken newest first (by id) up to a number, so that a word
// found everywhere costs no more than a rare one; the best ranked of those
// come out.
std::string lookupSql() {
  return std::string("WITH hits AS MATERIALIZED (SELECT s.rowid AS doc, s.rank AS score") +
         " FROM SearchText AS s" +
         " LEFT JOIN Entries AS e ON (s.rowid & 3) = 1 AND e.id = (s.rowid >> 2)"
         " LEFT JOIN Tasks AS t ON (s.rowid & 3) = 2 AND t.id = (s.rowid >> 2)"
         " LEFT JOIN Journals AS j ON j.id = CASE s.rowid & 3 WHEN 0 THEN s.rowid >> 2"
         " WHEN 1 THEN e.journal_id WHEN 2 THEN t.journal_id END"
         " WHERE SearchText MATCH ?1 AND j.id IS NOT NULL"
         " AND (?2 IS NULL OR search_has_tag(j.tags, ?2))"
         " AND (?3 IS NULL OR CASE s.rowid & 3 WHEN 0 THEN j.created_at WHEN 1 THEN e.created_at"
         " ELSE t.created_at END >= ?3)"
         " ORDER BY s.rowid DESC LIMIT ?4)"
         " SELECT h.doc, j.id, j.game_title, j.tags, " +
         kCreatedAt + ", CASE h.doc & 3 WHEN 1 THEN e.title ELSE t.description END, e.content" +
         " FROM hits AS h" + kJoins + " ORDER BY h.score, h.doc DESC LIMIT ?5";
}

// Interrupts the statements of the connection once the search is cancelled.
class CancelWatch {
 public:
  CancelWatch(sqlite3* db, const std::function<bool()>& cancelled)
      : db_(db), cancelled_(cancelled) {
    if (cancelled_) sqlite3_progress_handler(db_, 1000, &CancelWatch::check, this);
  }
  ~CancelWatch() {
    if (cancelled_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  CancelWatch(const CancelWatch&) = delete;
  CancelWatch& operator=(const CancelWatch&) = delete;
  bool fired() const { return fired_; }

 private:
  static int check(void* self) {
    auto* watch = static_cast<CancelWatch*>(self);
    watch->fired_ = watch->cancelled_();
    return watch->fired_ ? 1 : 0;
  }

  sqlite3* db_;
  const std::function<bool()>& cancelled_;
  bool fired_ = false;
};

}  // namespace

std::vector<SearchHit> SearchIndex::search(const SearchRequest& request,
                                           const std::function<bool()>& cancelled) {
  if (cancelled && cancelled()) throw SearchCancelled();
  if (!usable()) return {};
  Query query = parseQuery(request.text, *tokenizer_);
  if (query.empty()) return {};
  CancelWatch watch(db_.handle(), cancelled);
  try {
    return lookup(request, query);
  } catch (const data::StoreError& e) {
    if (watch.fired()) throw SearchCancelled();
    if (isDamage(e)) markDamaged(e.what());
    throw;
  }
}

void SearchIndex::registerFunctions() {
  int rc = sqlite3_create_function_v2(db_.handle(), "search_has_tag", 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hasTag,
                                      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) db_.fail();
}

std::vector<SearchHit> SearchIndex::lookup(const SearchRequest& request, const Query& query) {
  static const std::string sql = lookupSql();
  data::Statement stmt = db_.cached(sql);
  stmt.bind(1, matchExpression(query));
  if (request.tag) stmt.bind(2, *request.tag);
  if (request.since) stmt.bind(3, *request.since);
  stmt.bind(4, int64_t{kCandidates});
  stmt.bind(5, int64_t{request.limit});

  std::vector<SearchHit> hits;
  while (stmt.step()) {
    SearchHit hit;
    const int64_t doc = stmt.columnInt64(0);
    hit.kind = kindOfDoc(doc);
    hit.id = idOfDoc(doc);
    hit.journalId = stmt.columnInt64(1);
    hit.journalTitle = stmt.columnText(2);
    hit.journalTags = stmt.columnText(3);
    hit.createdAt = stmt.columnText(4);
    switch (hit.kind) {
      case data::RowKind::Journal:
        hit.title = markMatches(hit.journalTitle, query, *tokenizer_);
        if (!hit.journalTags.empty()) hit.snippet = markMatches(hit.journalTags, query, *tokenizer_);
        break;
      case data::RowKind::Entry:
        hit.title = markMatches(stmt.columnText(5), query, *tokenizer_);
        hit.snippet =
            snippet(content::plainTextFromContent(stmt.columnText(6)), query, *tokenizer_);
        break;
      default:
        // A long description is cut around its match.
        hit.title = snippet(stmt.columnText(5), query, *tokenizer_, 30);
        break;
    }
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace tallowmere::search
