#include "core/calendar/streaks.h"

#include <algorithm>

namespace tallowmere::calendar {

Streaks streaksOf(std::span<const DayNumber> days, DayNumber today) {
  Streaks streaks;
  int64_t run = 0;
  DayNumber last = 0;
  for (DayNumber day : days) {
    if (day > today) break;
    run = (run > 0 && day == last + 1) ? run + 1 : 1;
    last = day;
    streaks.longest = std::max(streaks.longest, run);
  }
  // The run ending on the last day written still counts on the day after it.
  if (run > 0 && last >= today - 1) streaks.current = run;
  return streaks;
}

}  // namespace tallowmere::calendar
