#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallowmere {

class IdleGameState;

// A real save is a few kilobytes; a longer text is taken as unreadable.
inline constexpr std::size_t kMaxSaveTextBytes = 1024 * 1024;

// The saved game text as read at start: the model, or nullptr when the text
// is unreadable (longer than kMaxSaveTextBytes, not JSON, not an object, or
// refused by IdleGameState::fromJson); the caller then starts a new game.
std::unique_ptr<IdleGameState> loadSavedGame(std::string_view text);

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
// An array of texts, each kept once in the order first seen (absent or null:
// none). Taken talents are a set; a hand-made save may repeat them.
std::vector<std::string> readTextSet(const nlohmann::json& obj, const char* key,
                                     std::string_view where);

std::int64_t asInteger(const nlohmann::json& value, std::string_view where, std::string_view key);

}  // namespace save
}  // namespace tallowmere
