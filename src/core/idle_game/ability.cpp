/*
 * Resolves combat abilities and decides which one a combatant spends its round on.
 * chooseAndUseAbility finds a ready ability, takes its cost from the caller's agility or mana and
 * calls Ability::use, which starts the cooldown and runs execute; the effect lands through the
 * AbilityTarget interface. Ability::use knows nothing of costs, so a caller that bypasses the
 * chooser has to pay by itself. A saved ability carries just its type and remaining cooldown;
 * AbilityFactory::fromJson supplies the rest from fixed values.
 */
#include "core/idle_game/ability.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/idle_game/save_format.h"

namespace tallowmere {

namespace {

// Block absorbs first; the rest reaches takeDamage.
void strike(AbilityTarget& target, double damage) {
  // With block 6 and damage 10, 6 is absorbed, block drops to 0 and 4 goes on to takeDamage. The
  // call is made even when nothing is left, so a player whose block took it all still loses the
  // minimum of 1.
  const double absorbed = std::min(target.targetCurrentBlock(), damage);
  target.setTargetCurrentBlock(std::max(target.targetCurrentBlock() - absorbed, 0.0));
  target.takeDamage(damage - absorbed);
}

Ability* firstReady(AbilityList& abilities, AbilityKind kind) {
  for (auto& a : abilities) {
    if (a->kind() == kind && a->isReady()) return a.get();
  }
  return nullptr;
}

}  // namespace

bool Ability::use(AbilityTarget& user, AbilityTarget* target) {
  if (!isReady()) return false;
  currentCooldown = cooldown;
  execute(user, target);
  // True means the cooldown was started, not that anything changed: the attacks, for one, return
  // early without a target.
  return true;
}

void Ability::writeJson(JsonWriter& out) const {
  out.beginObject();
  out.key("type").value(className());
  out.key("currentCooldown").value(currentCooldown);
  out.endObject();
}

nlohmann::ordered_json Ability::toJson() const { return writtenJson(*this); }

void NormalAttack::execute(AbilityTarget& user, AbilityTarget* target) {
  if (!target) return;
  strike(*target, user.targetAttack() * damageMultiplier);
}

void SpellAttack::execute(AbilityTarget& user, AbilityTarget* target) {
  if (!target) return;
  // Attack 10 with multiplier 1.0 against defense 5 gives 10 − 5 × 0.5 = 7.5 before block; a
  // player's takeDamage then subtracts the full defense as well.
  double damage = user.targetAttack() * damageMultiplier - target->targetDefense() * defenseFactor;
  // A negative damage would make the absorbed amount in strike negative and so raise the target's
  // block.
  if (damage < 1) damage = 1;
  strike(*target, damage);
}

void HealAbility::execute(AbilityTarget& user, AbilityTarget*) {
  // At half health or above nothing is restored, though use has already started the cooldown.
  if (user.targetHealth() < user.targetMaxHealth() * 0.5) user.heal();
}

void BlockAbility::execute(AbilityTarget& user, AbilityTarget*) {
  user.setTargetCurrentBlock(user.targetCurrentBlock() + blockAmount);
}

AbilityList AbilityFactory::getAbilitiesForClass(std::string_view characterClass) {
  std::string lower(characterClass);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  AbilityList list;
  // List order matters: it settles which ready ability the fallback of chooseAndUseAbility
  // considers.
  if (lower == "standard" || lower == "warrior") {
    list.push_back(std::make_unique<NormalAttack>("Attack", 1.5, 1.0));
    list.push_back(std::make_unique<BlockAbility>("Block", 4.0, 15.0));
    list.push_back(std::make_unique<HealAbility>("Heal", 8.0));
  } else if (lower == "mage") {
    list.push_back(std::make_unique<SpellAttack>("Spell", 2.0, 1.5, 0.5));
    list.push_back(std::make_unique<NormalAttack>("Attack", 2.5, 0.7));
    list.push_back(std::make_unique<HealAbility>("Heal", 6.0));
  } else if (lower == "shadow" || lower == "enemy") {
    list.push_back(std::make_unique<NormalAttack>("Attack", 2.0, 1.0));
    list.push_back(std::make_unique<SpellAttack>("Spell", 4.0, 1.0, 0.5));
  } else {
    list.push_back(std::make_unique<NormalAttack>("Attack", 1.5, 1.0));
  }
  return list;
}

std::unique_ptr<Ability> AbilityFactory::fromJson(const nlohmann::json& json,
                                                  std::string_view where) {
  if (!json.is_object()) save::fail(where, "", "expected an object");
  const std::optional<std::string> type = save::readText(json, "type", where);
  // type is dereferenced below, so this relies on fail not returning.
  if (!type) save::fail(where, "type", "missing");

  // The parameters come from the type, not from the character's class set.
  std::unique_ptr<Ability> ability;
  // A mage's spell, created with cooldown 2.0 and multiplier 1.5, comes back from a save with 3.0
  // and 1.2.
  if (*type == "SpellAttack") {
    ability = std::make_unique<SpellAttack>("Spell", 3.0, 1.2, 0.5);
  } else if (*type == "HealAbility") {
    ability = std::make_unique<HealAbility>("Heal", 5.0);
  } else if (*type == "BlockAbility") {
    ability = std::make_unique<BlockAbility>("Block", 4.0, 15.0);
  } else {
    // Unknown type names also end up here and become a normal attack instead of an error.
    ability = std::make_unique<NormalAttack>("Attack", 1.5, 1.0);
  }
  ability->currentCooldown = save::readReal(json, "currentCooldown", where, 0.0);
  return ability;
}

// agility and mana are references because AbilityTarget gives no access to the pools. A rule whose
// ability is missing or cooling falls through to the next, as rules 1 and 2 do for the Shadow set,
// which has neither heal nor block.
bool chooseAndUseAbility(AbilityTarget& self, AbilityList& abilities, double& agility, double& mana,
                         AbilityTarget* opponent) {
  // 1. Heal when low.
  if (self.targetHealth() < 0.35 * self.targetMaxHealth() && mana >= kHealManaCost) {
    if (Ability* heal = firstReady(abilities, AbilityKind::heal)) {
      // firstReady has checked the cooldown, so use cannot refuse after the cost is paid.
      mana -= kHealManaCost;
      heal->use(self, nullptr);
      return true;
    }
  }
  // 2. Block when outmatched.
  if (opponent && opponent->targetAttack() > self.targetDefense() &&
      self.targetCurrentBlock() < 10 && agility >= kBlockAgilityCost) {
    if (Ability* block = firstReady(abilities, AbilityKind::block)) {
      agility -= kBlockAgilityCost;
      block->use(self, nullptr);
      return true;
    }
  }
  // 3. Spell to finish.
  if (opponent && opponent->targetHealth() < 0.3 * opponent->targetMaxHealth() &&
      mana >= kSpellManaCost) {
    if (Ability* spell = firstReady(abilities, AbilityKind::spellAttack)) {
      mana -= kSpellManaCost;
      spell->use(self, opponent);
      return true;
    }
  }
  // 4. Attack.
  if (agility >= kAttackAgilityCost && opponent) {
    if (Ability* attack = firstReady(abilities, AbilityKind::normalAttack)) {
      agility -= kAttackAgilityCost;
      attack->use(self, opponent);
      return true;
    }
  }
  // 5. Fallback: only the first ready ability is considered, even when it
  // cannot be paid and a later one could.
  auto it =
      std::find_if(abilities.begin(), abilities.end(), [](const auto& a) { return a->isReady(); });
  if (it == abilities.end()) return false;
  Ability& chosen = **it;
  switch (chosen.kind()) {
    case AbilityKind::spellAttack:
      if (mana >= kSpellManaCost && opponent) {
        mana -= kSpellManaCost;
        chosen.use(self, opponent);
        return true;
      }
      return false;
    case AbilityKind::normalAttack:
      if (agility >= kAttackAgilityCost && opponent) {
        agility -= kAttackAgilityCost;
        chosen.use(self, opponent);
        return true;
      }
      return false;
    // Heal and block need no opponent, so a player between enemies can still use them here.
    case AbilityKind::heal:
      if (mana >= kHealManaCost) {
        mana -= kHealManaCost;
        chosen.use(self, nullptr);
        return true;
      }
      return false;
    case AbilityKind::block:
      if (agility >= kBlockAgilityCost) {
        agility -= kBlockAgilityCost;
        chosen.use(self, nullptr);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace tallowmere
