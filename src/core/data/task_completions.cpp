/*
 * Keeps the noted completion times in step with updates of tasks. A TaskCompletionWatch has to be
 * built before the update, because its constructor reads the old flag; afterUpdate reads the new
 * one and acts only on a change, writing a row or deleting it. The table is created when a time is
 * first noted, so forgetting one checks that it exists.
 */
#include "core/data/task_completions.h"

#include "core/diagnostics.h"

namespace tallowmere::data {

bool taskCompletionsExist(Database& db) {
  Statement stmt = db.cached(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'TaskCompletions'");
  return stmt.step() && stmt.columnInt64(0) == 1;
}

void createTaskCompletions(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS TaskCompletions (task_id INTEGER PRIMARY KEY, "
      "completed_at TEXT NOT NULL)");
  db.exec(
      "CREATE INDEX IF NOT EXISTS TaskCompletionsByDay ON TaskCompletions "
      "(substr(completed_at, 1, 10), completed_at)");
}

TaskCompletionWatch::TaskCompletionWatch(Database& db, const Record& task) : db_(db) {
  auto id = task.find("id");
  // id_ stays empty here, which makes afterUpdate do nothing.
  if (id == task.end() || !task.contains("is_completed")) return;
  // The id as the update's WHERE finds it (text that reads as a number too).
  Statement stmt = db_.cached("SELECT id, is_completed FROM Tasks WHERE id = ?");
  stmt.bindValue(1, *id);
  if (!stmt.step()) return;
  id_ = stmt.columnInt64(0);
  wasCompleted_ = !stmt.isNull(1) && stmt.columnInt64(1) == 1;
}

std::optional<int64_t> TaskCompletionWatch::completedFlag() const {
  Statement stmt = db_.cached("SELECT is_completed FROM Tasks WHERE id = ?");
  stmt.bind(1, *id_);
  if (!stmt.step() || stmt.isNull(0)) return std::nullopt;
  return stmt.columnInt64(0);
}

void TaskCompletionWatch::afterUpdate(const std::string& now) noexcept {
  if (!id_) return;
  try {
    // An empty optional is not equal to 1, so a NULL flag or a task that is gone counts as not
    // completed.
    const bool completed = completedFlag() == 1;
    if (completed && !wasCompleted_) {
      createTaskCompletions(db_);
      // task_id is the primary key, so a row still there for this id is replaced with the new
      // time.
      db_.cached("INSERT OR REPLACE INTO TaskCompletions (task_id, completed_at) VALUES (?, ?)")
          .bind(1, *id_)
          .bind(2, now)
          .run();
      db_.cached("DELETE FROM TaskCompletions WHERE task_id NOT IN (SELECT id FROM Tasks)").run();
    } else if (!completed && wasCompleted_ && taskCompletionsExist(db_)) {
      db_.cached("DELETE FROM TaskCompletions WHERE task_id = ?").bind(1, *id_).run();
    }
  } catch (const std::exception& e) {
    logDiagnostic("Error noting when a task was completed: ", e.what());
  }
}

}  // namespace tallowmere::data
