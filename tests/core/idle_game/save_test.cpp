/*
 * Checks how a game is saved to JSON and read back. The load helper parses a text and passes the
 * tree to fromJson, which fills missing or null keys with defaults and throws an error naming the
 * path of a wrongly typed one. loadSavedGame starts from the raw text instead, enforces a size
 * limit and returns null where reading fails. Health, block, the battle timer and the enemy are
 * not saved, so a loaded game starts outside battle at full health. The final test covers the skin
 * names used in saves and the sprite table behind them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/idle_game/game_state.h"
#include "core/idle_game/save_format.h"
#include "core/idle_game/skins.h"
#include "test_helpers.h"

namespace tallowmere {
namespace {

using namespace testing_helpers;

// Compared byte for byte, so key order and number form are part of the format: reals carry a
// fraction, as in 100.0, and integers do not. Current health has no key here.
const char* const kNewGame =
    R"({"player":{"maxHealth":100.0,"attack":10.0,"defense":5.0,"attackLevel":1,"defenseLevel":1,)"
    R"("healthLevel":1,"characterClass":"Standard","abilities":[)"
    R"({"type":"NormalAttack","currentCooldown":0.0},{"type":"BlockAbility","currentCooldown":0.0},)"
    R"({"type":"HealAbility","currentCooldown":0.0}],"xp":0,"xpToLevel":100,"level":1,)"
    R"("strength":10,"dexterity":10,"constitution":10,"intelligence":10,"wisdom":10,"charisma":10,)"
    R"("agility":100.0,"maxAgility":100.0,"mana":100.0,"maxMana":100.0,"talentIds":[],)"
    R"("hasPendingTalent":false,"skin":"soldier"},"souls":0})";

// Errors come out as exceptions, both from the parser and from fromJson, so tests can inspect
// them; loadSavedGame turns such failures into null.
std::unique_ptr<IdleGameState> load(const std::string& text) {
  return IdleGameState::fromJson(nlohmann::json::parse(text));
}

TEST(SaveFormat, NewGameDocument) { EXPECT_EQ(IdleGameState().toJson().dump(), kNewGame); }

TEST(SaveFormat, MissingOrNullKeysTakeTheirDefaults) {
  // The rows go from an empty document to a player whose keys are all null. The unknown key in the
  // third row is ignored and does not come back in the next save.
  const char* const docs[] = {
      "{}",
      R"({"player":null,"souls":null})",
      R"({"player":{},"unknown":[1,2]})",
      R"({"player":{"maxHealth":null,"attack":null,"defense":null,"attackLevel":null,)"
      R"("defenseLevel":null,"healthLevel":null,"characterClass":null,"abilities":null,"xp":null,)"
      R"("xpToLevel":null,"level":null,"strength":null,"dexterity":null,"constitution":null,)"
      R"("intelligence":null,"wisdom":null,"charisma":null,"agility":null,"maxAgility":null,)"
      R"("mana":null,"maxMana":null,"talentIds":null,"hasPendingTalent":null,"skin":null}})",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    auto state = load(doc);
    EXPECT_EQ(state->toJson().dump(), kNewGame);
    // Health is not in the document and starts at the maximum.
    EXPECT_EQ(state->player().health, 100.0);
    EXPECT_FALSE(state->isBattleActive());
    EXPECT_EQ(state->enemy(), nullptr);
    // Built by class, not read back: the class set's heal cooldown.
    EXPECT_EQ(state->player().abilities[2]->cooldown, 8.0);
  }
}

TEST(SaveFormat, AbilitiesRebuiltFromTheirType) {
  // Absent abilities: the class set; an empty array: none at all.
  auto mage = load(R"({"player":{"characterClass":"mage"}})");
  // The size is asserted first because the next lines index into the list.
  ASSERT_EQ(mage->player().abilities.size(), 3u);
  EXPECT_EQ(mage->player().abilities[0]->name, "Spell");
  // The mage's class set gives Spell a cooldown of 2, while a Spell rebuilt from its saved type
  // gets 3, as the rows below show.
  EXPECT_EQ(mage->player().abilities[0]->cooldown, 2.0);
  EXPECT_TRUE(load(R"({"player":{"abilities":[]}})")->player().abilities.empty());

  struct Case {
    const char* json;
    AbilityKind kind;
    const char* name;
    double cooldown, param, currentCooldown;
  };
  // Cooldown and parameter come from the type alone; only currentCooldown is read. It is not
  // limited by the cooldown, so 99.5 stays on a Heal of 5. Type names must match exactly: "Heal"
  // and "spellattack" match none and become a normal attack.
  const Case cases[] = {
      {R"({"type":"NormalAttack"})", AbilityKind::normalAttack, "Attack", 1.5, 1.0, 0},
      {R"({"type":"SpellAttack","currentCooldown":2.5})", AbilityKind::spellAttack, "Spell", 3, 1.2,
       2.5},
      {R"({"type":"HealAbility","currentCooldown":99.5})", AbilityKind::heal, "Heal", 5, 0, 99.5},
      {R"({"type":"BlockAbility","currentCooldown":null})", AbilityKind::block, "Block", 4, 15, 0},
      {R"({"type":"Heal"})", AbilityKind::normalAttack, "Attack", 1.5, 1.0, 0},
      {R"({"type":"spellattack"})", AbilityKind::normalAttack, "Attack", 1.5, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto a = AbilityFactory::fromJson(nlohmann::json::parse(c.json));
    EXPECT_EQ(a->kind(), c.kind);
    EXPECT_EQ(a->name, c.name);
    EXPECT_EQ(a->cooldown, c.cooldown);
    EXPECT_EQ(a->currentCooldown, c.currentCooldown);
    EXPECT_EQ(mainParameter(*a), c.param);
    // Of these abilities only the spell has a defense factor, 0.5.
    EXPECT_EQ(defenseFactor(*a), c.kind == AbilityKind::spellAttack ? 0.5 : 0.0);
  }
}

TEST(SaveFormat, RoundTrip) {
  AbilityList abilities = AbilityFactory::getAbilitiesForClass("mage");
  abilities[0]->currentCooldown = 1.75;
  // 0.1 + 0.2 is not the double nearest to 0.3, so the value survives only if it is written with
  // enough digits.
  abilities[2]->currentCooldown = 0.1 + 0.2;
  // Designated initializers must follow the order in which Options declares its fields. The values
  // probe the format: a real beyond the 64-bit integer range, the largest 64-bit integer, negative
  // numbers and a talent id that is not in the catalogue.
  auto player = std::make_unique<PlayerCharacter>(PlayerCharacter::Options{
      .maxHealth = 1e20,
      .attack = 0.1 + 0.2,
      .defense = -3.5,
      .xp = 42,
      .xpToLevel = 338,
      .level = 3,
      .strength = 12,
      .dexterity = -4,
      .constitution = 9223372036854775807,
      .intelligence = 0,
      .wisdom = 14,
      .charisma = 11,
      .characterClass = "mage",
      .abilities = std::move(abilities),
      .attackLevel = 2,
      .defenseLevel = 3,
      .healthLevel = 4,
      .agility = 33.25,
      .maxAgility = 115.0,
      .mana = 0.0,
      .maxMana = 140.0,
      .talentIds = {"mana_mastery", "not_a_talent", "strength_boost"},
      .hasPendingTalent = true,
      .skin = CharacterSkinType::orc,
  });
  IdleGameState state(std::move(player), 1234);
  // A started battle, one round, and changed health and block give the state things that a save
  // leaves out. The checks below show that they return to their starting values.
  state.startBattle();
  state.update(1.5);
  state.player().health = 40;
  state.player().currentBlock = 7;
  drainDeferred();

  const std::string text = state.toJson().dump();
  auto loaded = load(text);
  // Saving the loaded game must give the same text, which covers every saved field at once,
  // including the unknown talent id.
  EXPECT_EQ(loaded->toJson().dump(), text);
  const PlayerCharacter& p = loaded->player();
  EXPECT_EQ(p.health, p.maxHealth);
  EXPECT_EQ(p.currentBlock, 0.0);
  EXPECT_EQ(p.skin, CharacterSkinType::orc);
  EXPECT_EQ(p.attack, 0.1 + 0.2);
  // Compared with the live state and not with 1234, since the round played above may have changed
  // the souls.
  EXPECT_EQ(loaded->souls(), state.souls());
  EXPECT_EQ(loaded->enemy(), nullptr);
  EXPECT_FALSE(loaded->isBattleActive());
  EXPECT_EQ(loaded->battleTimer(), 0.0);
  ASSERT_EQ(p.abilities.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.abilities[i]->kind(), state.player().abilities[i]->kind());
    EXPECT_EQ(p.abilities[i]->currentCooldown, state.player().abilities[i]->currentCooldown);
  }
  // The mage's spell comes back with the parameters of its type.
  EXPECT_EQ(p.abilities[0]->cooldown, 3.0);
  // The cast to a reference throws if the ability has another type, so a wrong rebuild fails the
  // test here. The multiplier 1.2 belongs to the type, like the cooldown of 3 above.
  EXPECT_EQ(dynamic_cast<const SpellAttack&>(*p.abilities[0]).damageMultiplier, 1.2);
}

TEST(SaveFormat, WrongTypesFailAsAWhole) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message starts with the path of the first wrong value, with list positions counted from
  // 0. Numbers are strict both ways: 5.0 is no integer and 100 is no real. 9223372036854775808 is
  // one above the 64-bit signed maximum, so it is an integer but out of range. A null key
  // elsewhere takes a default, but a null type counts as missing and a null inside talentIds is
  // refused.
  const Case cases[] = {
      {"[]", "document: expected an object"},
      {"null", "document: expected an object"},
      {R"({"souls":5.0})", "souls: expected an integer"},
      {R"({"souls":"5"})", "souls: expected an integer"},
      {R"({"souls":9223372036854775808})", "souls: integer out of range"},
      {R"({"souls":18446744073709551615})", "souls: integer out of range"},
      {R"({"souls":-9223372036854775809})", "souls: expected an integer"},  // parsed as a real
      {R"({"player":[]})", "player: expected an object"},
      {R"({"player":{"maxHealth":100}})", "player.maxHealth: expected a real number"},
      {R"({"player":{"agility":"100.0"}})", "player.agility: expected a real number"},
      {R"({"player":{"xp":1.5}})", "player.xp: expected an integer"},
      {R"({"player":{"level":true}})", "player.level: expected an integer"},
      {R"({"player":{"characterClass":5}})", "player.characterClass: expected text"},
      {R"({"player":{"abilities":{}}})", "player.abilities: expected an array"},
      {R"({"player":{"abilities":[{"type":"HealAbility"},1]}})",
       "player.abilities[1]: expected an object"},
      {R"({"player":{"abilities":[{}]}})", "player.abilities[0].type: missing"},
      {R"({"player":{"abilities":[{"type":null}]}})", "player.abilities[0].type: missing"},
      {R"({"player":{"abilities":[{"type":7}]}})", "player.abilities[0].type: expected text"},
      {R"({"player":{"abilities":[{"type":"HealAbility","currentCooldown":0}]}})",
       "player.abilities[0].currentCooldown: expected a real number"},
      {R"({"player":{"talentIds":"strength_boost"}})", "player.talentIds: expected an array"},
      {R"({"player":{"talentIds":["a",null]}})", "player.talentIds[1]: expected text"},
      {R"({"player":{"hasPendingTalent":1}})", "player.hasPendingTalent: expected true or false"},
      {R"({"player":{"skin":0}})", "player.skin: expected text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      load(c.json);
      // Reached only if load did not throw. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "read succeeded";
    } catch (const SaveFormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SaveFormat, ExtremeButWellTypedValuesLoad) {
  // Loading checks types and the 64-bit range, not whether a value makes sense: a negative maximum
  // health or a level cost of 0 is kept as it stands. addXp therefore has to cope with such
  // numbers.
  auto state =
      load(R"({"souls":9223372036854775807,"player":{"xp":-9223372036854775808,"xpToLevel":0,)"
           R"("level":9223372036854775807,"maxHealth":-5.0,"agility":1e308,"skin":"Orc"}})");
  EXPECT_EQ(state->souls(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(state->player().xp, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(state->player().maxHealth, -5.0);
  // Health is copied from the maximum even when that is negative.
  EXPECT_EQ(state->player().health, -5.0);
  // "Orc" with a capital is not a known name, so the skin falls back to soldier without an error.
  EXPECT_EQ(state->player().skin, CharacterSkinType::soldier);
}

// Taken talents are a set: a hand-made save that repeats ids loads each once,
// so the game neither buys a talent twice nor carries the repeats along.
TEST(SaveFormat, RepeatedTalentIdsLoadOnce) {
  // The first occurrence of each id keeps its place, so a, b, a, a becomes a, b.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"(["a","b","a","a"])", {"a", "b"}},
      {R"(["strength_boost","mana_mastery","strength_boost"])", {"strength_boost", "mana_mastery"}},
      {R"([])", {}},
      {R"(["x"])", {"x"}},
  };
  for (const auto& [ids, expected] : cases) {
    SCOPED_TRACE(ids);
    auto state = load(std::string(R"({"player":{"talentIds":)") + ids + "}}");
    EXPECT_EQ(state->player().talentIds, expected);
  }

  // Just under the size limit for a save text: 50,000 repeats.
  std::string repeats = R"({"player":{"talentIds":[)";
  // Each id takes 16 bytes with its quotes, plus a comma after the first: 50000 * 17 - 1 = 849999
  // bytes, and 27 more for the text around the list.
  for (int i = 0; i < 50000; ++i)
    repeats += i == 0 ? R"("strength_boost")" : R"(,"strength_boost")";
  repeats += "]}}";
  ASSERT_LE(repeats.size(), kMaxSaveTextBytes);
  auto state = loadSavedGame(repeats);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->player().talentIds, std::vector<std::string>{"strength_boost"});
  // A small save shows that the repeats are really gone and will not be written again.
  EXPECT_LT(state->toJson().dump().size(), 2048u);
}

// The saved text as read at start: anything unreadable, a text over 1 MB
// among it, gives no model, and the caller starts a new game.
TEST(SaveFormat, SavedGameTextOverAMegabyteIsUnreadable) {
  const std::string game = IdleGameState().toJson().dump();
  // Blanks between JSON tokens mean nothing, so the padded text holds the same game and only its
  // size differs. The wanted size must not be below the game's own, or the unsigned subtraction
  // would wrap around.
  auto padded = [&](std::size_t size) {
    std::string text = game;
    text.insert(text.size() - 1, size - text.size(), ' ');  // blanks before the final brace
    return text;
  };
  ASSERT_NE(loadSavedGame(game), nullptr);
  // The limit itself is still accepted, and one byte more is refused.
  EXPECT_NE(loadSavedGame(padded(kMaxSaveTextBytes)), nullptr);
  EXPECT_EQ(loadSavedGame(padded(kMaxSaveTextBytes + 1)), nullptr);

  std::string distinct = R"({"player":{"talentIds":[)";
  // Every id differs, so dropping repeats could not shrink this list. The loop stops once the text
  // has passed the limit, and the closing brackets keep it well formed.
  for (int i = 0; distinct.size() <= kMaxSaveTextBytes; ++i) {
    distinct += (i == 0 ? "\"t" : ",\"t") + std::to_string(i) + "\"";
  }
  distinct += "]}}";
  EXPECT_EQ(loadSavedGame(distinct), nullptr);

  // The rows fail at different stages: text that is not JSON, JSON whose top level is not an
  // object, a wrongly typed field and a document cut off before its last brace.
  for (const char* unreadable : {"", "not json", "[]", "5", R"({"souls":5.0})", R"({"souls":1)"}) {
    EXPECT_EQ(loadSavedGame(unreadable), nullptr) << unreadable;
  }
  auto state = loadSavedGame(R"({"souls":7,"player":{"talentIds":["a","a"]}})");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->souls(), 7);
  EXPECT_EQ(state->player().talentIds, std::vector<std::string>{"a"});
}

TEST(Skins, ParseAndLookup) {
  // Names match exactly, with no trimming and no change of case. Anything else, an absent name
  // included, gives the soldier.
  const std::pair<std::optional<std::string>, CharacterSkinType> cases[] = {
      {"orc", CharacterSkinType::orc},     {"soldier", CharacterSkinType::soldier},
      {"Orc", CharacterSkinType::soldier}, {" orc", CharacterSkinType::soldier},
      {"", CharacterSkinType::soldier},    {std::nullopt, CharacterSkinType::soldier},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(SkinRegistry::parse(name), expected) << name.value_or("<none>");
  }

  // The whole table: the idle strip the scene plays and every declared sheet.
  using A = CharacterAnim;
  // Every sheet uses frames of 100 by 100, so only the path, the frame count and the step vary.
  auto sheet = [](const char* path, int frames, double step) {
    return AnimationSheet{path, {100.0f, 100.0f}, frames, step};
  };
  // The idle strip appears twice, in the record's own fields and again among the sheets, and both
  // must agree.
  const CharacterSkin soldier{
      "characters/soldier/Soldier-Idle.png",
      {100.0f, 100.0f},
      6,
      0.12,
      {{A::idle, sheet("characters/soldier/Soldier-Idle.png", 6, 0.12)},
       {A::attack1, sheet("characters/soldier/Soldier-Attack01.png", 6, 0.1)},
       {A::attack2, sheet("characters/soldier/Soldier-Attack02.png", 6, 0.1)},
       {A::attack3, sheet("characters/soldier/Soldier-Attack03.png", 9, 0.1)},
       {A::hurt, sheet("characters/soldier/Soldier-Hurt.png", 4, 0.1)},
       {A::die, sheet("characters/soldier/Soldier-Death.png", 4, 0.15)},
       {A::run, sheet("characters/soldier/Soldier-Walk.png", 8, 0.1)}}};
  // The orc declares no attack3 sheet, so code that looks one up must allow for its absence.
  const CharacterSkin orc{"characters/orc/Orc-Idle.png",
                          {100.0f, 100.0f},
                          6,
                          0.12,
                          {{A::idle, sheet("characters/orc/Orc-Idle.png", 6, 0.12)},
                           {A::run, sheet("characters/orc/Orc-Walk.png", 8, 0.1)},
                           {A::attack1, sheet("characters/orc/Orc-Attack01.png", 6, 0.1)},
                           {A::attack2, sheet("characters/orc/Orc-Attack02.png", 6, 0.1)},
                           {A::hurt, sheet("characters/orc/Orc-Hurt.png", 4, 0.1)},
                           {A::die, sheet("characters/orc/Orc-Death.png", 4, 0.15)}}};
  const std::pair<CharacterSkinType, const CharacterSkin*> skins[] = {
      {CharacterSkinType::soldier, &soldier},
      {CharacterSkinType::orc, &orc},
  };
  for (const auto& [type, expected] : skins) {
    SCOPED_TRACE(std::string(skinName(type)));
    EXPECT_EQ(SkinRegistry::skinFor(type), *expected);
    EXPECT_EQ(SkinRegistry::skinFor(type), *expected);  // a new, equal record each time
    // The saved name must lead back to the same skin, otherwise a save would load with another
    // one.
    EXPECT_EQ(SkinRegistry::parse(std::string(skinName(type))), type);
  }
  EXPECT_EQ(skinName(CharacterSkinType::soldier), "soldier");
  EXPECT_EQ(skinName(CharacterSkinType::orc), "orc");
}

}  // namespace
}  // namespace tallowmere
