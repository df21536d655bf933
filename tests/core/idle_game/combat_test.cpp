#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/idle_game/ability.h"
#include "core/idle_game/character.h"
#include "test_helpers.h"

namespace tallowmere {
namespace {

using namespace testing_helpers;

std::vector<std::string> names(const AbilityList& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a->name);
  return out;
}

TEST(Characters, Defaults) {
  PlayerCharacter p;
  EXPECT_EQ(p.health, 100.0);
  EXPECT_EQ(p.maxHealth, 100.0);
  EXPECT_EQ(p.attack, 10.0);
  EXPECT_EQ(p.defense, 5.0);
  EXPECT_EQ(p.currentBlock, 0.0);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.xp, 0);
  EXPECT_EQ(p.xpToLevel, 100);
  for (auto attr :
       {p.strength, p.dexterity, p.constitution, p.intelligence, p.wisdom, p.charisma}) {
    EXPECT_EQ(attr, 10);
  }
  EXPECT_EQ(p.attackLevel, 1);
  EXPECT_EQ(p.defenseLevel, 1);
  EXPECT_EQ(p.healthLevel, 1);
  EXPECT_EQ(p.agility, 100.0);
  EXPECT_EQ(p.maxAgility, 100.0);
  EXPECT_EQ(p.mana, 100.0);
  EXPECT_EQ(p.maxMana, 100.0);
  EXPECT_TRUE(p.talentIds.empty());
  EXPECT_FALSE(p.hasPendingTalent);
  EXPECT_EQ(p.skin, CharacterSkinType::soldier);
  EXPECT_EQ(p.characterClass, "Standard");
  EXPECT_EQ(names(p.abilities), (std::vector<std::string>{"Attack", "Block", "Heal"}));

  // The ability list follows "Standard" whatever the class says; inputs are
  // stored unclamped.
  PlayerCharacter mage({.maxHealth = 50.0, .characterClass = "mage", .agility = 150.0});
  EXPECT_EQ(names(mage.abilities), (std::vector<std::string>{"Attack", "Block", "Heal"}));
  EXPECT_EQ(mage.health, 50.0);
  EXPECT_EQ(mage.agility, 150.0);

  Enemy e(10, 10.0, 60.0);
  EXPECT_EQ(e.name, "Shadow");
  EXPECT_EQ(e.health, 60.0);
  EXPECT_EQ(e.maxHealth, 60.0);
  EXPECT_EQ(e.targetDefense(), 0.0);
  EXPECT_EQ(e.agility, 100.0);
  EXPECT_EQ(e.mana, 100.0);
  EXPECT_EQ(e.skin, CharacterSkinType::orc);
  EXPECT_EQ(names(e.abilities), (std::vector<std::string>{"Attack", "Spell"}));
}

TEST(Characters, TakeDamageAndHeal) {
  struct Case {
    bool player;
    double health, maxHealth, amount, expected;
  };
  const Case cases[] = {
      {true, 100, 100, 3, 99},                            // defense 5: at least 1
      {true, 100, 100, 0, 99},                            // a fully blocked hit still costs 1
      {true, 100, 100, 12, 93},  {true, 10, 100, 50, 0},  // never below 0
      {true, 120, 100, 6, 100},                           // never above maxHealth
      {true, 100, 100, -30, 99}, {false, 60, 60, 0, 60},  // no minimum for an enemy
      {false, 60, 60, 10, 50},   {false, 60, 60, 100, 0}, {false, 60, 60, -5, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.player ? "player" : "enemy") << " hit for " << c.amount);
    if (c.player) {
      PlayerCharacter p({.maxHealth = c.maxHealth});
      p.health = c.health;
      p.takeDamage(c.amount);
      EXPECT_EQ(p.health, c.expected);
    } else {
      Enemy e(10, 10.0, c.maxHealth);
      e.health = c.health;
      e.takeDamage(c.amount);
      EXPECT_EQ(e.health, c.expected);
    }
  }

  PlayerCharacter p;
  p.takeDamage(40);
  p.currentBlock = 7;
  p.agility = 3;
  p.heal();
  EXPECT_EQ(p.health, 100.0);
  EXPECT_EQ(p.currentBlock, 7.0);
  EXPECT_EQ(p.agility, 3.0);
}

