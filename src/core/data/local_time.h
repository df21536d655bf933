#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace tallowmere::data {

// A wall-clock time in the user's time zone, to the second. Backups are named
// and kept by it, so that "a day" is the user's day.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  static LocalTime from(std::chrono::system_clock::time_point time);

  // Days since 1970-01-01 of the date.
  int64_t dayNumber() const;
  // Seconds since 1970-01-01 00:00 of the wall time, read as if it were UTC:
  // for differences between local times.
  int64_t wallSeconds() const;
  // A valid calendar date and time of day.
  bool valid() const;

  auto operator<=>(const LocalTime&) const = default;
};

}  // namespace tallowmere::data
