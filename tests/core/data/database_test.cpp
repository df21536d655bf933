/*
 * Runs the database layer against real SQLite files and checks what an open does to a file at
 * version 0, 1, 2 or 3, and to one that is no database. Starting states that Database::open would
 * not produce are written through rawExec or a plain sqlite3 handle, then the open runs, and the
 * result is read back through tableNames, describe, scalar and the record functions. Failure tests
 * compare the StoreError text and then look at what was left in the file or table. The later tests
 * use a freshly created database to check value binding, transaction rollback and the sharing of
 * cached statements.
 */
#include <fstream>
#include <limits>
#include <sstream>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/data/schema.h"
#include "fault_vfs.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

using testing::rawExec;
using testing::scalar;

class DatabaseTest : public testing::TempFolder {};

// Reads in binary mode so that the comparison is byte for byte, without newline translation. A
// file that can't be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// name|type|notnull|default|pk for each column, one line each.
std::string describe(Database& db, const std::string& table) {
  std::string text;
  Statement stmt = db.prepare("PRAGMA table_info(" + table + ")");
  while (stmt.step()) {
    // The default arrives as SQL text, so an empty-string default prints as two quotes, while "-"
    // marks a column that has no default at all.
    text += stmt.columnText(1) + "|" + stmt.columnText(2) + "|" + stmt.columnText(3) + "|" +
            (stmt.isNull(4) ? "-" : stmt.columnText(4)) + "|" + stmt.columnText(5) + "\n";
  }
  return text;
}

std::vector<std::string> tableNames(Database& db) {
  std::vector<std::string> names;
  // AUTOINCREMENT makes SQLite add sqlite_sequence by itself, so it is left out. Ordering by rowid
  // gives the order of creation, which the expected lists rely on.
  Statement stmt = db.prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
      "ORDER BY rowid");
  while (stmt.step()) names.push_back(stmt.columnText(0));
  return names;
}

TEST_F(DatabaseTest, NewFileGetsVersionTwoSchemaInMissingFolders) {
  std::string file = path("a/b/Tallowmere.db");
  Database db = Database::open(file);

  EXPECT_EQ(schemaVersion(db), 2);
  EXPECT_EQ(tableNames(db),
            (std::vector<std::string>{"Journals", "Entries", "Tasks", "UserProfile", "IdleGame"}));
  EXPECT_EQ(describe(db, "Journals"),
            "id|INTEGER|0|-|1\ngame_title|TEXT|1|-|0\ncreated_at|TEXT|1|-|0\ntags|TEXT|0|''|0\n");
  EXPECT_EQ(describe(db, "Entries"),
            "id|INTEGER|0|-|1\njournal_id|INTEGER|1|-|0\ntitle|TEXT|1|-|0\ncontent|TEXT|1|-|0\n"
            "created_at|TEXT|1|-|0\n");
  EXPECT_EQ(describe(db, "Tasks"),
            "id|INTEGER|0|-|1\njournal_id|INTEGER|1|-|0\ndescription|TEXT|1|-|0\n"
            "is_completed|INTEGER|1|0|0\ncreated_at|TEXT|1|-|0\n");
  EXPECT_EQ(describe(db, "UserProfile"),
            "id|INTEGER|0|-|1\nxp|INTEGER|1|0|0\nlevel|INTEGER|1|1|0\n");
  EXPECT_EQ(describe(db, "IdleGame"), "id|INTEGER|0|-|1\ngame_state|TEXT|1|-|0\n");
  // An INTEGER PRIMARY KEY is the rowid itself and needs no automatic index, so any index counted
  // here would come from the schema.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 0);
  // Declared, never enforced.
  EXPECT_EQ(scalar(db, "PRAGMA foreign_keys"), 0);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM pragma_foreign_key_list('Tasks')"), 1);

  auto profile = getUserProfile(db);
  ASSERT_TRUE(profile.has_value());
  // Comparing the dumped text fixes the order of the keys as well as the values: they follow the
  // table's columns.
  EXPECT_EQ(profile->dump(), R"({"id":1,"xp":0,"level":1})");
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM UserProfile"), 1);
  EXPECT_FALSE(getIdleGameState(db).has_value());

  Statement mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.columnText(0), "wal");
}

TEST_F(DatabaseTest, ReopeningKeepsRowsAndOneProfileRow) {
  {
    // The inner scope ends the first Database, so the second open meets a finished version 2 file
    // and must neither recreate tables nor add a second profile row.
    Database db = Database::open(path());
    insertJournal(db, {{"game_title", "Kept"}, {"created_at", "2024-01-01T00:00:00.000"}});
  }
  Database db = Database::open(path());
  ASSERT_EQ(getAllJournals(db).size(), 1u);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM UserProfile"), 1);
}

