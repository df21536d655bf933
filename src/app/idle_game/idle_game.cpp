#include "app/idle_game/idle_game.h"

#include <QGuiApplication>
#include <QTimer>

#include <cmath>
#include <optional>
#include <utility>

#include "app/engine/sprite_animation.h"
#include "core/idle_game/skins.h"

namespace tallowmere {

using engine::Anchor;
using engine::Component;
using engine::RectangleComponent;
using engine::SpriteAnimation;
using engine::SpriteAnimationComponent;
using engine::TextComponent;
using engine::TextStyle;

namespace {

constexpr double kEnemyWidth = 200;
constexpr double kFallbackSide = 60;

// Limits a fraction to 0 … 1; a fraction that is not a number (0 / 0) is empty.
double clamp01(double x) {
  if (!(x > 0)) return 0;
  return x > 1 ? 1 : x;
}

QString wholeNumber(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  // + 0.0 turns a truncated -0.4 (negative zero) into a plain 0.
  return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

SceneBar addBar(Component& parent, double y, double width, double height, const QColor& color,
                double backgroundOpacity) {
  SceneBar bar;
  bar.background = parent.add(std::make_unique<RectangleComponent>(
      QPointF(0, y), QSizeF(width, height), color, backgroundOpacity));
  bar.bar =
      parent.add(std::make_unique<RectangleComponent>(QPointF(0, y), QSizeF(width, height), color));
  return bar;
}

// The idle animation of a skin, or nothing when its sheet cannot be used.
std::optional<SpriteAnimation> idleAnimation(const CharacterSkin& skin, const QImage& sheet) {
  return SpriteAnimation::fromStrip(sheet, skin.frameCount, skin.stepTime,
                                    QSizeF(skin.frameSize.first, skin.frameSize.second));
}

// Refreshes a health text only when a shown number changes: no text is
// rebuilt in frames where nothing visible moved.
void refreshHealthText(TextComponent& text, double health, double maxHealth, double& shownHealth,
                       double& shownMaxHealth) {
  const double h = std::trunc(health);
  const double m = std::trunc(maxHealth);
  if (h == shownHealth && m == shownMaxHealth) return;
  shownHealth = h;
  shownMaxHealth = m;
  text.setText(formatHealthText(health, maxHealth));
}

}  // namespace

QString formatHealthText(double health, double maxHealth) {
  return wholeNumber(health) + QLatin1Char('/') + wholeNumber(maxHealth);
}

// ------------------------------------------------------------------ player --

PlayerComponent::PlayerComponent(IdleGameState& gameState) : _gameState(gameState) {}

void PlayerComponent::onLoad() {
  setPosition({40, 100});
  setSize({60, 80});
  const CharacterSkin skin = SkinRegistry::skinFor(_gameState.player().skin);
  deferLoad();
  game()->images().load(
      QString::fromStdString(skin.idlePath), guarded([this, skin](const QImage& sheet) {
        std::optional<SpriteAnimation> animation = idleAnimation(skin, sheet);
        if (animation) {
          const QSizeF size(2.0 * skin.frameSize.first, 2.0 * skin.frameSize.second);
          setSize(size);
          _hasSprite = true;
          _build(std::make_unique<SpriteAnimationComponent>(std::move(*animation), QPointF(0, 0),
                                                            size));
        } else {
          _build(std::make_unique<RectangleComponent>(
              QPointF(0, 0), QSizeF(kFallbackSide, kFallbackSide), scene_colors::green));
        }
        finishLoad();
      }));
}

void PlayerComponent::_build(std::unique_ptr<Component> visual) {
  const double w = width();
  const PlayerCharacter& player = _gameState.player();
  _visual = add(std::move(visual));
  _health = addBar(*this, -15, w, 8, scene_colors::red, 0.3);
  _healthText = add(std::make_unique<TextComponent>(
      formatHealthText(player.health, player.maxHealth), TextStyle{Qt::white, 12, false},
      QPointF(w / 2, -25), Anchor::center));
  _agility = addBar(*this, 137, w, 6, scene_colors::yellow, 0.2);
  _mana = addBar(*this, 145, w, 6, scene_colors::blue, 0.2);
}

void PlayerComponent::update(double) {
  if (!_healthText) return;
  const double w = width();
  const PlayerCharacter& player = _gameState.player();
  _health.bar->setWidth(w * clamp01(player.health / player.maxHealth));
  _agility.bar->setWidth(w * clamp01(player.agility / player.maxAgility));
  _mana.bar->setWidth(w * clamp01(player.mana / player.maxMana));
  refreshHealthText(*_healthText, player.health, player.maxHealth, _shownHealth, _shownMaxHealth);
}

// ------------------------------------------------------------------- enemy --

EnemyComponent::EnemyComponent(std::shared_ptr<Enemy> enemy) : _enemy(std::move(enemy)) {}

void EnemyComponent::onLoad() {
  // Starts off to the right; the first frame brings it into place.
  setPosition({game()->width() + 50, 50});
  setSize({kEnemyWidth, 80});
  const CharacterSkin skin = SkinRegistry::skinFor(_enemy->skin);
  deferLoad();
  game()->images().load(
      QString::fromStdString(skin.idlePath), guarded([this, skin](const QImage& sheet) {
        std::optional<SpriteAnimation> animation = idleAnimation(skin, sheet);
        if (animation) {
          const QSizeF size(2.0 * skin.frameSize.first, 2.0 * skin.frameSize.second);
          _hasSprite = true;
          _build(std::make_unique<SpriteAnimationComponent>(
              std::move(*animation), QPointF((kEnemyWidth - size.width()) / 2, 0), size));
        } else {
          _build(std::make_unique<RectangleComponent>(
              QPointF(0, 0), QSizeF(kFallbackSide, kFallbackSide), scene_colors::red));
        }
        finishLoad();
      }));
}

void EnemyComponent::_build(std::unique_ptr<Component> visual) {
  _visual = add(std::move(visual));
  _health = addBar(*this, -15, kEnemyWidth, 8, scene_colors::red, 0.3);
  _nameText = add(std::make_unique<TextComponent>(QString::fromStdString(_enemy->name),
                                                  TextStyle{Qt::white, 12, true},
                                                  QPointF(kEnemyWidth / 2, -35), Anchor::center));
  _healthText = add(std::make_unique<TextComponent>(
      formatHealthText(_enemy->health, _enemy->maxHealth), TextStyle{Qt::white, 12, false},
      QPointF(kEnemyWidth / 2, -25), Anchor::center));
  _agility = addBar(*this, 137, kEnemyWidth, 6, scene_colors::yellow, 0.2);
  _mana = addBar(*this, 145, kEnemyWidth, 6, scene_colors::blue, 0.2);
}

void EnemyComponent::update(double) {
  setX(game()->width() - 225);
  if (!_healthText) return;
  const Enemy& enemy = *_enemy;
  _health.bar->setWidth(kEnemyWidth * clamp01(enemy.health / enemy.maxHealth));
  // 100 is every enemy's maximum agility and mana.
  _agility.bar->setWidth(kEnemyWidth * clamp01(enemy.agility / 100));
  _mana.bar->setWidth(kEnemyWidth * clamp01(enemy.mana / 100));
  refreshHealthText(*_healthText, enemy.health, enemy.maxHealth, _shownHealth, _shownMaxHealth);
}

// ------------------------------------------------------------------- scene --

IdleBattleGame::IdleBattleGame(IdleGameState& gameState, QString imagePrefix)
    : _gameState(gameState), _imagePrefix(std::move(imagePrefix)) {}

IdleBattleGame::~IdleBattleGame() = default;

void IdleBattleGame::onLoad() {
  images().setPrefix(_imagePrefix);
  // Figures are drawn at twice their frames' size: sharp on high-density
  // screens from the more detailed drawings of the sheets.
  images().setDetailWanted(2 * qApp->devicePixelRatio());
  _playerComponent = add(std::make_unique<PlayerComponent>(_gameState));
  // Tied to the game's lifetime: a scene dropped within the delay never starts.
  QTimer::singleShot(kBattleStartDelayMs, lifetimeContext(), [this] {
    if (_battleStarted) return;
    _battleStarted = true;
    _gameState.startBattle();
  });
}

void IdleBattleGame::update(double dt) {
  // The components show the model as it stood after the previous frame.
  Game::update(dt);
  _gameState.update(dt);
  _reconcileEnemy();
}

void IdleBattleGame::_reconcileEnemy() {
  const std::shared_ptr<Enemy> enemy = modelEnemy();
  if (!enemy) {
    _dropEnemyComponent();
    return;
  }
  // A new enemy is always a new object, so identity tells a replacement.
  if (_currentEnemyComponent && _currentEnemyComponent->enemy() != enemy) _dropEnemyComponent();
  if (enemy->health <= 0) {
    // Dead: no figure (a component made for it now would be removed at once).
    _dropEnemyComponent();
    return;
  }
  if (!_currentEnemyComponent) {
    _currentEnemyComponent = add(std::make_unique<EnemyComponent>(enemy));
  }
}

void IdleBattleGame::_dropEnemyComponent() {
  if (!_currentEnemyComponent) return;
  remove(_currentEnemyComponent);
  _currentEnemyComponent = nullptr;
}

}  // namespace tallowmere
