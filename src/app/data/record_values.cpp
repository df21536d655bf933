/*
 * Looks up single values in a record; an absent key or a value of another type gives empty text,
 * nothing or 0 instead of an error.
 */
#include "app/data/record_values.h"

#include "app/utf8_text.h"

namespace tallowmere {

QString recordText(const data::Record& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return utf8ToQString(it->get_ref<const std::string&>());
}

std::optional<qint64> recordInt(const data::Record& record, const char* key) {
  auto it = record.find(key);
  // No conversion is tried: the text "3" counts as absent.
  if (it == record.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

qint64 recordId(const data::Record& record) { return recordInt(record, "id").value_or(0); }

}  // namespace tallowmere
