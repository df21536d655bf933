/*
 * Puts the calendar's dates and counts into English sentences and picks the time of day out of a
 * stored creation time. The counts share one helper for digit grouping and for the choice between
 * singular and plural, so the wording stays the same across the screen.
 */
#include "app/screens/calendar/calendar_texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace tallowmere::calendarTexts {

namespace {

// A fixed locale: the sentences are English, so day names and digit grouping must not follow the
// system's language.
QLocale english() { return QLocale(QLocale::English, QLocale::UnitedKingdom); }

// "1 entry", "100,000 entries"
QString counted(int64_t count, const QString& one, const QString& many) {
  return english().toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') +
         (count == 1 ? one : many);
}

}  // namespace

QString dayInWords(const QDate& date) {
  return english().toString(date, QStringLiteral("dddd d MMMM yyyy"));
}

QString countsInWords(int64_t entries, int64_t tasks) {
  // Zero entries are named but zero tasks are left out: 0 and 2 give "no entries, 2 completed
  // tasks".
  QString text = entries == 0
                     ? QStringLiteral("no entries")
                     : counted(entries, QStringLiteral("entry"), QStringLiteral("entries"));
  if (tasks > 0) {
    text += QStringLiteral(", ") +
            counted(tasks, QStringLiteral("completed task"), QStringLiteral("completed tasks"));
  }
  return text;
}

QString spokenDay(const QDate& date, int64_t entries, int64_t tasks) {
  return dayInWords(date) + QStringLiteral(", ") + countsInWords(entries, tasks);
}

QString streakLine(const calendar::Streaks& streaks) {
  const auto days = [](int64_t n) {
    return counted(n, QStringLiteral("day"), QStringLiteral("days"));
  };
  return QStringLiteral("Current streak: ") + days(streaks.current) +
         QStringLiteral(" \u00B7 Longest: ") + days(streaks.longest);
}

QString onThisDayLine(int64_t entries, const std::vector<int>& years) {
  QStringList names;
  for (int year : years) names << QString::number(year);
  QString yearsText = names.join(QStringLiteral(", "));
  // The last year is taken off the list before the rest is joined: 2023, 2024, 2025 becomes "2023,
  // 2024 and 2025". A single year stays as it is.
  if (names.size() > 1) {
    const QString last = names.takeLast();
    yearsText = names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  }
  return QStringLiteral("On this day: ") +
         counted(entries, QStringLiteral("entry"), QStringLiteral("entries")) +
         QStringLiteral(" from ") + yearsText;
}

QString emptyYearLine(int year) {
  return QStringLiteral("No writing in ") + QString::number(year) + QLatin1Char('.');
}

QString undatedLine(int64_t entries) {
  return counted(entries, QStringLiteral("entry has"), QStringLiteral("entries have")) +
         QStringLiteral(" a creation time without a date the calendar can read.");
}

QString timeOfDay(const QString& createdAt) {
  // Skips the ten characters of the date, so "2026-12-03T08:15:30" gives "08:15". The time is
  // taken as written, with no change of time zone.
  static const QRegularExpression time(QStringLiteral("^.{10}[T ]([0-2][0-9]:[0-5][0-9])"));
  const QRegularExpressionMatch match = time.match(createdAt);
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace tallowmere::calendarTexts
