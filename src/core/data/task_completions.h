#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/data/database.h"
#include "core/data/records.h"

namespace tallowmere::data {

// When tasks were completed. Tasks holds only whether a task is done, so the
// store notes the time a task turns completed in a table of its own,
// TaskCompletions (task_id, completed_at as a creation-time text), and forgets
// it when the task is opened again. Tasks completed before the table existed,
// or imported as completed, have no time there. Rows of deleted tasks are
// left behind and cleared at the next note; readers join on Tasks.

// Whether the table exists (a store never written since it came, or a
// read-only one, has none).
bool taskCompletionsExist(Database& db);
// Creates the table and its index on the day when missing.
void createTaskCompletions(Database& db);

// Around one update of a task: reads whether it was completed, and after the
// update notes or forgets its completion time. A failure of its own is only
// logged: the task's update stands.
class TaskCompletionWatch {
 public:
  TaskCompletionWatch(Database& db, const Record& task);
  // now: the creation-time text of this moment.
  void afterUpdate(const std::string& now) noexcept;

 private:
  std::optional<int64_t> completedFlag() const;

  Database& db_;
  std::optional<int64_t> id_;
  bool wasCompleted_ = false;
};

}  // namespace tallowmere::data
