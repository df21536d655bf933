#include "core/data/record_sql.h"

#include <algorithm>

namespace tallowmere::data::detail {

namespace {

constexpr size_t kNameLimit = 60;

// Table order, so that one statement text (and one cached statement) serves
// every record holding the same columns.
std::vector<Field> inTableOrder(std::span<const Field> fields) {
  std::vector<Field> sorted(fields.begin(), fields.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const Field& a, const Field& b) { return a.column < b.column; });
  return sorted;
}

}  // namespace

std::string quotedName(std::string_view name) {
  bool cut = name.size() > kNameLimit;
  if (cut) {
    size_t end = kNameLimit;
    // Do not cut a UTF-8 sequence in two.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name = name.substr(0, end);
  }
  std::string text =
      Record(std::string(name)).dump(-1, ' ', false, Record::error_handler_t::replace);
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
    fields.push_back({column, &value});
  }
  return fields;
}

int64_t insertFields(Database& db, const Table& table, std::span<const Field> given) {
  std::vector<Field> fields = inTableOrder(given);
  std::string sql = "INSERT INTO ";
  sql += table.name;
  if (fields.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    sql += " (";
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += fields[i].column->name;
    }
    sql += ") VALUES (?";
    for (size_t i = 1; i < fields.size(); ++i) sql += ", ?";
    sql += ')';
  }
  Statement stmt = db.cached(sql);
  for (size_t i = 0; i < fields.size(); ++i) {
    stmt.bindValue(static_cast<int>(i) + 1, *fields[i].value);
  }
  stmt.run();
  return db.lastInsertId();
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
  Statement stmt = db.cached(sql);
  int index = 1;
  for (const Field& field : fields) stmt.bindValue(index++, *field.value);
  stmt.bindValue(index, id);
  stmt.run();
  return db.changes();
}

}  // namespace tallowmere::data::detail
