/*
 * Checks the calendar from the text of a creation time up to what is counted from a store. A text
 * becomes a Date, a Date becomes a day number, and loadWritingDays gathers the days of a store,
 * from which streaksOf works out the runs. Most store tests fill a fresh in-memory database
 * through WritingStore, while the last one needs a file it can open a second time for reading
 * only. Today is passed in as a fixed date, except where a task is ticked: that uses the system
 * clock, and so does its expected result.
 */
#include "core/calendar/calendar_date.h"
#include "core/calendar/on_this_day.h"
#include "core/calendar/writing_days.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::calendar {
namespace {

// The text must begin with a valid date, as the optional is dereferenced unchecked.
DayNumber day(const char* text) { return dayNumber(*dayOfCreationTime(text)); }

// A store holding one journal with entries made at the given creation times.
class WritingStore {
 public:
  // The journal comes first because each entry carries its id.
  explicit WritingStore(const std::vector<std::string>& createdAts)
      : db_(data::Database::openInMemory()) {
    journal_ =
        data::insertJournal(db_, {{"game_title", "J"}, {"created_at", "2024-01-01T00:00:00.000"}});
    for (const std::string& at : createdAts) add(at);
  }
  // The time is handed on as it is, so tests can also store texts that are no date. It doubles as
  // the title, which tells the entries apart.
  int64_t add(const std::string& createdAt) {
    return data::insertEntry(db_, {{"journal_id", journal_},
                                   {"title", createdAt},
                                   {"content", "[]"},
                                   {"created_at", createdAt}});
  }
  // Refers into this object, so it may not be used after the WritingStore is gone.
  data::Database& db() { return db_; }
  int64_t journal() const { return journal_; }

