/*
 * Keeps a folder of database backups: writes new ones, lists them, checks them and deletes old
 * ones. A new backup passes through two temporary files and gets its final name only at the end,
 * so list() does not see a half-made one. rotate() and bound() both start from list() and delete
 * by rule or by total size. write() and check() share a cache of check results keyed by file name,
 * and the deleting methods drop the entries of files they remove.
 */
#include "core/data/backup_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/data/unpacked_backup.h"
#include "core/data/zstd_file.h"

namespace tallowmere::data {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr const char* kOwedMarker = "backup-owed";

// The count is only compared for equality with an earlier one, so the clock's epoch and unit do
// not matter.
int64_t modifiedTime(const fs::path& file, std::error_code& error) {
  return fs::last_write_time(file, error).time_since_epoch().count();
}

}  // namespace

BackupFolder::BackupFolder(std::string path) : path_(std::move(path)) {}

std::vector<BackupFile> BackupFolder::list() const {
  std::vector<BackupFile> backups;
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string name = it->path().filename().string();
    if (auto parsed = parseBackupFileName(name)) {
      std::error_code sizeError;
      const uintmax_t bytes = it->file_size(sizeError);
      // A file whose size cannot be read is still listed, with 0 bytes, and so adds nothing to the
      // total in bound().
      backups.push_back({std::move(*parsed), it->path().string(), sizeError ? 0 : bytes});
    }
  }
  std::sort(backups.begin(), backups.end(),
            [](const BackupFile& a, const BackupFile& b) { return a.name.newerThan(b.name); });
  return backups;
}

BackupFile BackupFolder::write(sqlite3* source, const LocalTime& now, const CopyProgress& progress,
                               int pagesPerStep) {
  std::error_code error;
  fs::create_directories(path_, error);
  if (error) throw StoreError("cannot create the backups folder " + path_ + ": " + error.message());

  // This must come before the copy starts, since it would also delete this run's own temporary
  // files.
  clearUnfinished();

  // A plain backup of an older version may hold the same second.
  const auto taken = [&](int sequence) {
    return fs::exists(fs::path(path_) / backupFileName(now, sequence), error) ||
           fs::exists(fs::path(path_) / backupFileName(now, sequence, false), error);
  };
  // With sequences 1 and 2 taken for this second, in either form, the new backup gets 3.
  int sequence = 1;
  while (taken(sequence)) ++sequence;
  const std::string name = backupFileName(now, sequence);
  const fs::path final = fs::path(path_) / name;
  const std::string plain = (fs::path(path_) / backupFileName(now, sequence, false)).string() +
                            std::string(kPartSuffix);
  const std::string part = final.string() + std::string(kPartSuffix);

  int pages = 0;
  const DatabaseCounts counts = copyDatabase(
      source, plain,
      [&](int copied, int total) {
        // The total is remembered for the compression below, which reports it as both numbers:
        // after a copy of 1000 pages the callback sees 1000 of 1000 and can still cancel.
        pages = total;
        return !progress || progress(copied, total);
      },
      pagesPerStep, false);  // only read once, to compress it
  try {
    compressFile(plain, part, [&] { return !progress || progress(pages, pages); });
  } catch (...) {
    std::error_code ignored;
    fs::remove(plain, ignored);
    throw;
  }
  // A failure here does not stop the backup: the rename overwrites error, and a plain copy left
  // behind goes at the next clearUnfinished().
  fs::remove(plain, error);
  fs::rename(part, final, error);
  if (error) {
    std::error_code ignored;
    fs::remove(part, ignored);
    throw StoreError("cannot name the backup " + final.string() + ": " + error.message());
  }
  syncToDisk(path_);
  // The marker goes only after the backup has its final name, so a crash before this point leaves
  // the backup owed.
  fs::remove(fs::path(path_) / kOwedMarker, error);

  std::error_code statError;
  const uintmax_t size = fs::file_size(final, statError);
  const int64_t modified = modifiedTime(final, statError);
  // The counts from the copy are kept, so a later check() of the unchanged file need not
  // decompress it.
  if (!statError) checked_[name] = {size, modified, counts};
  return {*parseBackupFileName(name), final.string(), statError ? 0 : size};
}

