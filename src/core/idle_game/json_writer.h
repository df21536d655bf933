#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallowmere {

// Writes compact JSON text straight into a string, byte for byte as
// nlohmann::json's dump() writes the same values (shortest round-trip
// numbers, integral reals with ".0", non-finite reals as null, the same
// escapes). The game is saved on every frame; building a JSON tree and
// dumping it cost more than the rest of the frame's game work.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The next value's key (inside an object).
  JsonWriter& key(std::string_view name);

  JsonWriter& value(double number);
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(bool flag);
  // UTF-8 text. Throws nlohmann::json::type_error on invalid UTF-8, as dump() does.
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }

 private:
  void separate();
  void writeString(std::string_view text);

  std::string& out_;
  // One entry per open object or array: whether nothing was written in it yet.
  std::vector<bool> first_;
  bool afterKey_ = false;
};

// The document that value.writeJson(JsonWriter&) writes, as a tree.
template <typename T>
nlohmann::ordered_json writtenJson(const T& value) {
  std::string text;
  JsonWriter out(text);
  value.writeJson(out);
  return nlohmann::ordered_json::parse(text);
}

}  // namespace tallowmere
