// Edits through the controller give the documents that the stored document
// model gives for the same edits.
#include "app/editor/editor_controller.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <string>

namespace tallowmere::editor {
namespace {

// Turns the stored JSON form, a list of inserts with attributes, into a document. A line's
// attributes sit on the line break that ends it.
content::Document parse(const std::string& json) {
  return content::Document::fromJson(content::readJson(json));
}

// Bold run, heading line, list line, an image, a quote line.
const std::string kBase =
    R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])";

// The expected result comes from the document model's own insertText, so the formatting rules are
// not repeated here; the two only have to agree. The base is 23 long, and the last place tried is
// 22, just before the final line break.
TEST(EditingTest, InsertingTextMatchesTheDocumentModel) {
  const content::Document base = parse(kBase);
  for (const char* text : {"X", "X\nY", "\n", "\n\n", "é😀", "a\r\nb"}) {
    for (std::size_t at = 0; at < base.length(); ++at) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(at));
      content::Document expected = base;
      expected.insertText(at, text);
      EditorController controller(base);
      const QString inserted = QString::fromUtf8(text);
      // The last two arguments are the selection after the edit, here a caret behind the new text.
      // Offsets count UTF-16 units, so "é😀" moves it by 3, and "\r\n" counts as two.
      controller.replaceText(int(at), 0, inserted, int(at) + int(inserted.size()),
                             int(at) + int(inserted.size()));
      EXPECT_EQ(controller.serialize(), expected.serialize());
      EXPECT_EQ(controller.extentOffset(), int(at + inserted.size()));
    }
  }
}

// An embed takes up one position whatever it holds, so the caret goes to at + 1.
TEST(EditingTest, InsertingEmbedsMatchesTheDocumentModel) {
  const content::Document base = parse(kBase);
  const Json video = {{"video", "/v.mp4"}};
  for (std::size_t at = 0; at < base.length(); ++at) {
    SCOPED_TRACE(at);
    content::Document expected = base;
    expected.insertEmbed(at, video);
    EditorController controller(base);
    controller.replaceWithEmbed(int(at), 0, video, int(at) + 1, int(at) + 1);
    EXPECT_EQ(controller.serialize(), expected.serialize());
  }
}

