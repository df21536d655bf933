#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowmere::content {

using Json = nlohmann::ordered_json;

// Content comes from files anyone can write. Deeper values are refused so that
// the recursive parts of the JSON library (dump, copy, compare) stay within the
// stack; what the editor writes nests three levels at most.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Why a text could not be read as JSON; what() is the reader's message.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads one JSON value (strict: nothing may follow it). Keeps the key order of
// objects; a repeated key keeps its first place and its last value. An escaped
// surrogate that is not half of a pair reads as U+FFFD. Time is linear in the
// text's size, whatever its shape. Throws JsonReadError.
Json readJson(std::string_view text);

}  // namespace tallowmere::content
