/*
 * Covers the way from stored content to a document and to a one-line preview. loadDocument yields
 * a document for whatever it is given, falling back to the raw content as plain text, and reports
 * some of those fallbacks in consoleLine. plainTextFromContent works on the same content but has
 * its own rules for white space and fallbacks. The media path tests check the rewriting of local
 * file URIs, first on single paths and then on whole operations.
 */
#include "core/content/stored_content.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::content {
namespace {

// Well-formed JSON at any depth above zero, so a refusal of it is due to the depth and not to
// syntax.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(LoadDocumentTest, StoredContents) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    const char* stored;          // the document's serialised form
    const char* consoleLineHas;  // nullptr: no console line
  };
  // Content that parses but is not an array becomes plain text without a console line; text that
  // does not parse, and an array that is no valid document, get one. The plain-text fallback adds
  // a line break even after an existing one, so "words\n" is stored with two.
  const Case cases[] = {
      {"absent", std::nullopt, R"([{"insert":"\n"}])", nullptr},
      {"empty", "", R"([{"insert":"\n"}])", nullptr},
      {"plain text on two lines", "first line\nsecond line",
       R"([{"insert":"first line\nsecond line\n"}])", "parse error"},
      {"plain text ending in a line break", "words\n", R"([{"insert":"words\n\n"}])",
       "parse error"},
      {"blanks only", "   ", R"([{"insert":"   \n"}])", "parse error"},
      {"empty array", "[]", R"([{"insert":"[]\n"}])", "empty"},
      {"JSON string", R"("quoted")", R"([{"insert":"\"quoted\"\n"}])", nullptr},
      {"JSON number", "42.5", R"([{"insert":"42.5\n"}])", nullptr},
      {"JSON object", R"({"insert":"x"})", R"([{"insert":"{\"insert\":\"x\"}\n"}])", nullptr},
      {"JSON null", "null", R"([{"insert":"null\n"}])", nullptr},
      {"array with a delete", R"([{"insert":"a"},{"delete":1}])",
       R"([{"insert":"[{\"insert\":\"a\"},{\"delete\":1}]\n"}])", "index 1"},
      {"formats and embeds",
       R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"bold","attributes":{"bold":true,"color":"#FFFF0000"}},{"insert":" text\n"},{"insert":{"image":"/Users/me/Documents/media/a.png"},"attributes":{"style":"width: 120; height: 80; "}},{"insert":{"video":"https://example.com/v.mp4"}},{"insert":"\n"}])",
       R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"bold","attributes":{"bold":true,"color":"#FFFF0000"}},{"insert":" text\n"},{"insert":{"image":"/Users/me/Documents/media/a.png"},"attributes":{"style":"width: 120; height: 80; "}},{"insert":{"video":"https://example.com/v.mp4"}},{"insert":"\n"}])",
       nullptr},
      {"file URIs with %20",
       R"([{"insert":{"image":"file:///Users/me/My%20Pictures/a%20b.png"}},{"insert":{"video":"file:///tmp/clip%20one.mov"}},{"insert":"\n"}])",
       R"([{"insert":{"image":"/Users/me/My Pictures/a b.png"}},{"insert":{"video":"/tmp/clip one.mov"}},{"insert":"\n"}])",
       nullptr},
      {"file URI with a host", R"([{"insert":{"image":"file://server/a%20b.png"}}])",
       R"([{"insert":{"image":"file://server/a%20b.png"}},{"insert":"\n"}])", nullptr},
      // Another writer's extra key on an insert: the formatting still loads; the
      // key is not kept.
      {"insert with an id",
       R"([{"insert":"Title","id":7},{"insert":"\n","attributes":{"header":1},"id":8}])",
       R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])", nullptr},
      // A cut surrogate pair: the rest of the entry still loads with its formatting.
      {"escaped lone surrogates",
       R"([{"insert":"a\ud800b","attributes":{"bold":true}},{"insert":"\udc00\ud83d\ude00\\ud800\n"}])",
       R"([{"insert":"a�b","attributes":{"bold":true}},{"insert":"�😀\\ud800\n"}])", nullptr},
      {"file URI with a query", R"([{"insert":{"image":"file:///a%20b.png?v=2"}}])",
       R"([{"insert":{"image":"file:///a%20b.png?v=2"}},{"insert":"\n"}])", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedDocument loaded =
        loadDocument(c.content ? std::optional<std::string_view>(*c.content) : std::nullopt);
    EXPECT_EQ(loaded.document.serialize(), c.stored);
    if (c.consoleLineHas == nullptr) {
      // The message after << is evaluated just when the check fails, that is when a line exists,
      // so the dereference is valid there.
      EXPECT_FALSE(loaded.consoleLine) << *loaded.consoleLine;
    } else {
      ASSERT_TRUE(loaded.consoleLine);
      EXPECT_TRUE(
          loaded.consoleLine->starts_with("Error loading document, treating as plain text: "));
      EXPECT_NE(loaded.consoleLine->find(c.consoleLineHas), std::string::npos)
          << *loaded.consoleLine;
    }
    // Saving and opening again changes nothing.
    const LoadedDocument again = loadDocument(loaded.document.serialize());
    // Content that fell back to plain text was serialised as a proper list of inserts, so the
    // second load has nothing to report.
    EXPECT_FALSE(again.consoleLine);
    EXPECT_EQ(again.document.serialize(), c.stored);
  }
}

