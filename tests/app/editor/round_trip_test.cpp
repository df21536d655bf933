// Stored operations -> QTextDocument -> stored operations, byte for byte.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_fonts.h"
#include "app/editor/format_properties.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

#include <string>

namespace tallowmere::editor {
namespace {

// The stored strings are turned into documents here, for both the editor and the expected values,
// so a test compares two serializations of the same parsed input.
content::Document parse(const std::string& json) {
  return content::Document::fromJson(content::readJson(json));
}

// Each stored form is in normal form, so loading and saving must give it back.
const char* const
    kDocuments[] =
        {
            R"([{"insert":"\n"}])",
            R"([{"insert":"plain text\n"}])",
            R"([{"insert":"\n\n\n"}])",
            // Text attributes, one at a time.
            R"([{"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},{"insert":"u","attributes":{"underline":true}},{"insert":"s","attributes":{"strike":true}},{"insert":"c","attributes":{"code":true}},{"insert":"2","attributes":{"script":"sub"}},{"insert":"3","attributes":{"script":"super"}},{"insert":"\n"}])",
            R"([{"insert":"red","attributes":{"color":"#FFFF0000"}},{"insert":" half","attributes":{"color":"#80112233"}},{"insert":" on","attributes":{"background":"#33FFEB3B"}},{"insert":" clear","attributes":{"background":"#00000000"}},{"insert":"\n"}])",
            R"([{"insert":"a","attributes":{"font":"sans-serif"}},{"insert":"b","attributes":{"font":"serif"}},{"insert":"c","attributes":{"font":"monospace"}},{"insert":"d","attributes":{"font":"ibarra-real-nova"}},{"insert":"e","attributes":{"font":"square-peg"}},{"insert":"f","attributes":{"font":"nunito"}},{"insert":"g","attributes":{"font":"pacifico"}},{"insert":"h","attributes":{"font":"roboto-mono"}},{"insert":"\n"}])",
            R"([{"insert":"s","attributes":{"size":"small"}},{"insert":"l","attributes":{"size":"large"}},{"insert":"h","attributes":{"size":"huge"}},{"insert":"link","attributes":{"link":"https://example.com/a?b=c#d"}},{"insert":"\n"}])",
            // Combinations, and the same set in another key order.
            R"([{"insert":"all","attributes":{"bold":true,"italic":true,"underline":true,"strike":true,"code":true,"script":"super","color":"#FF2196F3","background":"#40FFFFFF","font":"pacifico","size":"huge","link":"mailto:a@b.c"}},{"insert":"x","attributes":{"italic":true,"bold":true}},{"insert":"y","attributes":{"bold":true}},{"insert":"z","attributes":{"link":"https://a","underline":true,"color":"#FF000000"}},{"insert":"\n"}])",
            // Code is not the monospace font.
            R"([{"insert":"a","attributes":{"code":true}},{"insert":"b","attributes":{"font":"monospace"}},{"insert":"c","attributes":{"code":true,"font":"monospace"}},{"insert":"d","attributes":{"code":true,"background":"#FF000000"}},{"insert":"\n"}])",
            // Line attributes.
            R"([{"insert":"One"},{"insert":"\n","attributes":{"header":1}},{"insert":"Two"},{"insert":"\n","attributes":{"header":2}},{"insert":"Three"},{"insert":"\n","attributes":{"header":3}},{"insert":"code"},{"insert":"\n","attributes":{"code-block":true}},{"insert":"quote"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"in"},{"insert":"\n","attributes":{"indent":1}},{"insert":"in3"},{"insert":"\n","attributes":{"indent":3}}])",
            R"([{"insert":"o1"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"o2"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b1"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"after\n"}])",
            // Nested lists: deeper lines between items of one list.
            R"([{"insert":"1"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"1.a"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"1.a.i"},{"insert":"\n","attributes":{"indent":2,"list":"bullet"}},{"insert":"1.b"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"2"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"check"},{"insert":"\n","attributes":{"list":"checked","indent":1}}])",
            // Several line attributes on one line, and a run of equal lines.
            R"([{"insert":"x"},{"insert":"\n","attributes":{"header":2,"blockquote":true,"indent":2}},{"insert":"\n\n","attributes":{"code-block":true}},{"insert":"q\n","attributes":{"list":"bullet"}}])",
            // Text attributes on line breaks, as other writers leave them.
            R"([{"insert":"a\nb","attributes":{"bold":true}},{"insert":"\n","attributes":{"italic":true,"header":1}},{"insert":"c\n","attributes":{"color":"#FF00FF00"}}])",
            // Embeds.
            R"([{"insert":{"image":"/Users/me/Documents/media/0b0e.png"}},{"insert":"\n"}])",
            R"([{"insert":"a"},{"insert":{"image":"/a.png"},"attributes":{"style":"width: 320px; height: 200px; "}},{"insert":{"image":"/a.png"}},{"insert":{"image":"/a.png"}},{"insert":{"video":"https://example.com/v.mp4"}},{"insert":"b\n"}])",
            R"([{"insert":{"image":"https://example.com/i.jpg","alt":"x"},"attributes":{"link":"https://example.com","style":"border: 1px; width: 20; "}},{"insert":{"video":"/v.mov"},"attributes":{"style":"width: 640px; "}},{"insert":"\n"}])",
            R"([{"insert":{"formula":"e=mc^2"}},{"insert":{"image":5}},{"insert":{"video":null}},{"insert":{}},{"insert":{"image":"/a.png","video":"/b.mp4"}},{"insert":"\n","attributes":{"header":1}}])",
            // Unknown keys and values Qt cannot show.
            R"([{"insert":"u","attributes":{"x-custom":{"b":[1,2.5,null],"a":"😀"},"bold":true}},{"insert":"v","attributes":{"bold":"yes","italic":false,"underline":1,"code":"no"}},{"insert":"\n","attributes":{"align":"right","header":9}}])",
            R"x([{"insert":"w","attributes":{"color":"red","background":"#GG000000","font":"comic sans","size":"medium","link":5,"script":"middle"}},{"insert":"\n","attributes":{"indent":-2}},{"insert":"h","attributes":{"size":1.5}},{"insert":"\n","attributes":{"header":1.0}},{"insert":"i"},{"insert":"\n","attributes":{"indent":1.0,"list":"dashed"}},{"insert":"j"},{"insert":"\n","attributes":{"indent":40,"code-block":"yes","blockquote":1}},{"insert":"k","attributes":{"link":"javascript:alert(1)"}},{"insert":"\n","attributes":{"list":"ordered","indent":-1}}])x",
            R"([{"insert":"1","attributes":{"header":1}},{"insert":"2","attributes":{"header":1.0}},{"insert":"\n"}])",
            // Characters Qt treats specially in text.
            "[{\"insert\":"
            "\"a\\r\\nb\\rc\u2029d\u2028e\\tf\\u0000g\uFDD0h\uFDD1i\uFFFCj\\u001f😀\\n\"}]",
            "[{\"insert\":\"\\r\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\r\\n\"}]",
            // U+FEFF at the start of the text, of a piece, of a line and of
            // an image's path: a character, not a byte order mark.
            "[{\"insert\":\"\uFEFFa \"},{\"insert\":\"\uFEFFb\",\"attributes\":{\"bold\":true}},"
            "{\"insert\":\"\\n\uFEFFc\"},{\"insert\":{\"image\":\"\uFEFF/a.png\"}},"
            "{\"insert\":\"\\n\"}]",
};

