/*
 * Compares compactPlainText, which may decline by returning an empty optional, with the route
 * through the document model. Each table row states whether the shortcut must answer, and in both
 * cases plainTextFromContent has to agree with plainTextThroughDocument. A second test hands the
 * shortcut content that stops in the middle of an escape.
 */
#include "core/content/compact_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/content/document.h"
#include "core/content/stored_content.h"

namespace tallowmere::content {
namespace {

// Whatever the shortcut reads, it must read as the document model does; what
// it leaves, the model reads.
TEST(CompactPreviewTest, GivesTheDocumentsTextOrLeavesTheContentToIt) {
  // Taking the sample from serialize() ties the shortcut to the form that is really stored: if the
  // writer's spacing or key order changes, the first row fails.
  const std::string written =
      DocumentBuilder()
          .text("Title")
          .text("\n", {{"header", 1}})
          .text("caf\xC3\xA9 \"quoted\" \\ tab\t", {{"bold", true}, {"color", "#FF2196F3"}})
          .embed({{"image", "/media/a b.png"}}, {{"style", "width: 120; "}})
          .text("\n", {{"list", "checked"}, {"indent", 2}})
          .build()
          .serialize();
  struct Case {
    const char* name;
    std::string content;
    // False does not mean bad content. The row with white space is valid JSON that the model
    // reads; the shortcut merely has to decline it.
    bool shortcut;
  };
  const Case cases[] = {
      {"written by the editor", written, true},
      {"every short escape", R"([{"insert":"\"\\\/\b\f\n\r\t x\n"}])", true},
      {"empty text, empty and null attributes",
       R"([{"insert":""},{"insert":"a","attributes":{}},{"insert":"b\n","attributes":null}])",
       true},
      {"repeated attribute, integers", R"([{"insert":"a\n","attributes":{"x":1,"x":-0,"y":-12}}])",
       true},
      {"empty list", "[]", false},
      {"white space", R"([ {"insert":"a\n"} ])", false},
      {"attributes first", R"([{"attributes":{"bold":true},"insert":"a\n"}])", false},
      {"a \\u escape", R"([{"insert":"caf\u00e9\n"}])", false},
      {"a lone surrogate", R"([{"insert":"a\ud800b\n"}])", false},
      {"bytes that are not UTF-8", "[{\"insert\":\"a\xC3(\\n\"}]", false},
      {"a raw control character", "[{\"insert\":\"a\tb\\n\"}]", false},
      {"a delete", R"([{"insert":"a"},{"delete":1}])", false},
      {"a number to insert", R"([{"insert":5}])", false},
      {"an embed of two keys", R"([{"insert":{"image":"/a","x":"y"}},{"insert":"\n"}])", false},
      {"an embed of a number", R"([{"insert":{"image":5}},{"insert":"\n"}])", false},
      {"an embed followed by text", R"([{"insert":{"a":"b""x"}])", false},
      {"nested attribute", R"([{"insert":"a\n","attributes":{"a":{"b":1}}}])", false},
      {"fraction", R"([{"insert":"a\n","attributes":{"indent":1.5}}])", false},
      {"leading zero", R"([{"insert":"a\n","attributes":{"indent":01}}])", false},
      {"attributes not an object", R"([{"insert":"a\n","attributes":1}])", false},
      {"another key", R"([{"insert":"a\n","attributes":{},"id":3}])", false},
      {"text after the list", R"([{"insert":"a\n"}]x)", false},
      {"cut short", R"([{"insert":"a\n"})", false},
      {"plain text", "first line\nsecond", false},
  };
  for (const Case& c : cases) {
    // This compares whether there is an answer; the text itself is compared through
    // plainTextFromContent below.
    EXPECT_EQ(compactPlainText(c.content).has_value(), c.shortcut) << c.name;
    EXPECT_EQ(plainTextFromContent(c.content), plainTextThroughDocument(c.content)) << c.name;
  }
  // The line break after "Title" becomes a space, the image becomes U+FFFC and the final line
  // break goes. The tab stays because the image follows it, so it is not at the end.
  EXPECT_EQ(plainTextFromContent(written), "Title caf\xC3\xA9 \"quoted\" \\ tab\t\xEF\xBF\xBC");
}

// Content cut right after a backslash, in a buffer of exactly its size (so
// that AddressSanitizer sees a read past its end): given up, read no further.
TEST(CompactPreviewTest, ContentEndingInABackslashIsNotReadPastItsEnd) {
  // In a raw literal the backslash is an ordinary character, so both texts end in one: first
  // inside inserted text, then inside an embed's value.
  for (const std::string_view cut : {R"([{"insert":"ab\)", R"([{"insert":{"image":"a\)"}) {
    const std::unique_ptr<char[]> exact(new char[cut.size()]);
    std::memcpy(exact.get(), cut.data(), cut.size());
    EXPECT_FALSE(compactPlainText(std::string_view(exact.get(), cut.size()))) << cut;
  }
}

}  // namespace
}  // namespace tallowmere::content
