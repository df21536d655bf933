#pragma once

#include <span>
#include <string_view>

namespace tallowmere::data {

class Database;

enum class ColumnType { Integer, Text };

struct Column {
  std::string_view name;
  ColumnType type;
};

struct Table {
  std::string_view name;
  std::span<const Column> columns;

  // nullptr when the table has no such column.
  const Column* find(std::string_view column) const;
};

const Table& journalsTable();
const Table& entriesTable();
const Table& tasksTable();
const Table& userProfileTable();
const Table& idleGameTable();

inline constexpr int kSchemaVersion = 2;

// Creates (version 0) or upgrades (version 1) the schema inside one exclusive
// transaction and sets the version. A newer file is left exactly as it is.
void initSchema(Database& db);

int schemaVersion(Database& db);

}  // namespace tallowmere::data
