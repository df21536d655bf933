/*
 * Pins down what readJson accepts and how it builds the value, with JsonReadError as the one
 * failure the tests expect. Syntax errors, excessive nesting and invalid UTF-8 are refused, while
 * lone surrogate escapes are repaired and read.
 */
#include "core/content/json_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace tallowmere::content {
namespace {

TEST(JsonReaderTest, KeepsKeyOrderNumberKindsAndLastValueOfARepeatedKey) {
  // "b" keeps its first place but takes its last value. The number is the largest unsigned 64-bit
  // integer and must not turn into a floating-point value.
  EXPECT_EQ(readJson(R"({"b":1,"a":1.0,"b":[2],"c":18446744073709551615})").dump(),
            R"({"b":[2],"a":1.0,"c":18446744073709551615})");

  // Large objects take the indexed path for repeated keys.
  std::string text = "{";
  for (int i = 0; i < 5000; ++i)
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Both keys already exist, so the size stays 5000 and k7 keeps its place at index 7.
  text += R"("k7":"again","k4999":null})";
  const Json value = readJson(text);
  ASSERT_EQ(value.size(), 5000u);
  EXPECT_EQ(value.begin().key(), "k0");
  EXPECT_EQ(value["k7"], "again");
  EXPECT_EQ(std::next(value.begin(), 7).key(), "k7");
  EXPECT_TRUE(value["k4999"].is_null());
}

TEST(JsonReaderTest, DepthLimit) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_NO_THROW(readJson(nested(kMaxJsonDepth)));
  EXPECT_THROW(readJson(nested(kMaxJsonDepth + 1)), JsonReadError);
  EXPECT_THROW(readJson(std::string(100000, '{')), JsonReadError);
}

TEST(JsonReaderTest, LoneEscapedSurrogatesReadAsReplacementCharacters) {
  struct Case {
    const char* json;
    const char* text;
  };
  const Case cases[] = {
      {R"("\ud800")", "\uFFFD"},
      {R"("\udc00\ud800")", "\uFFFD\uFFFD"},
      {R"("\uD83D\uDE00\ud83d")", "\U0001F600\uFFFD"},  // a pair, then half of one
      {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
      {R"("\ud800\u0041")", "\uFFFDA"},
      {R"("\\ud800")", "\\ud800"},  // an escaped backslash, not an escape
      {R"("\\\udfff")", "\\\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readJson(c.json).get<std::string>(), c.text) << c.json;
  }
  EXPECT_EQ(readJson(R"({"\udfff":["\ud800"]})").dump(), "{\"\uFFFD\":[\"\uFFFD\"]}");
}

TEST(JsonReaderTest, RejectsWhatIsNotOneJsonValue) {
  // 1e400 is well-formed but exceeds the range of a double. The last two texts check that
  // repairing surrogates hides neither an unterminated string nor an escape outside a string.
  for (const char* text : {"", " ", "[1] 2", "[1,]", "{\"a\"}", "'a'", "\"\xC0\x80\"", "1e400",
                           "nul", "\"\\ud800", "[\\ud800]"}) {
    EXPECT_THROW(readJson(text), JsonReadError) << text;
  }
  // The explicit length of 5 keeps the zero byte after the four bytes of the emoji.
  EXPECT_EQ(readJson("\"\\ud83d\\ude00\\u0000\"").get<std::string>(),
            std::string("\xF0\x9F\x98\x80\0", 5));
}

}  // namespace
}  // namespace tallowmere::content
