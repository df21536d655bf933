#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/data/database.h"

// Copies of whole databases through SQLite's online backup API: backups,
// their checks, and restoring one.
namespace tallowmere::data {

// A copy stopped because its progress callback said so.
class CopyCancelled : public StoreError {
 public:
  using StoreError::StoreError;
};

// A file that SQLite finds damaged, or that is not a journal database.
class DamagedDatabase : public StoreError {
 public:
  using StoreError::StoreError;
};

// What a checked copy holds.
struct DatabaseCounts {
  int64_t journals = 0;
  int64_t entries = 0;
};

// Called after each step with the pages copied so far and the total; false
// stops the copy.
using CopyProgress = std::function<bool(int copied, int total)>;

// Copies the database of `source` (its "main" database) into a new file at
// `target`, `pagesPerStep` pages per step, checks the copy with
// checkDatabaseFile and syncs it to the disk (unless `sync` is false: a
// temporary copy that goes once it has been read). The copy uses a rollback
// journal, so it reads without side files. Throws StoreError, CopyCancelled
// or DamagedDatabase; a copy that fails leaves nothing at target.
DatabaseCounts copyDatabase(sqlite3* source, const std::string& target,
                            const CopyProgress& progress = {}, int pagesPerStep = 256,
                            bool sync = true);

// PRAGMA integrity_check on the file (opened read-only), then its journal and
// entry counts. Throws DamagedDatabase when SQLite reports anything but "ok"
// or the tables are missing, StoreError when it cannot be read at all.
DatabaseCounts checkDatabaseFile(const std::string& path);

// A backup may be plain or compressed (zstd): a compressed one is first
// decompressed into a temporary file beside the database, which is checked
// and read from there, and removed afterwards.
//
// Checks the backup, then replaces the whole contents of the open database
// with it in one write transaction: if any step fails, the database is
// exactly as it was.
void restoreDatabase(Database& db, const std::string& backupPath);

// For a database file that cannot be opened any more: the checked backup is
// copied beside it, and then takes its place; the old file (with its log or
// journal) is kept under asidePath. No connection may be open to either. On
// failure the old file is back in place.
void replaceDatabaseFile(const std::string& databasePath, const std::string& backupPath,
                         const std::string& asidePath);

// Flushes a file, or a folder's entries (after a rename), to the disk.
void syncToDisk(const std::string& path);

}  // namespace tallowmere::data
