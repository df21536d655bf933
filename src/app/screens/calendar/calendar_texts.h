#pragma once

#include "app/app_export.h"
#include "core/calendar/streaks.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace tallowmere::calendarTexts {

// "Tuesday 3 December 2026"
APP_EXPORT QString dayInWords(const QDate& date);
// "no entries", "1 entry", "2 entries, 1 completed task"
APP_EXPORT QString countsInWords(int64_t entries, int64_t tasks);
// What a screen reader says for a day: "Tuesday 3 December 2026, 2 entries"
APP_EXPORT QString spokenDay(const QDate& date, int64_t entries, int64_t tasks);
// "Current streak: 5 days · Longest: 23 days"
APP_EXPORT QString streakLine(const calendar::Streaks& streaks);
// "On this day: 3 entries from 2024 and 2025"
APP_EXPORT QString onThisDayLine(int64_t entries, const std::vector<int>& years);
// "No writing in 2019."
APP_EXPORT QString emptyYearLine(int year);
// "2 entries have a creation time without a date the calendar can read."
APP_EXPORT QString undatedLine(int64_t entries);
// "08:15" from a creation time, or empty when it holds no time of day.
APP_EXPORT QString timeOfDay(const QString& createdAt);

}  // namespace tallowmere::calendarTexts
