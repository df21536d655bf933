#include "core/data/exchange.h"

#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/data/journal_store.h"
#include "core/data/record_sql.h"
#include "core/data/schema.h"

namespace tallowmere::data {

namespace {

using detail::Field;
using detail::quotedName;

// nlohmann's messages start with "[json.exception.kind.nnn] ".
std::string withoutPrefix(const char* message) {
  std::string_view text(message);
  if (!text.empty() && text.front() == '[') {
    size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

// Offset of the first byte that breaks UTF-8, or npos.
size_t firstInvalidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    // Eight ASCII bytes at a time: most of a document is ASCII.
    if (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned char b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return i;
    }
    if (i + extra >= size) return i;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (size_t k = 2; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return i;
    }
    i += extra + 1;
  }
  return std::string_view::npos;
}

std::string describe(const Record& value) {
  switch (value.type()) {
    case Record::value_t::null:
      return "null";
    case Record::value_t::object:
      return "an object";
    case Record::value_t::array:
      return "an array";
    case Record::value_t::string:
      return "a string";
    case Record::value_t::boolean:
      return "a boolean";
    case Record::value_t::number_float:
      return "a decimal number";
    case Record::value_t::number_unsigned:
      // The parser gives every non-negative integer this kind.
      if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return "an integer too large for the database";
      }
      return "a number";
    default:
      return "a number";
  }
}

bool fitsColumn(const Column& column, const Record& value) {
  if (value.is_null()) return true;
  if (column.type == ColumnType::Text) return value.is_string();
  if (value.is_number_integer() && !value.is_number_unsigned()) return true;
  return value.is_number_unsigned() &&
         value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

// Inserts one object of the file into table: its "id" dropped, "journal_id"
// set to the new journal's id when given, every name and value checked
// against the schema first.
int64_t importRow(Database& db, const Table& table, const Record& object,
                  const std::optional<int64_t>& journalId, const std::string& where) {
  std::vector<Field> fields;
  fields.reserve(object.size() + 1);
  for (const auto& [name, value] : object.items()) {
    if (name == "id" || (journalId && name == "journal_id")) continue;
    const Column* column = table.find(name);
    if (column == nullptr) {
      throw ImportError(where + ": " + detail::unknownColumnMessage(table, name));
    }
    if (!fitsColumn(*column, value)) {
      throw ImportError(where + ": " + quotedName(name) + " must be " +
                        (column->type == ColumnType::Text ? "a string" : "an integer") +
                        " or null, not " + describe(value));
    }
    fields.push_back({column, &value});
  }
  Record parent;
  if (journalId) {
    parent = *journalId;
    fields.push_back({table.find("journal_id"), &parent});
  }
  try {
    return detail::insertFields(db, table, fields);
  } catch (const StoreError& e) {
    throw ImportError(where + ": " + e.what());
  }
}

// The member named key, which must be of the given kind.
const Record& required(const Record& element, const char* key, Record::value_t kind,
                       const char* kindName, const std::string& where) {
  auto it = element.find(key);
  if (it == element.end()) {
    throw ImportError(where + ": \"" + key + "\" is missing; it must be " + kindName);
  }
  if (it->type() != kind) {
    throw ImportError(where + ": \"" + key + "\" must be " + kindName + ", not " + describe(*it));
  }
  return *it;
}

void importChildren(Database& db, const Table& table, const Record& rows, int64_t journalId,
                    const std::string& where, const char* rowName) {
  size_t n = 0;
  for (const Record& row : rows) {
    std::string here = where + ", " + rowName + " " + std::to_string(++n);
    if (!row.is_object()) throw ImportError(here + ": must be an object, not " + describe(row));
    importRow(db, table, row, journalId, here);
  }
}

}  // namespace

Record buildExchangeElement(Record journal, Records entries, Records tasks) {
  Record element = Record::object();
  element["journal"] = std::move(journal);
  element["entries"] = std::move(entries);
  element["tasks"] = std::move(tasks);
  return element;
}

std::string encodeExchange(const Records& elements) {
  std::string text = "[";
  try {
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) text += ',';
      text += elements[i].dump();
    }
  } catch (const Record::exception& e) {
    throw StoreError("cannot export: " + withoutPrefix(e.what()));
  }
  text += ']';
  return text;
}

std::string exportJournal(Database& db, const Record& journal) {
  auto id = journal.find("id");
  if (id == journal.end() || !id->is_number_integer()) {
    throw StoreError("cannot export a journal record without an integer id");
  }
  int64_t journalId = id->get<int64_t>();
  Records elements;
  elements.push_back(buildExchangeElement(journal, selectEntriesOfJournal(db, journalId),
                                          selectTasksOfJournal(db, journalId)));
  return encodeExchange(elements);
}

