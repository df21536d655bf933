#pragma once

#include "core/content/json_reader.h"

#include <string>

namespace tallowmere::content {

// Readers of one key of an operation's attributes (or an embed) that take
// a missing key, a non-object or a value of another type as absent.

inline const Json* findValue(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

inline bool isTrue(const Json& object, const char* key) {
  const Json* v = findValue(object, key);
  return v && v->is_boolean() && v->get<bool>();
}

inline std::string stringOr(const Json& object, const char* key) {
  const Json* v = findValue(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace tallowmere::content
