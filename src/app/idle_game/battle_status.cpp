/*
 * Builds the spoken fight summary from the current game state, with a shorter ending when there is
 * no enemy.
 */
#include "app/idle_game/battle_status.h"

#include "core/idle_game/game_state.h"

#include <cmath>

namespace tallowmere {

namespace {

// As the scene shows health: truncated toward zero.
QString whole(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  // Adding 0.0 turns negative zero into plain zero: -0.4 truncates to -0.0 and would otherwise
  // print as "-0".
  return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

}  // namespace

QString battleStatusText(const IdleGameState& gameState) {
  const PlayerCharacter& player = gameState.player();
  QString text = QStringLiteral("Hero %1 of %2 health").arg(whole(player.health), whole(player.maxHealth));
  const std::shared_ptr<Enemy>& enemy = gameState.enemy();
  if (!enemy) return text + QStringLiteral(", waiting for the next enemy");
  // One arg() call fills all three places in a single pass, so a "%2" inside a name stays as it
  // is.
  return text + QStringLiteral(", fighting %1, %2 of %3")
                    .arg(QString::fromStdString(enemy->name), whole(enemy->health),
                         whole(enemy->maxHealth));
}

}  // namespace tallowmere
