/*
 * Builds INSERT and UPDATE statements from JSON records and runs them. fieldsOf pairs each member
 * with its schema column and rejects unknown names, so the SQL text contains only names from the
 * schema while values are bound. insertFields and updateFields then put the fields in table order,
 * run the cached statement and, for tables with an observed kind, tell the row observer inside one
 * savepoint.
 */
#include "core/data/record_sql.h"

#include <algorithm>

namespace tallowmere::data::detail {

namespace {

constexpr size_t kNameLimit = 60;

// Table order, so that one statement text (and one cached statement) serves
// every record holding the same columns.
std::vector<Field> inTableOrder(std::span<const Field> fields) {
  // The column pointers lead into one table's column array, so address order is declaration order.
  // Entries fields given as title, id become id, title.
  std::vector<Field> sorted(fields.begin(), fields.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const Field& a, const Field& b) { return a.column < b.column; });
  return sorted;
}

// The integer id of the row that "WHERE id = value" finds, if any: the value
// may be text that the column's affinity turns into an integer.
std::optional<int64_t> matchingId(Database& db, const Table& table, const Record& id) {
  Statement stmt = db.cached("SELECT id FROM " + std::string(table.name) + " WHERE id = ?");
  stmt.bindValue(1, id);
  if (!stmt.step()) return std::nullopt;
  return stmt.columnInt64(0);
}

}  // namespace

// Tables are recognised by address, which works because each table function returns the same
// static object every time. Other tables, such as UserProfile, give nullopt and are written
// without observer calls.
std::optional<RowKind> observedKind(const Table& table) {
  if (&table == &journalsTable()) return RowKind::Journal;
  if (&table == &entriesTable()) return RowKind::Entry;
  if (&table == &tasksTable()) return RowKind::Task;
  return std::nullopt;
}

std::string quotedName(std::string_view name) {
  bool cut = name.size() > kNameLimit;
  if (cut) {
    // The limit is in bytes. If byte 60 continues a two-byte character begun at byte 59, the cut
    // moves back to 59 and drops the whole character.
    size_t end = kNameLimit;
    // Do not cut a UTF-8 sequence in two.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name = name.substr(0, end);
  }
  // The replace handler substitutes invalid UTF-8; the default one would throw while an error
  // message is being made.
  std::string text =
      Record(std::string(name)).dump(-1, ' ', false, Record::error_handler_t::replace);
  // Goes in before the closing quote, so the dots appear inside the quotes.
  if (cut) text.insert(text.size() - 1, "...");
  return text;
}

std::string unknownColumnMessage(const Table& table, std::string_view name) {
  return "unknown column " + quotedName(name) + " for " + std::string(table.name);
}

std::vector<Field> fieldsOf(const Table& table, const Record& record) {
  if (!record.is_object()) {
    throw StoreError("a " + std::string(table.name) + " record must be an object, not " +
                     record.type_name());
  }
  std::vector<Field> fields;
  fields.reserve(record.size());
  for (const auto& [name, value] : record.items()) {
    const Column* column = table.find(name);
    if (column == nullptr) throw StoreError(unknownColumnMessage(table, name));
    // The pointer refers to the value inside the record, so the fields must not outlive the
    // record.
    fields.push_back({column, &value});
  }
  return fields;
}

int64_t insertFields(Database& db, const Table& table, std::span<const Field> given) {
  std::vector<Field> fields = inTableOrder(given);
  std::string sql = "INSERT INTO ";
  sql += table.name;
  // SQL does not accept an empty column list, so a record without members needs this form.
  if (fields.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    sql += " (";
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += fields[i].column->name;
    }
    // The first placeholder is written here and the loop starts at 1: three columns give (?, ?,
    // ?).
    sql += ") VALUES (?";
    for (size_t i = 1; i < fields.size(); ++i) sql += ", ?";
    sql += ')';
  }
  auto insert = [&] {
    Statement stmt = db.cached(sql);
    for (size_t i = 0; i < fields.size(); ++i) {
      stmt.bindValue(static_cast<int>(i) + 1, *fields[i].value);
    }
    stmt.run();
    return db.lastInsertId();
  };
  RowObserver* observer = db.rowObserver();
  // Stays empty when there is no observer or the table is not observed; the insert then runs
  // alone.
  std::optional<RowKind> kind = observer != nullptr ? observedKind(table) : std::nullopt;
  if (!kind) return insert();
  Savepoint write(db, "store_write");
  int64_t id = insert();  // read before the observer writes rows of its own
  observer->afterChange(db, *kind, id);
  write.release();
  return id;
}

int64_t updateFields(Database& db, const Table& table, std::span<const Field> given,
                     const Record& id) {
  std::vector<Field> fields = inTableOrder(given);
  if (fields.empty()) {
    throw StoreError("nothing to update in " + std::string(table.name) + ": the record is empty");
  }
  std::string sql = "UPDATE ";
  sql += table.name;
  sql += " SET ";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += fields[i].column->name;
    sql += " = ?";
  }
  sql += " WHERE id = ?";
  // The SET values take placeholders 1 to n and the WHERE id takes n + 1, which is where index
  // stands after the loop.
  auto update = [&] {
    Statement stmt = db.cached(sql);
    int index = 1;
    for (const Field& field : fields) stmt.bindValue(index++, *field.value);
    stmt.bindValue(index, id);
    stmt.run();
    return db.changes();
  };
  RowObserver* observer = db.rowObserver();
  std::optional<RowKind> kind = observer != nullptr ? observedKind(table) : std::nullopt;
  if (!kind) return update();
  Savepoint write(db, "store_write");
  // Looked up before the update because the observer needs a plain integer id. When no row
  // matches, the observer is not called, but the update still runs and reports 0.
  std::optional<int64_t> target = matchingId(db, table, id);
  if (target) observer->beforeChange(db, *kind, *target);
  // The count is taken before afterChange, whose own writes would replace it.
  int64_t changed = update();
  if (target) observer->afterChange(db, *kind, *target);
  write.release();
  return changed;
}

}  // namespace tallowmere::data::detail