// A file as version 1 wrote it, with a row in each table.
constexpr const char* kVersionOneFile =
    "CREATE TABLE Journals (id INTEGER PRIMARY KEY AUTOINCREMENT, game_title TEXT NOT NULL, "
    "created_at TEXT NOT NULL);"
    "CREATE TABLE Entries (id INTEGER PRIMARY KEY AUTOINCREMENT, journal_id INTEGER NOT NULL, "
    "title TEXT NOT NULL, content TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE TABLE Tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, journal_id INTEGER NOT NULL, "
    "description TEXT NOT NULL, is_completed INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL);"
    "CREATE TABLE UserProfile (id INTEGER PRIMARY KEY, xp INTEGER NOT NULL DEFAULT 0, "
    "level INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IdleGame (id INTEGER PRIMARY KEY, game_state TEXT NOT NULL);"
    "INSERT INTO UserProfile VALUES (1, 35, 1);"
    "INSERT INTO Journals (game_title, created_at) VALUES ('Old', '2023-05-01T10:00:00.000');"
    "INSERT INTO Entries (journal_id, title, content, created_at) "
    "VALUES (1, 'E', 'text', '2023-05-01T10:01:00.000');"
    "INSERT INTO Tasks (journal_id, description, is_completed, created_at) "
    "VALUES (1, 'T', 1, '2023-05-01T10:02:00.000');"
    "PRAGMA user_version = 1;";

TEST_F(DatabaseTest, VersionOneFileGainsEmptyTagsAndKeepsItsRows) {
  rawExec(path(), kVersionOneFile);

  Database db = Database::open(path());
  EXPECT_EQ(schemaVersion(db), 2);
  Records journals = getAllJournals(db);
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].dump(),
            R"({"id":1,"game_title":"Old","created_at":"2023-05-01T10:00:00.000","tags":""})");
  const Records entries = getEntriesForJournal(db, 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].dump(), R"({"id":1,"journal_id":1,"title":"E","content":"text",)"
                               R"("created_at":"2023-05-01T10:01:00.000"})");
  const Records tasks = getTasksForJournal(db, 1);
  ASSERT_EQ(tasks.size(), 1u);
  // The stored 1 differs from the column default 0, so a task rebuilt from defaults would show up
  // here. The xp of 35 below does the same for the profile.
  EXPECT_EQ(tasks[0]["is_completed"], 1);
  const auto profile = getUserProfile(db);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->at("xp"), 35);
  // New journals get the column default too.
  int64_t id = insertJournal(db, {{"game_title", "New"}, {"created_at", "2024"}});
  // The comparison gives 1 only for an empty string; for a NULL tag it would give NULL, so this
  // tells the two apart.
  EXPECT_EQ(scalar(db, "SELECT tags = '' FROM Journals WHERE id = " + std::to_string(id)), 1);
}

