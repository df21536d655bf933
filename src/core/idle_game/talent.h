#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallowmere {

enum class TalentType {
  health,
  attack,
  defense,
  agility,
  mana,
  strength,
  dexterity,
  constitution,
  intelligence,
  wisdom,
  charisma,
};

// "TalentType." followed by the value's name, e.g. "TalentType.health".
std::string toString(TalentType type);

struct Talent {
  std::string id;  // unique key, stored in the player's talentIds
  std::string name;
  std::string description;
  std::int64_t soulCost = 0;
  TalentType type = TalentType::health;
  double value = 0.0;  // amount of the main effect

  // {"id", "name", "description", "soulCost", "type", "value"}
  nlohmann::ordered_json toJson() const;
  bool operator==(const Talent&) const = default;
};

class TalentFactory {
 public:
  // The eleven talents in catalogue order; compare them by id.
  static std::vector<Talent> getAllTalents();
};

}  // namespace tallowmere
