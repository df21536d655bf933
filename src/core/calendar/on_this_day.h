#pragma once

#include <vector>

#include "core/calendar/calendar_date.h"

namespace tallowmere::calendar {

// Whether a day of an earlier year is "this day" of `today`: the same month
// and day, and on 28 February of a common year also 29 February, which that
// year has not got.
bool isOnThisDay(const Date& day, const Date& today);

// Those days from firstYear up to the year before today's, oldest first.
std::vector<Date> onThisDayDates(const Date& today, int firstYear);

}  // namespace tallowmere::calendar
