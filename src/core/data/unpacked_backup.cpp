#include "core/data/unpacked_backup.h"

#include <filesystem>

#include "core/data/zstd_file.h"

namespace tallowmere::data {

UnpackedBackup::UnpackedBackup(const std::string& backupPath, std::string scratchPath)
    : backup_(backupPath) {
  if (!isZstdFile(backupPath)) {
    path_ = backupPath;
    return;
  }
  decompressFile(backupPath, scratchPath);
  scratch_ = std::move(scratchPath);
  path_ = scratch_;
}

DatabaseCounts UnpackedBackup::check() const {
  if (scratch_.empty()) return checkDatabaseFile(path_);
  const auto named = [this](std::string message) {
    if (const size_t at = message.find(scratch_); at != std::string::npos) {
      message.replace(at, scratch_.size(), backup_);
    }
    return message;
  };
  try {
    return checkDatabaseFile(path_);
  } catch (const DamagedDatabase& e) {
    throw DamagedDatabase(named(e.what()), e.code());
  } catch (const StoreError& e) {
    throw StoreError(named(e.what()), e.code());
  }
}

UnpackedBackup::~UnpackedBackup() {
  if (scratch_.empty()) return;
  std::error_code ignored;
  // SQLite leaves no side file for a database it only read, but a check of
  // a file with a hot journal could.
  for (const char* suffix : {"", "-journal"}) std::filesystem::remove(scratch_ + suffix, ignored);
}

}  // namespace tallowmere::data
