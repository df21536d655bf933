/*
 * Describes the sprite sheets of the two character kinds and maps the kinds to and from their
 * stored names. skinFor() picks one of two builders, each of which fills a fresh record. parse()
 * compares against skinName(), so reading and writing share one spelling of each name.
 */
#include "core/idle_game/skins.h"

namespace tallowmere {

namespace {

constexpr std::pair<float, float> kFrame{100.0f, 100.0f};
constexpr int kIdleFrames = 6;
constexpr double kIdleStep = 0.12;

AnimationSheet sheet(std::string path, int frames, double step) {
  return AnimationSheet{std::move(path), kFrame, frames, step};
}

CharacterSkin soldier() {
  // Used for both the record's own idle path and its idle entry, so that the two agree.
  const std::string idle = "characters/soldier/Soldier-Idle.png";
  return CharacterSkin{
      idle,
      kFrame,
      kIdleFrames,
      kIdleStep,
      {
          {CharacterAnim::idle, sheet(idle, kIdleFrames, kIdleStep)},
          {CharacterAnim::attack1, sheet("characters/soldier/Soldier-Attack01.png", 6, 0.1)},
          {CharacterAnim::attack2, sheet("characters/soldier/Soldier-Attack02.png", 6, 0.1)},
          {CharacterAnim::attack3, sheet("characters/soldier/Soldier-Attack03.png", 9, 0.1)},
          {CharacterAnim::hurt, sheet("characters/soldier/Soldier-Hurt.png", 4, 0.1)},
          {CharacterAnim::die, sheet("characters/soldier/Soldier-Death.png", 4, 0.15)},
          {CharacterAnim::run, sheet("characters/soldier/Soldier-Walk.png", 8, 0.1)},
      }};
}

// There is no attack3 entry, so code that looks up an animation here must cope with finding none.
CharacterSkin orc() {
  const std::string idle = "characters/orc/Orc-Idle.png";
  return CharacterSkin{
      idle,
      kFrame,
      kIdleFrames,
      kIdleStep,
      {
          {CharacterAnim::idle, sheet(idle, kIdleFrames, kIdleStep)},
          {CharacterAnim::run, sheet("characters/orc/Orc-Walk.png", 8, 0.1)},
          {CharacterAnim::attack1, sheet("characters/orc/Orc-Attack01.png", 6, 0.1)},
          {CharacterAnim::attack2, sheet("characters/orc/Orc-Attack02.png", 6, 0.1)},
          {CharacterAnim::hurt, sheet("characters/orc/Orc-Hurt.png", 4, 0.1)},
          {CharacterAnim::die, sheet("characters/orc/Orc-Death.png", 4, 0.15)},
      }};
}

}  // namespace

CharacterSkin SkinRegistry::skinFor(CharacterSkinType type) {
  // Soldier is 0 and orc is 1. A further enumerator would also get the orc sheets until it has its
  // own branch here.
  return static_cast<int>(type) > 0 ? orc() : soldier();
}

CharacterSkinType SkinRegistry::parse(const std::optional<std::string>& name) {
  if (!name) return CharacterSkinType::soldier;
  // This list is written by hand: a kind left out of it would be read back as soldier even if
  // skinName() knows it.
  for (CharacterSkinType type : {CharacterSkinType::soldier, CharacterSkinType::orc}) {
    if (*name == skinName(type)) return type;
  }
  return CharacterSkinType::soldier;
}

std::string_view skinName(CharacterSkinType type) {
  switch (type) {
    case CharacterSkinType::soldier:
      return "soldier";
    case CharacterSkinType::orc:
      return "orc";
  }
  return "soldier";
}

}  // namespace tallowmere