 private:
  data::Database db_;
  int64_t journal_ = 0;
};

// Results must not depend on the zone the program runs in: each case is
// checked under several, as a user who travels would run it.
class InZones {
 public:
  // From UTC-11 in Pago Pago to UTC+14 in Kiritimati: these two are 25 hours apart and so never
  // share a date, which brings out a result that leans on the local day.
  static constexpr const char* kZones[] = {"UTC", "America/New_York", "Asia/Tokyo",
                                           "Pacific/Kiritimati", "Pacific/Pago_Pago"};
  explicit InZones(const char* zone) {
    // Copied into a string before setenv runs, since the pointer from getenv may no longer be
    // valid after the variable changes.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ. The zone belongs to the whole process, so it holds
    // for everything that runs until the destructor.
    tzset();
  }
  ~InZones() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // No value means TZ was not set at all, which is not the same as set to an empty text; the
  // destructor unsets it in that case.
  std::optional<std::string> saved_;
};

TEST(CalendarDaysTest, TheDayOfACreationTimeIsTheDateItWasWrittenOn) {
  struct Case {
    const char* text;
    // No value means the text must be refused.
    std::optional<Date> day;
  };
  // The date is taken as the writer's clock showed it, so offsets never move it. The year takes
  // exactly four digits: in "10000-01-01" a digit stands where the first dash belongs. 1900
  // divides by 100 but not by 400 and has no 29 February, whereas 2000 has one.
  const Case cases[] = {
      // Ours, with and without microseconds.
      {"2024-03-05T14:07:09.123", Date{2024, 3, 5}},
      {"2024-03-05T23:59:59.999999", Date{2024, 3, 5}},
      // Other programs' forms: date only, a blank for the T, an offset or a
      // zone letter (the writer's clock said 23:30 on the 5th: the 5th).
      {"2024-03-05", Date{2024, 3, 5}},
      {"2024-03-05 08:00:00", Date{2024, 3, 5}},
      {"2024-03-05T23:30:00+02:00", Date{2024, 3, 5}},
      {"2024-03-05T23:30:00-11:00", Date{2024, 3, 5}},
      {"2024-03-05T00:10:00Z", Date{2024, 3, 5}},
      // Leap days, before 1970, the ends of the years shown.
      {"2024-02-29T12:00:00.000", Date{2024, 2, 29}},
      {"2000-02-29T12:00:00.000", Date{2000, 2, 29}},
      {"1900-02-29T12:00:00.000", std::nullopt},
      {"2023-02-29T12:00:00.000", std::nullopt},
      {"1969-12-31T23:59:59.999", Date{1969, 12, 31}},
      {"1066-10-14T09:00:00.000", Date{1066, 10, 14}},
      {"0001-01-01T00:00:00.000", Date{1, 1, 1}},
      {"9999-12-31T23:59:59.999", Date{9999, 12, 31}},
      {"0000-01-01T00:00:00.000", std::nullopt},
      {"10000-01-01T00:00:00", std::nullopt},
      {"-0044-03-15T12:00:00", std::nullopt},
      // Not a date at the start.
      {"1709647629", std::nullopt},
      {"05/03/2024 14:07", std::nullopt},
      {"2024/03/05", std::nullopt},
      {"2024-3-5T14:07:09", std::nullopt},
      {"2024-13-01T00:00:00", std::nullopt},
      {"2024-04-31T00:00:00", std::nullopt},
      {"2024-03-0", std::nullopt},
      {"", std::nullopt},
      {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-03-05", std::nullopt},  // fullwidth digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dayOfCreationTime(c.text), c.day);
  }
}

TEST(CalendarDaysTest, DayArithmeticHoldsAcrossLeapDaysAndNineteenSeventy) {
  EXPECT_EQ(dayNumber({1970, 1, 1}), 0);
  // Days before 1970 are negative, and the weekday check on this same day covers the trap there:
  // in C++ the remainder of a negative number is negative too.
  EXPECT_EQ(dayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(dateOf(-1), (Date{1969, 12, 31}));
  // Thursday is 4 and Wednesday is 3, so counting starts with Monday as 1.
  EXPECT_EQ(weekdayOf(dayNumber({2026, 12, 3})), 4);  // a Thursday
  EXPECT_EQ(weekdayOf(dayNumber({1969, 12, 31})), 3);
  // 28 February to 29 February to 1 March: two steps in a leap year, one in a common year.
  EXPECT_EQ(dayNumber({2024, 3, 1}) - dayNumber({2024, 2, 28}), 2);
  EXPECT_EQ(dayNumber({2023, 3, 1}) - dayNumber({2023, 2, 28}), 1);
  struct Move {
    Date from;
    int months;
    Date to;
  };
  // A day the target month lacks becomes its last day: 31 March less one month is 29 February in
  // 2024 and 28 February in 2023. Twelve months from 31 May keep the 31, so the day is cut to fit
  // the final month and not each month on the way.
  for (const Move& m :
       {Move{{2024, 3, 31}, -1, {2024, 2, 29}}, Move{{2023, 3, 31}, -1, {2023, 2, 28}},
        Move{{2024, 1, 31}, 1, {2024, 2, 29}}, Move{{2024, 12, 15}, 1, {2025, 1, 15}},
        Move{{1970, 1, 10}, -1, {1969, 12, 10}}, Move{{2024, 5, 31}, 12, {2025, 5, 31}}}) {
    EXPECT_EQ(addMonths(m.from, m.months), m.to) << dayKey(m.from) << " " << m.months;
  }
  // The same cut applies to a change of year: 2025 has no 29 February, 2028 has one.
  EXPECT_EQ(withYear({2024, 2, 29}, 2025), (Date{2025, 2, 28}));
  EXPECT_EQ(withYear({2024, 2, 29}, 2028), (Date{2028, 2, 29}));
}

TEST(CalendarDaysTest, StreaksCountLocalCalendarDaysOfEntries) {
  struct Case {
    const char* name;
    std::vector<std::string> createdAts;
    const char* today;
    // First the run that is still going today, then the longest one.
    Streaks expected;
  };
  // In the gap case 1 to 3 November is the longest run with three days, while 2 and 3 December
  // make the current one of two. Days after today are left out of both numbers: 4 to 6 December do
  // not lengthen the run that reaches the 3rd.
  const std::vector<Case> cases = {
      {"no entries", {}, "2026-12-03", {0, 0}},
      {"today only", {"2026-12-03T09:00:00.000"}, "2026-12-03", {1, 1}},
      {"yesterday still counts until today ends",
       {"2026-12-02T23:59:59.999"},
       "2026-12-03",
       {1, 1}},
      {"two days ago breaks it", {"2026-12-01T10:00:00.000"}, "2026-12-03", {0, 1}},
      {"several entries a day count once",
       {"2026-12-01T08:00:00.000", "2026-12-01T21:00:00.000", "2026-12-02T07:00:00.000",
        "2026-12-03T07:00:00.000", "2026-12-03T08:00:00.000"},
       "2026-12-03",
       {3, 3}},
      {"a gap ends the longest run",
       {"2026-11-01T10:00:00", "2026-11-02T10:00:00", "2026-11-03T10:00:00", "2026-11-05T10:00:00",
        "2026-12-02T10:00:00", "2026-12-03T10:00:00"},
       "2026-12-03",
       {2, 3}},
      // Minutes apart in our zoneless form but on two calendar days: the
      // clocks were put back or the user crossed zones in between.
      {"midnight between two entries",
       {"2026-03-28T23:59:00.000", "2026-03-29T00:01:00.000"},
       "2026-03-29",
       {2, 2}},
      // 22:00 in New York, then 22:00 the next day in Tokyo: 38 hours apart
      // in absolute time yet two days in a row for the writer (read in one
      // zone both would fall on the 6th and the streak would break).
      {"flying east keeps the streak",
       {"2024-03-05T22:00:00-05:00", "2024-03-06T22:00:00+09:00"},
       "2024-03-06",
       {2, 2}},
      // 08:00 in Tokyo, then 20:00 the same date in New York: one day for
      // the writer (read in Tokyo time the second would be the 6th).
      {"flying west invents none",
       {"2024-03-05T08:00:00+09:00", "2024-03-05T20:00:00-05:00"},
       "2024-03-06",
       {1, 1}},
      {"daylight saving day",
       {"2026-03-08T01:30:00.000", "2026-03-08T03:30:00.000"},
       "2026-03-08",
       {1, 1}},
      {"over a leap day",
       {"2024-02-28T10:00", "2024-02-29T10:00", "2024-03-01T10:00"},
       "2024-03-01",
       {3, 3}},
      {"28 February to 1 March in a common year are two days in a row",
       {"2023-02-28T10:00", "2023-03-01T10:00"},
       "2023-03-01",
       {2, 2}},
      {"but not in a leap year", {"2024-02-28T10:00", "2024-03-01T10:00"}, "2024-03-01", {1, 1}},
      {"over the new year", {"2025-12-31T23:00", "2026-01-01T00:30"}, "2026-01-01", {2, 2}},
      {"over 1970",
       {"1969-12-30T12:00", "1969-12-31T12:00", "1970-01-01T12:00"},
       "1970-01-02",
       {3, 3}},
      {"future days make no streak",
       {"2026-12-03T10:00", "2026-12-04T10:00", "2026-12-05T10:00", "2026-12-06T10:00"},
       "2026-12-03",
       {1, 1}},
      {"unreadable times make no day",
       {"2026-12-02T10:00", "yesterday", "1764720000", "2026-12-03"},
       "2026-12-03",
       {2, 2}},
  };
  for (const char* zone : InZones::kZones) {
    // Needs a name to live until the end of the loop body; a temporary would put the old zone back
    // at once.
    InZones in(zone);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + zone);
      // A fresh store for each case, so no entries carry over from the one before.
      WritingStore store(c.createdAts);
      EXPECT_EQ(streaksOf(loadWritingDays(store.db()), day(c.today)), c.expected);
    }
  }
}

TEST(CalendarDaysTest, DayCountsComeFromEntriesAndCompletedTasks) {
  // Nine entries: three on 3 December 2026, one each on the 4th, in 1969 and in 2099, and three
  // without a usable date. The last of these has the right form but names 30 February.
  WritingStore store({"2026-12-03T09:00:00.000", "2026-12-03T10:00:00.000123", "2026-12-03",
                      "2026-12-04T10:00:00+05:30", "1969-07-20T20:17:00", "2099-01-01T00:00:00",
                      "03/12/2026", "", "2026-02-30T10:00:00"});
  data::Database& db = store.db();
  const auto task = [&](const char* createdAt) {
    return data::insertTask(
        db, {{"journal_id", store.journal()}, {"description", "t"}, {"created_at", createdAt}});
  };
  // Created in 2020 but ticked now: counting it by its creation time would add a day in 2020 that
  // is not expected.
  const int64_t done = task("2020-01-01T00:00:00.000");
  const int64_t undone = task("2026-12-03T00:00:00.000");
  task("2026-12-03T00:00:00.000");  // never completed
  data::updateTask(db, {{"id", done}, {"is_completed", 1}});
  data::updateTask(db, {{"id", undone}, {"is_completed", 1}});
  // Opened again, so its earlier tick must no longer count.
  data::updateTask(db, {{"id", undone}, {"is_completed", 0}});

  const WritingDays writing = loadWritingDays(db);
  // A completed task counts on the day it was ticked: today.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm counts years from 1900 and months from 0, hence the additions in the next statement.
  localtime_r(&now, &local);
  const DayNumber today = dayNumber({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  // Each row holds the day, its entries and its completed tasks.
  std::vector<DayCount> expected = {{day("1969-07-20"), 1, 0},
                                    {day("2026-12-03"), 3, 0},
                                    {day("2026-12-04"), 1, 0},
                                    {day("2099-01-01"), 1, 0}};
  // When the test runs on one of the listed days, the ticked task belongs in that day's row: on 3
  // December 2026 the row is 3 entries and 1 task. On other days it gets a row of its own, and
  // sorting puts that in its place.
  bool merged = false;
  for (DayCount& count : expected) {
    if (count.day == today) {
      count.tasks = 1;
      merged = true;
    }
  }
  if (!merged) expected.push_back({today, 0, 1});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(writing.days, expected);
  // Entries without a readable date are left out of the days but still counted here.
  EXPECT_EQ(writing.undatedEntries, 3);
}

TEST(CalendarDaysTest, OneIndexedStatementCountsAHundredThousandEntriesOnOneDay) {
  WritingStore store({"2025-06-01T10:00:00.000"});
  data::Database& db = store.db();
  // Adds 99999 rows to the one already there, which makes 100000. Each gets its own microseconds,
  // and journal 1 is the one the fresh store began with.
  db.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
      "INSERT INTO Entries (journal_id, title, content, created_at) "
      "SELECT 1, 'e', '[]', '2025-06-01T10:00:00.' || printf('%06d', i) FROM n");
  const WritingDays writing = loadWritingDays(db);
  ASSERT_EQ(writing.days.size(), 1u);
  EXPECT_EQ(writing.days[0].entries, 100000);
  EXPECT_EQ(loadDayItems(db, {2025, 6, 1}).entries.size(), 100000u);

  // The counts read the day index alone, never the table's rows.
  std::string plan;
  // Asked after the loads above, because opening and filling a store does not make the index.
  // SQLite uses an index on an expression only for a query that spells the expression the same
  // way, so the substr call has to match the index.
  data::Statement explain = db.prepare(
      "EXPLAIN QUERY PLAN SELECT substr(created_at, 1, 10) AS day, count(*) FROM Entries GROUP BY "
      "day");
  while (explain.step()) plan += explain.columnText(3) + "\n";
  EXPECT_NE(plan.find("COVERING INDEX EntriesByDay"), std::string::npos) << plan;
  // The store's own table is unchanged by it.
  data::Statement table = db.prepare("SELECT sql FROM sqlite_master WHERE name = 'Entries'");
  // The day may be worked out in the index but not added as a column of Entries, whose definition
  // would then contain substr.
  ASSERT_TRUE(table.step());
  EXPECT_EQ(table.columnText(0).find("substr"), std::string::npos);
}

TEST(CalendarDaysTest, OnThisDayLooksAtEarlierYearsOfTodaysMonthAndDay) {
  struct Case {
    const char* name;
    std::vector<std::string> createdAts;
    Date today;
    int64_t entries;
    // Each year once and in ascending order, however many entries it has.
    std::vector<int> years;
    std::optional<Date> latest;
  };
  // In the second case three of six entries match: one from 2024 and two from 2025. The one from
  // 2026 is of this year, the one from 2027 lies ahead, and 4 December is another day. A 29
  // February shows on the 28th only when the current year has no 29th, so it never turns up on two
  // days of one year.
  const std::vector<Case> cases = {
      {"none", {}, {2026, 12, 3}, 0, {}, std::nullopt},
      {"earlier years only",
       {"2024-12-03T10:00", "2025-12-03T09:00", "2025-12-03T21:00", "2026-12-03T08:00",
        "2025-12-04T08:00", "2027-12-03T08:00"},
       {2026, 12, 3},
       3,
       {2024, 2025},
       Date{2025, 12, 3}},
      {"before 1970 and with an offset",
       {"1969-12-03T23:30:00-08:00", "12/03/2020"},
       {2026, 12, 3},
       1,
       {1969},
       Date{1969, 12, 3}},
      {"29 February shows on 28 February of a common year",
       {"2024-02-29T10:00", "2025-02-28T10:00", "2020-02-29T10:00"},
       {2027, 2, 28},
       3,
       {2020, 2024, 2025},
       Date{2025, 2, 28}},
      {"but not on 28 February of a leap year",
       {"2024-02-29T10:00"},
       {2028, 2, 28},
       0,
       {},
       std::nullopt},
      {"and on 29 February of one",
       {"2024-02-29T10:00", "2027-02-28T10:00"},
       {2028, 2, 29},
       1,
       {2024},
       Date{2024, 2, 29}},
      {"nor on 1 March", {"2024-02-29T10:00"}, {2027, 3, 1}, 0, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritingStore store(c.createdAts);
    const OnThisDay found = loadOnThisDay(store.db(), c.today);
    EXPECT_EQ(found.entries, c.entries);
    EXPECT_EQ(found.years, c.years);
    EXPECT_EQ(found.latest, c.latest);
  }
}

}  // namespace
}  // namespace tallowmere::calendar

namespace tallowmere::calendar {
namespace {

// A store that cannot be written has no day index and gets none: the
// calendar reads it all the same.
TEST(CalendarDaysTest, AReadOnlyStoreIsReadWithoutTheIndex) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tallowmere-calendar-" + std::to_string(::getpid()));
  // Clears what a run that broke off under the same process id may have left.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Tallowmere.db").string();
  {
    // The inner block closes this database before it is opened again below, this time without the
    // right to write.
    data::Database db = data::Database::open(path);
    const int64_t j = data::insertJournal(db, {{"game_title", "J"}, {"created_at", "2024-01-01"}});
    for (const char* at :
         {"2025-12-03T10:00:00.000", "2026-12-02T10:00:00.000", "2026-12-03T09:00:00.000"}) {
      data::insertEntry(db,
                        {{"journal_id", j}, {"title", at}, {"content", "[]"}, {"created_at", at}});
    }
  }
  {
    // Declared before the database, so that it is in place when the file is opened and is
    // destroyed only after the database has closed.
    data::testing::FaultVfs vfs;
    vfs.openReadOnly(SQLITE_OPEN_MAIN_DB);
    data::Database db = data::Database::open(path);
    // Stops here if the store could be written after all, as the checks below would then prove
    // nothing about a read-only one.
    ASSERT_FALSE(db.readOnlyReason().empty());
    const WritingDays writing = loadWritingDays(db);
    EXPECT_EQ(writing.days.size(), 3u);
    // 2 and 3 December 2026 make the run of two; the entry from 2025 stands alone.
    EXPECT_EQ(streaksOf(writing, day("2026-12-03")), (Streaks{2, 2}));
    EXPECT_EQ(loadDayItems(db, {2026, 12, 3}).entries.size(), 1u);
    EXPECT_EQ(loadOnThisDay(db, {2026, 12, 3}).years, std::vector<int>{2025});
    // Zero shows two things: the loads above did not make the index, and neither did creating and
    // filling the store while it could be written.
    data::Statement index =
        db.prepare("SELECT count(*) FROM sqlite_master WHERE name = 'EntriesByDay'");
    ASSERT_TRUE(index.step());
    EXPECT_EQ(index.columnInt64(0), 0);
  }
  // Runs after the block has closed the database, so no open file is left in the folder.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallowmere::calendar
