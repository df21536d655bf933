/*
 * Plays an idle battle game step by step and checks its rules for rounds, block decay, kills,
 * revival, levels and talents. The fixture owns a queue for deferred calls, builds a fresh game
 * state with make and counts how often its listener runs. Battle steps go through update with
 * chosen seconds, and their notifications arrive only once settle drains the queue; addXp and an
 * accepted selectTalent notify at once, so those tests read the counter directly. Rare situations
 * are written straight into the player or the enemy before the next update. The last test pins the
 * talent catalogue, whose order other tests rely on.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/change_notifier.h"
#include "core/idle_game/game_state.h"
#include "test_helpers.h"

namespace tallowmere {
namespace {

using namespace testing_helpers;

class GameStateTest : public testing::Test {
 protected:
  // Runs before each test body, so the queue is in place before make builds a state whose
  // notifications it has to hold back.
  void SetUp() override { queue.install(); }

  // Calling make again destroys the earlier state, so references to its player or abilities must
  // be fetched anew. The counter is not reset here; a test that goes on counting has to call
  // settle or clear it first.
  void make(PlayerCharacter::Options options = {}, std::int64_t souls = 0) {
    state = std::make_unique<IdleGameState>(std::make_unique<PlayerCharacter>(std::move(options)),
                                            souls);
    state->addListener([this] { ++notified; });
  }
  // Listener calls once the queued notifications have run.
  int settle() {
    // Draining comes first because the queued calls are what raise the counter. The reset then
    // lets the next settle count only what happened since.
    queue.drain();
    const int n = notified;
    notified = 0;
    return n;
  }

  // Members are destroyed in reverse order of declaration, so the state goes while the queue still
  // exists. Keep the queue above it.
  ManualDeferQueue queue;
  std::unique_ptr<IdleGameState> state;
  // Raised by immediate and drained calls alike, so reading it without settle shows what has been
  // delivered so far.
  int notified = 0;
};

TEST_F(GameStateTest, NothingHappensBeforeTheBattleStarts) {
  make();
  // Two seconds is longer than the 1.5 of a round, so a timer that ran without a battle would show
  // up here.
  state->update(2.0);
  EXPECT_EQ(state->enemy(), nullptr);
  EXPECT_EQ(state->battleTimer(), 0.0);
  EXPECT_EQ(settle(), 0);

  state->startBattle();
  EXPECT_TRUE(state->isBattleActive());
  ASSERT_NE(state->enemy(), nullptr);
  EXPECT_EQ(notified, 0);  // queued, not called at once
  EXPECT_EQ(settle(), 1);
  const std::shared_ptr<Enemy> first = state->enemy();
  // Starting again keeps the same enemy object but still queues a notification, hence the second
  // count of 1.
  state->startBattle();
  EXPECT_EQ(state->enemy(), first);
  EXPECT_EQ(settle(), 1);
}

TEST_F(GameStateTest, EnemyFollowsTheUpgradeLevels) {
  struct Case {
    std::int64_t attackLevel, defenseLevel, healthLevel, soulReward;
    double attack, maxHealth;
  };
  // The rows follow the average of the three levels: attack is 8 + 2 * average, health 50 + 10 *
  // average, and the reward 10 * average cut to a whole number. Levels 2, 1, 1 average 4/3, which
  // gives 8 + 8/3 attack, 50 + 40/3 health, and 13 souls from 13.33.
  const Case cases[] = {
      {1, 1, 1, 10, 10, 60},
      {2, 1, 1, 13, 8 + 8.0 / 3, 50 + 40.0 / 3},
      {3, 3, 3, 30, 14, 80},
      {1, 2, 3, 20, 12, 70},
  };
  for (const Case& c : cases) {
    make({.attackLevel = c.attackLevel,
          .defenseLevel = c.defenseLevel,
          .healthLevel = c.healthLevel});
    state->startBattle();
    const Enemy& e = *state->enemy();
    EXPECT_EQ(e.soulReward, c.soulReward);
    // Thirds have no exact binary form, so attack and maximum health are compared with gtest's
    // small tolerance.
    EXPECT_DOUBLE_EQ(e.attack, c.attack);
    EXPECT_DOUBLE_EQ(e.maxHealth, c.maxHealth);
    EXPECT_EQ(e.health, e.maxHealth);
  }
}

TEST_F(GameStateTest, OneRoundPerIntervalAtMost) {
  make();
  state->startBattle();
  settle();
  Ability& block = named(state->player().abilities, "Block");

  // 1.25 and 0.25 are exact in binary, so their sum is exactly 1.5 and the next step lands on the
  // boundary itself.
  state->update(1.25);
  EXPECT_EQ(state->battleTimer(), 1.25);
  EXPECT_EQ(block.currentCooldown, 0.0);  // no round yet
  state->update(0.25);                    // exactly 1.5 is enough
  EXPECT_EQ(state->battleTimer(), 0.0);
  EXPECT_EQ(block.currentCooldown, 4.0);  // the player's first move blocks
  EXPECT_EQ(settle(), 2);                 // one per frame

  make();
  state->startBattle();
  state->update(3.0);  // one round, the excess dropped
  EXPECT_EQ(state->battleTimer(), 0.0);
  // The reference taken earlier belonged to the previous player, so the abilities are looked up
  // again.
  EXPECT_EQ(named(state->player().abilities, "Block").currentCooldown, 4.0);
  // A second round would have found Block on cooldown and could have used Attack. Its cooldown of
  // 0 shows that only one move was made.
  EXPECT_EQ(named(state->player().abilities, "Attack").currentCooldown, 0.0);
}

TEST_F(GameStateTest, BlockPointsDecay) {
  make();
  state->startBattle();
  PlayerCharacter& p = state->player();
  Enemy& e = *state->enemy();
  p.currentBlock = 3;
  e.currentBlock = 3;
  // Block fades by 2 points a second on both sides: 3 - 2 * 1.0 leaves 1.
  state->update(1.0);
  EXPECT_DOUBLE_EQ(p.currentBlock, 1.0);
  EXPECT_DOUBLE_EQ(e.currentBlock, 1.0);
  p.currentBlock = 0.5;
  // 0.4 seconds take 0.8 points. The player's 0.5 stops at 0 instead of going negative, and the
  // enemy's 1.0 falls to 0.2.
  state->update(0.4);  // no round yet (1.4 s)
  EXPECT_DOUBLE_EQ(p.currentBlock, 0.0);
  EXPECT_DOUBLE_EQ(e.currentBlock, 0.2);
  state->update(1.0);  // a round, in which the enemy does not block
  EXPECT_EQ(e.currentBlock, 0.0);
}

TEST_F(GameStateTest, KillingTheEnemyPaysSoulsAndBringsANewOne) {
  make();
  state->startBattle();
  settle();
  // Holding the shared pointer keeps the beaten enemy alive after the state drops it, so its
  // health can still be read and the new enemy cannot get the same address.
  const std::shared_ptr<Enemy> old = state->enemy();
  old->health = 1;
  state->player().currentBlock = 20;  // enough block: the player attacks
  state->update(1.5);

  EXPECT_EQ(old->health, 0.0);
  EXPECT_EQ(state->souls(), 10);
  ASSERT_NE(state->enemy(), nullptr);
  EXPECT_NE(state->enemy(), old);
  EXPECT_EQ(state->enemy()->health, 60.0);
  EXPECT_EQ(state->player().health, 100.0);  // the dead enemy did not strike back
  EXPECT_EQ(state->player().xp, 0);          // fighting gives no experience
  // The kill, the new enemy and the frame together cause a single listener call.
  EXPECT_EQ(settle(), 1);

  // An enemy found dead by update is replaced before anything else.
  const std::shared_ptr<Enemy> second = state->enemy();
  second->health = 0;
  state->update(0.1);
  EXPECT_NE(state->enemy(), second);
  EXPECT_EQ(state->enemy()->health, 60.0);
  EXPECT_EQ(state->souls(), 10);  // no souls for an enemy nobody defeated
}

TEST_F(GameStateTest, DefeatedPlayerIsRevivedInTheSameRound) {
  make({.xp = 30}, 40);
  state->startBattle();
  settle();
  PlayerCharacter& p = state->player();
  // With 1 health left, the smallest hit defeats the player. Of the 50 block, decay takes only 3
  // in 1.5 seconds, so plenty remains against the hit, and cooldowns of 100 keep the player from
  // blocking, healing or attacking first.
  p.health = 1;
  p.mana = 0;
  p.currentBlock = 50;
  for (auto& a : p.abilities) a->currentCooldown = 100;  // the player does nothing
  // A plain reference is enough because this enemy has to outlive the round; the address
  // comparison below checks that it was not replaced.
  Enemy& e = *state->enemy();
  state->update(1.5);

  // The enemy's spell was fully blocked, yet a hit always costs 1.
  EXPECT_EQ(e.mana, 80.0);
  // Revival restores full health and clears the block, but souls and experience keep their
  // starting 40 and 30.
  EXPECT_EQ(p.health, 100.0);
  EXPECT_EQ(p.currentBlock, 0.0);
  EXPECT_EQ(state->souls(), 40);
  EXPECT_EQ(p.xp, 30);
  EXPECT_EQ(state->enemy().get(), &e);
  EXPECT_EQ(settle(), 2);  // the revival's and the frame's
}

TEST_F(GameStateTest, ExperienceAndLevels) {
  struct Case {
    std::int64_t amount, level, xp, xpToLevel;
    double maxHealth;
    bool pending;
  };
  // Leftover experience counts towards the next level. With 400, the first two levels cost 100 and
  // 225, which leaves 75 of the 338 needed at level 3. With 1000, the costs 100, 225 and 338 leave
  // 337 at level 4. Each level gained adds 5 to the three maximums.
  const Case cases[] = {
      {0, 1, 0, 100, 100, false},   {99, 1, 99, 100, 100, false},   {100, 2, 0, 225, 105, true},
      {400, 3, 75, 338, 110, true}, {1000, 4, 337, 506, 115, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    make();
    state->player().health = 50;
    state->addXp(c.amount);
    EXPECT_EQ(notified, 1);  // at once, even for 0
    const PlayerCharacter& p = state->player();
    EXPECT_EQ(p.level, c.level);
    EXPECT_EQ(p.xp, c.xp);
    EXPECT_EQ(p.xpToLevel, c.xpToLevel);
    EXPECT_EQ(p.hasPendingTalent, c.pending);
    EXPECT_EQ(p.maxHealth, c.maxHealth);
    EXPECT_EQ(p.maxAgility, c.maxHealth);
    EXPECT_EQ(p.maxMana, c.maxHealth);
    // A level-up refills health to the new maximum; without one it stays at the 50 set above.
    // Agility is not refilled, only its maximum grows.
    EXPECT_EQ(p.health, c.pending ? c.maxHealth : 50.0);
    EXPECT_EQ(p.agility, 100.0);
    EXPECT_EQ(p.attack, 10.0);
    EXPECT_EQ(p.strength, 10);
    // addXp calls the listener directly, so nothing needs draining and the counter is cleared by
    // hand for the next row.
    notified = 0;
  }

  // The rows fit 100 * 1.5^level, rounded and held between 100 and 999999. Level 3 gives 337.5,
  // which becomes 338; level 23 would give about 1122274 and is capped; level -50 is lifted to
  // 100.
  const std::pair<std::int64_t, std::int64_t> table[] = {
      {2, 225},  {3, 338},   {4, 506},     {5, 759},     {6, 1139},     {7, 1709}, {8, 2563},
      {9, 3844}, {10, 5767}, {22, 748183}, {23, 999999}, {100, 999999}, {0, 100},  {-50, 100},
  };
  for (auto [level, xp] : table) EXPECT_EQ(IdleGameState::xpToLevelFor(level), xp) << level;
}

TEST_F(GameStateTest, AbsurdLoadedExperienceStaysBounded) {
  using Limits = std::numeric_limits<std::int64_t>;
  struct Case {
    const char* what;
    std::int64_t xp, xpToLevel, level, amount;
    // An expected value of -1 means that the row does not pin that result; the bound checked at
    // the end of the loop still applies.
    std::int64_t expectedLevel, expectedXp;
  };
  // A cost of 0 counts as 1, so 10 experience buys level 2 and leaves 9, less than the 225 needed
  // next. At level 30 the cost already sits at its cap, so the levels gained are a division by
  // 999999 and the rest is the remainder. Sums stop at the 64-bit maximum, since signed overflow
  // is undefined in C++.
  const Case cases[] = {
      // A level costs at least 1: no free level, and no experience gained by leveling.
      {"xpToLevel 0", 0, 0, 1, 0, 1, 0},
      {"xpToLevel 0, then 10", 0, 0, 1, 10, 2, 9},
      {"xpToLevel negative", 0, -1000, 1, 5, 2, 4},
      // Huge amounts finish at once instead of looping once per level.
      {"huge xp at the cap", Limits::max() - 5, 999999, 30, 0, 30 + (Limits::max() - 5) / 999999,
       (Limits::max() - 5) % 999999},
      {"xp saturates", Limits::max() - 5, 999999, 30, 10, 30 + Limits::max() / 999999,
       Limits::max() % 999999},
      {"level saturates", Limits::max(), 100, Limits::max() - 2, 0, Limits::max(), -1},
      {"from far below level 1", Limits::max(), 100, Limits::min(), 0, -1, -1},
      {"negative amount", 50, 100, 1, Limits::min(), 1, Limits::min() + 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make({.xp = c.xp, .xpToLevel = c.xpToLevel, .level = c.level});
    state->addXp(c.amount);
    const PlayerCharacter& p = state->player();
    if (c.expectedLevel != -1) {
      EXPECT_EQ(p.level, c.expectedLevel);
    }
    if (c.expectedXp != -1) {
      EXPECT_EQ(p.xp, c.expectedXp);
    }
    // No experience may be left that could still pay for a level. The lower bound of 1 covers the
    // row that gains no level and so keeps its xpToLevel of 0.
    EXPECT_LT(p.xp, std::max<std::int64_t>(p.xpToLevel, 1));
  }
}

TEST_F(GameStateTest, TalentPurchaseRefusals) {
  // Index 7 depends on the catalogue's order, so the id is checked before the cases rely on it.
  const Talent weapon = TalentFactory::getAllTalents()[7];
  ASSERT_EQ(weapon.id, "attack_mastery");
  struct Case {
    const char* what;
    bool pending;
    std::int64_t souls;
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {"nothing pending", false, 1000, {}},
      {"one soul short", true, 149, {}},
      {"already taken", true, 1000, {"attack_mastery"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make({.talentIds = c.taken, .hasPendingTalent = c.pending}, c.souls);
    // Comparing whole save texts catches a change to any saved field, not just to souls or
    // talents.
    const std::string before = state->toJson().dump();
    EXPECT_FALSE(state->selectTalent(weapon));
    EXPECT_EQ(state->toJson().dump(), before);
    EXPECT_EQ(notified, 0);
  }

  // 150 is exactly the price, so a balance equal to the cost must be enough, and attack goes from
  // 10 to 18.
  make({.hasPendingTalent = true}, 150);
  EXPECT_TRUE(state->selectTalent(weapon));
  EXPECT_EQ(state->souls(), 0);
  EXPECT_EQ(state->player().attack, 18.0);
  EXPECT_EQ(state->player().talentIds, std::vector<std::string>{"attack_mastery"});
  EXPECT_FALSE(state->player().hasPendingTalent);
  EXPECT_EQ(notified, 1);  // at once
  // The next one needs a new level-up.
  EXPECT_FALSE(state->selectTalent(TalentFactory::getAllTalents()[0]));
}

TEST_F(GameStateTest, TalentEffects) {
  // health is the expected final value. The other numbers are added to a new player's figures: 100
  // for the maximums, 10 for attack and the attributes, 5 for defense.
  struct Delta {
    const char* id;
    double maxHealth, health, attack, defense, maxAgility, maxMana;
    std::int64_t str, dex, con, intel, wis, cha;
  };
  // From 80 of 100 health: the health talents refill to the new maximum.
  const Delta cases[] = {
      {"strength_boost", 0, 80, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0},
      {"dexterity_boost", 0, 80, 0, 0, 10, 0, 0, 2, 0, 0, 0, 0},
      {"constitution_boost", 30, 130, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
      {"intelligence_boost", 0, 80, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0},
      {"wisdom_boost", 0, 80, 0, 5, 0, 0, 0, 0, 0, 0, 2, 0},
      {"charisma_boost", 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
      {"health_mastery", 50, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"attack_mastery", 0, 80, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"defense_mastery", 0, 80, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0},
      {"agility_mastery", 0, 80, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0},
      {"mana_mastery", 0, 80, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0},
  };
  const std::vector<Talent> all = TalentFactory::getAllTalents();
  // Rows and talents are paired by position, so the sizes must agree before the loop indexes into
  // both.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Delta& d = cases[i];
    const Talent& t = all[i];
    SCOPED_TRACE(d.id);
    ASSERT_EQ(t.id, d.id);
    // The balance equals the price, so 0 souls afterwards shows that exactly the cost was taken.
    make({.hasPendingTalent = true}, t.soulCost);
    PlayerCharacter& p = state->player();
    p.health = 80;
    ASSERT_TRUE(state->selectTalent(t));
    EXPECT_EQ(state->souls(), 0);
    EXPECT_EQ(p.maxHealth, 100 + d.maxHealth);
    EXPECT_EQ(p.health, d.health);
    EXPECT_EQ(p.attack, 10 + d.attack);
    EXPECT_EQ(p.defense, 5 + d.defense);
    EXPECT_EQ(p.maxAgility, 100 + d.maxAgility);
    EXPECT_EQ(p.agility, 100.0);  // pools fill through regeneration
    EXPECT_EQ(p.maxMana, 100 + d.maxMana);
    EXPECT_EQ(p.mana, 100.0);
    EXPECT_EQ(p.strength, 10 + d.str);
    EXPECT_EQ(p.dexterity, 10 + d.dex);
    EXPECT_EQ(p.constitution, 10 + d.con);
    EXPECT_EQ(p.intelligence, 10 + d.intel);
    EXPECT_EQ(p.wisdom, 10 + d.wis);
    EXPECT_EQ(p.charisma, 10 + d.cha);
    // Soul rewards never depend on talents.
    state->startBattle();
    EXPECT_EQ(state->enemy()->soulReward, 10);
  }

  // The whole value of an attribute talent is cut towards zero.
  make({.hasPendingTalent = true}, 0);
  // -2.9 is cut to -2, so wisdom goes from 10 to 8, where rounding down would give 7. The defense
  // bonus is still the fixed 5, which takes 5 to 10.
  EXPECT_TRUE(state->selectTalent({"odd", "Odd", "", 0, TalentType::wisdom, -2.9}));
  EXPECT_EQ(state->player().wisdom, 8);
  EXPECT_EQ(state->player().defense, 10.0);
}

TEST(Talents, Catalogue) {
  using T = TalentType;
  // The order counts as much as the content, because tests above pick talents by index.
  const Talent expected[] = {
      {"strength_boost", "Strength Training", "+2 Strength, +3 Attack", 100, T::strength, 2.0},
      {"dexterity_boost", "Agility Training", "+2 Dexterity, +10 Max Agility", 100, T::dexterity,
       2.0},
      {"constitution_boost", "Endurance Training", "+2 Constitution, +30 Max Health", 100,
       T::constitution, 2.0},
      {"intelligence_boost", "Mental Discipline", "+2 Intelligence, +20 Max Mana", 100,
       T::intelligence, 2.0},
      {"wisdom_boost", "Inner Wisdom", "+2 Wisdom, +5 Defense", 100, T::wisdom, 2.0},
      {"charisma_boost", "Force of Personality", "+2 Charisma, +15% Soul Rewards", 100, T::charisma,
       2.0},
      {"health_mastery", "Fortitude", "+50 Max Health", 150, T::health, 50.0},
      {"attack_mastery", "Weapon Mastery", "+8 Attack", 150, T::attack, 8.0},
      {"defense_mastery", "Iron Skin", "+6 Defense", 150, T::defense, 6.0},
      {"agility_mastery", "Swift Reflexes", "+30 Max Agility", 150, T::agility, 30.0},
      {"mana_mastery", "Arcane Reserve", "+40 Max Mana", 150, T::mana, 40.0},
  };
  const std::vector<Talent> all = TalentFactory::getAllTalents();
  ASSERT_EQ(all.size(), std::size(expected));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(all[i].id, expected[i].id);
    EXPECT_EQ(all[i].name, expected[i].name);
    EXPECT_EQ(all[i].description, expected[i].description);
    EXPECT_EQ(all[i].soulCost, expected[i].soulCost);
    EXPECT_EQ(all[i].type, expected[i].type);
    EXPECT_EQ(all[i].value, expected[i].value);
  }
  // The text comparison also fixes the key order, the real form 2.0 of a whole value and the
  // type's full text.
  EXPECT_EQ(
      all[5].toJson().dump(),
      R"({"id":"charisma_boost","name":"Force of Personality","description":"+2 Charisma, +15% Soul Rewards","soulCost":100,"type":"TalentType.charisma","value":2.0})");

  // toJson writes these texts for the type, so changing one changes the JSON of its talents.
  const std::pair<T, const char*> texts[] = {
      {T::health, "TalentType.health"},
      {T::attack, "TalentType.attack"},
      {T::defense, "TalentType.defense"},
      {T::agility, "TalentType.agility"},
      {T::mana, "TalentType.mana"},
      {T::strength, "TalentType.strength"},
      {T::dexterity, "TalentType.dexterity"},
      {T::constitution, "TalentType.constitution"},
      {T::intelligence, "TalentType.intelligence"},
      {T::wisdom, "TalentType.wisdom"},
      {T::charisma, "TalentType.charisma"},
  };
  for (const auto& [type, text] : texts) EXPECT_EQ(toString(type), text);
}

}  // namespace
}  // namespace tallowmere