// Two programs open an old file at once: the other one upgrades it after this
// one read the version and before it got the lock.
TEST_F(DatabaseTest, AnUpgradeByAnotherConnectionMeanwhileIsNotDoneTwice) {
  // In WAL mode a reader still sees the last committed state while another connection is writing,
  // so the open can read version 1 although the upgrade is already under way.
  rawExec(path(), std::string(kVersionOneFile) + "PRAGMA journal_mode = WAL;");
  testing::FaultVfs vfs;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. The transaction is left open on purpose, so the
  // new column and version stay invisible until the COMMIT in the callback.
  ASSERT_EQ(sqlite3_exec(other,
                         "BEGIN IMMEDIATE; ALTER TABLE Journals ADD COLUMN tags TEXT DEFAULT ''; "
                         "PRAGMA user_version = 2;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  bool committed = false;
  // Runs when the open waits for the lock, which fixes the interleaving without a second thread.
  // Only the first wait commits; the flag keeps later waits from sending a COMMIT with no
  // transaction open.
  vfs.onWait([&] {
    if (committed) return;
    committed = true;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::optional<Database> db;
  // A throw is recorded as a non-fatal failure so that the other connection is still closed; the
  // fatal check on db comes after that.
  try {
    db.emplace(Database::open(path()));
  } catch (const StoreError& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_TRUE(committed);  // the open did wait for the other one
  sqlite3_close(other);
  ASSERT_TRUE(db);
  // Adding tags a second time would fail with a duplicate column, so the open has to look at the
  // version again once it holds the lock.
  EXPECT_EQ(schemaVersion(*db), 2);
  Records journals = getAllJournals(*db);
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].dump(),
            R"({"id":1,"game_title":"Old","created_at":"2023-05-01T10:00:00.000","tags":""})");
}

TEST_F(DatabaseTest, NewerVersionOpensUntouched) {
  rawExec(path(), "CREATE TABLE Future (x TEXT); PRAGMA user_version = 3;");
  Database db = Database::open(path());
  // Version 3 is above the 2 this code writes: the number is not lowered and none of the five
  // tables is added.
  EXPECT_EQ(schemaVersion(db), 3);
  EXPECT_EQ(tableNames(db), std::vector<std::string>{"Future"});
}

TEST_F(DatabaseTest, FileThatIsNotADatabaseFailsAndStaysAsItWas) {
  std::string file = path("notes.db");
  std::string text(4096, 'x');
  // Replaces exactly 30 characters with 30, so the file stays 4096 bytes long and its start is not
  // the SQLite header.
  text.replace(0, 30, "These are my notes, not SQLite");
  std::ofstream(file, std::ios::binary) << text;

  try {
    Database::open(file);
    FAIL() << "opened a file that is not a database";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "file is not a database");
  }
  EXPECT_EQ(readFile(file), text);
  EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
}

// Each case makes creation or migration fail half-way: the transaction must
// leave the file at its old version with nothing half-created, and a later
// open must try again.
TEST_F(DatabaseTest, FailedCreateOrMigrationLeavesOldVersion) {
  // The first case is a version 0 file where Journals is created before Tasks collides, so there
  // is something to roll back. The second claims version 1 but has no Journals table to add tags
  // to. The version is the one that must remain after the failure, and repair removes the cause
  // without touching it.
  struct Case {
    const char* setup;
    int version;
    const char* message;
    const char* repair;
  } cases[] = {
      {"CREATE TABLE Tasks (x TEXT);", 0, "table Tasks already exists", "DROP TABLE Tasks;"},
      {"CREATE TABLE Other (x TEXT); PRAGMA user_version = 1;", 1, "no such table: Journals",
       "CREATE TABLE Journals (id INTEGER PRIMARY KEY, game_title TEXT, created_at TEXT);"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    std::string file = path("case" + std::to_string(n++) + ".db");
    rawExec(file, c.setup);
    try {
      Database::open(file);
      FAIL() << "open succeeded";
    } catch (const StoreError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    {
      // Looks through a plain handle because Database::open would try the creation or migration
      // again and change what is being checked.
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(raw,
                         "SELECT (SELECT user_version FROM pragma_user_version), "
                         "(SELECT count(*) FROM sqlite_master WHERE name = 'Journals' "
                         "OR name = 'UserProfile')",
                         -1, &stmt, nullptr);
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(stmt, 0), c.version);
      EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
      sqlite3_finalize(stmt);
      sqlite3_close(raw);
    }
    // The failed open left nothing open: a repaired file opens.
    rawExec(file, c.repair);
    // The retry takes the path of the old version: the first file is created in full from 0, the
    // second gains tags from 1.
    Database db = Database::open(file);
    EXPECT_EQ(schemaVersion(db), 2);
  }
}

// Each kind of value a record can carry, stored and read back: what SQLite
// holds (type and byte length) and what the record gives again.
TEST_F(DatabaseTest, BoundValuesReadBackAsGiven) {
  Database db = Database::open(path());
  db.exec("CREATE TABLE Probe (v)");
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  // The explicit length keeps all three bytes; built from the literal alone, the string would end
  // at the NUL.
  const std::string nul("a\0b", 3);
  struct Case {
    Record value;
    const char* type;
    // The largest int64 has 19 digits, and the smallest has 19 and a minus sign, so 20. The
    // accented text takes 2 + 2 + 2 + 1 + 1 + 4 = 12 bytes for fewer characters.
    int64_t bytes;  // of the stored value as text
    // Differs from value where SQLite has no such type: true and false come back as the integers 1
    // and 0.
    Record readBack;
  } cases[] = {
      {true, "integer", 1, 1},
      {false, "integer", 1, 0},
      {Record(static_cast<uint64_t>(max)), "integer", 19, max},
      {Record(uint64_t{0}), "integer", 1, 0},
      {min, "integer", 20, min},
      {nul, "text", 3, nul},
      {"", "text", 0, ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x8C\x8A",
       "text", 12,
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x8C\x8A"},
      {2.5, "real", 3, 2.5},
      {nullptr, "null", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    db.exec("DELETE FROM Probe");
    db.prepare("INSERT INTO Probe (v) VALUES (?)").bindValue(1, c.value).run();
    // The cast to BLOB makes length count bytes; on text it would count characters and stop at the
    // first NUL, giving 1 instead of 3 for the "a\0b" case. NULL has no length and is shown as -1.
    Statement stmt =
        db.prepare("SELECT typeof(v), ifnull(length(CAST(v AS BLOB)), -1), v FROM Probe");
    ASSERT_TRUE(stmt.step());
    EXPECT_EQ(stmt.columnText(0), c.type);
    EXPECT_EQ(stmt.columnInt64(1), c.bytes);
    EXPECT_EQ(stmt.row().at("v"), c.readBack);
    if (c.value.is_string()) {
      EXPECT_EQ(stmt.columnText(2), c.value.get<std::string>());
    }
  }

  // Past the signed range nothing is stored, rather than a wrapped number.
  db.exec("DELETE FROM Probe");
  // The first value past the range, 2^63, would wrap to the smallest int64, and the largest uint64
  // would wrap to -1.
  for (uint64_t big : {static_cast<uint64_t>(max) + 1, std::numeric_limits<uint64_t>::max()}) {
    try {
      db.prepare("INSERT INTO Probe (v) VALUES (?)").bindValue(1, Record(big)).run();
      ADD_FAILURE() << big << " was stored";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()),
                "integer " + std::to_string(big) + " is too large for the database");
    }
  }
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM Probe"), 0);
  // An array has no SQLite storage type, so it is refused rather than stored in some text form.
  EXPECT_THROW(db.prepare("SELECT ?").bindValue(1, Record::array()), StoreError);
}

TEST_F(DatabaseTest, TransactionLeftWithoutCommitRollsBack) {
  Database db = Database::open(path());
  {
    Transaction transaction(db);
    insertJournal(db, {{"game_title", "Dropped"}, {"created_at", "1"}});
    // Autocommit is off exactly while a transaction is open, so 0 here and 1 after the scope show
    // that it really began and ended.
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 0);
  }
  EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM Journals"), 0);

  // The same when an error leaves the scope.
  try {
    Transaction transaction(db);
    // This insert is valid by itself, so the count of 0 below proves a rollback, not just the
    // refusal of the next one. Were that one accepted, the commit would run and the count would
    // give it away.
    insertJournal(db, {{"game_title", "Dropped"}, {"created_at", "1"}});
    insertJournal(db, {{"created_at", "1"}});  // no title: refused
    transaction.commit();
  } catch (const StoreError&) {
  }
  EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM Journals"), 0);

  {
    Transaction transaction(db);
    insertJournal(db, {{"game_title", "Kept"}, {"created_at", "1"}});
    transaction.commit();
  }
  EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM Journals"), 1);
}

TEST_F(DatabaseTest, LiveCachedStatementsOfOneSqlStepIndependently) {
  Database db = Database::open(path());
  for (const char* title : {"a", "b", "c"}) {
    insertJournal(db, {{"game_title", title}, {"created_at", "1"}});
  }
  const std::string sql = "SELECT game_title FROM Journals WHERE id >= ? ORDER BY id";
  {
    // With ids 1 to 3, first walks a, b, c and second walks b, c, with their steps interleaved. If
    // both shared one SQLite statement, they would move a single cursor and binding, and these
    // sequences would break.
    Statement first = db.cached(sql);
    first.bind(1, int64_t{1});
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.columnText(0), "a");
    Statement second = db.cached(sql);  // the first is still in use
    second.bind(1, int64_t{2});
    ASSERT_TRUE(second.step());
    EXPECT_EQ(second.columnText(0), "b");
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.columnText(0), "b");
    ASSERT_TRUE(second.step());
    EXPECT_EQ(second.columnText(0), "c");
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.columnText(0), "c");
    EXPECT_FALSE(second.step());
    EXPECT_FALSE(first.step());
  }
  // Handed back reset and with its bindings cleared: it starts again.
  {
    Statement again = db.cached(sql);
    // A binding left over from the earlier scope, 1 or 2, would return a row here.
    EXPECT_FALSE(again.step());  // id >= NULL matches nothing
  }
  Statement again = db.cached(sql);
  again.bind(1, int64_t{3});
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.columnText(0), "c");
}

TEST_F(DatabaseTest, UnopenableFileReportsSqliteMessage) {
  // A regular file takes the place of the parent folder, so neither the folder nor the database
  // can be created. The caller must still get a StoreError with SQLite's own message, not a
  // filesystem exception.
  std::ofstream(path("plain")) << "a file where a folder should be";
  try {
    Database::open(path("plain/sub/Tallowmere.db"));
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "unable to open database file");
  }
}

}  // namespace
}  // namespace tallowmere::data
