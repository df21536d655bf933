#include "core/calendar/writing_days.h"

#include <algorithm>
#include <map>

#include "core/calendar/on_this_day.h"
#include "core/data/task_completions.h"
#include "core/diagnostics.h"

#include <nlohmann/json.hpp>

namespace tallowmere::calendar {

using data::Database;
using data::Statement;

namespace {

// The day part of a creation time, exactly as the index EntriesByDay holds it:
// statements must spell it the same way for SQLite to use the index.
const std::string kEntryDay = "substr(created_at, 1, 10)";

bool indexExists(Database& db) {
  Statement stmt = db.cached(
      "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'EntriesByDay'");
  return stmt.step() && stmt.columnInt64(0) == 1;
}

std::string textOf(Statement& stmt, int column) {
  return stmt.isNull(column) ? std::string() : stmt.columnText(column);
}

// Rows of id, journal id, text, time, journal title, journal tags.
std::vector<DayItem> itemsOf(Statement& stmt) {
  std::vector<DayItem> items;
  while (stmt.step()) {
    items.push_back({stmt.columnInt64(0), stmt.columnInt64(1), textOf(stmt, 2), textOf(stmt, 3),
                     textOf(stmt, 4), textOf(stmt, 5)});
  }
  return items;
}

}  // namespace

Streaks streaksOf(const WritingDays& writing, DayNumber today) {
  std::vector<DayNumber> days;
  days.reserve(writing.days.size());
  for (const DayCount& count : writing.days) {
    if (count.entries > 0) days.push_back(count.day);
  }
  return streaksOf(days, today);
}

void prepareCalendarIndex(Database& db) noexcept {
  try {
    if (!db.readOnlyReason().empty() || indexExists(db)) return;
    // The whole time as well: the counts are read from the index alone, and
    // a day's entries come out of it in time order.
    db.exec(("CREATE INDEX IF NOT EXISTS EntriesByDay ON Entries (" + kEntryDay + ", created_at)")
                .c_str());
  } catch (const std::exception& e) {
    logDiagnostic("Error preparing the calendar: ", e.what());
  }
}

WritingDays loadWritingDays(Database& db) {
  prepareCalendarIndex(db);
  std::string sql = "SELECT day, sum(entries), sum(tasks) FROM (SELECT " + kEntryDay +
                    " AS day, count(*) AS entries, 0 AS tasks FROM Entries GROUP BY day";
  if (data::taskCompletionsExist(db)) {
    sql +=
        " UNION ALL SELECT substr(c.completed_at, 1, 10) AS day, 0, count(*) "
        "FROM TaskCompletions c JOIN Tasks t ON t.id = c.task_id WHERE t.is_completed = 1 "
        "GROUP BY day";
  }
  sql += ") GROUP BY day";
  WritingDays result;
  Statement stmt = db.cached(sql);
  while (stmt.step()) {
    const int64_t entries = stmt.columnInt64(1);
    const int64_t tasks = stmt.columnInt64(2);
    const std::optional<Date> date = dayOfCreationTime(textOf(stmt, 0));
    if (!date) {
      result.undatedEntries += entries;
      continue;
    }
    result.days.push_back({dayNumber(*date), entries, tasks});
  }
  // The texts sort as the days do; days read from other formats may not.
  std::sort(result.days.begin(), result.days.end());
  return result;
}

DayItems loadDayItems(Database& db, const Date& day) {
  prepareCalendarIndex(db);
  const std::string key = dayKey(day);
  DayItems items;
  {
    // The ids come from the index, the rows in the order of their ids: a
    // day's entries read from the table front to back, not by jumps.
    Statement stmt = db.cached(
        "SELECT e.id, e.journal_id, e.title, e.created_at, j.game_title, j.tags "
        "FROM Entries e LEFT JOIN Journals j ON j.id = e.journal_id "
        "WHERE e.id IN (SELECT id FROM Entries WHERE " +
        kEntryDay + " = ?) ORDER BY e.created_at, e.id");
    stmt.bind(1, key);
    items.entries = itemsOf(stmt);
  }
  if (!data::taskCompletionsExist(db)) return items;
  Statement stmt = db.cached(
      "SELECT t.id, t.journal_id, t.description, c.completed_at, j.game_title, j.tags "
      "FROM TaskCompletions c JOIN Tasks t ON t.id = c.task_id "
      "LEFT JOIN Journals j ON j.id = t.journal_id "
      "WHERE t.is_completed = 1 AND substr(c.completed_at, 1, 10) = ? "
      "ORDER BY c.completed_at, t.id");
  stmt.bind(1, key);
  items.tasks = itemsOf(stmt);
  return items;
}

OnThisDay loadOnThisDay(Database& db, const Date& today) {
  prepareCalendarIndex(db);
  // Earlier years are asked for from the first year written in, one lookup
  // of the index per day asked for.
  int firstYear = kFirstYear;
  {
    Statement stmt =
        db.cached("SELECT " + kEntryDay +
                  " AS day FROM Entries WHERE day >= '0001-01-01' ORDER BY day LIMIT 1");
    if (!stmt.step()) return {};
    const std::string first = textOf(stmt, 0);
    if (auto date = dayOfCreationTime(first)) firstYear = date->year;
  }
  nlohmann::json keys = nlohmann::json::array();
  for (const Date& date : onThisDayDates(today, firstYear)) keys.push_back(dayKey(date));
  OnThisDay result;
  if (keys.empty()) return result;
  Statement stmt = db.cached("SELECT " + kEntryDay +
                             " AS day, count(*) FROM Entries "
                             "WHERE day IN (SELECT value FROM json_each(?)) GROUP BY day");
  stmt.bind(1, keys.dump());
  std::map<int, int64_t> years;
  while (stmt.step()) {
    const std::optional<Date> date = dayOfCreationTime(textOf(stmt, 0));
    if (!date) continue;
    result.entries += stmt.columnInt64(1);
    years[date->year] += stmt.columnInt64(1);
    result.latest = std::max(result.latest.value_or(*date), *date);
  }
  for (const auto& [year, count] : years) result.years.push_back(year);
  return result;
}

}  // namespace tallowmere::calendar