TEST(Abilities, AttacksAgainstBlock) {
  struct Case {
    bool spell;
    bool playerTarget;
    double attack, multiplier, block, expectedBlock, expectedHealth;
  };
  const Case cases[] = {
      {false, false, 10, 1.0, 4, 0, 54},   // block absorbs 4, 6 get through
      {false, false, 10, 1.0, 15, 5, 60},  // all absorbed
      {false, true, 10, 1.0, 15, 5, 99},   // a player still loses 1
      {false, false, 10, 1.5, 0, 0, 45},
      {true, false, 0.4, 1.0, 0, 0, 59},  // raw 0.4 is raised to 1
      {true, true, 10, 1.0, 0, 0, 97.5},  // 7.5 spell damage, defense again: 2.5
      {true, true, 10, 1.0, 5, 0, 99},    // 2.5 after block, then at least 1
      {true, false, 10, 1.2, 20, 8, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.spell ? "spell " : "attack ") << c.attack << " vs block " << c.block);
    PlayerCharacter attackerPlayer({.attack = c.attack});
    Enemy attackerEnemy(10, c.attack, 60);
    PlayerCharacter targetPlayer;
    Enemy targetEnemy(10, 10, 60);
    AbilityTarget& user =
        c.playerTarget ? static_cast<AbilityTarget&>(attackerEnemy) : attackerPlayer;
    AbilityTarget& target =
        c.playerTarget ? static_cast<AbilityTarget&>(targetPlayer) : targetEnemy;
    target.setTargetCurrentBlock(c.block);
    std::unique_ptr<Ability> a;
    if (c.spell) {
      a = std::make_unique<SpellAttack>("Spell", 2, c.multiplier);
    } else {
      a = std::make_unique<NormalAttack>("Attack", 1.5, c.multiplier);
    }
    EXPECT_TRUE(a->use(user, &target));
    EXPECT_EQ(target.targetCurrentBlock(), c.expectedBlock);
    EXPECT_DOUBLE_EQ(target.targetHealth(), c.expectedHealth);
    EXPECT_EQ(a->currentCooldown, a->cooldown);
  }
}

TEST(Abilities, UseUpdateHealBlock) {
  PlayerCharacter user;
  Enemy target(10, 10, 60);

  NormalAttack cooling("Attack", 1.5, 1.0);
  cooling.currentCooldown = 0.5;
  EXPECT_FALSE(cooling.use(user, &target));
  EXPECT_EQ(cooling.currentCooldown, 0.5);
  EXPECT_EQ(target.health, 60.0);

  cooling.update(0.2);
  EXPECT_DOUBLE_EQ(cooling.currentCooldown, 0.3);
  cooling.update(1.0);  // past the end: exactly 0
  EXPECT_EQ(cooling.currentCooldown, 0.0);
  cooling.update(1.0);
  EXPECT_EQ(cooling.currentCooldown, 0.0);
  EXPECT_TRUE(cooling.use(user, nullptr));  // no target: nothing happens, cooldown starts
  EXPECT_EQ(cooling.currentCooldown, 1.5);

  HealAbility heal("Heal", 8);
  user.health = 60;
  EXPECT_TRUE(heal.use(user, nullptr));  // 60 % is not below half
  EXPECT_EQ(user.health, 60.0);
  EXPECT_EQ(heal.currentCooldown, 8.0);
  heal.currentCooldown = 0;
  user.health = 49;
  heal.use(user, nullptr);
  EXPECT_EQ(user.health, 100.0);

  // Heals only below half of the maximum, wherever the maximum lies.
  struct HealCase {
    double health, maxHealth, after;
  };
  const HealCase heals[] = {
      {50, 100, 50}, {49.99, 100, 100}, {60, 120, 60}, {59.5, 120, 120}, {0, 100, 100},
  };
  for (const HealCase& c : heals) {
    SCOPED_TRACE(testing::Message() << c.health << " of " << c.maxHealth);
    PlayerCharacter p({.maxHealth = c.maxHealth});
    p.health = c.health;
    HealAbility fresh("Heal", 8);
    EXPECT_TRUE(fresh.use(p, nullptr));
    EXPECT_EQ(p.health, c.after);
  }

  BlockAbility block("Block", 4);
  block.use(user, nullptr);
  block.currentCooldown = 0;
  block.use(user, nullptr);
  EXPECT_EQ(user.currentBlock, 30.0);  // no cap
}

