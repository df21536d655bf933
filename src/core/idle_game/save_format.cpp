/*
 * Turns saved text into a game model, and supplies the typed readers for single values of a save
 * document. Loading parses the text, hands the object to IdleGameState::fromJson and turns a
 * standard exception from there into nullptr. The readers share find(), which treats absent and
 * null alike, and fail(), which throws with the path of the offending key.
 */
#include "core/idle_game/save_format.h"

#include <limits>
#include <unordered_set>

#include "core/idle_game/game_state.h"

namespace tallowmere {

std::unique_ptr<IdleGameState> loadSavedGame(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parse time or memory.
  if (text.size() > kMaxSaveTextBytes) return nullptr;
  // The last argument turns parse exceptions off; this call stands outside the try block below.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return nullptr;  // a parse error is discarded, not an object
  try {
    return IdleGameState::fromJson(json);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace tallowmere

namespace tallowmere::save {

// "player" and "maxHealth" give "player.maxHealth", while "player.abilities" and "[2]" join
// without a dot. If either part is empty, the other stands alone.
std::string keyPath(std::string_view where, std::string_view key) {
  std::string path;
  path.reserve(where.size() + key.size() + 1);
  path.append(where);
  if (!where.empty() && !key.empty() && key.front() != '[') path.push_back('.');
  path.append(key);
  return path;
}

void fail(std::string_view where, std::string_view key, std::string_view what) {
  std::string message = keyPath(where, key);
  if (message.empty()) message = "document";
  message.append(": ").append(what);
  throw SaveFormatError(message);
}

// The result points into obj, so it is valid only while obj lives and is not modified.
const nlohmann::json* find(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

double readReal(const nlohmann::json& obj, const char* key, std::string_view where,
                double fallback) {
  const nlohmann::json* v = find(obj, key);
  if (!v) return fallback;
  if (!v->is_number_float()) fail(where, key, "expected a real number");
  return v->get<double>();
}

std::int64_t asInteger(const nlohmann::json& value, std::string_view where, std::string_view key) {
  // The parser stores non-negative integers as unsigned, and is_number_integer() is true for those
  // too, so this test must come first. Otherwise 9223372036854775808 would skip the range check
  // and turn negative in the conversion.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      fail(where, key, "integer out of range");
    }
    return static_cast<std::int64_t>(u);
  }
  if (!value.is_number_integer()) fail(where, key, "expected an integer");
  return value.get<std::int64_t>();
}

std::int64_t readInteger(const nlohmann::json& obj, const char* key, std::string_view where,
                         std::int64_t fallback) {
  const nlohmann::json* v = find(obj, key);
  return v ? asInteger(*v, where, key) : fallback;
}

bool readBool(const nlohmann::json& obj, const char* key, std::string_view where, bool fallback) {
  const nlohmann::json* v = find(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) fail(where, key, "expected true or false");
  return v->get<bool>();
}

std::optional<std::string> readText(const nlohmann::json& obj, const char* key,
                                    std::string_view where) {
  const nlohmann::json* v = find(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) fail(where, key, "expected text");
  return v->get<std::string>();
}

std::vector<std::string> readTextSet(const nlohmann::json& obj, const char* key,
                                     std::string_view where) {
  std::vector<std::string> texts;
  const nlohmann::json* v = find(obj, key);
  if (!v) return texts;
  if (!v->is_array()) fail(where, key, "expected an array");
  // The views point at the strings inside the document, which outlives this set. That is why the
  // loop below takes a reference: a view of a local copy would dangle after its iteration.
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& text = (*v)[i];
    // A null element is refused too, unlike a null under the key itself. The index goes into the
    // path, as in "key[1]".
    if (!text.is_string())
      fail(where, std::string(key) + "[" + std::to_string(i) + "]", "expected text");
    const std::string& value = text.get_ref<const std::string&>();
    if (seen.insert(value).second) texts.push_back(value);
  }
  return texts;
}

}  // namespace tallowmere::save