void BackupFolder::clearUnfinished() {
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The suffix is looked for anywhere in the name, and the prefix keeps other programs' files
    // out of reach.
    if (name.starts_with("Tallowmere_") && name.find(kPartSuffix) != std::string::npos) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

void BackupFolder::markBackupOwed() {
  std::error_code error;
  fs::create_directories(path_, error);
  // An empty file: its presence is the whole message.
  if (std::FILE* marker = std::fopen((fs::path(path_) / kOwedMarker).c_str(), "w")) {
    std::fclose(marker);
  }
}

bool BackupFolder::backupOwed() const {
  std::error_code error;
  return fs::exists(fs::path(path_) / kOwedMarker, error);
}

std::vector<BackupFile> BackupFolder::rotate(const LocalTime& now, const KeepRule& rule) {
  const std::vector<BackupFile> all = list();
  std::vector<BackupName> names;
  names.reserve(all.size());
  for (const BackupFile& file : all) names.push_back(file.name);
  std::vector<BackupFile> deleted;
  for (const BackupName& doomed : backupsToDelete(std::move(names), now, rule)) {
    const fs::path file = fs::path(path_) / doomed.fileName;
    std::error_code error;
    // remove() gives false when the file was already gone, so only files deleted here are
    // reported.
    if (fs::remove(file, error)) {
      checked_.erase(doomed.fileName);
      deleted.push_back({doomed, file.string(), 0});
    }
  }
  return deleted;
}

std::vector<BackupFile> BackupFolder::bound(uintmax_t limit, const std::string& keepPath) {
  const std::vector<BackupFile> all = list();  // newest first
  uintmax_t total = 0;
  for (const BackupFile& file : all) total += file.bytes;
  if (total <= limit) return {};
  // A backup that cannot be checked now (no room to decompress it, say) is
  // not known to be damaged: it counts as good.
  std::size_t newestGood = all.size();
  // Goes from the newest and stops at the first backup not found damaged, so older ones are not
  // decompressed needlessly. If all are damaged, newestGood stays at all.size() and matches no
  // index below.
  for (std::size_t i = 0; i < all.size() && newestGood == all.size(); ++i) {
    try {
      check(all[i]);
      newestGood = i;
    } catch (const DamagedDatabase&) {
    } catch (const std::exception&) {
      newestGood = i;
    }
  }
  std::vector<BackupFile> deleted;
  // Counts down from the oldest. With three backups of 40 bytes and a limit of 100, the total of
  // 120 falls to 80 after one deletion and the loop ends.
  for (std::size_t i = all.size(); i-- > 0 && total > limit;) {
    std::error_code error;
    if (i == newestGood ||
        (!keepPath.empty() && fs::equivalent(all[i].path, keepPath, error))) {
      continue;
    }
    if (fs::remove(all[i].path, error)) {
      checked_.erase(all[i].name.fileName);
      total -= all[i].bytes;
      deleted.push_back(all[i]);
    }
  }
  return deleted;
}

uintmax_t BackupFolder::freeSpace() const {
  std::error_code error;
  const fs::space_info space = fs::space(path_, error);
  // The largest number lets a caller's test for enough room pass when the space is unknown.
  return error ? std::numeric_limits<uintmax_t>::max() : space.available;
}

DatabaseCounts BackupFolder::check(const BackupFile& backup) {
  std::error_code error;
  const uintmax_t size = fs::file_size(backup.path, error);
  const int64_t modified = error ? 0 : modifiedTime(backup.path, error);
  if (!error) {
    auto it = checked_.find(backup.name.fileName);
    if (it != checked_.end() && it->second.size == size && it->second.modified == modified) {
      return it->second.counts;
    }
  }
  // The temporary name ends in the part suffix, so clearUnfinished() also sweeps up one left by a
  // crash. When the check throws, nothing is cached and the next call reads the file again.
  DatabaseCounts counts =
      UnpackedBackup(backup.path, backup.path + ".check" + std::string(kPartSuffix)).check();
  if (!error) checked_[backup.name.fileName] = {size, modified, counts};
  return counts;
}

}  // namespace tallowmere::data