// Runs each stored form through the parser alone, then through a controller, then through a second
// controller loaded from what the first one saved.
TEST(RoundTripTest, LoadingAndSavingGivesTheStoredFormBack) {
  for (const char* stored : kDocuments) {
    SCOPED_TRACE(stored);
    // Tells a badly written sample from a fault in the editor: if the parser and serializer alone
    // change the string, the editor cannot be expected to give it back. Being an ASSERT, it ends
    // the whole test at that sample, and the ones after it are not tried.
    ASSERT_EQ(parse(stored).serialize(), stored) << "not in normal form";
    EditorController controller(parse(stored));
    EXPECT_EQ(controller.serialize(), stored);
    // Offsets in the editor and in the stored document have to be the same count. The samples with
    // an emoji, embeds, "\r\n" and characters Qt treats specially would show a difference, for
    // instance if one side counted a character as one unit and the other as two.
    EXPECT_EQ(controller.length(), int(parse(stored).length()));
    // Loading fills the QTextDocument but must leave no undo step, or the user could undo an entry
    // into an empty page.
    EXPECT_FALSE(controller.canUndo());
    // And again, from what was saved.
    EditorController again(parse(controller.serialize()));
    EXPECT_EQ(again.serialize(), stored);
  }
}

// Checks what the QTextDocument holds, which the round trip cannot: attributes could be kept for
// saving and still not be shown. Each of the first seven characters carries one thing to check, at
// positions 0 to 6, and the four lines after that check block and list formats.
TEST(RoundTripTest, AttributesBecomeWhatQtShows) {
  EditorController controller(parse(
      R"([{"insert":"b","attributes":{"bold":true}},{"insert":"s","attributes":{"script":"super"}},{"insert":"c","attributes":{"color":"#80112233"}},{"insert":"f","attributes":{"font":"nunito"}},{"insert":"l","attributes":{"link":"https://a.b"}},{"insert":"k","attributes":{"code":true}},{"insert":{"image":"/a.png"},"attributes":{"style":"width: 320px; height: 200px; "}},{"insert":"\n","attributes":{"header":2}},{"insert":"o"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"checked","indent":1}},{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true,"indent":2}}])"));
  QTextDocument* doc = controller.document();
  const auto formatAt = [doc](int position) {
    QTextCursor c(doc);
    // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes one
    // past the character asked for. formatAt(0) puts it at 1 to read the "b".
    c.setPosition(position + 1);
    return c.charFormat();
  };
  EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  // Stored colours have the alpha first, so #80112233 is about half opaque. fromRgba() keeps that
  // alpha; the QColor constructor that takes a QRgb would drop it, and the comparison would be
  // with an opaque colour.
  EXPECT_EQ(formatAt(2).foreground().color(), QColor::fromRgba(0x80112233));
  // The stored name is a key, not a Qt family name, so it is translated by the same function
  // before comparing.
  EXPECT_EQ(formatAt(3).fontFamilies().toStringList(), QStringList{fontFamily("nunito")});
  EXPECT_TRUE(formatAt(4).isAnchor());
  EXPECT_EQ(formatAt(4).anchorHref(), QStringLiteral("https://a.b"));
  EXPECT_EQ(formatAt(5).fontFamilies().toStringList(), QStringList{monospaceFamily()});
  // Code is drawn with a background besides its font family, so both are checked.
  EXPECT_NE(formatAt(5).background().style(), Qt::NoBrush);
  // An ASSERT, because toImageFormat() on any other format gives an empty one and the checks below
  // would fail for a misleading reason.
  ASSERT_TRUE(formatAt(6).isImageFormat());
  EXPECT_EQ(formatAt(6).toImageFormat().name(), QStringLiteral("/a.png"));
  // The numbers come out of the "width: 320px; height: 200px; " style text.
  EXPECT_EQ(formatAt(6).toImageFormat().width(), 320);
  EXPECT_EQ(formatAt(6).toImageFormat().height(), 200);

  // From here on the blocks are walked in stored order: heading, ordered item, checked item,
  // quote.
  const QTextBlock heading = doc->firstBlock();
  EXPECT_EQ(heading.blockFormat().headingLevel(), 2);
  const QTextBlock ordered = heading.next();
  ASSERT_TRUE(ordered.textList());
  EXPECT_EQ(ordered.textList()->format().style(), QTextListFormat::ListDecimal);
  const QTextBlock checked = ordered.next();
  ASSERT_TRUE(checked.textList());
  // The kind and the level both differ from the line before, so the two lines must not share a
  // QTextList.
  EXPECT_NE(checked.textList(), ordered.textList());
  // Qt's list indent starts at 1 for the outermost level, so the stored indent of 1 becomes 2
  // here. The quote below is no list item and keeps its stored indent of 2 as it is.
  EXPECT_EQ(checked.textList()->format().indent(), 2);
  EXPECT_EQ(checked.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  const QTextBlock quote = checked.next();
  EXPECT_FALSE(quote.textList());
  // The quote is marked by a property of the editor's own on the block format, and not by a list
  // or a heading level.
  EXPECT_TRUE(quote.blockFormat().boolProperty(property::kQuote));
  EXPECT_EQ(quote.blockFormat().indent(), 2);
}

// Lines share a QTextList when they have the same kind and level and are parted by nothing but
// deeper lines. The numbers Qt shows follow from that grouping, so wrong groups would give the
// user wrong numbers.
TEST(RoundTripTest, ListsGroupByKindAndLevel) {
  EditorController controller(parse(
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"a1"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"x"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"gap\n"},{"insert":"d"},{"insert":"\n","attributes":{"list":"ordered"}}])"));
  QTextBlock a = controller.document()->firstBlock();
  // The line after c is "gap", which is why d is two steps on.
  QTextBlock a1 = a.next(), b = a1.next(), x = b.next(), c = x.next(), d = c.next().next();
  EXPECT_EQ(a.textList(), b.textList());
  // The nested a1 lies between a and b without breaking their list, so b is counted as the second
  // item.
  EXPECT_EQ(b.textList()->itemText(b), QStringLiteral("2."));
  EXPECT_NE(a1.textList(), a.textList());
  // An ordered line one level down is lettered instead of numbered.
  EXPECT_EQ(a1.textList()->format().style(), QTextListFormat::ListLowerAlpha);
  EXPECT_NE(x.textList(), b.textList());
  EXPECT_NE(c.textList(), b.textList());  // a bullet line between starts it again
  EXPECT_EQ(c.textList()->itemText(c), QStringLiteral("1."));
  // A plain line between two ordered lines ends the list, just as a bullet line does.
  EXPECT_NE(d.textList(), c.textList());
}

// Changes made on the QTextDocument behind the controller's back rebuild only
// the keys whose drawn state they changed.
TEST(RoundTripTest, DirectChangesRebuildOnlyWhatChanged) {
  // The positions are a 0, b 1, line break 2, image 3, line break 4. The input mixes values Qt
  // cannot show ("bold":"yes", header 9, unknown keys) with ones it can, so that a change to the
  // latter shows whether the former survive.
  EditorController controller(parse(
      R"([{"insert":"ab","attributes":{"bold":"yes","x":1,"color":"#80112233"}},{"insert":"\n","attributes":{"header":9,"y":[1],"indent":1}},{"insert":{"image":"/a.png"},"attributes":{"style":"border: 1px; width: 10px; ","z":true}},{"insert":"\n"}])"));
  QTextCursor c(controller.document());
  // Selects the "b" alone. The piece "ab" must then be saved as two, with the "a" exactly as it
  // was.
  c.setPosition(1);
  c.setPosition(2, QTextCursor::KeepAnchor);
  QTextCharFormat italic;
  italic.setFontItalic(true);
  // This colour has the same red, green and blue as the stored one but is opaque. The change is in
  // the alpha alone, and it must come back as #FF112233.
  italic.setForeground(QColor(0x11, 0x22, 0x33));
  c.mergeCharFormat(italic);
  c.setPosition(0);
  // setBlockFormat() replaces the whole format, so the change starts from a copy of the present
  // one. A fresh format would drop whatever the controller keeps there.
  QTextBlockFormat heading = c.blockFormat();
  heading.setHeadingLevel(2);
  heading.setIndent(3);
  c.setBlockFormat(heading);
  c.setPosition(3);
  // Selects the image, which takes one position. With the cursor at 4, charFormat() reads the
  // character before it, and so gives the image's format.
  c.setPosition(4, QTextCursor::KeepAnchor);
  QTextImageFormat image = c.charFormat().toImageFormat();
  image.setName(QStringLiteral("/b.png"));
  // The width is stored as 10px and there is no height. Saving has to replace the one and add the
  // other inside the style text, and leave "border: 1px" in its place.
  image.setWidth(40);
  image.setHeight(30);
  c.setCharFormat(image);
  // Changed keys stay where they were: "header" goes from 9 to 2 ahead of "y", and "indent" from 1
  // to 3 behind it. The new "italic" goes to the end.
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"a","attributes":{"bold":"yes","x":1,"color":"#80112233"}},{"insert":"b","attributes":{"bold":"yes","x":1,"color":"#FF112233","italic":true}},{"insert":"\n","attributes":{"header":2,"y":[1],"indent":3}},{"insert":{"image":"/b.png"},"attributes":{"style":"border: 1px; width: 40px; height: 30px; ","z":true}},{"insert":"\n"}])");
}

// A load for size: one bold run of 1,048,576 characters without a line break, followed by 10,000
// embeds. No time is checked here, but a step whose cost grows with the square of the length would
// make the test noticeably slow.
TEST(RoundTripTest, AMegabyteLineAndTenThousandImages) {
  content::DocumentBuilder builder;
  builder.text(std::string(1 << 20, 'w'), Json{{"bold", true}});
  // Each path has its own number, so a lost, repeated or reordered image changes the serialized
  // text.
  for (int i = 0; i < 10000; ++i) builder.embed({{"image", "/m/" + std::to_string(i) + ".png"}});
  const content::Document doc = builder.build();
  EditorController controller(doc);
  EXPECT_EQ(controller.serialize(), doc.serialize());
}

}  // namespace
}  // namespace tallowmere::editor
