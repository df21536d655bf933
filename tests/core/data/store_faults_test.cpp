#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "fault_vfs.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

using testing::FaultVfs;
using testing::scalar;

class StoreFaultTest : public testing::TempFolder {};

// A game save of realistic size whose souls tell saves apart.
Record gameSave(int64_t souls) {
  nlohmann::ordered_json game = IdleGameState().toJson();
  game["souls"] = souls;
  return {{"game_state", game.dump()}};
}

int64_t savedSouls(Database& db) {
  auto row = getIdleGameState(db);
  if (!row) return -1;
  return nlohmann::json::parse(row->at("game_state").get<std::string>()).at("souls");
}

std::string integrity(Database& db) {
  Statement stmt = db.prepare("PRAGMA integrity_check");
  return stmt.step() ? stmt.columnText(0) : "no answer";
}

void rawExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
  sqlite3_free(error);
}

// Another connection holds a lock for a moment; the store waits for it
// rather than failing with "database is locked".
TEST_F(StoreFaultTest, LocksHeldForAMomentAreWaitedFor) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    bool storeExists;
    const char* lock;  // taken by the other connection for 300 ms
  } cases[] = {
      // The first program is creating the file when the second opens it.
      {"open while another connection creates the file", false, "BEGIN EXCLUSIVE"},
      // Both programs save into one file.
      {"save while another connection writes", true, "BEGIN IMMEDIATE"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("locked" + std::to_string(n++) + ".db");
    std::optional<Database> store;
    if (c.storeExists) store.emplace(Database::open(file));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    rawExec(other, c.lock);
    const auto start = Clock::now();
    std::thread release([other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      rawExec(other, "ROLLBACK");
    });
    EXPECT_NO_THROW({
      if (!store) store.emplace(Database::open(file));
      saveIdleGameState(*store, gameSave(7));
    });
    release.join();
    ASSERT_TRUE(store.has_value());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(savedSouls(*store), 7);
    sqlite3_close(other);
  }
}

// Writes fail for a while, as on a full or failing disk, and then work
// again: nothing committed is lost and the file stays sound.
TEST_F(StoreFaultTest, FailingWritesLoseNothingCommitted) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {SQLITE_FULL, "database or disk is full"},
      {SQLITE_IOERR_WRITE, "disk I/O error"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string file = path("faults" + std::to_string(n++) + ".db");
    FaultVfs vfs;
    {
      Database db = Database::open(file);
      int64_t id = insertJournal(db, {{"game_title", "Kept"}, {"created_at", "1"}});
      insertEntry(db, {{"journal_id", id}, {"title", "E"}, {"content", "c"}, {"created_at", "1"}});
      saveIdleGameState(db, gameSave(1));

      vfs.failWrites(c.code);
      for (int attempt = 0; attempt < 20; ++attempt) {
        try {
          saveIdleGameState(db, gameSave(100 + attempt));
          ADD_FAILURE() << "saved while writes fail";
        } catch (const StoreError& e) {
          EXPECT_STREQ(e.what(), c.message);
        }
      }
      EXPECT_THROW(insertJournal(db, {{"game_title", "Lost"}, {"created_at", "2"}}), StoreError);
      EXPECT_THROW(
          importJournalsFromJson(
              db, R"([{"journal":{"game_title":"J","created_at":"1"},"entries":[],"tasks":[]}])"),
          StoreError);
      EXPECT_GT(vfs.refusedWrites(), 0);

      vfs.heal();
      EXPECT_EQ(integrity(db), "ok");
      EXPECT_EQ(savedSouls(db), 1);
      EXPECT_EQ(scalar(db, "SELECT count(*) FROM Journals"), 1);
      EXPECT_EQ(scalar(db, "SELECT count(*) FROM Entries"), 1);
      saveIdleGameState(db, gameSave(2));
      insertJournal(db, {{"game_title", "After"}, {"created_at", "3"}});
    }
    Database reopened = Database::open(file);
    EXPECT_EQ(integrity(reopened), "ok");
    EXPECT_EQ(savedSouls(reopened), 2);
    EXPECT_EQ(scalar(reopened, "SELECT count(*) FROM Journals"), 2);
  }
}

