// Reads arbitrary bytes as a saved game: the reader must build a model or
// throw SaveFormatError; the rules must then run, and what they write must
// read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/change_notifier.h"
#include "core/idle_game/game_state.h"
#include "core/idle_game/save_format.h"
#include "core/idle_game/talent.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ManualDeferQueue* const queue = [] {
    auto* q = new ManualDeferQueue;
    q->install();
    return q;
  }();

  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;

  std::unique_ptr<IdleGameState> state;
  try {
    state = IdleGameState::fromJson(doc);
  } catch (const SaveFormatError&) {
    return 0;
  }
  if (!doc.is_object()) std::abort();  // anything else must be refused

  int notified = 0;
  state->addListener([&notified] { ++notified; });
  state->startBattle();
  for (int i = 0; i < 12; ++i) state->update(i % 3 == 0 ? 1.6 : 0.45);
  state->addXp(10);
  state->addXp(std::numeric_limits<std::int64_t>::max());
  for (const Talent& t : TalentFactory::getAllTalents()) {
    state->selectTalent(t);
    state->player().hasPendingTalent = true;
  }
  state->update(1.5);
  queue->drain();
  if (notified == 0) std::abort();

  const std::string text = state->toJson().dump();
  const nlohmann::json back = nlohmann::json::parse(text, nullptr, false);
  if (back.is_discarded()) std::abort();
  std::unique_ptr<IdleGameState> again;
  try {
    again = IdleGameState::fromJson(back);
  } catch (const SaveFormatError&) {
    std::abort();
  }
  // Reals that overflowed to infinity are written as null and read back as
  // their defaults; everything else must survive unchanged.
  if (text.find("null") == std::string::npos && again->toJson().dump() != text) std::abort();
  return 0;
}
