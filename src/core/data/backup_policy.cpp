/*
 * Turns a backup's time and sequence into a file name and back, and decides from such parsed names
 * which backups go and whether a new one is due. Nothing here touches the disk: callers pass in
 * the list, the present time and the sizes. Writing and parsing mirror each other, so a change to
 * the name format has to be made in both. backupsToDelete and backupIsDue share the same 24-hour
 * window, so a backup that holds off the next one is also kept.
 */
#include "core/data/backup_policy.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace tallowmere::data {

namespace {

constexpr std::string_view kPrefix = "Tallowmere_";
constexpr std::string_view kSuffix = ".db";
constexpr std::string_view kCompressedSuffix = ".db.zst";
constexpr int64_t kDaySeconds = 24 * 60 * 60;

// Reads exactly `digits` decimal digits at `at`.
std::optional<int> number(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Monday-based weeks: 1970-01-01 was a Thursday.
int64_t weekNumber(const LocalTime& t) {
  // Day 3, Sunday 1970-01-04, gives 6 / 7 = 0; day 4, the Monday, gives 7 / 7 = 1.
  const int64_t shifted = t.dayNumber() + 3;
  // Division truncates towards zero, so negative values are shifted by 6 to round down: -1 gives
  // -7 / 7 = -1, not week 0.
  return shifted >= 0 ? shifted / 7 : (shifted - 6) / 7;
}

}  // namespace

bool BackupName::newerThan(const BackupName& other) const {
  if (time != other.time) return time > other.time;
  return sequence > other.sequence;
}

std::string backupFileName(const LocalTime& t, int sequence, bool compressed) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string name = std::string(kPrefix) + text;
  // Sequence 1 is written without a number, and the parser reads a missing number as 1.
  if (sequence > 1) name += "_" + std::to_string(sequence);
  return name + std::string(compressed ? kCompressedSuffix : kSuffix);
}

std::optional<BackupName> parseBackupFileName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const bool compressed = name.ends_with(kCompressedSuffix);
  if (!compressed && !name.ends_with(kSuffix)) return std::nullopt;
  const std::size_t suffix = compressed ? kCompressedSuffix.size() : kSuffix.size();
  // The prefix and a suffix cannot overlap, so the length never goes below zero; "Tallowmere_.db"
  // leaves an empty stamp.
  std::string_view stamp = name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix);
  // YYYY-MM-DD_HH-MM-SS, then optionally _N
  constexpr std::string_view kShape = "0000-00-00_00-00-00";
  if (stamp.size() < kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    // Checks the separators only; a '0' in the shape marks a place whose digit number() checks
    // below.
    if (kShape[i] != '0' && stamp[i] != kShape[i]) return std::nullopt;
  }
  LocalTime t;
  auto year = number(stamp, 0, 4), month = number(stamp, 5, 2), day = number(stamp, 8, 2),
       hour = number(stamp, 11, 2), minute = number(stamp, 14, 2), second = number(stamp, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  t = {*year, *month, *day, *hour, *minute, *second};
  if (!t.valid()) return std::nullopt;
  int sequence = 1;
  std::string_view rest = stamp.substr(kShape.size());
  if (!rest.empty()) {
    // At most five digits, which always fit an int. A leading zero is refused, and so is "_1"
    // below, so that each sequence has one spelling.
    if (rest[0] != '_' || rest.size() < 2 || rest.size() > 6 || rest[1] == '0') return std::nullopt;
    auto n = number(rest, 1, rest.size() - 1);
    if (!n || *n < 2) return std::nullopt;
    sequence = *n;
  }
  return BackupName{std::string(name), t, sequence, compressed};
}

std::vector<BackupName> backupsToDelete(std::vector<BackupName> backups, const LocalTime& now,
                                        const KeepRule& rule) {
  std::sort(backups.begin(), backups.end(),
            [](const BackupName& a, const BackupName& b) { return a.newerThan(b); });
  // Runs parallel to the sorted list. The rules only ever set marks, so a backup stays if one of
  // them wants it.
  std::vector<bool> keep(backups.size(), false);
  if (!backups.empty()) keep[0] = true;

  const int64_t nowSeconds = now.wallSeconds();
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const int64_t age = nowSeconds - backups[i].time.wallSeconds();
    if (age >= 0 && age < kDaySeconds) keep[i] = true;
  }

  // Walking newest to oldest, the first backup of each new period is that
  // period's newest.
  const auto keepNewestPer = [&](const std::function<int64_t(const LocalTime&)>& period,
                                 int count) {
    std::optional<int64_t> last;
    for (std::size_t i = 0; i < backups.size() && count > 0; ++i) {
      const int64_t p = period(backups[i].time);
      // Needs the sorted order, which puts backups of one period side by side. Periods without a
      // backup use up no count: with a count of 2 and backups on 5 March 14:00, 5 March 09:00 and
      // 1 March, the first and third are marked.
      if (last == p) continue;
      last = p;
      keep[i] = true;
      --count;
    }
  };
  keepNewestPer([](const LocalTime& t) { return t.dayNumber(); }, rule.daily);
  keepNewestPer(weekNumber, rule.weekly);
  // Months are numbered across years: December 2023 is 24287, January 2024 is 24288.
  keepNewestPer([](const LocalTime& t) { return int64_t{t.year} * 12 + (t.month - 1); },
                rule.monthly);

  std::vector<BackupName> doomed;
  for (std::size_t i = 0; i < backups.size(); ++i) {
    if (!keep[i]) doomed.push_back(backups[i]);
  }
  return doomed;
}

bool backupIsDue(const std::vector<BackupName>& backups, const LocalTime& now) {
  const int64_t nowSeconds = now.wallSeconds();
  // An empty list makes this true, so the first backup is due at once. A backup exactly 86400
  // seconds old no longer counts.
  return std::none_of(backups.begin(), backups.end(), [nowSeconds](const BackupName& backup) {
    const int64_t age = nowSeconds - backup.time.wallSeconds();
    return age >= 0 && age < kDaySeconds;
  });
}

uintmax_t backupFolderLimit(uintmax_t maxBytes, uintmax_t freeBytes) {
  return std::min(maxBytes, freeBytes / 10);
}

}  // namespace tallowmere::data
