#pragma once

#include <string>

#include "core/data/database_copy.h"

// A backup as SQLite can open it.
namespace tallowmere::data {

// A plain backup is read where it is; a compressed one is first
// decompressed into a temporary file at `scratchPath`, which goes when this
// ends. Throws as decompressFile does (DamagedDatabase for a damaged stream).
class UnpackedBackup {
 public:
  UnpackedBackup(const std::string& backupPath, std::string scratchPath);
  ~UnpackedBackup();
  UnpackedBackup(const UnpackedBackup&) = delete;
  UnpackedBackup& operator=(const UnpackedBackup&) = delete;

  // The database file to open.
  const std::string& path() const { return path_; }
  // checkDatabaseFile of the database, its errors naming the backup.
  DatabaseCounts check() const;

 private:
  std::string backup_;
  std::string path_;
  std::string scratch_;  // empty when nothing was unpacked
};

}  // namespace tallowmere::data
