/*
 * Keeps the search index in step with row changes. beforeChange() captures a row's old texts,
 * afterChange() reads the new ones, and apply() replaces the old words with the new; rowsDeleted()
 * takes the old texts from the deleted rows and passes no new ones. SearchText takes the words,
 * and SearchDoc keeps a hash per document that shows whether the old texts are the ones indexed.
 * Errors caught on the way mark the index damaged instead of reaching the code that made the
 * change.
 */
#include <utility>

#include "core/data/database.h"
#include "core/search/doc_id.h"
#include "core/search/index_rows.h"

// How the index follows the store's writes, row by row.
namespace tallowmere::search {

using data::Database;
using data::Record;
using data::RowKind;
using data::Statement;
using data::StoreError;

namespace {

std::string textOf(const Record& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();  // a number where text belongs: as SQLite gives it as text
}

}  // namespace

// Gives nullopt when the row does not exist, which callers read as "nothing before" for an insert
// and "nothing after" for a delete.
std::optional<SearchIndex::Texts> SearchIndex::readTexts(RowKind kind, int64_t id) {
  Statement stmt = db_.cached(std::string("SELECT ") + columnsOf(kind) + " FROM " +
                              tableOf(kind) + " WHERE id = ?");
  stmt.bind(1, id);
  if (!stmt.step()) return std::nullopt;
  // Column 0 is the id. Tasks select only id and description, so they have no column 2 to read.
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
  // The hash comes from the very texts just indexed; a later change compares against it before
  // taking words out.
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
  // The hash must go with the words, or storedHash() would still report the document as indexed.
  db_.cached("DELETE FROM SearchDoc WHERE doc = ?").bind(1, doc).run();
}

// ---- Following the store's writes ----

void SearchIndex::beforeChange(Database& /*db*/, RowKind kind, int64_t id) noexcept {
  // Drops a capture left by an earlier change that never reached afterChange().
  captured_.reset();
  if (!usable()) return;
  try {
    captured_ = std::make_unique<Captured>(Captured{kind, id, readTexts(kind, id)});
  } catch (const std::exception& e) {
    markDamaged(e.what());
  }
}

void SearchIndex::afterChange(Database& /*db*/, RowKind kind, int64_t id) noexcept {
  // Moved out before any return, so a capture serves at most one change.
  std::unique_ptr<Captured> captured = std::move(captured_);
  if (!usable()) return;
  std::optional<Texts> before;
  // A capture of another row is ignored. Then before stays empty, and apply() reports damage if
  // this row is already indexed.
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
    // Tested again for each row, since apply() may mark the index damaged partway through.
    if (!usable()) return;
    auto id = row.find("id");
    if (id == row.end() || !id->is_number_integer()) continue;
    // These must be the same columns in the same roles as columnsOf() gives readTexts(); otherwise
    // the hash would differ from the stored one and apply() would refuse the removal.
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
    // Spans the removal and the addition, so that words and hash change together. Both normal ways
    // out of the block release it.
    data::Savepoint savepoint(db_, "search_index");
    std::optional<int64_t> stored = storedHash(*doc);
    if (stored) {
      // Both sides are compared with the stored hash, not just with each other: a row can be
      // unchanged by this write and still differ from what was indexed.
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
    // Without a stored hash nothing was removed above, so a row not yet indexed is simply added at
    // its next change. After a deletion there is nothing to add.
    if (after) addDoc(*doc, *after);
    savepoint.release();
  } catch (const std::exception& e) {
    markDamaged(e.what());
  }
}

}  // namespace tallowmere::search
