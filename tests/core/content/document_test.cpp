/*
 * Exercises Document and DocumentBuilder: which operation lists are refused, the normal form that
 * building produces, and how insertions at a position split or join operations. Documents come
 * from JSON through build() or from the builder, are edited in place, and are then compared mostly
 * as the exact text of serialize(). Attribute order, number spelling and the boundaries between
 * operations therefore all matter in the expected strings.
 */
#include "core/content/document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tallowmere::content {
namespace {

// Parsing comes first, so malformed JSON would fail in readJson, before Document sees it. The
// tables here use well-formed JSON, which leaves any refusal to fromJson.
Document build(const char* json) { return Document::fromJson(readJson(json)); }

TEST(DocumentTest, EmptyDocumentIsOneLineBreak) {
  Document doc;
  EXPECT_EQ(doc.length(), 1u);
  EXPECT_EQ(doc.serialize(), R"([{"insert":"\n"}])");
}

TEST(DocumentTest, BuildingRejectsWhatIsNotAListOfInserts) {
  struct Case {
    const char* json;
    // Zero-based position of the offending operation; nullopt where the list as a whole is at
    // fault, being empty or not a list.
    std::optional<std::size_t> index;
    const char* says;
  };
  const Case cases[] = {
      {"[]", std::nullopt, "empty"},
      {R"({"insert":"x"})", std::nullopt, "not a list"},
      {R"(["text"])", 0, "index 0 is not an object"},
      {R"([{"insert":"a"},{"attributes":{"bold":true}}])", 1, "index 1 has no insert"},
      {R"([{"delete":3}])", 0, "delete"},
      {R"([{"insert":"a\n"},{"retain":1}])", 1, "retain"},
      {R"([{"insert":"a","retain":1}])", 0, "retain"},
      {R"([{"insert":"a"},{"insert":5}])", 1, "neither text nor an embed"},
      {R"([{"insert":null}])", 0, "neither text nor an embed"},
      {R"([{"insert":["a"]}])", 0, "neither text nor an embed"},
      {R"([{"insert":true}])", 0, "neither text nor an embed"},
      {R"([{"insert":"a","attributes":"bold"}])", 0, "not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      build(c.json);
      // Reached when build() did not throw. The failure is recorded and the loop goes on to the
      // next row, so one run reports all rows that fail.
      ADD_FAILURE() << "built";
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.operationIndex(), c.index);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Unknown keys such as "id" are tolerated, unlike "retain" beside an insert, which the table above
// expects to be refused.
TEST(DocumentTest, KeysBesidesInsertAndAttributesAreDropped) {
  EXPECT_EQ(
      build(R"([{"id":7,"insert":"a","attributes":{"bold":true},"foo":{"x":1}}])").serialize(),
      R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n"}])");
}

TEST(DocumentTest, NormalForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Attributes that are null or {} count as none. Key order does not keep runs apart: "a" with
  // bold, italic and "b" with italic, bold join, and the result keeps the first run's order.
  const Case cases[] = {
      // Final line break added as its own operation unless it can join plain text.
      {R"([{"insert":"a"}])", R"([{"insert":"a\n"}])"},
      {R"([{"insert":"a","attributes":{"bold":true}}])",
       R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n"}])"},
      {R"([{"insert":{"image":"/a.png"}}])", R"([{"insert":{"image":"/a.png"}},{"insert":"\n"}])"},
      {R"([{"insert":"a\n","attributes":{"bold":true}}])",
       R"([{"insert":"a\n","attributes":{"bold":true}}])"},
      // Adjacent text with identical attributes joins; empty texts go, even
      // between two runs that then join.
      {R"([{"insert":"a"},{"insert":""},{"insert":"b","attributes":{}},{"insert":"c\n","attributes":null}])",
       R"([{"insert":"abc\n"}])"},
      {R"([{"insert":"a","attributes":{"bold":true,"italic":true}},{"insert":"","attributes":{"x":1}},{"insert":"b","attributes":{"italic":true,"bold":true}},{"insert":"\n"}])",
       R"([{"insert":"ab","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])"},
      // 1 and 1.0 are different values in the stored form.
      {R"([{"insert":"a","attributes":{"header":1}},{"insert":"b","attributes":{"header":1.0}},{"insert":"\n"}])",
       R"([{"insert":"a","attributes":{"header":1}},{"insert":"b","attributes":{"header":1.0}},{"insert":"\n"}])"},
      // Embeds never join, not even identical ones.
      {R"([{"insert":{"image":"/a.png"}},{"insert":{"image":"/a.png"}},{"insert":"\n"}])",
       R"([{"insert":{"image":"/a.png"}},{"insert":{"image":"/a.png"}},{"insert":"\n"}])"},
      // Unknown attributes and embed keys are carried unchanged, in their order.
      {R"([{"insert":{"video":"https://v/x.mp4","z":[1,2.5]},"attributes":{"style":"width: 20; "}},{"insert":"é\n","attributes":{"x-custom":{"b":[true,null],"a":"😀"},"align":"right"}}])",
       R"([{"insert":{"video":"https://v/x.mp4","z":[1,2.5]},"attributes":{"style":"width: 20; "}},{"insert":"é\n","attributes":{"x-custom":{"b":[true,null],"a":"😀"},"align":"right"}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string once = build(c.in).serialize();
    EXPECT_EQ(once, c.out);
    // Normalising must be idempotent: building from the output again may not change a byte, or a
    // document would alter each time it was opened and saved.
    EXPECT_EQ(build(once.c_str()).serialize(), once);
  }
}

TEST(DocumentTest, SerialisesTextLikeTheJsonLibrary) {
  // The zero byte is added as a one-character string because a literal converted through const
  // char* would end at it. The closing line break keeps build() from adding another, so the
  // expected JSON can hold the same text.
  const std::string text =
      std::string("q\"b\\s/\x01\x1f\x7f\b\f\r\t") + "é😀" + std::string(1, '\0') + "\n";
  Document doc = DocumentBuilder().text(text).build();
  // The nested braces make an array with one object with one key, the shape of a single plain
  // insert.
  Json expected = Json::array({{{"insert", text}}});
  EXPECT_EQ(doc.serialize(), expected.dump());
  EXPECT_EQ(doc.toJson(), expected);
  EXPECT_EQ(Document::fromJson(readJson(doc.serialize())).plainText(), text);
}

TEST(DocumentTest, LengthsAndPositionsCountUtf16Units) {
  // "😀" is outside the Basic Multilingual Plane: two units, four bytes.
  Document doc = DocumentBuilder()
                     .text("a😀b")
                     .embed({{"image", "/i.png"}})
                     .text("é", {{"bold", true}})
                     .build();
  EXPECT_EQ(doc.length(), 7u);  // a, 😀 (2), b, image, é, \n
  ASSERT_EQ(doc.operations().size(), 4u);
  EXPECT_EQ(doc.operations()[0].length(), 4u);
  EXPECT_EQ(doc.operations()[1].length(), 1u);

  // Units are a at 0, the pair at 1 and 2, b at 3, so position 3 falls just before b.
  doc.insertText(3, "X");  // after the pair
  EXPECT_EQ(doc.operations()[0].text(), "a😀Xb");
  doc.insertText(2, "Y");  // between the two halves of the pair: before the character
  EXPECT_EQ(doc.operations()[0].text(), "aY😀Xb");
  // After two insertions the text run is 6 units long and the image occupies unit 6, so 7 is the
  // first position behind it. The new text has no attributes and stays apart from the bold run.
  doc.insertText(7, "Z");  // right after the embed, before the bold "é"
  EXPECT_EQ(doc.plainText(), "aY😀Xb\xEF\xBF\xBCZé\n");
  EXPECT_EQ(doc.length(), 10u);
}

TEST(DocumentTest, InsertsAtStartMiddleAndEnd) {
  // "Hello" covers units 0 to 5, " world" 5 to 11 and the header's line break 11 to 12, so the
  // length is 12 and 12 is the last valid position.
  const char* base =
      R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}}])";
  struct Case {
    std::size_t at;
    const char* text;
    const char* out;
  };
  // Inserted text carries no attributes. At 2 it splits the bold run in two; at 5, between bold
  // and plain, it joins the plain run that follows; at 11 it joins the plain run before it instead
  // of the header's line break. Empty text at 3 must not leave "Hello" split.
  const Case cases[] = {
      {0, "X",
       R"([{"insert":"X"},{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}}])"},
      {2, "X\nY",
       R"([{"insert":"He","attributes":{"bold":true}},{"insert":"X\nY"},{"insert":"llo","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}}])"},
      {5, "X",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":"X world"},{"insert":"\n","attributes":{"header":1}}])"},
      {8, "X",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" woXrld"},{"insert":"\n","attributes":{"header":1}}])"},
      {11, "X",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" worldX"},{"insert":"\n","attributes":{"header":1}}])"},
      // After the final line break the text gets a line break of its own.
      {12, "X",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"X\n"}])"},
      {3, "", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Document doc = build(base);
    doc.insertText(c.at, c.text);
    EXPECT_EQ(doc.serialize(), c.out);
    // The length after an edit must match that of a document built afresh from the expected form,
    // so the two ways of arriving there cannot drift apart.
    EXPECT_EQ(doc.length(), build(c.out).length());
    EXPECT_EQ(doc.serialize(), Document::fromJson(readJson(doc.serialize())).serialize());
  }
  Document doc = build(base);
  // 13 is one past the end. A rejected position must throw before anything changes, which the
  // final comparison with base confirms.
  EXPECT_THROW(doc.insertText(13, "X"), std::out_of_range);
  EXPECT_THROW(doc.insertEmbed(13, {{"image", "/a.png"}}), std::out_of_range);
  EXPECT_EQ(doc.serialize(), base);
}

