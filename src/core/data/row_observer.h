#pragma once

#include <cstdint>

#include "core/data/records.h"

namespace tallowmere::data {

class Database;

// The three kinds of rows that hold the user's writing.
enum class RowKind { Journal = 0, Entry = 1, Task = 2 };

// Told about every change that the store makes to journals, entries and
// tasks, inside the transaction of that change, so that what it keeps beside
// them (the search index) commits or rolls back together with the rows. It
// never throws: a failure of its own is its own business and never fails
// the store's write.
class RowObserver {
 public:
  virtual ~RowObserver() = default;
  // Just before the row with this id is updated or deleted.
  virtual void beforeChange(Database& db, RowKind kind, int64_t id) noexcept = 0;
  // Just after the row with this id was inserted, updated or deleted.
  virtual void afterChange(Database& db, RowKind kind, int64_t id) noexcept = 0;
  // Rows deleted together, each as it was (every column).
  virtual void rowsDeleted(Database& db, RowKind kind, const Records& rows) noexcept = 0;
};

}  // namespace tallowmere::data
