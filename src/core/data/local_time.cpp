/*
 * Turns a system clock time into local calendar fields and does day and second arithmetic on those
 * fields without any time zone shift.
 */
#include "core/data/local_time.h"

#include <ctime>

namespace tallowmere::data {

LocalTime LocalTime::from(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  // The C struct counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

int64_t LocalTime::dayNumber() const {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  return sys_days{date}.time_since_epoch().count();
}

int64_t LocalTime::wallSeconds() const {
  // For 1970-01-02 01:00:00 this is 1 * 86400 + 3600 = 90000.
  return dayNumber() * 86400 + hour * 3600 + minute * 60 + second;
}

bool LocalTime::valid() const {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  // Month and day are also checked as plain ints, because the chrono types hold only small
  // unsigned values and may not keep a large one. Second 60 is allowed for a leap second.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && date.ok() && hour >= 0 &&
         hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 61;
}

}  // namespace tallowmere::data