TEST(Abilities, SetsByClass) {
  struct Expected {
    AbilityKind kind;
    const char* name;
    double cooldown;
    double param;  // multiplier or block amount; 0 for a heal
  };
  const std::vector<Expected> standard = {{AbilityKind::normalAttack, "Attack", 1.5, 1.0},
                                          {AbilityKind::block, "Block", 4, 15},
                                          {AbilityKind::heal, "Heal", 8, 0}};
  const std::vector<Expected> mage = {{AbilityKind::spellAttack, "Spell", 2, 1.5},
                                      {AbilityKind::normalAttack, "Attack", 2.5, 0.7},
                                      {AbilityKind::heal, "Heal", 6, 0}};
  const std::vector<Expected> shadow = {{AbilityKind::normalAttack, "Attack", 2, 1.0},
                                        {AbilityKind::spellAttack, "Spell", 4, 1.0}};
  const std::vector<Expected> other = {{AbilityKind::normalAttack, "Attack", 1.5, 1.0}};
  const std::pair<const char*, const std::vector<Expected>*> cases[] = {
      {"Standard", &standard}, {"wArRiOr", &standard}, {"MAGE", &mage}, {"Shadow", &shadow},
      {"enemy", &shadow},      {"Paladin", &other},    {"", &other},    {" mage", &other},
  };
  for (const auto& [cls, expected] : cases) {
    SCOPED_TRACE(cls);
    AbilityList list = AbilityFactory::getAbilitiesForClass(cls);
    ASSERT_EQ(list.size(), expected->size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Expected& e = (*expected)[i];
      Ability& a = *list[i];
      EXPECT_EQ(a.kind(), e.kind);
      EXPECT_EQ(a.name, e.name);
      EXPECT_EQ(a.cooldown, e.cooldown);
      EXPECT_EQ(a.currentCooldown, 0.0);
      EXPECT_EQ(mainParameter(a), e.param);
      EXPECT_EQ(defenseFactor(a), e.kind == AbilityKind::spellAttack ? 0.5 : 0.0);
    }
  }
}

