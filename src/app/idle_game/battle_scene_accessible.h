#pragma once

#include <QAccessibleWidget>
#include <QElapsedTimer>

#include <memory>

class QTimer;

namespace tallowmere {

class IdleBattleGame;
namespace engine {
class GameView;
}

// The battle scene as a status line for screen readers. The text follows the
// fight at most once a second: the model changes every frame, and a reader
// that spoke every change would never stop.
class BattleSceneAccessible : public QAccessibleWidget {
 public:
  static constexpr int kIntervalMs = 1000;

  BattleSceneAccessible(engine::GameView* view, IdleBattleGame* game);
  ~BattleSceneAccessible() override;

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;

 private:
  // The status text, recomposed when the last one is a second old.
  QString status() const;
  void announce();

  IdleBattleGame* game_;
  mutable QString status_;
  mutable QElapsedTimer composed_;
  std::unique_ptr<QTimer> timer_;
  QString announced_;
};

}  // namespace tallowmere
