/*
 * Gives talent types their text form, talents their JSON form, and builds the fixed talent
 * catalogue. Talent::toJson() writes the type through toString(), so changing a spelling there
 * also changes the JSON. The catalogue is built anew on each call, so a caller may alter its copy
 * without affecting others.
 */
#include "core/idle_game/talent.h"

namespace tallowmere {

std::string toString(TalentType type) {
  // Stays in effect for a value outside the enumerators, which matches no case below.
  const char* name = "health";
  switch (type) {
    case TalentType::health:
      name = "health";
      break;
    case TalentType::attack:
      name = "attack";
      break;
    case TalentType::defense:
      name = "defense";
      break;
    case TalentType::agility:
      name = "agility";
      break;
    case TalentType::mana:
      name = "mana";
      break;
    case TalentType::strength:
      name = "strength";
      break;
    case TalentType::dexterity:
      name = "dexterity";
      break;
    case TalentType::constitution:
      name = "constitution";
      break;
    case TalentType::intelligence:
      name = "intelligence";
      break;
    case TalentType::wisdom:
      name = "wisdom";
      break;
    case TalentType::charisma:
      name = "charisma";
      break;
  }
  return std::string("TalentType.") + name;
}

nlohmann::ordered_json Talent::toJson() const {
  // An ordered object keeps insertion order, so the order of these assignments is the order of the
  // keys in the text.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = id;
  j["name"] = name;
  j["description"] = description;
  j["soulCost"] = soulCost;
  j["type"] = toString(type);
  j["value"] = value;
  return j;
}

// The fields are positional: id, name, description, soulCost, type, value. The number in value
// covers only the first effect: strength_boost has 2.0 for "+2 Strength", while its "+3 Attack"
// stands only in the description. Descriptions are plain text and do not follow a changed value.
// Ids are what a player's taken talents are stored by, so renaming one cuts its link to existing
// saves.
std::vector<Talent> TalentFactory::getAllTalents() {
  return {
      {"strength_boost", "Strength Training", "+2 Strength, +3 Attack", 100, TalentType::strength,
       2.0},
      {"dexterity_boost", "Agility Training", "+2 Dexterity, +10 Max Agility", 100,
       TalentType::dexterity, 2.0},
      {"constitution_boost", "Endurance Training", "+2 Constitution, +30 Max Health", 100,
       TalentType::constitution, 2.0},
      {"intelligence_boost", "Mental Discipline", "+2 Intelligence, +20 Max Mana", 100,
       TalentType::intelligence, 2.0},
      {"wisdom_boost", "Inner Wisdom", "+2 Wisdom, +5 Defense", 100, TalentType::wisdom, 2.0},
      {"charisma_boost", "Force of Personality", "+2 Charisma, +15% Soul Rewards", 100,
       TalentType::charisma, 2.0},
      {"health_mastery", "Fortitude", "+50 Max Health", 150, TalentType::health, 50.0},
      {"attack_mastery", "Weapon Mastery", "+8 Attack", 150, TalentType::attack, 8.0},
      {"defense_mastery", "Iron Skin", "+6 Defense", 150, TalentType::defense, 6.0},
      {"agility_mastery", "Swift Reflexes", "+30 Max Agility", 150, TalentType::agility, 30.0},
      {"mana_mastery", "Arcane Reserve", "+40 Max Mana", 150, TalentType::mana, 40.0},
  };
}

}  // namespace tallowmere
