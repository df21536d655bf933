/*
 * Runs the SQL that reads and writes journals, entries, tasks, the user profile and the idle game
 * state, with rows carried as JSON records. Inserts and updates from whole records go through
 * fieldsOf and the shared statement builders, which take column names from the schema tables.
 * Deletes and the single-column journal updates supply their own SQL and pass it through
 * observedWrite or deleteChildren, so a row observer, if the database has one, hears of the change
 * inside the same savepoint. The profile and idle game tables are each used as one row with id 1.
 */
#include "core/data/journal_store.h"

#include <algorithm>
#include <unordered_set>

#include "core/data/record_sql.h"
#include "core/data/schema.h"
#include "core/data/tags_text.h"
#include "core/data/task_completions.h"
#include "core/data/time_text.h"

namespace tallowmere::data {

namespace {

using detail::fieldsOf;

Records allRows(Statement& stmt) {
  Records rows;
  while (stmt.step()) rows.push_back(stmt.row());
  return rows;
}

// The SQL must hold one placeholder, which takes the id. No match gives an empty list, not an
// error.
Records rowsFor(Database& db, const std::string& sql, int64_t id) {
  Statement stmt = db.cached(sql);
  stmt.bind(1, id);
  return allRows(stmt);
}

// The SQL must filter on its one placeholder, which is bound to 1 for the tables used as a single
// row. An absent row gives nullopt.
std::optional<Record> rowOne(Database& db, const std::string& sql) {
  Statement stmt = db.cached(sql);
  stmt.bind(1, int64_t{1});
  if (!stmt.step()) return std::nullopt;
  return stmt.row();
}

// The count belongs to the latest write on the connection, so it is read straight after run,
// before anything else can write.
int64_t changesOf(Database& db, const std::string& sql, int64_t id) {
  Statement stmt = db.cached(sql);
  stmt.bind(1, id);
  stmt.run();
  return db.changes();
}

// A write of one row by id, told to the row observer in one savepoint with it.
template <typename Write>
int64_t observedWrite(Database& db, RowKind kind, int64_t id, Write write) {
  RowObserver* observer = db.rowObserver();
  // Without an observer the write is a single statement and needs no savepoint around it.
  if (observer == nullptr) return write();
  Savepoint savepoint(db, "store_write");
  // The old row can still be read at this point; after the write it may be gone. If the write
  // throws, neither afterChange nor release is reached.
  observer->beforeChange(db, kind, id);
  int64_t result = write();  // read before the observer writes rows of its own
  observer->afterChange(db, kind, id);
  savepoint.release();
  return result;
}

// Deletes the rows of a journal from Entries or Tasks; the observer is given
// them as they were.
void deleteChildren(Database& db, const Table& table, RowKind kind, int64_t journalId) {
  const std::string where = " WHERE journal_id = ?";
  RowObserver* observer = db.rowObserver();
  if (observer == nullptr) {
    changesOf(db, "DELETE FROM " + std::string(table.name) + where, journalId);
    return;
  }
  Savepoint savepoint(db, "store_write");
  Records rows;
  {
    // RETURNING hands back each row as it is deleted, so the observer gets exactly the deleted
    // rows without a separate SELECT. The enclosing block ends the statement before the observer
    // runs its own work and the savepoint is released.
    Statement stmt = db.cached("DELETE FROM " + std::string(table.name) + where + " RETURNING *");
    stmt.bind(1, journalId);
    rows = allRows(stmt);
  }
  // Also called with an empty list when the journal had no rows in this table.
  observer->rowsDeleted(db, kind, rows);
  savepoint.release();
}

int64_t insertRecord(Database& db, const Table& table, const Record& record) {
  // The fields point into the record, which therefore has to stay alive and unchanged until the
  // insert has run.
  auto fields = fieldsOf(table, record);
  return detail::insertFields(db, table, fields);
}

// WHERE id = the record's own id (null when it has none, which matches no row).
int64_t updateRecord(Database& db, const Table& table, const Record& record) {
  auto fields = fieldsOf(table, record);
  auto id = record.find("id");
  // The id stays among the SET columns too. A record {id: 5, title: "x"} runs SET id = ?, title =
  // ? WHERE id = ? with 5, "x", 5, which leaves the id as it was.
  return detail::updateFields(db, table, fields, id != record.end() ? *id : Record());
}

}  // namespace

Records getAllJournals(Database& db) {
  // At equal times the later journal first: one order however the rows are read.
  Statement stmt = db.cached("SELECT * FROM Journals ORDER BY created_at DESC, id DESC");
  return allRows(stmt);
}

int64_t insertJournal(Database& db, const Record& journal) {
  return insertRecord(db, journalsTable(), journal);
}

int64_t deleteJournal(Database& db, int64_t id) {
  // Entries and tasks are removed explicitly because the declared cascade is not enforced. The
  // result counts the Journals row alone, so an unknown id gives 0 even if child rows with that
  // journal_id were deleted.
  deleteChildren(db, entriesTable(), RowKind::Entry, id);
  deleteChildren(db, tasksTable(), RowKind::Task, id);
  return observedWrite(db, RowKind::Journal, id,
                       [&] { return changesOf(db, "DELETE FROM Journals WHERE id = ?", id); });
}

// Collects each distinct name in first-seen order, then sorts by lower-case key. Tags read as
// "RPG", "indie", "rpg" come out as "indie", "RPG", "rpg": both spellings stay, because duplicates
// are compared exactly.
std::vector<std::string> getAllTags(Database& db) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  Statement stmt = db.cached("SELECT tags FROM Journals");
  while (stmt.step()) {
    // The tags column has no NOT NULL, so a journal may hold null there.
    if (stmt.isNull(0)) continue;
    for (std::string& name : splitTags(stmt.columnText(0))) {
      // The set takes a copy of the name; only then is the name itself moved into the list.
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  std::vector<std::pair<std::u16string, std::string>> keyed;
  keyed.reserve(names.size());
  // Each key is computed once here instead of at every comparison of the sort. The move is only a
  // cast until the pair is built, so the key is made from the intact name.
  for (std::string& name : names) keyed.emplace_back(lowerSortKey(name), std::move(name));
  // Stable: names with the same lower-case form keep first-seen order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The strings left in names were moved from, so they are dropped before the sorted ones are put
  // in.
  names.clear();
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
  return names;
}

// The created_at column is text, so newest first relies on its text form sorting in time order.
Records getEntriesForJournal(Database& db, int64_t journalId) {
  return rowsFor(db, "SELECT * FROM Entries WHERE journal_id = ? ORDER BY created_at DESC",
                 journalId);
}

std::optional<Record> getEntry(Database& db, int64_t id) {
  Statement stmt = db.cached("SELECT * FROM Entries WHERE id = ?");
  stmt.bind(1, id);
  if (!stmt.step()) return std::nullopt;
  return stmt.row();
}

int64_t insertEntry(Database& db, const Record& entry) {
  return insertRecord(db, entriesTable(), entry);
}

int64_t updateEntry(Database& db, const Record& entry) {
  return updateRecord(db, entriesTable(), entry);
}

int64_t deleteEntry(Database& db, int64_t id) {
  return observedWrite(db, RowKind::Entry, id,
                       [&] { return changesOf(db, "DELETE FROM Entries WHERE id = ?", id); });
}

Records getTasksForJournal(Database& db, int64_t journalId) {
  return rowsFor(db, "SELECT * FROM Tasks WHERE journal_id = ? ORDER BY created_at DESC",
                 journalId);
}

int64_t insertTask(Database& db, const Record& task) {
  return insertRecord(db, tasksTable(), task);
}

int64_t updateTask(Database& db, const Record& task) {
  // Tasks keep no completion time: it is noted beside them, with the update.
  Savepoint savepoint(db, "task_update");
  // The watch is set up before the row changes and told afterwards. The outer savepoint covers
  // both, so the update and the noted completion are kept or undone together, even though
  // updateRecord may open a savepoint of its own inside.
  TaskCompletionWatch completion(db, task);
  int64_t changed = updateRecord(db, tasksTable(), task);
  // Not reached when the update throws.
  completion.afterUpdate(creationTimeText());
  savepoint.release();
  return changed;
}

int64_t deleteTask(Database& db, int64_t id) {
  return observedWrite(db, RowKind::Task, id,
                       [&] { return changesOf(db, "DELETE FROM Tasks WHERE id = ?", id); });
}

std::optional<Record> getUserProfile(Database& db) {
  return rowOne(db, "SELECT * FROM UserProfile WHERE id = ?");
}

// The row is chosen by the fixed id 1, not by the record. An empty profile throws in updateFields,
// and a missing row gives 0.
int64_t updateUserProfile(Database& db, const Record& profile) {
  auto fields = fieldsOf(userProfileTable(), profile);
  return detail::updateFields(db, userProfileTable(), fields, Record(1));
}

std::optional<Record> getIdleGameState(Database& db) {
  return rowOne(db, "SELECT * FROM IdleGame WHERE id = ?");
}

// Builds an upsert from the record's columns. A record {id: 7, game_state: "x"} loses its id and
// gives INSERT INTO IdleGame (id, game_state) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET
// game_state = excluded.game_state, bound to 1 and "x".
int64_t saveIdleGameState(Database& db, const Record& state) {
  const Table& table = idleGameTable();
  auto fields = fieldsOf(table, state);
  // The row is always row 1, whatever id the record carries.
  std::erase_if(fields, [](const detail::Field& f) { return f.column->name == "id"; });
  // Reached by an empty record or one that held only an id; without this check the SET list would
  // be empty and the SQL invalid.
  if (fields.empty()) throw StoreError("nothing to save in IdleGame: the record has no game_state");
  std::string sql = "INSERT INTO IdleGame (id";
  for (const auto& field : fields) (sql += ", ") += field.column->name;
  sql += ") VALUES (?";
  for (size_t i = 0; i < fields.size(); ++i) sql += ", ?";
  // In an upsert, excluded is the row the INSERT tried to add, so the update reuses those values
  // and needs no second set of bindings.
  sql += ") ON CONFLICT (id) DO UPDATE SET ";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    std::string_view name = fields[i].column->name;
    ((sql += name) += " = excluded.") += name;
  }
  Statement stmt = db.cached(sql);
  stmt.bind(1, int64_t{1});
  for (size_t i = 0; i < fields.size(); ++i) {
    // Placeholder 1 is the row id and placeholders count from 1, so field 0 goes to placeholder 2.
    stmt.bindValue(static_cast<int>(i) + 2, *fields[i].value);
  }
  stmt.run();
  return db.changes();
}

int64_t renameJournal(Database& db, int64_t id, const std::string& title) {
  return observedWrite(db, RowKind::Journal, id, [&] {
    Statement stmt = db.cached("UPDATE Journals SET game_title = ? WHERE id = ?");
    stmt.bind(1, title).bind(2, id).run();
    // Read inside the lambda, before the observer's afterChange can write rows and alter the
    // count.
    return db.changes();
  });
}

// The text replaces the whole tag list of the journal; getAllTags later splits it into names.
int64_t updateJournalTags(Database& db, int64_t id, const std::string& tags) {
  return observedWrite(db, RowKind::Journal, id, [&] {
    Statement stmt = db.cached("UPDATE Journals SET tags = ? WHERE id = ?");
    stmt.bind(1, tags).bind(2, id).run();
    return db.changes();
  });
}

Records selectEntriesOfJournal(Database& db, int64_t journalId) {
  return rowsFor(db, "SELECT * FROM Entries WHERE journal_id = ?", journalId);
}

Records selectTasksOfJournal(Database& db, int64_t journalId) {
  return rowsFor(db, "SELECT * FROM Tasks WHERE journal_id = ?", journalId);
}

}  // namespace tallowmere::data
