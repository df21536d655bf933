/*
 * Copies an open database page by page into a new file, checks database files, and brings a backup
 * back in one of two ways. restoreDatabase writes the backup into a connection that stays open,
 * while replaceDatabaseFile swaps files on disk and goes through copyDatabase to build the new
 * one. Both unpack the backup and call its check() before the present data is touched. Faults in a
 * database's contents are thrown as DamagedDatabase, apart from failures to read or write.
 */
#include "core/data/database_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/data/database_snapshot.h"
#include "core/data/unpacked_backup.h"

namespace tallowmere::data {

namespace fs = std::filesystem;

namespace {

// SQLite can hand back a handle even when opening fails, and that handle must be closed too.
struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// Without a handle there is no connection to ask, so the text comes from the result code alone.
std::string messageOf(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

void exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw StoreError(messageOf(db, rc), sqlite3_extended_errcode(db));
}

// Takes the side files along: SQLite could otherwise apply a leftover journal or log to a new file
// of the same name.
void removeQuietly(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path + suffix, ignored);
}

int64_t count(sqlite3* db, const char* sql, const std::string& path) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  if (rc == SQLITE_OK) rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) return sqlite3_column_int64(raw, 0);
  const int code = sqlite3_extended_errcode(db);
  const std::string why = messageOf(db, rc);
  // A missing table shows up as SQLITE_ERROR, so a sound SQLite file without Journals or Entries
  // is reported as damaged. A lock or a read error says nothing about the contents and stays a
  // StoreError.
  if ((code & 0xFF) == SQLITE_ERROR || (code & 0xFF) == SQLITE_CORRUPT ||
      (code & 0xFF) == SQLITE_NOTADB) {
    throw DamagedDatabase(path + " is not a usable journal database: " + why, code);
  }
  throw StoreError("cannot read " + path + ": " + why, code);
}

}  // namespace

// Best effort: a failure is not reported. Opening read-only lets this work for a folder as well as
// a file.
void syncToDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

DatabaseCounts checkDatabaseFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw StoreError("cannot read " + path + ": no such file");
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) throw StoreError("cannot read " + path + ": " + messageOf(raw, rc), rc);

  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(check, sqlite3_finalize);
  std::string findings;
  int rows = 0;
  // A failed prepare skips the loop and is sorted by the same error handling below. SQLite reads
  // the file only when a statement needs it, so a file that is no database usually passes the open
  // and fails here.
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) break;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    // Only the first three findings go into the message, but all rows are counted.
    if (rows++ < 3) findings += (findings.empty() ? "" : "; ") + std::string(text ? text : "");
  }
  if (rc != SQLITE_DONE) {
    const int code = sqlite3_extended_errcode(raw);
    const int primary = code & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
      throw DamagedDatabase(path + " is damaged: " + messageOf(raw, rc), code);
    }
    throw StoreError("cannot read " + path + ": " + messageOf(raw, rc), code);
  }
  // A sound database answers with exactly one row, "ok".
  if (rows != 1 || findings != "ok") {
    throw DamagedDatabase(path + " is damaged: " + findings, SQLITE_CORRUPT);
  }
  guard.reset();
  return {count(raw, "SELECT count(*) FROM Journals", path),
          count(raw, "SELECT count(*) FROM Entries", path)};
}

DatabaseCounts copyDatabase(sqlite3* source, const std::string& target,
                            const CopyProgress& progress, int pagesPerStep, bool sync) {
  // Whatever stood at target is lost even if the copy fails, so target must never be the source's
  // own file.
  removeQuietly(target);
  DatabaseCounts counts;
  try {
    {
      // This block closes the new file's connection before the check opens the file again and
      // before the handler below removes it.
      sqlite3* raw = nullptr;
      int rc = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
      Connection dest(raw);
      if (rc != SQLITE_OK) {
        throw StoreError("cannot create " + target + ": " + messageOf(raw, rc),
                         raw != nullptr ? sqlite3_extended_errcode(raw) : rc);
      }
      // The file is nobody's until it is renamed: no journal needed while
      // writing; it is synced once at the end.
      exec(raw, "PRAGMA journal_mode=OFF");
      exec(raw, "PRAGMA synchronous=OFF");
      sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
      if (backup == nullptr) {
        throw StoreError("cannot copy into " + target + ": " + sqlite3_errmsg(raw),
                         sqlite3_extended_errcode(raw));
      }
      bool stopped = false;
      for (;;) {
        // Between steps other connections can write to the source; SQLite may then start the copy
        // over, so the reported progress can fall back.
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
          sqlite3_sleep(5);
          continue;
        }
        if (rc != SQLITE_OK) break;
        const int total = sqlite3_backup_pagecount(backup);
        // The step that finishes returns SQLITE_DONE and leaves the loop above without a report:
        // 250 pages at 100 per step report 100 and 200 only.
        if (progress && !progress(total - sqlite3_backup_remaining(backup), total)) {
          stopped = true;
          break;
        }
      }
      // Comes before the throws below because it frees the backup object and ends its hold on the
      // source.
      sqlite3_backup_finish(backup);
      if (stopped) throw CopyCancelled("The backup was stopped");
      if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(raw);
        // A fault found in the source while reading it.
        const int primary = rc & 0xFF;
        const std::string why = sqlite3_errstr(rc);
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
          throw DamagedDatabase("the database is damaged: " + why, rc);
        }
        throw StoreError("cannot write " + target + ": " + why, code != SQLITE_OK ? code : rc);
      }
      // The copy carries the source's log mode in its header; a backup reads
      // best without a log beside it.
      exec(raw, "PRAGMA journal_mode=DELETE");
    }
    try {
      counts = checkDatabaseFile(target);
    } catch (const DamagedDatabase& e) {
      // Copied page by page as they were: the damage is the source's.
      std::string why = e.what();
      const std::string marker = " is damaged: ";
      // Drops the copy's path, which means nothing to the user: "x.db is damaged: page 5" becomes
      // "the database is damaged: page 5". A message without the marker is kept whole.
      if (const size_t at = why.find(marker); at != std::string::npos) {
        why = why.substr(at + marker.size());
      }
      throw DamagedDatabase("the database is damaged: " + why, e.code());
    }
    if (sync) syncToDisk(target);
  } catch (...) {
    // Also reached when the copy was cancelled, so no partial file is left under the target name.
    removeQuietly(target);
    throw;
  }
  return counts;
}

