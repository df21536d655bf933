/*
 * Drives the idle battle and the player's progress. After startBattle, the caller feeds frame
 * times to update, which regenerates both sides, lets block decay and plays a round whenever the
 * timer fills. Won rounds bring souls, addXp turns experience into levels and a pending talent,
 * and selectTalent spends both souls and that pending choice. Saves hold the player and the souls;
 * the enemy, the round timer and the active flag start afresh after loading.
 */
#include "core/idle_game/game_state.h"

#include <algorithm>
#include <cmath>

#include "core/idle_game/saturating.h"
#include "core/idle_game/save_format.h"

namespace tallowmere {

namespace {

constexpr std::int64_t kMinXpToLevel = 100;
// kFirstCappedLevel depends on this and on the formula in xpToLevelFor: level 22 still costs
// 748183, level 23 would cost 1122274 and is capped.
constexpr std::int64_t kMaxXpToLevel = 999999;
// From this level on every level costs kMaxXpToLevel (100 × 1.5^23 > 999999).
constexpr std::int64_t kFirstCappedLevel = 23;

constexpr double kLevelUpGain = 5.0;  // maxHealth, maxAgility and maxMana per level

}  // namespace

// A null player is replaced by a default one because the methods below dereference player_ without
// a check.
IdleGameState::IdleGameState(std::unique_ptr<PlayerCharacter> player, std::int64_t souls)
    : player_(player ? std::move(player) : std::make_unique<PlayerCharacter>()), souls_(souls) {}

std::int64_t IdleGameState::xpToLevelFor(std::int64_t level) {
  // Level 2 gives 100 × 1.5² = 225. Clamping happens on the real value, before the cast, because a
  // huge level makes pow infinite and converting that to an integer is undefined.
  const double raw = std::round(100.0 * std::pow(1.5, static_cast<double>(level)));
  return static_cast<std::int64_t>(
      std::clamp(raw, static_cast<double>(kMinXpToLevel), static_cast<double>(kMaxXpToLevel)));
}

void IdleGameState::startBattle() {
  isBattleActive_ = true;
  // An enemy that is already there is kept, so calling this again does not restart the fight.
  if (!enemy_) _spawnNewEnemy();
  queueNotification();
}

void IdleGameState::update(double dt) {
  if (!isBattleActive_) return;
  if (!enemy_ || enemy_->health <= 0) _spawnNewEnemy();

  // Ticked before the round, so an ability whose cooldown ends in this frame can be used in it.
  player_->updateAbilities(dt);
  if (enemy_) enemy_->updateAbilities(dt);

  const double decay = kBlockDecayPerSecond * dt;
  if (player_->currentBlock > 0)
    player_->currentBlock = std::max(player_->currentBlock - decay, 0.0);
  if (enemy_ && enemy_->currentBlock > 0) {
    enemy_->currentBlock = std::max(enemy_->currentBlock - decay, 0.0);
  }

  // At most one round per frame; the excess over the interval is dropped.
  battleTimer_ += dt;
  if (battleTimer_ >= kRoundInterval) {
    battleTimer_ = 0.0;
    _executeBattleRound();
  }
  queueNotification();
}

void IdleGameState::_executeBattleRound() {
  if (!enemy_ || player_->health <= 0) return;
  player_->useAbilities(enemy_.get());
  if (enemy_->health > 0) {
    enemy_->useAbilities(*player_);
    // The player revives within the same round, while the enemy keeps the health it has left.
    if (player_->health <= 0) _respawnPlayer();
  } else {
    // Defeated by the player's action: it does not strike back.
    souls_ = sat::add(souls_, enemy_->soulReward);
    _spawnNewEnemy();
  }
}

// Agility, mana and cooldowns carry over from before the defeat.
void IdleGameState::_respawnPlayer() {
  player_->heal();
  player_->currentBlock = 0.0;
  queueNotification();
}

void IdleGameState::_spawnNewEnemy() {
  // As reals: the sum of three loaded 64-bit levels may not fit.
  const double a =
      (static_cast<double>(player_->attackLevel) + static_cast<double>(player_->defenseLevel) +
       static_cast<double>(player_->healthLevel)) /
      3.0;
  // Levels 1, 1 and 1 give a = 1: reward 10, attack 10 and health 60. The player's overall level
  // plays no part.
  enemy_ =
      std::make_shared<Enemy>(sat::fromReal(std::round(10.0 * a)), 2.0 * a + 8.0, 50.0 + 10.0 * a);
}

// A new player (level 1, cost 100) given 300 experience pays 100 for level 2 and keeps 200, which
// is short of the next cost of 225.
void IdleGameState::addXp(std::int64_t amount) {
  PlayerCharacter& p = *player_;
  p.xp = sat::add(p.xp, amount);
  // A level costs at least 1 experience: a loaded xpToLevel of 0 or below
  // would hand out a level for nothing and turn the subtraction into a gain.
  for (;;) {
    const std::int64_t cost = std::max<std::int64_t>(p.xpToLevel, 1);
    if (p.xp < cost) break;
    // Below level 1 and from level 23 on, every level costs the same; take
    // such a run in one step so that a huge loaded xp cannot stall here.
    std::int64_t steps = 1;
    // Several steps are taken at once just when the current cost matches the formula; a differing
    // cost, as in a new player's 100 at level 1, applies to a single level.
    if (cost == xpToLevelFor(p.level)) {
      const std::int64_t affordable = p.xp / cost;
      if (p.level >= kFirstCappedLevel) {
        steps = affordable;
      } else if (p.level < 0) {
        // From level −5, 3 affordable levels lead to −2, while 8 are cut to 5 and stop at 0.
        // Comparing with −affordable first means the lowest 64-bit level is not negated, which
        // would overflow.
        steps = p.level <= -affordable ? affordable : -p.level;  // up to level 0
      }
    }
    p.xp -= steps * cost;  // steps × cost ≤ xp
    p.level = sat::add(p.level, steps);
    p.xpToLevel = xpToLevelFor(p.level);
    // A flag, not a count: gaining several levels in one call still allows one talent.
    p.hasPendingTalent = true;
    const double gain = kLevelUpGain * static_cast<double>(steps);
    p.maxHealth += gain;
    p.health = p.maxHealth;
    // This raises the limit alone; the pool itself fills through updateAbilities.
    p.maxAgility += gain;
    p.maxMana += gain;
  }
  notifyListeners();
}

bool IdleGameState::selectTalent(const Talent& talent) {
  PlayerCharacter& p = *player_;
  // The checks come before any change, so a refused talent costs no souls and leaves the pending
  // choice open.
  if (!p.hasPendingTalent) return false;
  if (souls_ < talent.soulCost) return false;
  if (std::find(p.talentIds.begin(), p.talentIds.end(), talent.id) != p.talentIds.end()) {
    return false;
  }
  souls_ = sat::sub(souls_, talent.soulCost);
  p.talentIds.push_back(talent.id);
  p.hasPendingTalent = false;
  _applyTalentEffect(talent);
  notifyListeners();
  return true;
}

void IdleGameState::_applyTalentEffect(const Talent& talent) {
  PlayerCharacter& p = *player_;
  const std::int64_t whole = sat::fromReal(talent.value);  // cut towards zero
  switch (talent.type) {
    case TalentType::health:
      p.maxHealth += talent.value;
      p.health = p.maxHealth;
      break;
    case TalentType::attack:
      p.attack += talent.value;
      break;
    case TalentType::defense:
      p.defense += talent.value;
      break;
    case TalentType::agility:
      p.maxAgility += talent.value;
      break;
    case TalentType::mana:
      p.maxMana += talent.value;
      break;
    // For strength and the scores below, value raises the score, while the accompanying bonus is a
    // fixed amount.
    case TalentType::strength:
      p.strength = sat::add(p.strength, whole);
      p.attack += 3.0;
      break;
    case TalentType::dexterity:
      p.dexterity = sat::add(p.dexterity, whole);
      p.maxAgility += 10.0;
      break;
    case TalentType::constitution:
      p.constitution = sat::add(p.constitution, whole);
      p.maxHealth += 30.0;
      p.health = p.maxHealth;
      break;
    case TalentType::intelligence:
      p.intelligence = sat::add(p.intelligence, whole);
      p.maxMana += 20.0;
      break;
    case TalentType::wisdom:
      p.wisdom = sat::add(p.wisdom, whole);
      p.defense += 5.0;
      break;
    case TalentType::charisma:
      p.charisma = sat::add(p.charisma, whole);
      break;
  }
}

std::string IdleGameState::toJsonText() const {
  std::string text;
  text.reserve(1024);
  JsonWriter out(text);
  out.beginObject();
  out.key("player");
  player_->writeJson(out);
  out.key("souls").value(souls_);
  out.endObject();
  return text;
}

nlohmann::ordered_json IdleGameState::toJson() const {
  // Parsing the written text keeps both forms identical, with toJsonText as the one place that
  // defines the layout.
  return nlohmann::ordered_json::parse(toJsonText());
}

std::unique_ptr<IdleGameState> IdleGameState::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) save::fail("", "", "expected an object");
  const nlohmann::json* playerJson = save::find(json, "player");
  // A save without a player is read as an empty object, which yields a player with default values.
  auto player =
      PlayerCharacter::fromJson(playerJson ? *playerJson : nlohmann::json::object(), "player");
  const std::int64_t souls = save::readInteger(json, "souls", "", 0);
  return std::make_unique<IdleGameState>(std::move(player), souls);
}

}  // namespace tallowmere
