#include "core/data/journal_list.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "core/data/tags_text.h"

namespace tallowmere::data {

namespace {

// A text column's bytes, or null when the value is NULL or not text.
const char* columnBytes(sqlite3_stmt* stmt, int column, std::size_t& size) {
  const int type = sqlite3_column_type(stmt, column);
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
    size = 0;
    return nullptr;
  }
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
  return bytes != nullptr ? bytes : "";
}

bool holdsTagName(std::string_view tags) {
  // Most texts show it at their first ASCII letter; only pieces of white
  // space and non-ASCII bytes need the full trim.
  bool onlyAsciiSpace = true;
  for (const char c : tags) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      onlyAsciiSpace = false;
      break;
    }
    if (c != ',' && c != ' ' && (c < '\t' || c > '\r')) return true;
  }
  if (onlyAsciiSpace) return false;
  // Any piece between commas with something besides white space.
  for (std::size_t start = 0; start <= tags.size();) {
    std::size_t comma = tags.find(',', start);
    if (comma == std::string_view::npos) comma = tags.size();
    if (!trimmed(tags.substr(start, comma - start)).empty()) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

JournalList::JournalList() : d_(std::make_shared<Data>()) {}

JournalList::Text JournalList::put(const char* data, std::size_t size) {
  Text t;
  if (data == nullptr) return t;
  if (d_->text.size() + size > std::numeric_limits<std::uint32_t>::max()) {
    throw StoreError("the journal list is too large to show");
  }
  t.at = static_cast<std::uint32_t>(d_->text.size());
  t.size = static_cast<std::uint32_t>(size);
  t.present = true;
  d_->text.append(data, size);
  return t;
}

void JournalList::add(std::int64_t id, const char* title, std::size_t titleSize,
                      const char* createdAt, std::size_t createdAtSize, const char* tags,
                      std::size_t tagsSize) {
  Row row;
  row.id = id;
  row.title = put(title, titleSize);
  row.createdAt = put(createdAt, createdAtSize);
  row.tags = put(tags, tagsSize);
  row.hasTags = tags != nullptr && holdsTagName(std::string_view(tags, tagsSize));
  d_->rows.push_back(row);
}

void JournalList::reserve(std::size_t rows, std::size_t textBytes) {
  d_->rows.reserve(rows);
  d_->text.reserve(textBytes);
}

Record JournalList::record(std::size_t i) const {
  const Row& r = d_->rows.at(i);
  Record record = Record::object();
  record["id"] = r.id;
  auto column = [&](const char* name, const Text& t) {
    Record& slot = record[name];
    if (t.present) slot = std::string(text(t));
  };
  column("game_title", r.title);
  column("created_at", r.createdAt);
  column("tags", r.tags);
  return record;
}

namespace {

// Reads every row of the statement into the list; false (and a partial list)
// when a creation time is not text.
bool readRows(Statement& stmt, JournalList& list, bool textTimesOnly) {
  sqlite3_stmt* raw = stmt.handle();
  while (stmt.step()) {
    if (textTimesOnly && sqlite3_column_type(raw, 2) != SQLITE_TEXT) return false;
    std::size_t titleSize = 0;
    std::size_t createdSize = 0;
    std::size_t tagsSize = 0;
    const char* title = columnBytes(raw, 1, titleSize);
    const char* created = columnBytes(raw, 2, createdSize);
    const char* tags = columnBytes(raw, 3, tagsSize);
    list.add(sqlite3_column_int64(raw, 0), title, titleSize, created, createdSize, tags, tagsSize);
  }
  return true;
}

}  // namespace

void JournalList::sortNewestFirst() {
  const std::string& text = d_->text;
  // Creation times compare as SQLite's BINARY collation does: bytes, then length.
  std::sort(d_->rows.begin(), d_->rows.end(), [&text](const Row& a, const Row& b) {
    const std::string_view ta(text.data() + a.createdAt.at, a.createdAt.size);
    const std::string_view tb(text.data() + b.createdAt.at, b.createdAt.size);
    const int order = ta.compare(tb);
    return order != 0 ? order > 0 : a.id > b.id;
  });
}

JournalList getJournalList(Database& db) {
  std::size_t rows = 0;
  {
    Statement count = db.cached("SELECT count(*) FROM Journals");
    if (count.step()) rows = static_cast<std::size_t>(count.columnInt64(0));
  }
  // The rows in one allocation, the text mostly in one (titles and times take
  // some 60 bytes a journal). Sorted here rather than by SQLite, whose sorter
  // copies and allocates every row once more.
  JournalList list;
  list.reserve(rows, rows * 64);
  Statement stmt = db.cached("SELECT id, game_title, created_at, tags FROM Journals");
  if (readRows(stmt, list, true)) {
    list.sortNewestFirst();
    return list;
  }
  // A creation time that is not text (written by some other program): SQLite
  // orders the mixed types.
  JournalList sorted;
  sorted.reserve(rows, rows * 64);
  Statement ordered = db.cached(
      "SELECT id, game_title, created_at, tags FROM Journals ORDER BY created_at DESC, id DESC");
  readRows(ordered, sorted, false);
  return sorted;
}

}  // namespace tallowmere::data
