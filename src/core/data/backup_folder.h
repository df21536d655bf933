#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/data/backup_policy.h"
#include "core/data/database_copy.h"

namespace tallowmere::data {

// A backup in the folder, newest first in lists.
struct BackupFile {
  BackupName name;
  std::string path;
  uintmax_t bytes = 0;  // its size on disk
};

// The folder of backups: each one a checked copy of the database, compressed
// with zstd, named by the local date and time it was taken (plain copies
// that older versions wrote are listed, checked and restored all the same).
// Not thread-safe: one thread uses it.
class BackupFolder {
 public:
  explicit BackupFolder(std::string path);

  const std::string& path() const { return path_; }

  // The backups in the folder, newest first. Files of other names (and copies
  // still being written) are not backups.
  std::vector<BackupFile> list() const;

  // Copies the database of `source` into a new backup named by `now`: copied
  // under a temporary name, checked with integrity_check, compressed into a
  // second temporary file (the plain copy then goes), synced, then renamed. Creates the folder when missing and clears temporary files that
  // an interrupted run left. Throws StoreError (CopyCancelled when progress
  // says stop); nothing is left behind on failure.
  BackupFile write(sqlite3* source, const LocalTime& now, const CopyProgress& progress = {},
                   int pagesPerStep = 256);

  // Removes copies that an interrupted run left half-written.
  void clearUnfinished();

  // A backup that must be taken even if one was taken today (after an
  // import): marked before it starts, cleared by the next backup written,
  // so that one cut short by a crash is taken at the next start.
  void markBackupOwed();
  bool backupOwed() const;

  // Deletes the backups that the keep rule no longer keeps; gives them.
  std::vector<BackupFile> rotate(const LocalTime& now, const KeepRule& rule = {});

  // Deletes backups, oldest first, until the folder holds no more than
  // `limit` bytes; the newest backup that passes its check always stays,
  // whatever its size, and so does the one at keepPath (about to be
  // restored). Gives the deleted ones.
  std::vector<BackupFile> bound(uintmax_t limit, const std::string& keepPath = {});
  // The bytes free to this user on the folder's disk; the largest number
  // when that cannot be told.
  uintmax_t freeSpace() const;

  // integrity_check and counts of a backup (DamagedDatabase when damaged); a
  // compressed one is decompressed into a temporary file in the folder first.
  // A file already checked and unchanged since (same size and modification
  // time) is not read again.
  DatabaseCounts check(const BackupFile& backup);

 private:
  struct Checked {
    uintmax_t size;
    int64_t modified;
    DatabaseCounts counts;
  };

  std::string path_;
  std::map<std::string, Checked> checked_;
};

}  // namespace tallowmere::data
