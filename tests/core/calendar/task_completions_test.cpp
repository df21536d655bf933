/*
 * Checks when the time a task was completed is noted, kept and dropped, and that the calendar
 * counts only noted times. The times stand in TaskCompletions, apart from the Tasks table, and
 * change through updateTask: turning completed writes one, staying completed keeps it, turning
 * open removes it. completedAt reads the table directly, while loadWritingDays shows what the
 * calendar makes of it.
 */
#include "core/data/task_completions.h"
#include "core/calendar/writing_days.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"

#include <gtest/gtest.h>

namespace tallowmere::data {
namespace {

// No value stands both for a task without a row and for a table not made yet. The table is checked
// for first, since preparing a query on a missing one would fail.
std::optional<std::string> completedAt(Database& db, int64_t task) {
  if (!taskCompletionsExist(db)) return std::nullopt;
  Statement stmt = db.prepare("SELECT completed_at FROM TaskCompletions WHERE task_id = ?");
  stmt.bind(1, task);
  if (!stmt.step()) return std::nullopt;
  return stmt.columnText(0);
}

TEST(TaskCompletionsTest, TheTimeIsNotedWhenATaskTurnsCompletedAndForgottenWhenItTurnsOpen) {
  Database db = Database::openInMemory();
  const int64_t journal = insertJournal(db, {{"game_title", "J"}, {"created_at", "2024-01-01"}});
  const int64_t task = insertTask(db, {{"journal_id", journal},
                                       {"description", "Walk"},
                                       {"created_at", "2020-05-05T10:00:00.000"}});
  EXPECT_FALSE(taskCompletionsExist(db));  // nothing is made before it is needed

  // The task dialog saves whole records: text, flag and creation time.
  const auto save = [&](const char* description, int done) {
    return updateTask(db, {{"id", task},
                           {"journal_id", journal},
                           {"description", description},
                           {"is_completed", done},
                           {"created_at", "2020-05-05T10:00:00.000"}});
  };
  // Saving an open task as open changes a row but is no completion.
  EXPECT_EQ(save("Walk", 0), 1);
  EXPECT_EQ(completedAt(db, task), std::nullopt);
  EXPECT_EQ(save("Walk", 1), 1);
  const std::optional<std::string> first = completedAt(db, task);
  ASSERT_TRUE(first.has_value());
  // The noted time has to be in a form the calendar can read a day from.
  EXPECT_TRUE(calendar::dayOfCreationTime(*first).has_value()) << *first;

  // Edited while completed: it was completed then, not now.
  db.exec("UPDATE TaskCompletions SET completed_at = '2021-01-01T08:00:00.000'");
  EXPECT_EQ(save("Walk the dog", 1), 1);
  EXPECT_EQ(completedAt(db, task), "2021-01-01T08:00:00.000");
  // The id may come as text, as the update's WHERE takes it.
  EXPECT_EQ(updateTask(db, {{"id", std::to_string(task)}, {"is_completed", 1}}), 1);
  EXPECT_EQ(completedAt(db, task), "2021-01-01T08:00:00.000");

  EXPECT_EQ(save("Walk the dog", 0), 1);
  EXPECT_EQ(completedAt(db, task), std::nullopt);
  EXPECT_EQ(save("Walk the dog", 1), 1);
  EXPECT_NE(completedAt(db, task), std::nullopt);
  // One day only: the time from 2021 was dropped when the task was opened, and the store has no
  // entries that could add another.
  EXPECT_EQ(calendar::loadWritingDays(db).days.size(), 1u);

  // A deleted task leaves its row, which counts nowhere and goes at the next note.
  deleteTask(db, task);
  EXPECT_TRUE(calendar::loadWritingDays(db).days.empty());
  const int64_t other = insertTask(
      db, {{"journal_id", journal}, {"description", "Other"}, {"created_at", "2024-01-01"}});
  updateTask(db, {{"id", other}, {"is_completed", 1}});
  // Noting the other task has cleared away the row of the deleted one.
  EXPECT_EQ(completedAt(db, task), std::nullopt);
  EXPECT_NE(completedAt(db, other), std::nullopt);

  // A missing task and a failed update note nothing.
  EXPECT_EQ(updateTask(db, {{"id", 9999}, {"is_completed", 1}}), 0);
  EXPECT_EQ(completedAt(db, 9999), std::nullopt);
  // The unknown column makes the update fail, and the flag of 0 passed along with it must not
  // remove the noted time.
  EXPECT_THROW(updateTask(db, {{"id", other}, {"is_completed", 0}, {"done", 1}}), StoreError);
  EXPECT_NE(completedAt(db, other), std::nullopt);
}

TEST(TaskCompletionsTest, TasksThatCameCompletedHaveNoDay) {
  Database db = Database::openInMemory();
  importJournalsFromJson(
      db, R"([{"journal":{"game_title":"Old","created_at":"2019-01-01T00:00:00.000","tags":""},)"
          R"("entries":[],"tasks":[{"description":"Done long ago","is_completed":1,)"
          R"("created_at":"2019-01-02T00:00:00.000"}]}])");
  // Inserted as completed from the start, so it never turns completed through updateTask. Journal
  // 1 is the one just imported into the empty store.
  insertTask(db, {{"journal_id", 1},
                  {"description", "Added done"},
                  {"is_completed", 1},
                  {"created_at", "2019-01-03T00:00:00.000"}});
  Statement count = db.prepare("SELECT count(*) FROM Tasks WHERE is_completed = 1");
  ASSERT_TRUE(count.step());
  // Both tasks are there and completed, so the empty result below comes from the missing times and
  // not from missing tasks.
  EXPECT_EQ(count.columnInt64(0), 2);
  EXPECT_TRUE(calendar::loadWritingDays(db).days.empty());
}

}  // namespace
}  // namespace tallowmere::data