std::string exportJournalsByTag(Database& db, const std::string& tag) {
  Records journals;
  {
    Statement stmt = db.cached("SELECT * FROM Journals WHERE tags LIKE ?");
    stmt.bind(1, "%" + tag + "%");
    while (stmt.step()) journals.push_back(stmt.row());
  }
  if (journals.empty()) return std::string();

  // journal_id has no index, so a query per journal would scan the whole
  // table each time. One scan per table, kept in storage order, gives the
  // same rows as "WHERE journal_id = ?" for each journal.
  std::unordered_map<int64_t, size_t> position;
  for (size_t i = 0; i < journals.size(); ++i) position[journals[i]["id"].get<int64_t>()] = i;
  auto gather = [&](const char* sql) {
    std::vector<Records> children(journals.size());
    Statement stmt = db.cached(sql);
    int column = 0;
    while (column < stmt.columnCount() &&
           std::string_view(sqlite3_column_name(stmt.handle(), column)) != "journal_id") {
      ++column;
    }
    while (stmt.step()) {
      // Only an integer can equal an integer id.
      if (sqlite3_column_type(stmt.handle(), column) != SQLITE_INTEGER) continue;
      auto found = position.find(stmt.columnInt64(column));
      if (found != position.end()) children[found->second].push_back(stmt.row());
    }
    return children;
  };
  std::vector<Records> entries = gather("SELECT * FROM Entries");
  std::vector<Records> tasks = gather("SELECT * FROM Tasks");

  std::string text = "[";
  try {
    for (size_t i = 0; i < journals.size(); ++i) {
      if (i > 0) text += ',';
      text +=
          buildExchangeElement(std::move(journals[i]), std::move(entries[i]), std::move(tasks[i]))
              .dump();
    }
  } catch (const Record::exception& e) {
    throw StoreError("cannot export: " + withoutPrefix(e.what()));
  }
  text += ']';
  return text;
}

namespace {

void importElements(Database& db, const Record& document) {
  size_t n = 0;
  for (const Record& element : document) {
    std::string where = "element " + std::to_string(++n);
    if (!element.is_object()) {
      throw ImportError(where +
                        ": must be an object with \"journal\", \"entries\" and \"tasks\", " +
                        "not " + describe(element));
    }
    const Record& journal =
        required(element, "journal", Record::value_t::object, "an object", where);
    int64_t journalId = importRow(db, journalsTable(), journal, std::nullopt, where + ", journal");
    const Record& entries = required(element, "entries", Record::value_t::array, "an array", where);
    importChildren(db, entriesTable(), entries, journalId, where, "entry");
    const Record& tasks = required(element, "tasks", Record::value_t::array, "an array", where);
    importChildren(db, tasksTable(), tasks, journalId, where, "task");
  }
}

}  // namespace

Record parseExchange(std::string_view text) {
  size_t bad = firstInvalidUtf8(text);
  if (bad != std::string_view::npos) {
    throw ImportError("not valid UTF-8 text: invalid byte at offset " + std::to_string(bad));
  }
  Record document;
  try {
    document = Record::parse(text);
  } catch (const Record::exception& e) {
    throw ImportError("not valid JSON: " + withoutPrefix(e.what()));
  }
  if (!document.is_array()) {
    throw ImportError("the file must hold an array of journals, not " + describe(document));
  }
  return document;
}

void importJournalsFromJson(Database& db, std::string_view text) {
  if (!db.readOnlyReason().empty()) throw ImportError(db.readOnlyReason());
  const Record document = parseExchange(text);

  // Each insert is its own statement and a failure keeps every row inserted
  // before it. The commits are grouped so that an insert does not pay for a
  // log append and a page rewrite of its own: on a failure, what went in
  // before is committed and the error goes on to the caller.
  Transaction batch(db);
  try {
    importElements(db, document);
  } catch (...) {
    if (!sqlite3_get_autocommit(db.handle())) {
      try {
        batch.commit();
      } catch (...) {
      }
    }
    throw;
  }
  batch.commit();
}

void importJournalsWhole(Database& db, const Record& document,
                         const std::function<void()>& beforeCommit) {
  if (!db.readOnlyReason().empty()) throw ImportError(db.readOnlyReason());
  if (!document.is_array()) {
    throw ImportError("the file must hold an array of journals, not " + describe(document));
  }
  // Rolled back by the transaction's end when any row is refused.
  Transaction whole(db);
  importElements(db, document);
  if (beforeCommit) beforeCommit();
  whole.commit();
}

}  // namespace tallowmere::data
