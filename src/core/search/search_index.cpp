#include "core/search/search_index.h"

#include <limits>
#include <utility>

#include "core/content/stored_content.h"
#include "core/data/tags_text.h"
#include "core/diagnostics.h"
#include "core/search/doc_id.h"
#include "core/search/search_query.h"
#include "core/search/tokenizer.h"

namespace tallowmere::search {

using data::Database;
using data::Record;
using data::RowKind;
using data::Statement;
using data::StoreError;

namespace {

constexpr RowKind kKinds[] = {RowKind::Journal, RowKind::Task, RowKind::Entry};
constexpr int64_t kNoCursor = std::numeric_limits<int64_t>::min();
constexpr int kBatchRows = 64;

int slot(RowKind kind) { return static_cast<int>(kind); }

const char* tableOf(RowKind kind) {
  switch (kind) {
    case RowKind::Journal:
      return "Journals";
    case RowKind::Entry:
      return "Entries";
    default:
      return "Tasks";
  }
}

// The columns each kind contributes: title, then body or tags.
const char* columnsOf(RowKind kind) {
  switch (kind) {
    case RowKind::Journal:
      return "id, game_title, tags";
    case RowKind::Entry:
      return "id, title, content";
    default:
      return "id, description";
  }
}

std::string textOf(const Record& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();  // a number where text belongs: as SQLite gives it as text
}

// Whether the index tables exist at all.
bool tablesExist(Database& db) {
  Statement stmt = db.prepare(
      "SELECT count(*) FROM sqlite_master WHERE name IN ('SearchText', 'SearchDoc', "
      "'SearchState')");
  return stmt.step() && stmt.columnInt64(0) == 3;
}

void dropTables(Database& db) {
  try {
    db.exec("DROP TABLE IF EXISTS SearchText");
  } catch (const StoreError&) {
    // Dropping a full-text table needs it in working order; a broken one
    // loses its schema row instead, and its own tables go below.
    db.exec("PRAGMA writable_schema = ON");
    try {
      db.prepare("DELETE FROM sqlite_master WHERE type = 'table' AND name = 'SearchText'").run();
    } catch (...) {
      db.exec("PRAGMA writable_schema = OFF");
      throw;
    }
    db.exec("PRAGMA writable_schema = RESET");
    db.exec("PRAGMA writable_schema = OFF");
  }
  for (const char* sql :
       {"DROP TABLE IF EXISTS SearchText_data", "DROP TABLE IF EXISTS SearchText_idx",
        "DROP TABLE IF EXISTS SearchText_content", "DROP TABLE IF EXISTS SearchText_docsize",
        "DROP TABLE IF EXISTS SearchText_config", "DROP TABLE IF EXISTS SearchDoc",
        "DROP TABLE IF EXISTS SearchState"}) {
    db.exec(sql);
  }
}

void createTables(Database& db) {
  const std::string text =
      std::string(
          "CREATE VIRTUAL TABLE SearchText USING fts5(title, body, tags, content='', tokenize='") +
      kTokenizeOption + "', prefix='2 3')";
  db.exec(text.c_str());
  // Matches in a title count most, then in tags, then in the text.
  db.exec("INSERT INTO SearchText(SearchText, rank) VALUES ('rank', 'bm25(4.0, 1.0, 2.0)')");
  // Each transaction adds a segment to the index. While building, merging
  // them 16 at a time (not 4) costs a third less; a forced merge of a whole
  // level (a long pause) waits until it holds 64.
  db.exec("INSERT INTO SearchText(SearchText, rank) VALUES ('automerge', 16)");
  db.exec("INSERT INTO SearchText(SearchText, rank) VALUES ('crisismerge', 64)");
  db.exec("CREATE TABLE SearchDoc (doc INTEGER PRIMARY KEY, hash INTEGER NOT NULL)");
  db.exec(
      "CREATE TABLE SearchState (id INTEGER PRIMARY KEY CHECK (id = 1), format INTEGER NOT NULL, "
      "ready INTEGER NOT NULL, journal_cursor INTEGER NOT NULL, entry_cursor INTEGER NOT NULL, "
      "task_cursor INTEGER NOT NULL)");
}

}  // namespace

bool SearchIndex::isDamage(const StoreError& e) {
  const int primary = e.code() & 0xFF;
  const std::string_view message = e.what();
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
         message.find("no such table") != std::string_view::npos ||
         message.find("vtable constructor failed") != std::string_view::npos;
}

struct SearchIndex::Texts {
  std::string title;
  std::string body;
  std::string tags;

