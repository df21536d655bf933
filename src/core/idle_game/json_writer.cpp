/*
 * Appends JSON text to the caller's string as the calls arrive. Keys, values and opening brackets
 * first pass through separate(), which settles the comma from a stack with one flag per open
 * container and from the flag key() sets. Begin and end calls must pair up, because each end call
 * pops the entry its begin call pushed.
 */
#include "core/idle_game/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>


namespace tallowmere {

// Writing {"a":1,"b":2}: key a finds the flag true, so it writes no comma and clears it; its value
// only resets afterKey_; key b finds false and writes the comma. At top level the stack is empty
// and no comma is due.
void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  first_.back() = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_ += '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  // Uncovers the parent's flag, already cleared when this object was opened, so the next sibling
  // gets its comma.
  first_.pop_back();
  out_ += '}';
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ += '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  first_.pop_back();
  out_ += ']';
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  writeString(name);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  separate();
  if (!std::isfinite(number)) {
    out_ += "null";
    return *this;
  }
  // The library's own shortest round-trip formatting, so that the text is
  // the one dump() gives.
  std::array<char, 64> buffer{};
  char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  out_.append(buffer.data(), end);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
  separate();
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion
  // cannot run out of room.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  out_.append(buffer.data(), result.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  writeString(text);
  return *this;
}

void JsonWriter::writeString(std::string_view text) {
  // Names and identifiers are plain printable ASCII: copied as they are.
  // Anything else (quotes, controls, other scripts) goes through the library.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out_ += nlohmann::json(std::string(text)).dump();
      return;
    }
  }
  out_ += '"';
  out_ += text;
  out_ += '"';
}

}  // namespace tallowmere
