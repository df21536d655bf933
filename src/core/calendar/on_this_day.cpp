/*
 * Finds the earlier years' counterparts of a date, by testing one day or by listing candidates;
 * both share one leap-day rule.
 */
#include "core/calendar/on_this_day.h"

#include <algorithm>

namespace tallowmere::calendar {

namespace {

bool isLeapDayStandIn(const Date& today) {
  return today.month == 2 && today.day == 28 && !isLeapYear(today.year);
}

}  // namespace

bool isOnThisDay(const Date& day, const Date& today) {
  if (day.year >= today.year) return false;
  if (day.month == today.month && day.day == today.day) return true;
  return isLeapDayStandIn(today) && day.month == 2 && day.day == 29;
}

std::vector<Date> onThisDayDates(const Date& today, int firstYear) {
  std::vector<Date> dates;
  for (int year = std::max(firstYear, kFirstYear); year < today.year; ++year) {
    const Date same{year, today.month, today.day};
    // For 29 February, common years drop out here.
    if (isValid(same)) dates.push_back(same);
    // Added after the 28th of the same year, which keeps the list ascending.
    if (isLeapDayStandIn(today) && isLeapYear(year)) dates.push_back({year, 2, 29});
  }
  return dates;
}

}  // namespace tallowmere::calendar
