#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/content/utf.h"

namespace tallowmere::content::utf {
namespace {

constexpr const char* R = "\xEF\xBF\xBD";  // U+FFFD

// Text that passes the check is stored; text that fails is repaired with one
// U+FFFD per maximal ill-formed subpart. A wrong verdict lets a document be
// saved that cannot be loaded again.
TEST(Utf8Validation, VerdictAndRepairedText) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string repaired;
  };
  const std::string r = R;
  const Case cases[] = {
      {"", true, ""},
      {"plain ASCII", true, "plain ASCII"},
      // The first and last scalar values of each length.
      {"\xC2\x80 \xDF\xBF", true, "\xC2\x80 \xDF\xBF"},
      {"\xE0\xA0\x80 \xEF\xBF\xBF", true, "\xE0\xA0\x80 \xEF\xBF\xBF"},
      {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true, "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
      // Either side of the surrogates.
      {"\xED\x9F\xBF\xEE\x80\x80", true, "\xED\x9F\xBF\xEE\x80\x80"},
      // Overlong forms.
      {"\xC0\xAF", false, r + r},
      {"\xC1\xBF", false, r + r},
      {"\xE0\x80\xAF", false, r + r + r},
      {"\xE0\x9F\xBF", false, r + r + r},
      {"\xF0\x80\x80\x80", false, r + r + r + r},
      {"\xF0\x8F\xBF\xBF", false, r + r + r + r},
      // Surrogates encoded in UTF-8.
      {"\xED\xA0\x80", false, r + r + r},
      {"\xED\xBF\xBF", false, r + r + r},
      // Past U+10FFFF, and lead bytes that start nothing.
      {"\xF4\x90\x80\x80", false, r + r + r + r},
      {"\xF5\x80\x80\x80", false, r + r + r + r},
      {"\xF8\x88\x80\x80\x80", false, r + r + r + r + r},
      {"\xFE\xFF", false, r + r},
      // Lone continuation bytes.
      {"\x80", false, r},
      {"a\xBF"
       "b",
       false, "a" + r + "b"},
      // Truncated sequences: one U+FFFD for the whole cut-off start.
      {"\xE2\x82", false, r},
      {"\xE2\x82 x", false, r + " x"},
      {"\xF0\x9F\x8C", false, r},
      {"\xF0\x9F\x8C\xF0\x9F\x8C\x8A", false, r + "\xF0\x9F\x8C\x8A"},
      {"\xC3", false, r},
      // After a run of ASCII long enough to be read eight bytes at a time.
      {"abcdefghij\xFF", false, "abcdefghij" + r},
      {"abcdefgh\xC3\xA9"
       "abcdefgh",
       true,
       "abcdefgh\xC3\xA9"
       "abcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(toValidUtf8(c.bytes), c.repaired);
    EXPECT_TRUE(isValidUtf8(toValidUtf8(c.bytes)));
    std::string inPlace = c.bytes;
    makeValidUtf8(inPlace);
    EXPECT_EQ(inPlace, c.repaired);
  }
}

// A sequence cut off by the end of the view while its remaining bytes follow
// in the buffer: the text is truncated and must be judged so. The exact-size
// copy lets the address sanitizer see any read past the end.
TEST(Utf8Validation, ViewCutShortInsideASequence) {
  struct Case {
    std::string buffer;
    std::size_t length;
    std::string repaired;
  };
  const std::string r = R;
  const Case cases[] = {
      {"x\xE2\x82\xAC", 3, "x" + r},
      {"x\xE2\x82\xAC", 2, "x" + r},
      {"\xF0\x9F\x8C\x8A", 3, r},
      {"\xC3\xA9", 1, r},
      {"abcdefgh\xC3\xA9", 9, "abcdefgh" + r},
  };
  for (const Case& c : cases) {
    const std::string_view cut(c.buffer.data(), c.length);
    SCOPED_TRACE(::testing::PrintToString(std::string(cut)));
    const std::vector<char> exact(cut.begin(), cut.end());
    for (std::string_view view : {cut, std::string_view(exact.data(), exact.size())}) {
      EXPECT_FALSE(isValidUtf8(view));
      EXPECT_EQ(toValidUtf8(view), c.repaired);
    }
  }
}

}  // namespace
}  // namespace tallowmere::content::utf
