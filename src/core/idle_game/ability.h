#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/idle_game/ability_target.h"
#include "core/idle_game/json_writer.h"

namespace tallowmere {

enum class AbilityKind { normalAttack, spellAttack, heal, block };

class Ability {
 public:
  Ability(std::string name, double cooldown) : name(std::move(name)), cooldown(cooldown) {}
  virtual ~Ability() = default;

  std::string name;
  double cooldown;               // seconds of waiting after each use
  double currentCooldown = 0.0;  // seconds left; ready when not above 0

  bool isReady() const { return !(currentCooldown > 0); }

  // Starts the cooldown and executes; false (and no change) while cooling.
  bool use(AbilityTarget& user, AbilityTarget* target);
  virtual void execute(AbilityTarget& user, AbilityTarget* target) = 0;
  // Ticks the cooldown down to 0, never below. Inline: runs every frame.
  void update(double dt) {
    if (currentCooldown > 0)
      currentCooldown = currentCooldown - dt < 0 ? 0.0 : currentCooldown - dt;
  }

  virtual AbilityKind kind() const = 0;
  // "NormalAttack", "SpellAttack", "HealAbility" or "BlockAbility": the save's "type".
  virtual std::string_view className() const = 0;

  // {"type": className, "currentCooldown": real}
  void writeJson(JsonWriter& out) const;
  nlohmann::ordered_json toJson() const;
};

// Damages the target; its block absorbs first.
class NormalAttack final : public Ability {
 public:
  NormalAttack(std::string name, double cooldown, double damageMultiplier)
      : Ability(std::move(name), cooldown), damageMultiplier(damageMultiplier) {}

  double damageMultiplier;

  void execute(AbilityTarget& user, AbilityTarget* target) override;
  AbilityKind kind() const override { return AbilityKind::normalAttack; }
  std::string_view className() const override { return "NormalAttack"; }
};

// Damages the target, reduced by part of its defense (at least 1), then by its block.
class SpellAttack final : public Ability {
 public:
  SpellAttack(std::string name, double cooldown, double damageMultiplier,
              double defenseFactor = 0.5)
      : Ability(std::move(name), cooldown),
        damageMultiplier(damageMultiplier),
        defenseFactor(defenseFactor) {}

  double damageMultiplier;
  double defenseFactor;

  void execute(AbilityTarget& user, AbilityTarget* target) override;
  AbilityKind kind() const override { return AbilityKind::spellAttack; }
  std::string_view className() const override { return "SpellAttack"; }
};

// Restores the user to full health when below half.
class HealAbility final : public Ability {
 public:
  HealAbility(std::string name, double cooldown) : Ability(std::move(name), cooldown) {}

  void execute(AbilityTarget& user, AbilityTarget* target) override;
  AbilityKind kind() const override { return AbilityKind::heal; }
  std::string_view className() const override { return "HealAbility"; }
};

// Adds block points to the user; there is no cap.
class BlockAbility final : public Ability {
 public:
  BlockAbility(std::string name, double cooldown, double blockAmount = 15.0)
      : Ability(std::move(name), cooldown), blockAmount(blockAmount) {}

  double blockAmount;

  void execute(AbilityTarget& user, AbilityTarget* target) override;
  AbilityKind kind() const override { return AbilityKind::block; }
  std::string_view className() const override { return "BlockAbility"; }
};

using AbilityList = std::vector<std::unique_ptr<Ability>>;

// Pool costs, paid by the chooser before use.
inline constexpr double kHealManaCost = 15.0;
inline constexpr double kBlockAgilityCost = 8.0;
inline constexpr double kSpellManaCost = 20.0;
inline constexpr double kAttackAgilityCost = 10.0;

class AbilityFactory {
 public:
  // The set of a class name, compared ignoring ASCII case; unknown names get
  // a single "Attack".
  static AbilityList getAbilitiesForClass(std::string_view characterClass);
  // Rebuilds an ability from its saved object: name, cooldown and parameters
  // come from "type". Throws SaveFormatError naming the key under `where`.
  static std::unique_ptr<Ability> fromJson(const nlohmann::json& json,
                                           std::string_view where = "ability");
};

// The per-round choice shared by both combatants: heal when low, block when
// outmatched, spell to finish, attack, else the first ready ability if its
// pool allows. `opponent` may be absent (the player between enemies).
// Returns true when an ability was used.
bool chooseAndUseAbility(AbilityTarget& self, AbilityList& abilities, double& agility, double& mana,
                         AbilityTarget* opponent);

}  // namespace tallowmere