TEST(DocumentTest, InsertsEmbedsAsTheirOwnOperations) {
  Document doc;
  doc.insertText(0, "ab");
  doc.insertEmbed(1, {{"image", "/a.png"}});
  // The document is now a, image, b, line break, so 3 lies between b and the line break. The video
  // splits "b\n" there, which gives five operations of one unit each.
  doc.insertEmbed(3, {{"video", "/v.mp4"}}, {{"style", "width: 10; "}});
  EXPECT_EQ(
      doc.serialize(),
      R"([{"insert":"a"},{"insert":{"image":"/a.png"}},{"insert":"b"},{"insert":{"video":"/v.mp4"},"attributes":{"style":"width: 10; "}},{"insert":"\n"}])");
  EXPECT_EQ(doc.length(), 5u);
  // An embed must be an object, and so must attributes given with it. The unchanged length of 5
  // shows that neither refused call inserted anything.
  EXPECT_THROW(doc.insertEmbed(0, "/a.png"), DocumentError);
  EXPECT_THROW(doc.insertEmbed(0, {{"image", "/a.png"}}, "bold"), DocumentError);
  EXPECT_EQ(doc.length(), 5u);
}

TEST(DocumentTest, InvalidUtf8NeverReachesTheStoredForm) {
  // From the editor side text is always valid; bytes from elsewhere become
  // U+FFFD so that saving can never fail on them.
  Document doc = DocumentBuilder()
                     .text(
                         "a\xFF"
                         "b\xE2\x82")
                     .build();
  // Its three bytes become three U+FFFD, one per byte. The built text had 5 units (a, U+FFFD, b,
  // U+FFFD, line break), which makes 8.
  doc.insertText(1, "\xED\xA0\x80");  // an encoded surrogate
  EXPECT_EQ(doc.plainText(),
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\n");
  EXPECT_EQ(doc.length(), 8u);

  Document withAttributes =
      DocumentBuilder().text("x", {{"link", "http://a/\xC0"}}).embed({{"image", "/\xFF"}}).build();
  // Declared outside the macro so that the assigned text is still there for the comparison. The
  // repair must reach attribute values and embed values too, not just inserted text.
  std::string stored;
  ASSERT_NO_THROW(stored = withAttributes.serialize());
  EXPECT_EQ(
      stored,
      R"([{"insert":"x","attributes":{"link":"http://a/�"}},{"insert":{"image":"/�"}},{"insert":"\n"}])");
}

TEST(DocumentTest, BuildsManyOperationsInOnePass) {
  // Alternating formats stay apart; equal runs join into one operation.
  DocumentBuilder alternating;
  DocumentBuilder same;
  for (int i = 0; i < 5000; ++i) {
    // A null Json stands for no attributes. Even i is plain and odd i is bold, so neighbouring
    // runs never match and 5000 operations remain.
    alternating.text("ab", i % 2 ? Json{{"bold", true}} : Json());
    same.text("ab", {{"italic", true}});
  }
  Document a = alternating.build();
  Document s = same.build();
  EXPECT_EQ(a.operations().size(), 5001u);  // the last run is bold: "\n" stands alone
  // One italic run of 10000 units, and the plain line break, which cannot join it.
  EXPECT_EQ(s.operations().size(), 2u);
  EXPECT_EQ(s.length(), 10001u);
  EXPECT_EQ(Document::fromJson(readJson(a.serialize())).serialize(), a.serialize());
}

}  // namespace
}  // namespace tallowmere::content