TEST(LoadDocumentTest, HostileContentOpensAsPlainText) {
  struct Case {
    const char* name;
    std::string content;
    const char* consoleLineHas;
  };
  const Case cases[] = {
      {"100,000 nested arrays", nested(100000), "nested deeper than 256"},
      {"deep value inside attributes",
       R"([{"insert":"a\n","attributes":{"x":)" + nested(300) + "}}]", "nested deeper than 256"},
      {"unterminated string", R"([{"insert":"abc)", "parse error"},
      {"raw invalid UTF-8 in a string", "[{\"insert\":\"a\xFF\\n\"}]", "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedDocument loaded = loadDocument(c.content);
    ASSERT_TRUE(loaded.consoleLine);
    EXPECT_NE(loaded.consoleLine->find(c.consoleLineHas), std::string::npos) << *loaded.consoleLine;
    std::string expected = c.content;
    // Each invalid byte in the table is a lone \xFF. Its replacement does not contain \xFF, so the
    // search ends.
    for (std::size_t at; (at = expected.find('\xFF')) != std::string::npos;) {
      expected.replace(at, 1, "\xEF\xBF\xBD");
    }
    EXPECT_EQ(loaded.document.plainText(), expected + "\n");
    // Unlike the document, the preview hands back unreadable content byte for byte: no repair and
    // no added line break.
    EXPECT_EQ(plainTextFromContent(c.content), c.content);
  }
}

TEST(LoadDocumentTest, AMegabyteOfText) {
  const std::string words(1 << 20, 'w');
  const LoadedDocument plain = loadDocument(words);
  EXPECT_TRUE(plain.consoleLine);
  // The text is ASCII, one UTF-16 unit per byte; the extra unit is the added line break.
  EXPECT_EQ(plain.document.length(), words.size() + 1);

  const std::string stored = R"([{"insert":")" + words + R"(\n"}])";
  const LoadedDocument loaded = loadDocument(stored);
  EXPECT_FALSE(loaded.consoleLine);
  EXPECT_EQ(loaded.document.serialize(), stored);
  // The line break at the end is trimmed from the preview, which leaves exactly the words.
  EXPECT_EQ(plainTextFromContent(stored), words);
}

TEST(LoadDocumentTest, InvalidUtf8ContentLoadsWithReplacementCharacters) {
  const std::string content = "caf\xE9 \xF0\x9F\x98 ok";  // Latin-1 é, a cut-off emoji
  const LoadedDocument loaded = loadDocument(content);
  ASSERT_TRUE(loaded.consoleLine);
  // \xE9 opens a three-byte sequence but a space follows, so it becomes one U+FFFD. The three
  // bytes of the cut-off emoji together become one as well.
  EXPECT_EQ(loaded.document.plainText(), "caf\xEF\xBF\xBD \xEF\xBF\xBD ok\n");
  EXPECT_EQ(loadDocument(loaded.document.serialize()).document.plainText(),
            loaded.document.plainText());
  EXPECT_EQ(plainTextFromContent(content), content);
}

TEST(MediaPathTest, SanitizeMediaPath) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A path is rewritten completely or returned unchanged. It needs the lower-case scheme, an empty
  // host and no query or fragment, and its escapes must be complete and decode to valid UTF-8. %2F
  // is left alone, since decoding it would turn part of a name into a folder separator. A plain
  // path keeps its %20, which may be part of the real file name.
  const Case cases[] = {
      {"file:///Users/me/My%20Pictures/a%20b.png", "/Users/me/My Pictures/a b.png"},
      {"file:///caf%C3%A9/%e2%82%ac.png", "/café/€.png"},
      {"file:///a b.png", "/a b.png"},
      {"file:///", "/"},
      {"file://server/share/a.png", "file://server/share/a.png"},
      {"file://localhost/a.png", "file://localhost/a.png"},
      {"file://:8080/a.png", "file://:8080/a.png"},
      {"file:///a.png?size=2", "file:///a.png?size=2"},
      {"file:///a.png#top", "file:///a.png#top"},
      {"file:///dir%2Fa.png", "file:///dir%2Fa.png"},
      {"file:///a%zz.png", "file:///a%zz.png"},
      {"file:///a%2", "file:///a%2"},
      {"file:///a%FF.png", "file:///a%FF.png"},
      {"file://", "file://"},
      {"FILE:///a.png", "FILE:///a.png"},
      {"/Users/me/a%20b.png", "/Users/me/a%20b.png"},
      {"https://example.com/a%20b.png", "https://example.com/a%20b.png"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeMediaPath(c.in), c.out) << c.in;
  }
}

