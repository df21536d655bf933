#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere {

// Index order is fixed: soldier is the fallback of every unknown name.
enum class CharacterSkinType { soldier, orc };

enum class CharacterAnim { idle, run, attack1, attack2, attack3, hurt, die };

// One animation strip: frames laid out left to right from x = 0.
struct AnimationSheet {
  std::string path;  // relative to "assets/images/"
  std::pair<float, float> frameSize;
  int frameCount = 0;
  double stepTime = 0.0;  // seconds per frame

  bool operator==(const AnimationSheet&) const = default;
};

struct CharacterSkin {
  std::string idlePath;               // relative to "assets/images/"
  std::pair<float, float> frameSize;  // width, height in pixels
  int frameCount = 0;
  double stepTime = 0.0;                                             // seconds per frame
  std::vector<std::pair<CharacterAnim, AnimationSheet>> animations;  // declaration order

  bool operator==(const CharacterSkin&) const = default;
};

class SkinRegistry {
 public:
  // A new record on every call.
  static CharacterSkin skinFor(CharacterSkinType type);
  // Exact, case-sensitive match of a stored name; anything else is soldier.
  static CharacterSkinType parse(const std::optional<std::string>& name);
};

// The stored name: "soldier" or "orc".
std::string_view skinName(CharacterSkinType type);

}  // namespace tallowmere
