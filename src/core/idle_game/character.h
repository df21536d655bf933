#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/idle_game/ability.h"
#include "core/idle_game/ability_target.h"
#include "core/idle_game/skins.h"

namespace tallowmere {

class Enemy;

// Constructor inputs of PlayerCharacter, each with its default. Members are in
// field order, so designated initializers work: {.maxHealth = 50.0, .level = 3}.
struct PlayerCharacterOptions {
  double maxHealth = 100.0;
  double attack = 10.0;
  double defense = 5.0;
  std::int64_t xp = 0;
  std::int64_t xpToLevel = 100;
  std::int64_t level = 1;
  std::int64_t strength = 10;
  std::int64_t dexterity = 10;
  std::int64_t constitution = 10;
  std::int64_t intelligence = 10;
  std::int64_t wisdom = 10;
  std::int64_t charisma = 10;
  std::string characterClass = "Standard";
  // Absent: the "Standard" set, whatever characterClass says.
  std::optional<AbilityList> abilities = std::nullopt;
  std::int64_t attackLevel = 1;
  std::int64_t defenseLevel = 1;
  std::int64_t healthLevel = 1;
  double agility = 100.0;
  double maxAgility = 100.0;
  double mana = 100.0;
  double maxMana = 100.0;
  std::vector<std::string> talentIds = {};
  bool hasPendingTalent = false;
  CharacterSkinType skin = CharacterSkinType::soldier;
};

class PlayerCharacter final : public AbilityTarget {
 public:
  using Options = PlayerCharacterOptions;

  // Stores every input unchanged (no clamping); health starts at maxHealth.
  explicit PlayerCharacter(Options options = {});

  double health;
  double maxHealth;
  double attack;
  double defense;
  double currentBlock = 0.0;
  std::int64_t xp;
  std::int64_t xpToLevel;
  std::int64_t level;
  std::int64_t strength;
  std::int64_t dexterity;
  std::int64_t constitution;
  std::int64_t intelligence;
  std::int64_t wisdom;
  std::int64_t charisma;
  std::string characterClass;
  AbilityList abilities;  // order matters for the choice of ability
  std::int64_t attackLevel;
  std::int64_t defenseLevel;
  std::int64_t healthLevel;
  double agility;
  double maxAgility;
  double mana;
  double maxMana;
  std::vector<std::string> talentIds;  // in the order taken
  bool hasPendingTalent;
  CharacterSkinType skin;

  double targetHealth() const override { return health; }
  double targetMaxHealth() const override { return maxHealth; }
  double targetAttack() const override { return attack; }
  double targetDefense() const override { return defense; }
  double targetCurrentBlock() const override { return currentBlock; }
  void setTargetCurrentBlock(double block) override { currentBlock = block; }
  // Loses amount − defense, at least 1; health stays within 0 … maxHealth.
  void takeDamage(double amount) override;
  void heal() override { health = maxHealth; }

  // One battle round's action; `enemy` may be absent.
  bool useAbilities(Enemy* enemy);
  // Per frame: cooldowns tick, agility and mana regenerate with the level.
  void updateAbilities(double dt);

  void writeJson(JsonWriter& out) const;
  nlohmann::ordered_json toJson() const;
  // Throws SaveFormatError; key paths in messages start with `where`.
  static std::unique_ptr<PlayerCharacter> fromJson(const nlohmann::json& json,
                                                   std::string_view where = "player");
};

class Enemy final : public AbilityTarget {
 public:
  Enemy(std::int64_t soulReward, double attack, double maxHealth);

  std::string name = "Shadow";
  double health;
  double maxHealth;
  double attack;
  double currentBlock = 0.0;
  std::int64_t soulReward;
  double agility = 100.0;
  double maxAgility = 100.0;
  double mana = 100.0;
  double maxMana = 100.0;
  AbilityList abilities;
  CharacterSkinType skin = CharacterSkinType::orc;

  double targetHealth() const override { return health; }
  double targetMaxHealth() const override { return maxHealth; }
  double targetAttack() const override { return attack; }
  double targetDefense() const override { return 0.0; }  // enemies have no defense
  double targetCurrentBlock() const override { return currentBlock; }
  void setTargetCurrentBlock(double block) override { currentBlock = block; }
  // Loses exactly amount; health stays within 0 … maxHealth.
  void takeDamage(double amount) override;
  void heal() override { health = maxHealth; }

  bool useAbilities(PlayerCharacter& player);
  // Regeneration grows with the soul reward; pools are capped at 100.
  void updateAbilities(double dt);
};

}  // namespace tallowmere