  // FNV-1a over the three texts: whether what is indexed is what was read.
  int64_t hash() const {
    uint64_t h = 14695981039346656037ULL;
    auto add = [&h](std::string_view text) {
      for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
      h = (h ^ 0x1F) * 1099511628211ULL;
    };
    add(title);
    add(body);
    add(tags);
    return static_cast<int64_t>(h);
  }

  static Texts of(RowKind kind, std::string first, std::string second) {
    switch (kind) {
      case RowKind::Journal:
        return {std::move(first), {}, std::move(second)};
      case RowKind::Entry:
        return {std::move(first), content::plainTextFromContent(second), {}};
      default:
        return {std::move(first), {}, {}};
    }
  }
};

struct SearchIndex::Captured {
  RowKind kind;
  int64_t id;
  std::optional<Texts> texts;
};

SearchIndex::SearchIndex(Database& db) : db_(db) {
  readOnly_ = !db_.readOnlyReason().empty();
  try {
    tokenizer_ = std::make_unique<Tokenizer>(db_.handle());
    registerFunctions();
    open();
  } catch (const std::exception& e) {
    state_ = IndexState::Unavailable;
    problem_ = std::string("The search index cannot be used: ") + e.what();
  }
  if (tokenizer_) db_.setRowObserver(this);
}

SearchIndex::~SearchIndex() {
  if (db_.rowObserver() == this) db_.setRowObserver(nullptr);
}

void SearchIndex::open() {
  if (!tablesExist(db_)) {
    state_ = IndexState::Missing;
  } else {
    Statement stmt = db_.prepare(
        "SELECT format, ready, journal_cursor, entry_cursor, task_cursor FROM SearchState "
        "WHERE id = 1");
    if (!stmt.step() || stmt.columnInt64(0) != kFormat) {
      state_ = IndexState::Damaged;
    } else {
      state_ = stmt.columnInt64(1) == 1 ? IndexState::Ready : IndexState::Building;
      cursors_[slot(RowKind::Journal)] = stmt.columnInt64(2);
      cursors_[slot(RowKind::Entry)] = stmt.columnInt64(3);
      cursors_[slot(RowKind::Task)] = stmt.columnInt64(4);
    }
  }
  if (usable()) {
    try {
      // Reads the index's own structure: a broken one fails here.
      db_.prepare("SELECT rowid FROM SearchText WHERE SearchText MATCH 'a' LIMIT 1").run();
    } catch (const StoreError& e) {
      logDiagnostic("Search index damaged, building it again: ", e.what());
      state_ = IndexState::Damaged;
    }
  }
  if (usable()) {
    measure();
    for (RowKind kind : kKinds) {
      if (spans_[slot(kind)].max > cursors_[slot(kind)]) catchUp_ = true;
    }
    mergePending_ = state_ == IndexState::Ready;
  }
  if (readOnly_ && state_ != IndexState::Ready) {
    fail("The database is read-only, so the search index cannot be built.");
  }
}

double SearchIndex::progress() const {
  if (state_ == IndexState::Ready) return 1.0;
  if (state_ != IndexState::Building) return 0.0;
  double total = 0;
  double done = 0;
  for (RowKind kind : kKinds) {
    const Span& span = spans_[slot(kind)];
    if (span.max < span.min) continue;
    const double size = static_cast<double>(span.max) - static_cast<double>(span.min) + 1;
    total += size;
    const int64_t cursor = cursors_[slot(kind)];
    if (cursor >= span.min) {
      done += std::min(size, static_cast<double>(cursor) - static_cast<double>(span.min) + 1);
    }
  }
  return total > 0 ? done / total : 0.0;
}

bool SearchIndex::hasWork() const {
  if (readOnly_) return false;
  switch (state_) {
    case IndexState::Missing:
    case IndexState::Building:
    case IndexState::Damaged:
      return true;
    case IndexState::Ready:
      return catchUp_ || mergePending_;
    default:
      return false;
  }
}

void SearchIndex::fail(const std::string& problem) {
  state_ = IndexState::Unavailable;
  problem_ = problem;
  catchUp_ = false;
}

void SearchIndex::rebuild() {
  if (!tokenizer_) return;
  problem_.clear();
  state_ = IndexState::Damaged;
  if (readOnly_) fail("The database is read-only, so the search index cannot be built.");
}

void SearchIndex::markDamaged(const std::string& reason) noexcept {
  if (!usable()) return;
  logDiagnostic("Search index damaged, building it again: ", reason);
  state_ = IndexState::Damaged;
  catchUp_ = false;
  try {
    // So that a program that ends before the rebuild still rebuilds next time.
    db_.cached("UPDATE SearchState SET ready = 0").run();
  } catch (const std::exception&) {
  }
}

void SearchIndex::buildStep(std::chrono::milliseconds budget) {
  if (!hasWork()) return;
  try {
    if (state_ == IndexState::Missing || state_ == IndexState::Damaged) {
      start();
    } else if (state_ == IndexState::Building || catchUp_) {
      indexRows(budget);
    } else {
      merge(budget);
    }
  } catch (const std::exception& e) {
    logDiagnostic("Error building the search index: ", e.what());
    fail(std::string("The search index could not be built: ") + e.what());
  }
}

void SearchIndex::start() {
  dropTables(db_);
  data::Transaction transaction(db_);
  createTables(db_);
  for (int64_t& cursor : cursors_) cursor = kNoCursor;
  db_.prepare("INSERT INTO SearchState VALUES (1, ?, 0, ?, ?, ?)")
      .bind(1, kFormat)
      .bind(2, kNoCursor)
      .bind(3, kNoCursor)
      .bind(4, kNoCursor)
      .run();
  transaction.commit();
  state_ = IndexState::Building;
  catchUp_ = false;
  measure();
}

void SearchIndex::measure() {
  for (RowKind kind : kKinds) {
    Statement stmt = db_.prepare(std::string("SELECT min(id), max(id) FROM ") + tableOf(kind));
    Span span;
    if (stmt.step() && !stmt.isNull(0)) span = {stmt.columnInt64(0), stmt.columnInt64(1)};
    spans_[slot(kind)] = span;
  }
}

void SearchIndex::indexRows(std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  data::Transaction transaction(db_);
  bool finished = true;
  bool worked = false;  // every step does at least one batch
  for (RowKind kind : kKinds) {
    int64_t& cursor = cursors_[slot(kind)];
    const std::string sql = std::string("SELECT ") + columnsOf(kind) + " FROM " + tableOf(kind) +
                            " WHERE id > ? ORDER BY id LIMIT " + std::to_string(kBatchRows);
    bool exhausted = false;
    while (!exhausted && (!worked || std::chrono::steady_clock::now() < deadline)) {
      Statement stmt = db_.cached(sql);
      stmt.bind(1, cursor);
      int rows = 0;
      while (stmt.step()) {
        ++rows;
        cursor = stmt.columnInt64(0);
        std::optional<int64_t> doc = docOf(kind, cursor);
        // A row written since the build began is indexed already.
        if (!doc || storedHash(*doc)) continue;
        addDoc(*doc, Texts::of(kind, stmt.columnText(1),
                               stmt.columnCount() > 2 ? stmt.columnText(2) : std::string()));
      }
      exhausted = rows < kBatchRows;
      worked = worked || rows > 0;
    }
    if (!exhausted) {
      finished = false;
      break;
    }
  }
  saveCursors(finished);
  if (finished) {
    // From now on merging waits for idle moments: a save only writes its
    // own segment.
    db_.exec("INSERT INTO SearchText(SearchText, rank) VALUES ('automerge', 0)");
  }
  transaction.commit();
  if (finished) {
    state_ = IndexState::Ready;
    catchUp_ = false;
    mergePending_ = true;
  }
}

void SearchIndex::merge(std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  data::Transaction transaction(db_);
  do {
    const int64_t before = sqlite3_total_changes64(db_.handle());
    db_.cached("INSERT INTO SearchText(SearchText, rank) VALUES ('merge', 128)").run();
    // Fewer than two changes: nothing was left to merge.
    if (sqlite3_total_changes64(db_.handle()) - before < 2) mergePending_ = false;
  } while (mergePending_ && std::chrono::steady_clock::now() < deadline);
  transaction.commit();
}

void SearchIndex::saveCursors(bool ready) {
  db_.cached(
         "UPDATE SearchState SET ready = ?, journal_cursor = ?, entry_cursor = ?, task_cursor = ? "
         "WHERE id = 1")
      .bind(1, int64_t{ready ? 1 : 0})
      .bind(2, cursors_[slot(RowKind::Journal)])
      .bind(3, cursors_[slot(RowKind::Entry)])
      .bind(4, cursors_[slot(RowKind::Task)])
      .run();
}

std::optional<SearchIndex::Texts> SearchIndex::readTexts(RowKind kind, int64_t id) {
  Statement stmt = db_.cached(std::string("SELECT ") + columnsOf(kind) + " FROM " +
                              tableOf(kind) + " WHERE id = ?");
  stmt.bind(1, id);
  if (!stmt.step()) return std::nullopt;
  return Texts::of(kind, stmt.columnText(1),
                   stmt.columnCount() > 2 ? stmt.columnText(2) : std::string());
}

std::optional<int64_t> SearchIndex::storedHash(int64_t doc) {
  Statement stmt = db_.cached("SELECT hash FROM SearchDoc WHERE doc = ?");
  stmt.bind(1, doc);
  if (!stmt.step()) return std::nullopt;
  return stmt.columnInt64(0);
}

void SearchIndex::addDoc(int64_t doc, const Texts& texts) {
  mergePending_ = true;
  db_.cached("INSERT INTO SearchText (rowid, title, body, tags) VALUES (?, ?, ?, ?)")
      .bind(1, doc)
      .bind(2, texts.title)
      .bind(3, texts.body)
      .bind(4, texts.tags)
      .run();
  db_.cached("INSERT OR REPLACE INTO SearchDoc (doc, hash) VALUES (?, ?)")
      .bind(1, doc)
      .bind(2, texts.hash())
      .run();
}

void SearchIndex::removeDoc(int64_t doc, const Texts& texts) {
  mergePending_ = true;
  // The index keeps no copy of the text: removing a row's words takes the
  // very text that was indexed.
  db_.cached(
         "INSERT INTO SearchText (SearchText, rowid, title, body, tags) "
         "VALUES ('delete', ?, ?, ?, ?)")
      .bind(1, doc)
      .bind(2, texts.title)
      .bind(3, texts.body)
      .bind(4, texts.tags)
      .run();
  db_.cached("DELETE FROM SearchDoc WHERE doc = ?").bind(1, doc).run();
}

// ---- Searching ----

namespace {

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
  } catch (const StoreError& e) {
    if (watch.fired()) throw SearchCancelled();
    if (isDamage(e)) markDamaged(e.what());
    throw;
  }
}