// An escape at the end of the text: the bytes after the view would complete
// it, and must not be read. The exact-size copy lets the address sanitizer
// see any read past the end.
TEST(MediaPathTest, EscapeAtTheEndOfAViewCutShort) {
  struct Case {
    std::string buffer;
    std::size_t length;
  };
  const Case cases[] = {
      {"file:///a%41", 11},   // "%4" ends the view
      {"file:///a%41", 10},   // "%" ends the view
      {"file:///%2041", 10},  // "%2" ends the view
  };
  for (const Case& c : cases) {
    const std::string_view cut(c.buffer.data(), c.length);
    SCOPED_TRACE(std::string(cut));
    EXPECT_EQ(sanitizeMediaPath(cut), cut);
    const std::vector<char> exact(cut.begin(), cut.end());
    EXPECT_EQ(sanitizeMediaPath(std::string_view(exact.data(), exact.size())), cut);
  }
  const std::string whole = "file:///a%41";
  // With all 12 characters in view the escape is complete, and %41 decodes to A.
  EXPECT_EQ(sanitizeMediaPath(std::string_view(whole.data(), 12)), "/aA");
}

TEST(MediaPathTest, FixTouchesOnlyTextImageAndVideoEntriesOfEmbeds) {
  Json ops = readJson(
      R"([{"insert":{"video":"file:///v%201.mp4","image":"file:///i%201.png","other":"file:///o%201"},"attributes":{"link":"file:///l%201"}},)"
      R"({"insert":{"image":5}},{"insert":"file:///t%201"},"file:///s%201",{"retain":1}])");
  // The list deliberately holds entries that are not embeds, a bare string and a retain among
  // them; the fix must pass over them without throwing.
  for (Json& op : ops) applyMediaPathFix(op);
  // In "v%201.mp4" the escape is %20 and the 1 belongs to the name, which gives "v 1.mp4". Both
  // media keys of one embed are rewritten, while "other" and the link attribute are not.
  EXPECT_EQ(
      ops.dump(),
      R"([{"insert":{"video":"/v 1.mp4","image":"/i 1.png","other":"file:///o%201"},"attributes":{"link":"file:///l%201"}},)"
      R"({"insert":{"image":5}},{"insert":"file:///t%201"},"file:///s%201",{"retain":1}])");
}

TEST(PreviewTest, PlainTextFromContent) {
  struct Case {
    const char* name;
    std::string content;
    const char* preview;
  };
  // Line breaks inside the text become spaces, an embed becomes U+FFFC, and white space at both
  // ends goes, including U+00A0 and U+3000. A carriage return inside stays, so "mid\r\ndle" gives
  // "mid\r dle". Content that is no valid list is returned untrimmed, blanks included. "[]"
  // previews as empty, although loadDocument shows it as text.
  const Case cases[] = {
      {"empty array", "[]", ""},
      {"two lines", R"([{"insert":"first\nsecond\n"}])", "first second"},
      {"formatted lines",
       R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"body","attributes":{"bold":true}},{"insert":"\n"}])",
       "Title body"},
      {"one image", R"([{"insert":{"image":"/a.png"}},{"insert":"\n"}])", "\xEF\xBF\xBC"},
      {"image and video between text",
       R"([{"insert":"a"},{"insert":{"image":"/a.png"}},{"insert":{"video":"/v.mp4"}},{"insert":"b\n"}])",
       "a\xEF\xBF\xBC\xEF\xBF\xBC"
       "b"},
      {"white space at both ends", "[{\"insert\":\"\\u00a0\\t  mid\\r\\ndle \\u3000\\n\\n\"}]",
       "mid\r dle"},
      {"file URI not fixed",
       R"([{"insert":"x"},{"insert":{"image":"file:///a%20b"}},{"insert":"\n"}])", "x\xEF\xBF\xBC"},
      {"plain text", "first line\nsecond line", "first line\nsecond line"},
      {"blanks", "  ", "  "},
      {"empty content", "", ""},
      {"JSON object", R"({"insert":"x"})", R"({"insert":"x"})"},
      {"JSON string", R"("x\ny")", R"("x\ny")"},
      {"invalid operations", R"([{"insert":"a"},{"delete":1}])",
       R"([{"insert":"a"},{"delete":1}])"},
      {"insert with an extra key", "[{\"insert\":\"a\",\"k\":1}]", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plainTextFromContent(c.content), c.preview) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::content
