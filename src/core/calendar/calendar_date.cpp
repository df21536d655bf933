/*
 * Converts between dates, day numbers and YYYY-MM-DD text, and moves dates by months or years.
 * std::chrono does the day arithmetic, while validation and month steps share daysInMonth. Only
 * dayOfCreationTime checks its result with isValid; the other conversions take their input as
 * given.
 */
#include "core/calendar/calendar_date.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tallowmere::calendar {

namespace {

// Does no bounds check: the caller makes sure that text reaches from + count.
bool digitsAt(std::string_view text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

int numberAt(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index in range; with 0 days, no day of such a month can be valid.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(const Date& date) {
  return date.year >= kFirstYear && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

DayNumber dayNumber(const Date& date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  return sys_days{ymd}.time_since_epoch().count();
}

Date dateOf(DayNumber number) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{number}}};
  // chrono's month and day convert only to unsigned, hence the double casts.
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int weekdayOf(DayNumber number) {
  using namespace std::chrono;
  return static_cast<int>(weekday{sys_days{days{number}}}.iso_encoding());
}

Date addMonths(const Date& date, int months) {
  // Months counted from January of year 0: March 2024 minus 3 is 24287, which gives year 2023 and
  // month 12.
  const int index = date.year * 12 + (date.month - 1) + months;
  // Floor division: months before year 0 stay in order.
  int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  // Floor division keeps this within 1 to 12 below zero too: index -1 gives year -1, month 12.
  int month = index - year * 12 + 1;
  return {year, month, std::min(date.day, daysInMonth(year, month))};
}

Date withYear(const Date& date, int year) {
  return {year, date.month, std::min(date.day, daysInMonth(year, date.month))};
}

std::string dayKey(const Date& date) {
  char text[16];
  // Zero padding makes the keys of years 1 to 9999 sort as text in date order.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::optional<Date> dayOfCreationTime(std::string_view text) {
  // The length test comes first because the fixed positions read below rely on it.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (!digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) || !digitsAt(text, 8, 2)) return std::nullopt;
  const Date date{numberAt(text, 0, 4), numberAt(text, 5, 2), numberAt(text, 8, 2)};
  // Digits alone are not enough: 2023-02-29 gets this far and is refused here.
  if (!isValid(date)) return std::nullopt;
  return date;
}

}  // namespace tallowmere::calendar
