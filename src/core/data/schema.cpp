/*
 * Describes the five tables and brings a database file up to the current schema version. The
 * column lists supply the names and the order that the statement builders use, while the CREATE
 * texts define the same columns for SQLite. initSchema reads the version stored in the file,
 * creates or upgrades the tables in one exclusive transaction, and stores the new version in that
 * same transaction.
 */
#include "core/data/schema.h"

#include <array>

#include "core/data/database.h"

namespace tallowmere::data {

namespace {

using enum ColumnType;

// These names go into SQL text as they stand and must match the CREATE statements below. Their
// order here sets the column order of built statements.
constexpr std::array kJournalColumns{Column{"id", Integer}, Column{"game_title", Text},
                                     Column{"created_at", Text}, Column{"tags", Text}};
constexpr std::array kEntryColumns{Column{"id", Integer}, Column{"journal_id", Integer},
                                   Column{"title", Text}, Column{"content", Text},
                                   Column{"created_at", Text}};
constexpr std::array kTaskColumns{Column{"id", Integer}, Column{"journal_id", Integer},
                                  Column{"description", Text}, Column{"is_completed", Integer},
                                  Column{"created_at", Text}};
constexpr std::array kUserProfileColumns{Column{"id", Integer}, Column{"xp", Integer},
                                         Column{"level", Integer}};
constexpr std::array kIdleGameColumns{Column{"id", Integer}, Column{"game_state", Text}};

// Foreign keys are declared but never enforced: deleteJournal removes the
// children itself.
constexpr const char* kCreateStatements[] = {
    "CREATE TABLE Journals ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "game_title TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "tags TEXT DEFAULT '')",
    "CREATE TABLE Entries ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "journal_id INTEGER NOT NULL, "
    "title TEXT NOT NULL, "
    "content TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (journal_id) REFERENCES Journals (id) ON DELETE CASCADE)",
    "CREATE TABLE Tasks ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "journal_id INTEGER NOT NULL, "
    "description TEXT NOT NULL, "
    "is_completed INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (journal_id) REFERENCES Journals (id) ON DELETE CASCADE)",
    "CREATE TABLE UserProfile ("
    "id INTEGER PRIMARY KEY, "
    "xp INTEGER NOT NULL DEFAULT 0, "
    "level INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IdleGame ("
    "id INTEGER PRIMARY KEY, "
    "game_state TEXT NOT NULL)",
};

void createSchema(Database& db) {
  for (const char* sql : kCreateStatements) db.exec(sql);
  // Profile row 1 is seeded because updateUserProfile only updates. IdleGame starts empty, since
  // its save inserts the row when needed.
  db.prepare("INSERT INTO UserProfile (id, xp, level) VALUES (?, ?, ?)")
      .bind(1, int64_t{1})
      .bind(2, int64_t{0})
      .bind(3, int64_t{1})
      .run();
}

void upgradeSchema(Database& db, int oldVersion, int newVersion) {
  // Each step tests both ends of the range, so going from 1 to 2 runs it and a file already at 2
  // would not. The added column comes last, as in the CREATE text.
  if (oldVersion < 2 && newVersion >= 2) {
    db.exec("ALTER TABLE Journals ADD COLUMN tags TEXT DEFAULT ''");
  }
}

}  // namespace

// The comparison is exact, including case. The result points at the table's own column, and its
// address is used for ordering, so it must not be replaced by a copy.
const Column* Table::find(std::string_view column) const {
  for (const Column& c : columns) {
    if (c.name == column) return &c;
  }
  return nullptr;
}

const Table& journalsTable() {
  // A single static object: observedKind compares its address, so returning a copy would break the
  // match.
  static constexpr Table table{"Journals", kJournalColumns};
  return table;
}
const Table& entriesTable() {
  static constexpr Table table{"Entries", kEntryColumns};
  return table;
}
const Table& tasksTable() {
  static constexpr Table table{"Tasks", kTaskColumns};
  return table;
}
const Table& userProfileTable() {
  static constexpr Table table{"UserProfile", kUserProfileColumns};
  return table;
}
const Table& idleGameTable() {
  static constexpr Table table{"IdleGame", kIdleGameColumns};
  return table;
}

// SQLite keeps user_version in the file and reports 0 until it has been set.
int schemaVersion(Database& db) {
  Statement stmt = db.prepare("PRAGMA user_version");
  return stmt.step() ? static_cast<int>(stmt.columnInt64(0)) : 0;
}

void initSchema(Database& db) {
  // Version 2 is current; a newer file is opened as it is, its version kept.
  if (schemaVersion(db) >= kSchemaVersion) return;
  // The check above takes no exclusive lock, so opening an up-to-date file stays cheap. From here
  // on no other connection can change the schema.
  Transaction transaction(db, "BEGIN EXCLUSIVE");
  // Read again under the lock: another process may have got there first.
  int version = schemaVersion(db);
  // Another connection finished the work in between; nothing has been written here, so there is
  // nothing to commit.
  if (version >= kSchemaVersion) return;
  // Version 0 is taken as a file without these tables. The CREATE statements have no IF NOT
  // EXISTS, so they fail if a table is already there.
  if (version == 0) {
    createSchema(db);
  } else {
    upgradeSchema(db, version, kSchemaVersion);
  }
  // PRAGMA takes no parameters; the value is our own constant.
  static_assert(kSchemaVersion == 2);
  // The version is part of the transaction, so tables and version are committed together. The
  // assert above stops the build if the constant changes and this text does not.
  db.exec("PRAGMA user_version = 2");
  transaction.commit();
}

}  // namespace tallowmere::data
