#pragma once

#include <QString>

#include <memory>

#include "app/app_export.h"
#include "app/engine/game.h"
#include "app/engine/shape_components.h"
#include "core/idle_game/game_state.h"

namespace tallowmere {

// Colours of the battle scene.
namespace scene_colors {
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor green{0x4C, 0xAF, 0x50};
inline const QColor yellow{0xFF, 0xEB, 0x3B};
inline const QColor blue{0x21, 0x96, 0xF3};
}  // namespace scene_colors

// A bar over a faint copy of itself at full size, so the empty part shows.
struct SceneBar {
  engine::RectangleComponent* background = nullptr;
  engine::RectangleComponent* bar = nullptr;
};

// The player's figure on the left with its health, agility and mana. Reads
// the model every frame and never writes it.
class APP_EXPORT PlayerComponent : public engine::Component {
 public:
  explicit PlayerComponent(IdleGameState& gameState);

  void update(double dt) override;

  // The sprite, or the green fallback square when the sheet cannot be used.
  engine::Component* visual() const { return _visual; }
  bool hasSprite() const { return _hasSprite; }
  engine::RectangleComponent* healthBar() const { return _health.bar; }
  engine::RectangleComponent* agilityBar() const { return _agility.bar; }
  engine::RectangleComponent* manaBar() const { return _mana.bar; }
  engine::TextComponent* healthText() const { return _healthText; }

 protected:
  void onLoad() override;

 private:
  void _build(std::unique_ptr<engine::Component> visual);

  IdleGameState& _gameState;
  engine::Component* _visual = nullptr;
  bool _hasSprite = false;
  SceneBar _health;
  SceneBar _agility;
  SceneBar _mana;
  engine::TextComponent* _healthText = nullptr;
  double _shownHealth = -1;
  double _shownMaxHealth = -1;
};

// One enemy's figure on the right, with its name and bars. Shows one enemy
// for its whole life; the scene replaces the component when the enemy changes.
class APP_EXPORT EnemyComponent : public engine::Component {
 public:
  explicit EnemyComponent(std::shared_ptr<Enemy> enemy);

  void update(double dt) override;

  const std::shared_ptr<Enemy>& enemy() const { return _enemy; }
  engine::Component* visual() const { return _visual; }
  bool hasSprite() const { return _hasSprite; }
  engine::RectangleComponent* healthBar() const { return _health.bar; }
  engine::RectangleComponent* agilityBar() const { return _agility.bar; }
  engine::RectangleComponent* manaBar() const { return _mana.bar; }
  engine::TextComponent* nameText() const { return _nameText; }
  engine::TextComponent* healthText() const { return _healthText; }

 protected:
  void onLoad() override;

 private:
  void _build(std::unique_ptr<engine::Component> visual);

  std::shared_ptr<Enemy> _enemy;
  engine::Component* _visual = nullptr;
  bool _hasSprite = false;
  SceneBar _health;
  SceneBar _agility;
  SceneBar _mana;
  engine::TextComponent* _nameText = nullptr;
  engine::TextComponent* _healthText = nullptr;
  double _shownHealth = -1;
  double _shownMaxHealth = -1;
};

// The animated battle and the game's clock: each frame it advances the model
// by the frame time, then shows the model's current living enemy. Hand it to
// an engine::GameView, which loads it when first shown and drives its frames.
// The model must outlive the scene.
class APP_EXPORT IdleBattleGame : public engine::Game {
 public:
  static constexpr int kBattleStartDelayMs = 100;

  // imagePrefix is where the sprite sheets are read from (tests point it
  // elsewhere); see engine::ImageCache for its forms.
  explicit IdleBattleGame(IdleGameState& gameState,
                          QString imagePrefix = QStringLiteral("assets/images/"));
  ~IdleBattleGame() override;

  void update(double dt) override;

  IdleGameState& gameState() const { return _gameState; }
  PlayerComponent* playerComponent() const { return _playerComponent; }
  EnemyComponent* currentEnemyComponent() const { return _currentEnemyComponent; }
  bool battleStarted() const { return _battleStarted; }

 protected:
  void onLoad() override;
  // The enemy to show; the model's current one.
  virtual std::shared_ptr<Enemy> modelEnemy() const { return _gameState.enemy(); }

 private:
  void _reconcileEnemy();
  void _dropEnemyComponent();

  IdleGameState& _gameState;
  QString _imagePrefix;
  PlayerComponent* _playerComponent = nullptr;
  EnemyComponent* _currentEnemyComponent = nullptr;
  bool _battleStarted = false;
};

// "87/100": health and maxHealth, each truncated toward zero.
APP_EXPORT QString formatHealthText(double health, double maxHealth);

}  // namespace tallowmere
