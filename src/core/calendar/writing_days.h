#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar/calendar_date.h"
#include "core/calendar/streaks.h"
#include "core/data/database.h"

namespace tallowmere::calendar {

// What was written on one day: new entries, and tasks completed that day.
struct DayCount {
  DayNumber day = 0;
  int64_t entries = 0;
  int64_t tasks = 0;
  auto operator<=>(const DayCount&) const = default;
};

struct WritingDays {
  std::vector<DayCount> days;  // ascending, only days with something
  // Entries whose creation time does not start with a readable date.
  int64_t undatedEntries = 0;
};

// Streaks of days with new entries (completed tasks make none).
Streaks streaksOf(const WritingDays& writing, DayNumber today);

// The index the calendar reads days through: EntriesByDay on the day part of
// Entries.created_at (an index of ours; the table itself is unchanged).
// Made when missing and the store can write; without it the reads below
// still work, only slower. Never throws.
void prepareCalendarIndex(data::Database& db) noexcept;

// Every day with writing, from one statement that reads the day index
// (entries) and the completion times (tasks) and counts per day.
WritingDays loadWritingDays(data::Database& db);

// An entry made on a day, or a task completed on it.
struct DayItem {
  int64_t id = 0;
  int64_t journalId = 0;
  std::string text;          // the entry's title, the task's description
  std::string at;            // the entry's creation time, the task's completion time
  std::string journalTitle;  // empty when the journal is gone
  std::string journalTags;
};

struct DayItems {
  std::vector<DayItem> entries;  // oldest first
  std::vector<DayItem> tasks;    // in the order they were completed
};

// The entries made on the day and the tasks completed on it, of every journal.
DayItems loadDayItems(data::Database& db, const Date& day);

// Entries of earlier years made on "this day" of today.
struct OnThisDay {
  int64_t entries = 0;
  std::vector<int> years;      // ascending
  std::optional<Date> latest;  // the latest of those days with entries
};

OnThisDay loadOnThisDay(data::Database& db, const Date& today);

}  // namespace tallowmere::calendar