// The player's five steps. Pools are read after the call.
TEST(Abilities, PlayerChoice) {
  struct Case {
    const char* what;
    std::function<void(PlayerCharacter&, Enemy&)> setup;
    bool enemyPresent;
    bool used;
    const char* started;  // ability whose cooldown started, or nullptr
    double agility, mana, enemyHealth;
  };
  const Case cases[] = {
      {"heal when low", [](PlayerCharacter& p, Enemy&) { p.health = 34; }, true, true, "Heal", 100,
       85, 60},
      {"heal just below 35 %", [](PlayerCharacter& p, Enemy&) { p.health = 34.99; }, true, true,
       "Heal", 100, 85, 60},
      {"exactly 35 % is not low: block instead", [](PlayerCharacter& p, Enemy&) { p.health = 35; },
       true, true, "Block", 92, 100, 60},
      {"35 % of a larger maximum",
       [](PlayerCharacter& p, Enemy&) {
         p.maxHealth = 200;
         p.health = 70;
       },
       true, true, "Block", 92, 100, 60},
      {"below 35 % of a larger maximum",
       [](PlayerCharacter& p, Enemy&) {
         p.maxHealth = 200;
         p.health = 69.5;
       },
       true, true, "Heal", 100, 85, 60},
      {"attack with exactly the 10 agility it costs, ahead of a ready heal",
       [](PlayerCharacter& p, Enemy& e) {
         e.attack = 5;
         p.agility = 10;
         p.abilities.clear();
         p.abilities.push_back(std::make_unique<HealAbility>("Heal", 8));
         p.abilities.push_back(std::make_unique<NormalAttack>("Attack", 1.5, 1.0));
       },
       true, true, "Attack", 0, 100, 50},
      {"just under 10 agility: no attack, and the fallback cannot pay either",
       [](PlayerCharacter& p, Enemy& e) {
         e.attack = 5;
         p.agility = 9.99;
       },
       true, false, nullptr, 9.99, 100, 60},
      {"too little mana to heal: block instead",
       [](PlayerCharacter& p, Enemy&) {
         p.health = 34;
         p.mana = 10;
       },
       true, true, "Block", 92, 10, 60},
      {"block when outmatched", [](PlayerCharacter&, Enemy&) {}, true, true, "Block", 92, 100, 60},
      {"no block against a weak enemy", [](PlayerCharacter&, Enemy& e) { e.attack = 5; }, true,
       true, "Attack", 90, 100, 50},
      {"enough block: attack", [](PlayerCharacter& p, Enemy&) { p.currentBlock = 10; }, true, true,
       "Attack", 90, 100, 50},
      {"fallback picks the ready Attack it cannot pay",
       [](PlayerCharacter& p, Enemy&) {
         p.agility = 5;
         named(p.abilities, "Block").currentCooldown = 1;
       },
       true, false, nullptr, 5, 100, 60},
      {"nothing ready",
       [](PlayerCharacter& p, Enemy&) {
         for (auto& a : p.abilities) a->currentCooldown = 1;
       },
       true, false, nullptr, 100, 100, 60},
      {"no enemy: the fallback Attack needs one", [](PlayerCharacter&, Enemy&) {}, false, false,
       nullptr, 100, 100, 60},
      {"no enemy: block through the fallback",
       [](PlayerCharacter& p, Enemy&) { named(p.abilities, "Attack").currentCooldown = 1; }, false,
       true, "Block", 92, 100, 60},
      {"no enemy: heal when low", [](PlayerCharacter& p, Enemy&) { p.health = 20; }, false, true,
       "Heal", 100, 85, 60},
      {"fallback heal at 60 %: heals nothing, costs mana",
       [](PlayerCharacter& p, Enemy&) {
         p.health = 60;
         p.abilities.clear();
         p.abilities.push_back(std::make_unique<HealAbility>("Heal", 8));
       },
       true, true, "Heal", 100, 85, 60},
      {"mage: spell to finish",
       [](PlayerCharacter& p, Enemy& e) {
         p.abilities = AbilityFactory::getAbilitiesForClass("mage");
         e.health = 17;
       },
       true, true, "Spell", 100, 80, 2},
      {"mage: spell through the fallback without agility",
       [](PlayerCharacter& p, Enemy&) {
         p.abilities = AbilityFactory::getAbilitiesForClass("mage");
         p.agility = 0;
       },
       true, true, "Spell", 0, 80, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerCharacter p;
    Enemy e(10, 10, 60);
    c.setup(p, e);
    EXPECT_EQ(p.useAbilities(c.enemyPresent ? &e : nullptr), c.used);
    for (const auto& a : p.abilities) {
      const bool started = c.started && a->name == c.started;
      EXPECT_EQ(a->currentCooldown == a->cooldown, started) << a->name;
    }
    EXPECT_EQ(p.agility, c.agility);
    EXPECT_EQ(p.mana, c.mana);
    EXPECT_DOUBLE_EQ(e.health, c.enemyHealth);
  }
}

TEST(Abilities, EnemyChoice) {
  // Shadow: attack, then spell when the player is low.
  PlayerCharacter p;
  Enemy e(10, 10, 60);
  EXPECT_TRUE(e.useAbilities(p));
  EXPECT_EQ(e.agility, 90.0);
  EXPECT_EQ(p.health, 95.0);

  p.health = 29;
  EXPECT_TRUE(e.useAbilities(p));  // attack cooling; the spell finishes: 7.5 − 5
  EXPECT_EQ(e.mana, 80.0);
  EXPECT_EQ(p.health, 26.5);
  EXPECT_FALSE(e.useAbilities(p));  // both cooling

  // An enemy given a block blocks any positive player attack (its defense is 0).
  Enemy blocker(10, 10, 60);
  blocker.abilities.push_back(std::make_unique<BlockAbility>("Block", 4));
  p.attack = 0.5;
  EXPECT_TRUE(blocker.useAbilities(p));
  EXPECT_EQ(blocker.currentBlock, 15.0);
  EXPECT_EQ(blocker.agility, 92.0);
}

TEST(Abilities, Regeneration) {
  struct Case {
    std::int64_t level;
    double agility, maxAgility, mana, maxMana, dt, expectedAgility, expectedMana;
  };
  const Case cases[] = {
      {1, 50, 100, 50, 100, 1.0, 56, 55},     {3, 50, 100, 50, 100, 0.5, 54, 53.5},
      {1, 98, 100, 99, 100, 1.0, 100, 100},    // capped
      {1, 150, 100, 120, 100, 0.0, 100, 100},  // stored above the cap: pulled back
      {1, 10, -5, 10, -5, 1.0, 0, 0},          // nonsense maxima: never below 0
  };
  for (const Case& c : cases) {
    PlayerCharacter p({.level = c.level,
                       .agility = c.agility,
                       .maxAgility = c.maxAgility,
                       .mana = c.mana,
                       .maxMana = c.maxMana});
    named(p.abilities, "Heal").currentCooldown = 0.25;
    p.updateAbilities(c.dt);
    EXPECT_DOUBLE_EQ(p.agility, c.expectedAgility);
    EXPECT_DOUBLE_EQ(p.mana, c.expectedMana);
    EXPECT_EQ(named(p.abilities, "Heal").currentCooldown, c.dt > 0 ? 0.0 : 0.25);
  }

  Enemy e(10, 10, 60);
  e.agility = 0;
  e.mana = 0;
  e.updateAbilities(1.0);
  EXPECT_DOUBLE_EQ(e.agility, 6.0);
  EXPECT_DOUBLE_EQ(e.mana, 5.0);
  Enemy rich(35, 10, 60);
  rich.agility = 0;
  rich.mana = 95;
  rich.updateAbilities(2.0);
  EXPECT_DOUBLE_EQ(rich.agility, 17.0);  // (5 + 3.5) × 2
  EXPECT_DOUBLE_EQ(rich.mana, 100.0);
}

}  // namespace
}  // namespace tallowmere
