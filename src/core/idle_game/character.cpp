/*
 * Implements the two combatants: how they take damage, act in a round, regenerate and, for the
 * player, go to and from a save. useAbilities lends a combatant's own pools to
 * chooseAndUseAbility, and the resulting strikes arrive at the other side's takeDamage.
 * updateAbilities has to run between rounds, or cooldowns would not end and spent pools would not
 * refill. PlayerCharacter::fromJson collects the saved values in an Options object and passes it
 * to the constructor, so absent keys fall back to the same defaults as a new player.
 */
#include "core/idle_game/character.h"

#include <algorithm>
#include <string>

#include "core/idle_game/save_format.h"

namespace tallowmere {

namespace {

// Bounds v to lo … hi; an empty range (a loaded maximum below 0) gives lo,
// where std::clamp would be undefined.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// Members are initialized in declaration order, so o.characterClass has already been moved from
// when the abilities are chosen; the default set must not be looked up from it here. An ability
// list that is present but empty is kept as it is.
PlayerCharacter::PlayerCharacter(Options o)
    : health(o.maxHealth),
      maxHealth(o.maxHealth),
      attack(o.attack),
      defense(o.defense),
      xp(o.xp),
      xpToLevel(o.xpToLevel),
      level(o.level),
      strength(o.strength),
      dexterity(o.dexterity),
      constitution(o.constitution),
      intelligence(o.intelligence),
      wisdom(o.wisdom),
      charisma(o.charisma),
      characterClass(std::move(o.characterClass)),
      abilities(o.abilities ? std::move(*o.abilities)
                            : AbilityFactory::getAbilitiesForClass("Standard")),
      attackLevel(o.attackLevel),
      defenseLevel(o.defenseLevel),
      healthLevel(o.healthLevel),
      agility(o.agility),
      maxAgility(o.maxAgility),
      mana(o.mana),
      maxMana(o.maxMana),
      talentIds(std::move(o.talentIds)),
      hasPendingTalent(o.hasPendingTalent),
      skin(o.skin) {}

void PlayerCharacter::takeDamage(double amount) {
  // With defense 5, an amount of 12 costs 7 health and an amount of 3 costs 1.
  const double damage = std::max(amount - defense, 1.0);
  health = clampTo(health - damage, 0.0, maxHealth);
}

// With a null enemy the choice comes down to heal or block, since both attack kinds require an
// opponent.
bool PlayerCharacter::useAbilities(Enemy* enemy) {
  return chooseAndUseAbility(*this, abilities, agility, mana, enemy);
}

void PlayerCharacter::updateAbilities(double dt) {
  for (auto& a : abilities) a->update(dt);
  // Real arithmetic: a loaded level may be any 64-bit integer.
  const double lvl = static_cast<double>(level);
  // Level 1 regains 6 agility and 5 mana per second, so the 10 agility of an attack takes about
  // 1.7 seconds. A loaded level below −5 makes the rate negative, and the lower bound then stops
  // the pool at 0.
  agility = clampTo(agility + (lvl + 5.0) * dt, 0.0, maxAgility);
  mana = clampTo(mana + (lvl + 4.0) * dt, 0.0, maxMana);
}

// Current health and block are not written; a loaded player starts with full health and no block.
// Every key here has its reader in fromJson, so the two must change together.
void PlayerCharacter::writeJson(JsonWriter& out) const {
  out.beginObject();
  out.key("maxHealth").value(maxHealth);
  out.key("attack").value(attack);
  out.key("defense").value(defense);
  out.key("attackLevel").value(attackLevel);
  out.key("defenseLevel").value(defenseLevel);
  out.key("healthLevel").value(healthLevel);
  out.key("characterClass").value(characterClass);
  out.key("abilities").beginArray();
  // Saved in list order, which fromJson keeps because the choice of ability depends on it.
  for (const auto& a : abilities) a->writeJson(out);
  out.endArray();
  out.key("xp").value(xp);
  out.key("xpToLevel").value(xpToLevel);
  out.key("level").value(level);
  out.key("strength").value(strength);
  out.key("dexterity").value(dexterity);
  out.key("constitution").value(constitution);
  out.key("intelligence").value(intelligence);
  out.key("wisdom").value(wisdom);
  out.key("charisma").value(charisma);
  out.key("agility").value(agility);
  out.key("maxAgility").value(maxAgility);
  out.key("mana").value(mana);
  out.key("maxMana").value(maxMana);
  out.key("talentIds").beginArray();
  for (const std::string& id : talentIds) out.value(id);
  out.endArray();
  out.key("hasPendingTalent").value(hasPendingTalent);
  out.key("skin").value(skinName(skin));
  out.endObject();
}

nlohmann::ordered_json PlayerCharacter::toJson() const { return writtenJson(*this); }

std::unique_ptr<PlayerCharacter> PlayerCharacter::fromJson(const nlohmann::json& json,
                                                           std::string_view where) {
  using namespace save;
  if (!json.is_object()) fail(where, "", "expected an object");

  Options o;
  // Read before the abilities, because a save without a list derives them from the class.
  if (auto cls = readText(json, "characterClass", where)) o.characterClass = std::move(*cls);

  if (const nlohmann::json* list = find(json, "abilities")) {
    if (!list->is_array()) fail(where, "abilities", "expected an array");
    AbilityList abilities;
    abilities.reserve(list->size());
    const std::string listPath = keyPath(where, "abilities");
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The index goes into the path so that an error points at the broken entry, such as the one
      // ending in [1] for the second.
      abilities.push_back(
          AbilityFactory::fromJson((*list)[i], listPath + "[" + std::to_string(i) + "]"));
    }
    o.abilities = std::move(abilities);
  } else {
    // Set here explicitly, since the constructor would give a mage without a saved list the
    // Standard set.
    o.abilities = AbilityFactory::getAbilitiesForClass(o.characterClass);
  }

