/*
 * Presents the running fight as a status text and tells assistive tools when it changes. Timer
 * ticks and text queries both go through status(), which caches the sentence, so a reader asking
 * right after an event normally gets the text that was announced.
 */
#include "app/idle_game/battle_scene_accessible.h"

#include "app/engine/game_view.h"
#include "app/idle_game/battle_status.h"
#include "app/idle_game/idle_game.h"
#include "app/widgets/accessible_events.h"

#include <QPointer>
#include <QTimer>

namespace tallowmere {

BattleSceneAccessible::BattleSceneAccessible(engine::GameView* view, IdleBattleGame* game)
    : QAccessibleWidget(view, QAccessible::StatusBar), game_(game) {
  // Not parented to the view: the interface may outlive the view's children.
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(kIntervalMs);
  // The lambda captures this without a context object; that works because timer_ is owned here and
  // its connection ends with it.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { announce(); });
  timer_->start();
}

BattleSceneAccessible::~BattleSceneAccessible() = default;

QString BattleSceneAccessible::status() const {
  if (!composed_.isValid() || composed_.elapsed() >= kIntervalMs) {
    status_ = battleStatusText(game_->gameState());
    composed_.start();
  }
  return status_;
}

QString BattleSceneAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
    case QAccessible::Value:
      return status();
    case QAccessible::Description:
      return QStringLiteral("Battle");
    default:
      return QAccessibleWidget::text(t);
  }
}

QAccessible::State BattleSceneAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.focusable = false;
  s.readOnly = true;
  return s;
}

void BattleSceneAccessible::announce() {
  // Returning before announced_ is touched means a text that changed while hidden is announced
  // once the view shows again.
  if (!widget() || !widget()->isVisible()) return;
  const QString now = status();
  if (now == announced_) return;
  announced_ = now;
  QAccessibleEvent event(widget(), QAccessible::NameChanged);
  notifyAccessible(event);
}

}  // namespace tallowmere