TEST(EditingTest, RemovingText) {
  struct Case {
    int index;
    int length;
    const char* text;
    const char* expected;
  };
  // Offsets in the base: "Hello" 0 to 4, " world" 5 to 10, line break 11, "item" 12 to 15, line
  // break 16, image 17, "tail" 18 to 21, final line break 22. So {9, 4} removes "ld", the
  // heading's break and the "i", and leaves " wor" joined to "tem".
  const Case cases[] = {
      // Inside and at the edges of the bold run.
      {1, 3, "",
       R"([{"insert":"Ho","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      {0, 5, "",
       R"([{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // The whole bold run replaced: the new text is unformatted and joins.
      {0, 5, "Bye",
       R"([{"insert":"Bye world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // Across the heading's line break: the joined line keeps the list's.
      {9, 4, "",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" wortem"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // Just a line break: the heading text moves onto the list line.
      {11, 1, "",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" worlditem"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // The list's line break: the image line joins the list line.
      {16, 1, "",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // The embed, and text on both sides of it.
      {17, 1, "",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      {15, 4, "-",
       R"([{"insert":"Hello","attributes":{"bold":true}},{"insert":" world"},{"insert":"\n","attributes":{"header":1}},{"insert":"ite-ail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
      // Everything but the final line break, which cannot go.
      {0, 22, "", R"([{"insert":"\n","attributes":{"blockquote":true}}])"},
      {0, 100, "", R"([{"insert":"\n","attributes":{"blockquote":true}}])"},
      // Across lines, with line breaks in the new text: new breaks are plain.
      {3, 10, "1\n2",
       R"([{"insert":"Hel","attributes":{"bold":true}},{"insert":"1\n2tem"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"/a.png"}},{"insert":"tail"},{"insert":"\n","attributes":{"blockquote":true}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "+" + std::to_string(c.length));
    // Checks the table itself first: an expected text that does not survive parsing and
    // serializing unchanged could never match the controller's output.
    ASSERT_EQ(parse(c.expected).serialize(), c.expected);
    EditorController controller(parse(kBase));
    controller.replaceText(c.index, c.length, QString::fromUtf8(c.text), c.index, c.index);
    EXPECT_EQ(controller.serialize(), c.expected);
    // The length includes the final line break, so removing everything leaves 1. For {3, 10,
    // "1\n2"} it is 23 - 10 + 3 = 16.
    EXPECT_EQ(controller.length(), int(parse(c.expected).length()));
  }
}

TEST(EditingTest, EachReplaceIsOneUndoStepBackToTheStart) {
  EditorController controller(parse(kBase));
  // Entry 0 is the start and entry i the document after edit i, so the five edits below give six
  // states.
  std::vector<std::string> states{controller.serialize()};
  controller.replaceText(3, 10, QStringLiteral("1\n2"), 6, 6);
  states.push_back(controller.serialize());
  controller.replaceWithEmbed(0, 0, {{"image", "/b.png"}}, 1, 1);
  states.push_back(controller.serialize());
  // The caret is at 1 with nothing selected, so this formats the line it stands in.
  controller.format("header", 2);
  states.push_back(controller.serialize());
  // Moving the selection is not recorded as a state, and the loop below would go out of step if it
  // added an undo step of its own.
  controller.setSelection(2, 5);
  controller.format("italic", true);
  states.push_back(controller.serialize());
  // The document is only 17 long by now (23 - 10 + 3 + 1), so the range runs past the end and is
  // cut to what can be removed.
  controller.replaceText(0, 22, QString(), 0, 0);
  states.push_back(controller.serialize());

  // Counts down from 5 to 1; undoing edit i must bring back state i - 1 exactly, attributes
  // included.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(controller.canUndo());
    controller.undo();
    EXPECT_EQ(controller.serialize(), states[i - 1]) << "after undoing step " << i;
  }
  EXPECT_FALSE(controller.canUndo());
  EXPECT_EQ(controller.serialize(), kBase);
  for (std::size_t i = 1; i < states.size(); ++i) {
    controller.redo();
    EXPECT_EQ(controller.serialize(), states[i]) << "after redoing step " << i;
  }
}

// In the base, "a" is at 0, the emoji's two units at 1 and 2, and "b" at 3, so offset 2 falls
// between the halves of the pair.
TEST(EditingTest, SurrogatePairsAreNeverCut) {
  const content::Document base =
      parse(R"([{"insert":"a😀b","attributes":{"bold":true}},{"insert":"\n"}])");
  content::Document expected = base;
  expected.insertEmbed(2, {{"image", "/i.png"}});  // inside the pair: before it
  EditorController controller(base);
  controller.replaceWithEmbed(2, 0, {{"image", "/i.png"}}, 0, 0);
  EXPECT_EQ(controller.serialize(), expected.serialize());

  // A removal touching either half takes the whole pair, so {2, 1} and {1, 1} give the same
  // result. With length 0 nothing is removed, and the text goes in before the pair.
  for (const auto& [index, length] : {std::pair{2, 1}, std::pair{1, 1}, std::pair{2, 0}}) {
    EditorController removing(base);
    removing.replaceText(index, length, QStringLiteral("-"), 0, 0);
    EXPECT_EQ(
        removing.serialize(),
        length
            ? R"([{"insert":"a","attributes":{"bold":true}},{"insert":"-"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"
            : R"([{"insert":"a","attributes":{"bold":true}},{"insert":"-"},{"insert":"😀b","attributes":{"bold":true}},{"insert":"\n"}])")
        << index << "+" << length;
  }
  controller.setSelection(3, 3);  // now inside the pair, after the image
  // The image at 1 has moved the pair to 2 and 3, so an offset of 3 is taken back to the start of
  // the pair.
  EXPECT_EQ(controller.extentOffset(), 2);
}

TEST(EditingTest, SelectionIsClampedToTheDocument) {
  EditorController controller(parse(R"([{"insert":"ab\n"}])"));
  // The text "ab" and its line break make a length of 3, and the caret cannot go behind the final
  // break: -4 becomes 0 and 99 becomes 2.
  controller.setSelection(-4, 99);
  EXPECT_EQ(controller.baseOffset(), 0);
  EXPECT_EQ(controller.extentOffset(), 2);
  controller.replaceText(1, 0, QStringLiteral("😀"), 3, 3);
  EXPECT_EQ(controller.extentOffset(), 3);  // after the surrogate pair
  // The text cursor has to agree with the controller's offset, as both count UTF-16 units.
  EXPECT_EQ(controller.cursor().position(), 3);
  // Half a pair has no valid UTF-8 form, so it is stored as the replacement character. The
  // complete emoji right behind it must stay whole.
  controller.replaceText(1, 0, QString(QChar(0xD800)), 0, 0);  // a lone surrogate
  EXPECT_EQ(controller.serialize(), R"([{"insert":"a�😀b\n"}])");
}

}  // namespace
}  // namespace tallowmere::editor
