#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::calendar {

// Days since 1970-01-01 (negative before it), in the proleptic Gregorian
// calendar. Arithmetic on days is arithmetic on these numbers.
using DayNumber = int64_t;

// A calendar date. The calendar shows the years 1 to 9999.
struct Date {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  auto operator<=>(const Date&) const = default;
};

inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// A real date of a year the calendar shows.
bool isValid(const Date& date);

DayNumber dayNumber(const Date& date);
Date dateOf(DayNumber day);
// 1 = Monday ... 7 = Sunday.
int weekdayOf(DayNumber day);

// The same day of the month `months` later (earlier when negative), or the
// last day of that month when it is shorter (31 March - 1 month = 29 or 28
// February).
Date addMonths(const Date& date, int months);
// The same month and day in another year; 29 February becomes 28 February
// in a common year.
Date withYear(const Date& date, int year);

// "2026-12-03": the text every creation time starts with.
std::string dayKey(const Date& date);

// The day an entry or task belongs to: the date its creation time was
// written on, read from the first ten characters as YYYY-MM-DD. The clock
// that wrote the time was the writer's own, so that date is the writer's
// local calendar day; an offset or zone letter after the time only says
// where that clock was and does not move the day. Nothing when the text
// does not start with a real date of the years 1 to 9999.
std::optional<Date> dayOfCreationTime(std::string_view text);

}  // namespace tallowmere::calendar