void restoreDatabase(Database& db, const std::string& backupPath) {
  const char* dbFile = sqlite3_db_filename(db.handle(), "main");
  // An in-memory database has no file name; the ".unpacked" path is then formed from the backup's
  // own path.
  const UnpackedBackup unpacked(backupPath,
                                (dbFile && *dbFile ? std::string(dbFile) : backupPath) + ".unpacked");
  unpacked.check();
  // Declared after unpacked and so destroyed before it: the snapshot is closed while its file is
  // still held.
  DatabaseSnapshot source = DatabaseSnapshot::open(unpacked.path());
  sqlite3* dest = db.handle();
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source.handle(), "main");
  if (backup == nullptr) {
    throw StoreError(std::string("cannot restore: ") + sqlite3_errmsg(dest),
                     sqlite3_extended_errcode(dest));
  }
  // One step: everything is written in a single transaction of the
  // destination, which SQLite rolls back if anything fails.
  int rc = sqlite3_backup_step(backup, -1);
  while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    sqlite3_sleep(5);
    rc = sqlite3_backup_step(backup, -1);
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    throw StoreError(std::string("cannot restore: ") + sqlite3_errstr(rc), rc);
  }
}

// The database must not be open: on POSIX systems a connection would go on using the old file
// under its new name.
void replaceDatabaseFile(const std::string& databasePath, const std::string& backupPath,
                         const std::string& asidePath) {
  // Built beside the database, so the final rename stays within one folder and replaces the name
  // in one step.
  const std::string incoming = databasePath + ".restoring";
  {
    const UnpackedBackup unpacked(backupPath, databasePath + ".unpacked");
    unpacked.check();
    DatabaseSnapshot source = DatabaseSnapshot::open(unpacked.path());
    copyDatabase(source.handle(), incoming);
  }
  // Moved aside, in this order; moved back in reverse when a later step fails.
  std::vector<std::pair<std::string, std::string>> moved;
  // Going in reverse puts the log back before the main file, which therefore never stands in its
  // place without it.
  const auto undo = [&] {
    std::error_code ignored;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) fs::rename(it->second, it->first, ignored);
    removeQuietly(incoming);
  };
  // The log and journal belong to the old contents and must not be left for SQLite to apply to the
  // new file. A file that does not exist is skipped, so this also works when there is no database
  // yet.
  for (const char* suffix : {"", "-wal", "-journal"}) {
    const std::string from = databasePath + suffix;
    const std::string to = asidePath + suffix;
    std::error_code error;
    if (!fs::exists(from, error)) continue;
    fs::rename(from, to, error);
    if (error) {
      undo();
      throw StoreError("cannot move " + from + " aside: " + error.message());
    }
    moved.emplace_back(from, to);
  }
  std::error_code error;
  // The log index belongs to the old file.
  fs::remove(databasePath + "-shm", error);
  fs::rename(incoming, databasePath, error);
  if (error) {
    // The removed "-shm" needs no restoring, as SQLite rebuilds it from the log.
    undo();
    throw StoreError("cannot put the backup in place of " + databasePath + ": " + error.message());
  }
  // Renames are changes to the folder, so it is the folder that is synced to make them outlast a
  // power loss.
  syncToDisk(fs::path(databasePath).parent_path().string());
}

}  // namespace tallowmere::data