// ---- Following the store's writes ----

void SearchIndex::beforeChange(Database& /*db*/, RowKind kind, int64_t id) noexcept {
  captured_.reset();
  if (!usable()) return;
  try {
    captured_ = std::make_unique<Captured>(Captured{kind, id, readTexts(kind, id)});
  } catch (const std::exception& e) {
    markDamaged(e.what());
  }
}

void SearchIndex::afterChange(Database& /*db*/, RowKind kind, int64_t id) noexcept {
  std::unique_ptr<Captured> captured = std::move(captured_);
  if (!usable()) return;
  std::optional<Texts> before;
  if (captured && captured->kind == kind && captured->id == id) before = std::move(captured->texts);
  std::optional<Texts> after;
  try {
    after = readTexts(kind, id);
  } catch (const std::exception& e) {
    markDamaged(e.what());
    return;
  }
  apply(kind, id, before, after);
}

void SearchIndex::rowsDeleted(Database& /*db*/, RowKind kind, const data::Records& rows) noexcept {
  for (const Record& row : rows) {
    if (!usable()) return;
    auto id = row.find("id");
    if (id == row.end() || !id->is_number_integer()) continue;
    Texts texts = kind == RowKind::Journal ? Texts::of(kind, textOf(row, "game_title"), textOf(row, "tags"))
                  : kind == RowKind::Entry ? Texts::of(kind, textOf(row, "title"), textOf(row, "content"))
                                           : Texts::of(kind, textOf(row, "description"), {});
    apply(kind, id->get<int64_t>(), texts, std::nullopt);
  }
}

void SearchIndex::apply(RowKind kind, int64_t id, const std::optional<Texts>& before,
                        const std::optional<Texts>& after) noexcept {
  std::optional<int64_t> doc = docOf(kind, id);
  if (!doc) return;
  try {
    data::Savepoint savepoint(db_, "search_index");
    std::optional<int64_t> stored = storedHash(*doc);
    if (stored) {
      if (before && after && before->hash() == *stored && after->hash() == *stored) {
        savepoint.release();
        return;  // the indexed text did not change
      }
      if (!before || before->hash() != *stored) {
        // Another program changed the row: what was indexed is unknown, so
        // its words cannot be taken out.
        throw StoreError("the indexed text of a row is no longer known");
      }
      removeDoc(*doc, *before);
    }
    if (after) addDoc(*doc, *after);
    savepoint.release();
  } catch (const std::exception& e) {
    markDamaged(e.what());
  }
}

}  // namespace tallowmere::search
