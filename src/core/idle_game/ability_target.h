#pragma once

namespace tallowmere {

// What an ability may read and change on a combatant. The combatants keep
// their values in public fields named health, attack, ...; these readers
// carry other names so that the fields can keep theirs.
class AbilityTarget {
 public:
  virtual ~AbilityTarget() = default;

  virtual double targetHealth() const = 0;
  virtual double targetMaxHealth() const = 0;
  virtual double targetAttack() const = 0;
  virtual double targetDefense() const = 0;  // 0 for an enemy
  virtual double targetCurrentBlock() const = 0;
  virtual void setTargetCurrentBlock(double block) = 0;

  virtual void takeDamage(double amount) = 0;
  // Back to full health; nothing else changes.
  virtual void heal() = 0;
};

}  // namespace tallowmere
