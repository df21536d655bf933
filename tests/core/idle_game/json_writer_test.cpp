/*
 * Checks that a writer which appends JSON directly to a string gives the same bytes as the
 * nlohmann library's dump. Single reals and texts go through the two written helpers and are
 * compared with the library one by one; a nested document is then built both ways. The last test
 * plays a game, takes its direct save text, and parses and dumps it again to see that nothing
 * changes.
 */
#include "core/idle_game/json_writer.h"
#include "core/idle_game/game_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

using namespace tallowmere;
using Json = nlohmann::ordered_json;

namespace {

std::string written(double number) {
  std::string out;
  // The writer appends to the string it was given, so the text is complete once the temporary is
  // gone.
  JsonWriter(out).value(number);
  return out;
}

std::string written(std::string_view text) {
  std::string out;
  JsonWriter(out).value(text);
  return out;
}

// The writer's text must be the library's dump of the same value: saves
// written by either are the same bytes.
TEST(JsonWriter, RealsAsTheLibraryDumpsThem) {
  // JSON has no NaN or infinity, and the library dumps them as null. Negative zero must keep its
  // sign, 5e-324 is the smallest positive double, and the remaining sizes call for both plain and
  // exponent notation.
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -3.0,
                          0.1,
                          2.5,
                          1.0 / 3.0,
                          100.0,
                          123456789.125,
                          1e15,
                          1e16,
                          1e21,
                          1e22,
                          -1e-7,
                          0.0001,
                          5e-324,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double number : cases) EXPECT_EQ(written(number), Json(number).dump()) << number;
}

TEST(JsonWriter, IntegersBooleansAndNesting) {
  std::string out;
  JsonWriter w(out);
  w.beginObject();
  w.key("min").value(std::numeric_limits<std::int64_t>::min());
  w.key("max").value(std::numeric_limits<std::int64_t>::max());
  w.key("zero").value(std::int64_t{0});
  w.key("yes").value(true).key("no").value(false);
  // Members follow the empty containers, so a comma is due after the closing bracket but not
  // inside the empty pair.
  w.key("empty").beginObject().endObject();
  w.key("none").beginArray().endArray();
  w.key("list").beginArray();
  w.beginObject().key("a").value(std::int64_t{1}).endObject();
  // A string literal converts to bool implicitly in C++, so this also checks that it is written as
  // text and not as true.
  w.value("x").value(1.5);
  w.beginArray().endArray();
  w.endArray();
  w.endObject();

  // This JSON type keeps insertion order, so the keys must be added in the order in which the
  // writer wrote them.
  Json expected = Json::object();
  expected["min"] = std::numeric_limits<std::int64_t>::min();
  expected["max"] = std::numeric_limits<std::int64_t>::max();
  expected["zero"] = 0;
  expected["yes"] = true;
  expected["no"] = false;
  expected["empty"] = Json::object();
  expected["none"] = Json::array();
  // The inner braces hold a text and a value, which the library reads as an object; Json::array
  // forces the outer list to stay an array.
  expected["list"] = Json::array({Json{{"a", 1}}, "x", 1.5, Json::array()});
  EXPECT_EQ(out, expected.dump());
}

TEST(JsonWriter, TextEscapedAsTheLibraryDoes) {
  // The text with a NUL inside needs its length of 8, 3 + 1 + 4, since a plain literal would end
  // at the NUL.
  const std::string cases[] = {"",
                               "Warrior",
                               "say \"hi\"",
                               "back\\slash",
                               "line\nbreak\ttab\r\b\f",
                               std::string("nul\0byte", 8),
                               "\x01\x1f\x7f",
                               "caf\xC3\xA9",
                               "\xF0\x9F\x90\x89 dragon",
                               "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"};
  for (const std::string& text : cases) EXPECT_EQ(written(text), Json(text).dump()) << text;
  // Every control character, as the only special character of its text and
  // among others.
  for (char c = 0; c < 0x20; ++c) {
    for (const std::string& text :
         {"a" + std::string(1, c) + "b", std::string(1, c) + "\"\xC3\xA9\\"}) {
      EXPECT_EQ(written(text), Json(text).dump()) << int(c);
    }
  }
  // Invalid UTF-8 is refused, as the library refuses to dump it.
  EXPECT_THROW(written("bad \xC3"), nlohmann::json::type_error);
}

// A played game with an unusual class name and talents: the direct text is
// the tree's text.
TEST(JsonWriter, GameSaveTextMatchesTheDocument) {
  IdleGameState state;
  state.startBattle();
  // The steps add up to 7.4 seconds, time for several rounds of 1.5, so the save comes from a
  // running fight.
  for (int i = 0; i < 200; ++i) state.update(0.037);
  // The costs 100, 225, 338 and 506 add up to 1169, so 1234 reaches level 5 with 65 left.
  state.addXp(1234);
  state.player().characterClass = "Ranger \"of the \xC3\xA9ast\"";
  state.player().talentIds = {"attack_mastery", "defense_mastery"};
  state.player().mana = 1.0 / 3.0;
  const std::string text = state.toJsonText();
  const Json tree = Json::parse(text);
  // The parsed tree keeps the key order, so a stray blank, another number format or a different
  // escape in the direct text would show here.
  EXPECT_EQ(tree.dump(), text);
  EXPECT_EQ(tree["player"]["characterClass"], "Ranger \"of the \xC3\xA9ast\"");
  EXPECT_EQ(tree["player"]["mana"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(tree["player"]["abilities"].size(), state.player().abilities.size());
}

}  // namespace
