#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/local_time.h"

// Names of backup files and which of them are kept.
namespace tallowmere::data {

// A backup file as its name describes it.
struct BackupName {
  std::string fileName;
  LocalTime time;
  int sequence = 1;  // a second backup within the same second is 2, and so on
  bool compressed = true;  // ".db.zst"; older backups are plain ".db" files

  // Newest first: later time, then higher sequence.
  bool newerThan(const BackupName& other) const;
};

// "Tallowmere_2024-03-05_14-07-09.db.zst"; from the second backup within
// one second on "Tallowmere_2024-03-05_14-07-09_2.db.zst". Plain copies (as
// older versions wrote them) end in ".db".
std::string backupFileName(const LocalTime& time, int sequence = 1, bool compressed = true);
// The time and sequence of a name written by backupFileName; nothing for any
// other name.
std::optional<BackupName> parseBackupFileName(std::string_view fileName);

// How many backups each period keeps.
struct KeepRule {
  int daily = 7;
  int weekly = 4;
  int monthly = 12;
};

// The backups to delete. Kept are: the newest of each of the last `daily`
// days that have a backup, of each of the last `weekly` weeks (Monday to
// Sunday) and of the last `monthly` months; every backup made in the 24 hours
// before now (a backup taken before a journal was deleted must outlive the
// next backup of that day); and always the newest one. backups may come in
// any order.
std::vector<BackupName> backupsToDelete(std::vector<BackupName> backups, const LocalTime& now,
                                        const KeepRule& rule = {});

// Whether a new backup is due at start: none was taken in the day before
// now. Backups that claim a time after now (the clock was set back, or a
// file came from elsewhere) do not count, so one is taken, and it counts
// from then on.
bool backupIsDue(const std::vector<BackupName>& backups, const LocalTime& now);

// The most the backups folder may hold: `maxBytes`, and no more than a tenth
// of the free space of its disk.
uintmax_t backupFolderLimit(uintmax_t maxBytes, uintmax_t freeBytes);

}  // namespace tallowmere::data
