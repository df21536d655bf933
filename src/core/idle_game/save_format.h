#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowmere {

// The one error of the game save readers. The message starts with the path of
// the offending key, e.g. "player.maxHealth: expected a real number".
class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict readers of the save document's values. A key that is absent or null
// gives the fallback; a value of another JSON type throws SaveFormatError.
// `where` is the path of the object holding the key ("player",
// "player.abilities[2]"), empty for the document itself.
namespace save {

std::string keyPath(std::string_view where, std::string_view key);
[[noreturn]] void fail(std::string_view where, std::string_view key, std::string_view what);

// The value under key, or nullptr when absent or null. `obj` must be an object.
const nlohmann::json* find(const nlohmann::json& obj, const char* key);

// Reals must be written as reals (100.0): a JSON integer is refused.
double readReal(const nlohmann::json& obj, const char* key, std::string_view where,
                double fallback);
// Any JSON integer that fits in 64 signed bits; a real is refused.
std::int64_t readInteger(const nlohmann::json& obj, const char* key, std::string_view where,
                         std::int64_t fallback);
bool readBool(const nlohmann::json& obj, const char* key, std::string_view where, bool fallback);
std::optional<std::string> readText(const nlohmann::json& obj, const char* key,
                                    std::string_view where);

std::int64_t asInteger(const nlohmann::json& value, std::string_view where, std::string_view key);

}  // namespace save
}  // namespace tallowmere