  // Passing the current value of the field as the fallback keeps the defaults in one place,
  // PlayerCharacterOptions.
  o.maxHealth = readReal(json, "maxHealth", where, o.maxHealth);
  o.attack = readReal(json, "attack", where, o.attack);
  o.defense = readReal(json, "defense", where, o.defense);
  o.attackLevel = readInteger(json, "attackLevel", where, o.attackLevel);
  o.defenseLevel = readInteger(json, "defenseLevel", where, o.defenseLevel);
  o.healthLevel = readInteger(json, "healthLevel", where, o.healthLevel);
  o.xp = readInteger(json, "xp", where, o.xp);
  o.xpToLevel = readInteger(json, "xpToLevel", where, o.xpToLevel);
  o.level = readInteger(json, "level", where, o.level);
  o.strength = readInteger(json, "strength", where, o.strength);
  o.dexterity = readInteger(json, "dexterity", where, o.dexterity);
  o.constitution = readInteger(json, "constitution", where, o.constitution);
  o.intelligence = readInteger(json, "intelligence", where, o.intelligence);
  o.wisdom = readInteger(json, "wisdom", where, o.wisdom);
  o.charisma = readInteger(json, "charisma", where, o.charisma);
  o.agility = readReal(json, "agility", where, o.agility);
  o.maxAgility = readReal(json, "maxAgility", where, o.maxAgility);
  o.mana = readReal(json, "mana", where, o.mana);
  o.maxMana = readReal(json, "maxMana", where, o.maxMana);

  o.talentIds = readTextSet(json, "talentIds", where);

  o.hasPendingTalent = readBool(json, "hasPendingTalent", where, o.hasPendingTalent);
  o.skin = SkinRegistry::parse(readText(json, "skin", where));
  // Pools are not bounded at this point: agility saved above maxAgility stays so until
  // updateAbilities clamps it.
  return std::make_unique<PlayerCharacter>(std::move(o));
}

Enemy::Enemy(std::int64_t soulReward, double attack, double maxHealth)
    : health(maxHealth),
      maxHealth(maxHealth),
      attack(attack),
      soulReward(soulReward),
      abilities(AbilityFactory::getAbilitiesForClass("Shadow")) {}

// Unlike the player there is no minimum loss, so a strike fully absorbed by block costs an enemy
// nothing.
void Enemy::takeDamage(double amount) { health = clampTo(health - amount, 0.0, maxHealth); }

bool Enemy::useAbilities(PlayerCharacter& player) {
  return chooseAndUseAbility(*this, abilities, agility, mana, &player);
}

void Enemy::updateAbilities(double dt) {
  for (auto& a : abilities) a->update(dt);
  // Converted before dividing to keep the fraction: a reward of 13 gives a bonus of 1.3, hence 6.3
  // agility and 5.3 mana per second.
  const double bonus = static_cast<double>(soulReward) / 10.0;
  agility = clampTo(agility + (5.0 + bonus) * dt, 0.0, maxAgility);
  mana = clampTo(mana + (4.0 + bonus) * dt, 0.0, maxMana);
}

}  // namespace tallowmere
