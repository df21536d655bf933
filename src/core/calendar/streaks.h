#pragma once

#include <cstdint>
#include <span>

#include "core/calendar/calendar_date.h"

namespace tallowmere::calendar {

// Runs of consecutive calendar days with at least one new entry.
struct Streaks {
  int64_t current = 0;  // the run that ends today, or yesterday while today has none yet
  int64_t longest = 0;  // the longest run up to today
  auto operator<=>(const Streaks&) const = default;
};

// days: the days with entries, ascending, each once. Days after today (a
// clock that was wrong, an import) are shown on the calendar but make no
// streak: a streak is of days that have been.
Streaks streaksOf(std::span<const DayNumber> days, DayNumber today);

}  // namespace tallowmere::calendar
