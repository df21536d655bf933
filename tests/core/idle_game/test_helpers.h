/*
 * Lets ability tests work through the base type: one helper finds an ability by name, the others
 * read a parameter off the concrete kind with a dynamic_cast.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "core/idle_game/ability.h"

namespace tallowmere::testing_helpers {

// The first match wins; a missing name throws, so a test stops there.
inline Ability& named(AbilityList& list, const std::string& name) {
  for (auto& a : list) {
    if (a->name == name) return *a;
  }
  throw std::runtime_error("no ability " + name);
}

// The kind's main parameter: damage multiplier or block amount; 0 for a heal.
inline double mainParameter(const Ability& a) {
  if (auto* n = dynamic_cast<const NormalAttack*>(&a)) return n->damageMultiplier;
  if (auto* s = dynamic_cast<const SpellAttack*>(&a)) return s->damageMultiplier;
  if (auto* b = dynamic_cast<const BlockAbility*>(&a)) return b->blockAmount;
  return 0.0;
}

// Any kind but a spell gives 0.
inline double defenseFactor(const Ability& a) {
  auto* s = dynamic_cast<const SpellAttack*>(&a);
  return s ? s->defenseFactor : 0.0;
}

}  // namespace tallowmere::testing_helpers