// After a full disk, about 1 MB of free space is enough for the game to go
// on saving for good, and a log grown by a large import gives its space back.
TEST_F(StoreFaultTest, SavingResumesWithAMegabyteFree) {
  FaultVfs vfs;
  const std::string file = path();
  Database db = Database::open(file);
  saveIdleGameState(db, gameSave(0));

  vfs.setFreeSpace(0);
  EXPECT_THROW(saveIdleGameState(db, gameSave(1)), StoreError);
  EXPECT_EQ(integrity(db), "ok");

  vfs.setFreeSpace(1024 * 1024);
  for (int64_t souls = 1; souls <= 1200; ++souls) {
    ASSERT_NO_THROW(saveIdleGameState(db, gameSave(souls))) << "save " << souls;
  }
  EXPECT_EQ(savedSouls(db), 1200);
  EXPECT_LE(std::filesystem::file_size(file + "-wal"), uint64_t{Database::kLogSizeLimit});

  // A large import grows the log past the limit while it runs.
  vfs.setFreeSpace(-1);
  std::string entries;
  const std::string content(4000, 'x');
  for (int i = 0; i < 400; ++i) {
    if (i > 0) entries += ',';
    entries += R"({"title":"E","content":")" + content + R"(","created_at":"1"})";
  }
  importJournalsFromJson(db, R"([{"journal":{"game_title":"Big","created_at":"1"},"entries":[)" +
                                 entries + R"(],"tasks":[]}])");
  EXPECT_GT(std::filesystem::file_size(file + "-wal"), uint64_t{Database::kLogSizeLimit});
  for (int64_t souls = 0; souls < 300; ++souls) saveIdleGameState(db, gameSave(souls));
  EXPECT_LE(std::filesystem::file_size(file + "-wal"), uint64_t{Database::kLogSizeLimit});
  EXPECT_EQ(integrity(db), "ok");
}

// A database file or log that cannot be written opens read-only: the store
// knows at once, still reads, and refuses each write with one clear reason.
TEST_F(StoreFaultTest, ReadOnlyFilesAreKnownAtOpenAndRefuseWrites) {
  struct Case {
    const char* what;
    int kind;
    // The whole folder (a read-only mount, or chmod -R a-w after a normal
    // close): no log and no shared-memory file can be made beside the file.
    bool folder = false;
  } cases[] = {
      {"database file", SQLITE_OPEN_MAIN_DB},
      {"log file", SQLITE_OPEN_WAL},
      {"folder", 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("ro" + std::to_string(n++) + ".db");
    int64_t id = 0;
    {
      Database db = Database::open(file);
      id = insertJournal(db, {{"game_title", "Mine"}, {"created_at", "1"}});
      saveIdleGameState(db, gameSave(5));
    }
    // A log left behind by an earlier read-only run, as the platform leaves it.
    if (!c.folder) std::ofstream(file + "-wal", std::ios::app).close();
    {
      FaultVfs vfs;
      vfs.openReadOnly(c.kind);
      vfs.readOnlyFolder(c.folder);
      Database db = Database::open(file);
      const std::string reason = "The database is read-only: " + file + "; changes cannot be saved";
      EXPECT_EQ(db.readOnlyReason(), reason);
      ASSERT_EQ(getAllJournals(db).size(), 1u);
      EXPECT_EQ(savedSouls(db), 5);

      const std::function<void()> writes[] = {
          [&] { saveIdleGameState(db, gameSave(6)); },
          [&] {
            insertJournal(db, {{"game_title", "New"}, {"created_at", "2"}});
          },
          [&] { renameJournal(db, id, "Renamed"); },
          [&] { updateJournalTags(db, id, "a, b"); },
          [&] { deleteJournal(db, id); },
          [&] {
            updateUserProfile(db, {{"xp", 10}});
          },
          [&] {
            importJournalsFromJson(
                db, R"([{"journal":{"game_title":"J","created_at":"1"},"entries":[],"tasks":[]}])");
          },
      };
      for (const auto& write : writes) {
        try {
          write();
          ADD_FAILURE() << "wrote to a read-only database";
        } catch (const StoreError& e) {
          EXPECT_EQ(std::string(e.what()), reason);
        }
      }
      const Records journals = getAllJournals(db);
      ASSERT_EQ(journals.size(), 1u);
      EXPECT_EQ(journals[0].at("game_title"), "Mine");
    }
    // Writable again: the next open says nothing and writes.
    Database db = Database::open(file);
    EXPECT_EQ(db.readOnlyReason(), "");
    saveIdleGameState(db, gameSave(6));
    EXPECT_EQ(savedSouls(db), 6);
  }
}

// Another program holds the write lock: a statement waits as long as it is
// told, says once that it waits, and then fails as "locked"; the next one
// goes through once the lock is gone.
TEST_F(StoreFaultTest, LockWaitsAreToldAndBounded) {
  Database db = Database::open(path());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  rawExec(other, "BEGIN IMMEDIATE");
  int waits = 0;
  db.setBusyWaitListener([&waits] { ++waits; });
  for (int timeoutMs : {0, 40}) {
    SCOPED_TRACE(timeoutMs);
    db.setBusyTimeout(timeoutMs);
    const auto started = std::chrono::steady_clock::now();
    try {
      insertJournal(db, {{"game_title", "Blocked"}, {"created_at", "1"}});
      ADD_FAILURE() << "wrote while another connection held the lock";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.code() & 0xFF, SQLITE_BUSY) << e.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(timeoutMs));
  }
  EXPECT_EQ(waits, 2);
  rawExec(other, "COMMIT");
  sqlite3_close(other);
  insertJournal(db, {{"game_title", "Free"}, {"created_at", "1"}});
  EXPECT_EQ(getAllJournals(db).size(), 1u);
  EXPECT_EQ(waits, 2);
}

}  // namespace
}  // namespace tallowmere::data
