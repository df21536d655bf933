#pragma once

#include "app/idle_game/game_session.h"

#include <memory>

namespace tallowmere::testing {

// Gives a session a new hero of its own (never saved) and returns it.
inline IdleGameState& adoptNewHero(GameSession& session) {
  session.adopt(std::make_unique<IdleGameState>());
  return *session.hero();
}

}  // namespace tallowmere::testing
