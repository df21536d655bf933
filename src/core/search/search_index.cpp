/*
 * Brings the index tables into line with the store and keeps track of how far that has got. On
 * construction open() reads SearchState to find where an earlier run stopped; from then on
 * buildStep() does one kind of work per call: recreating the tables, indexing rows in id order, or
 * merging segments. Cursors are committed together with the rows they cover, so an interrupted
 * build resumes from its last commit. fail() and markDamaged() try to store format 0, which the
 * next open() reads as damage.
 */
#include "core/search/search_index.h"

#include <limits>
#include <utility>

#include "core/diagnostics.h"
#include "core/search/doc_id.h"
#include "core/search/index_rows.h"
#include "core/search/tokenizer.h"

namespace tallowmere::search {

using data::Database;
using data::RowKind;
using data::Statement;
using data::StoreError;

namespace {

// The order in which indexRows() takes the tables: a kind is started only once the one before it
// has run out of rows, so older entries become searchable last.
constexpr RowKind kKinds[] = {RowKind::Journal, RowKind::Task, RowKind::Entry};
// Lies below the ids a store hands out, so "id > ?" starts with the first row and progress()
// counts nothing as done.
constexpr int64_t kNoCursor = std::numeric_limits<int64_t>::min();
constexpr int kBatchRows = 64;

// Indexes cursors_ and spans_, so the values of RowKind have to stay within 0 to 2.
int slot(RowKind kind) { return static_cast<int>(kind); }

// Whether the index tables exist at all.
bool tablesExist(Database& db) {
  Statement stmt = db.prepare(
      "SELECT count(*) FROM sqlite_master WHERE name IN ('SearchText', 'SearchDoc', "
      "'SearchState')");
  // A partial set counts as no index: open() reports Missing, and start() drops the leftovers
  // before creating all three.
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
    // RESET makes SQLite read the schema afresh; otherwise the connection would still know the
    // table whose row was just deleted.
    db.exec("PRAGMA writable_schema = RESET");
    db.exec("PRAGMA writable_schema = OFF");
  }
  // After a normal drop the SearchText_ tables are already gone and their statements do nothing.
  // After the schema row was deleted by hand they remain, and would stand in the way of a new
  // SearchText.
  for (const char* sql :
       {"DROP TABLE IF EXISTS SearchText_data", "DROP TABLE IF EXISTS SearchText_idx",
        "DROP TABLE IF EXISTS SearchText_content", "DROP TABLE IF EXISTS SearchText_docsize",
        "DROP TABLE IF EXISTS SearchText_config", "DROP TABLE IF EXISTS SearchDoc",
        "DROP TABLE IF EXISTS SearchState"}) {
    db.exec(sql);
  }
}

void createTables(Database& db) {
  // With content='' the table keeps the words but not the text, so taking a row out again needs
  // exactly the text that was put in. The prefix option adds indexes for word beginnings of two
  // and three characters, which serve the prefix phrases of a query.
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
  // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xFF gives 11, SQLITE_CORRUPT. A missing table has only a general error code, so its message
  // has to tell.
  const int primary = e.code() & 0xFF;
  const std::string_view message = e.what();
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
         message.find("no such table") != std::string_view::npos ||
         message.find("vtable constructor failed") != std::string_view::npos;
}

SearchIndex::SearchIndex(Database& db) : db_(db) {
  // Must be set before open(), which gives up on an unfinished index when the database is
  // read-only.
  readOnly_ = !db_.readOnlyReason().empty();
  try {
    tokenizer_ = std::make_unique<Tokenizer>(db_.handle());
    registerFunctions();
    open();
  } catch (const std::exception& e) {
    state_ = IndexState::Unavailable;
    problem_ = std::string("The search index cannot be used: ") + e.what();
  }
  // Also installed when open() failed, as rebuild() can still revive the index; without a
  // tokenizer it cannot.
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
    // Catches a missing state row, another format, and the 0 left by forgetIndex().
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
      // An id beyond the cursor belongs to a row the index has not taken in yet, such as one added
      // by another program.
      if (spans_[slot(kind)].max > cursors_[slot(kind)]) catchUp_ = true;
    }
    // Earlier runs may have left segments; if not, the first merge finds nothing to do and clears
    // the flag.
    mergePending_ = state_ == IndexState::Ready;
  }
  if (readOnly_ && state_ != IndexState::Ready) {
    fail("The database is read-only, so the search index cannot be built.");
  }
}

// Measures id ranges, not rows, so gaps left by deleted rows count too. With ids 10 to 109 and the
// cursor at 59, 50 of 100 are done, giving 0.5. The cursor can pass the measured maximum when rows
// are added later, hence the cap at size.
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

