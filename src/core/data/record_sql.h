#pragma once

// Internal: statements built from records. Column names only ever come from
// the schema tables; values are always bound.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database.h"
#include "core/data/records.h"
#include "core/data/row_observer.h"
#include "core/data/schema.h"

namespace tallowmere::data::detail {

struct Field {
  const Column* column;
  const Record* value;
};

// A short, escaped, quoted form of a name read from outside, for messages.
std::string quotedName(std::string_view name);
// unknown column "name" for Table
std::string unknownColumnMessage(const Table& table, std::string_view name);

// The record's members as fields of table; throws StoreError on a record that
// is not an object or a member that is not a column.
std::vector<Field> fieldsOf(const Table& table, const Record& record);

// The kind of rows a table holds, when its changes are observed.
std::optional<RowKind> observedKind(const Table& table);

// INSERT of exactly these columns (DEFAULT VALUES when none); the new rowid.
int64_t insertFields(Database& db, const Table& table, std::span<const Field> fields);
// UPDATE ... SET these columns WHERE id = id; the number of rows changed.
// Both tell the database's row observer, in one savepoint with the write.
int64_t updateFields(Database& db, const Table& table, std::span<const Field> fields,
                     const Record& id);

}  // namespace tallowmere::data::detail
