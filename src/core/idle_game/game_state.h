#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/change_notifier.h"
#include "core/idle_game/character.h"
#include "core/idle_game/talent.h"

namespace tallowmere {

// The idle battle game: the player, the current enemy and the souls. Frame
// updates run the fight by themselves; listeners hear about every change.
// Single-threaded (the UI thread).
class IdleGameState : public ChangeNotifier {
 public:
  static constexpr double kRoundInterval = 1.5;  // seconds between battle rounds
  static constexpr double kBlockDecayPerSecond = 2.0;

  // No player: a new one with every default.
  explicit IdleGameState(std::unique_ptr<PlayerCharacter> player = nullptr, std::int64_t souls = 0);

  PlayerCharacter& player() { return *player_; }
  const PlayerCharacter& player() const { return *player_; }
  // Shared so that a holder comparing identities keeps the old enemy alive:
  // a new enemy is always a new object.
  const std::shared_ptr<Enemy>& enemy() const { return enemy_; }
  std::int64_t souls() const { return souls_; }
  bool isBattleActive() const { return isBattleActive_; }
  double battleTimer() const { return battleTimer_; }

  // Activates the battle (for good) and brings an enemy; queues a notification.
  void startBattle();
  // One frame of dt seconds: regeneration, block decay, and at most one
  // battle round. Queues a notification while the battle is active.
  void update(double dt);
  // Levels up while xp covers xpToLevel; notifies at once, even for 0.
  void addXp(std::int64_t amount);
  // Buys a talent with souls when one is pending, affordable and not yet
  // taken; notifies at once. A refusal changes nothing and notifies nobody.
  bool selectTalent(const Talent& talent);

  // {"player": {...}, "souls": integer}
  nlohmann::ordered_json toJson() const;
  // The same document as text, as toJson().dump() gives it, written directly
  // (the game is saved on every frame).
  std::string toJsonText() const;
  // Throws SaveFormatError (see save_format.h); the model starts inactive,
  // without an enemy.
  static std::unique_ptr<IdleGameState> fromJson(const nlohmann::json& json);

  // Experience needed after reaching `level`: round(100 × 1.5^level),
  // clamped to 100 … 999999.
  static std::int64_t xpToLevelFor(std::int64_t level);

 private:
  void _executeBattleRound();
  void _respawnPlayer();
  void _spawnNewEnemy();
  void _applyTalentEffect(const Talent& talent);

  std::unique_ptr<PlayerCharacter> player_;
  std::shared_ptr<Enemy> enemy_;
  std::int64_t souls_;
  bool isBattleActive_ = false;
  double battleTimer_ = 0.0;
};

}  // namespace tallowmere