// Final until rebuild() is called, since hasWork() is false for an unavailable index.
void SearchIndex::fail(const std::string& problem) {
  state_ = IndexState::Unavailable;
  problem_ = problem;
  catchUp_ = false;
  forgetIndex();
}

void SearchIndex::forgetIndex() noexcept {
  // A format no build writes: the next start builds everything again, as
  // rows written meanwhile are not in the index.
  try {
    db_.cached("UPDATE SearchState SET ready = 0, format = 0").run();
  } catch (const std::exception&) {
  }
}

void SearchIndex::rebuild() {
  if (!tokenizer_) return;
  problem_.clear();
  state_ = IndexState::Damaged;
  if (readOnly_) fail("The database is read-only, so the search index cannot be built.");
}

void SearchIndex::markDamaged(const std::string& reason) noexcept {
  // Keeps a second report from logging again, and an unavailable index from turning into a damaged
  // one.
  if (!usable()) return;
  logDiagnostic("Search index damaged, building it again: ", reason);
  state_ = IndexState::Damaged;
  catchUp_ = false;
  // So that a program that ends before the rebuild still rebuilds next time.
  forgetIndex();
}

void SearchIndex::buildStep(std::chrono::milliseconds budget) {
  if (!hasWork()) return;
  // indexRows() moves cursors_ while it reads, ahead of the commit. Without this copy, a step lost
  // to a lock would leave its rows behind the cursor, never indexed.
  int64_t cursors[sizeof cursors_ / sizeof cursors_[0]];
  std::copy(std::begin(cursors_), std::end(cursors_), cursors);
  try {
    if (state_ == IndexState::Missing || state_ == IndexState::Damaged) {
      start();
    } else if (state_ == IndexState::Building || catchUp_) {
      indexRows(budget);
    } else {
      merge(budget);
    }
  } catch (const data::StoreError& e) {
    if ((e.code() & 0xFF) == SQLITE_BUSY) {
      // Another program holds the file: nothing of this step was kept, and
      // the same rows are taken again when the caller tries later.
      std::copy(std::begin(cursors), std::end(cursors), cursors_);
      throw;
    }
    if (state_ == IndexState::Ready) {
      // Only tidying failed: the index is whole and goes on as it is.
      logDiagnostic("Error merging the search index: ", e.what());
      mergePending_ = false;
      return;
    }
    logDiagnostic("Error building the search index: ", e.what());
    fail(std::string("The search index could not be built: ") + e.what());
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
  // Set only after the commit: if a lock stops the step earlier, the state is still Missing or
  // Damaged and the next step starts over.
  state_ = IndexState::Building;
  catchUp_ = false;
  measure();
}

void SearchIndex::measure() {
  for (RowKind kind : kKinds) {
    Statement stmt = db_.prepare(std::string("SELECT min(id), max(id) FROM ") + tableOf(kind));
    Span span;
    // On an empty table min and max are NULL, and the span keeps its default, which progress()
    // skips.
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
    // The time is checked between batches, and not before the first one that finds rows, so even a
    // budget of zero moves the build forward.
    while (!exhausted && (!worked || std::chrono::steady_clock::now() < deadline)) {
      Statement stmt = db_.cached(sql);
      stmt.bind(1, cursor);
      int rows = 0;
      while (stmt.step()) {
        ++rows;
        // Moves past skipped rows as well, so they are not read again.
        cursor = stmt.columnInt64(0);
        std::optional<int64_t> doc = docOf(kind, cursor);
        // A row written since the build began is indexed already.
        if (!doc || storedHash(*doc)) continue;
        addDoc(*doc, Texts::of(kind, stmt.columnText(1),
                               stmt.columnCount() > 2 ? stmt.columnText(2) : std::string()));
      }
      // A short batch ends the table: 150 rows come as 64, 64 and 22. Exactly 128 rows need a
      // third, empty batch to show the end.
      exhausted = rows < kBatchRows;
      worked = worked || rows > 0;
    }
    if (!exhausted) {
      finished = false;
      break;
    }
  }
  // If a catch-up is cut short this stores ready as 0, so a restart resumes it as a build.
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
  // Runs at least one round; if time runs out first, mergePending_ stays set and the next step
  // goes on.
  do {
    const int64_t before = sqlite3_total_changes64(db_.handle());
    db_.cached("INSERT INTO SearchText(SearchText, rank) VALUES ('merge', 128)").run();
    // Fewer than two changes: nothing was left to merge.
    if (sqlite3_total_changes64(db_.handle()) - before < 2) mergePending_ = false;
  } while (mergePending_ && std::chrono::steady_clock::now() < deadline);
  transaction.commit();
}

// Leaves the format alone, so progress saved here cannot make a forgotten index valid again.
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

}  // namespace tallowmere::search
