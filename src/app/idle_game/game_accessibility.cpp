// Screen-reader faces of the game panel's painted parts, made when a reader
// (or a test) first asks for them.
#include "app/engine/game_view.h"
#include "app/idle_game/action_bar_accessible.h"
#include "app/idle_game/battle_scene_accessible.h"
#include "app/idle_game/idle_game.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/idle_game/xp_bar_accessible.h"

#include <QAccessible>

namespace tallowmere {

namespace {

QAccessibleInterface* gameAccessibleFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<engine::GameView*>(object)) {
    if (auto* game = dynamic_cast<IdleBattleGame*>(view->game()))
      return new BattleSceneAccessible(view, game);
    return nullptr;
  }
  if (auto* bar = qobject_cast<XpBar*>(object)) return new XpBarAccessible(bar);
  if (auto* bar = qobject_cast<ActionBar*>(object)) return new ActionBarAccessible(bar);
  return nullptr;
}

void installGameAccessibleFactory() { QAccessible::installFactory(gameAccessibleFactory); }

}  // namespace

Q_CONSTRUCTOR_FUNCTION(installGameAccessibleFactory)

}  // namespace tallowmere
