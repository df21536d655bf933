// What the toolbar writes through the controller, and what it reads back.
#include "app/editor/editor_controller.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <string>

namespace tallowmere::editor {
namespace {

// Drives an EditorController through selections and edits and compares the outcome with exact JSON
// text. parse() builds the document a controller starts from; a test then sets a selection,
// applies a change and reads it back through serialize() or selectionAttributes(). Offsets count
// from 0, and a line break or an image takes one position. Because the comparison is textual, key
// order and the splitting of runs matter as well as the values.
content::Document parse(const std::string& json) {
  return content::Document::fromJson(content::readJson(json));
}

const std::string kTwoLines =
    R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world\nsecond line\n"}])";

TEST(FormattingTest, WritesAttributesByTheirStoredNames) {
  struct Case {
    int base;
    int extent;
    const char* key;
    Json value;
    const char* expected;
  };
  // The end of a selection is exclusive: 1 to 4 changes only ell. Text keys go on the selected
  // characters, but header, list, code-block, blockquote and indent go on the break of each line
  // touched, so 3 to 14 marks the breaks at 11 and 23. A null value removes the key, and removing
  // an absent one changes nothing.
  const Case cases[] = {
      {1, 4, "bold", true,
       R"([{"insert":"H","attributes":{"italic":true,"x-note":7}},{"insert":"ell","attributes":{"italic":true,"x-note":7,"bold":true}},{"insert":"o","attributes":{"italic":true,"x-note":7}},{"insert":" world\nsecond line\n"}])"},
      // Across a line break: the break itself takes no text attribute.
      {8, 14, "color", "#FF2196F3",
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" wo"},{"insert":"rld","attributes":{"color":"#FF2196F3"}},{"insert":"\n"},{"insert":"se","attributes":{"color":"#FF2196F3"}},{"insert":"cond line\n"}])"},
      {0, 5, "italic", nullptr,
       R"([{"insert":"Hello","attributes":{"x-note":7}},{"insert":" world\nsecond line\n"}])"},
      {4, 6, "script", "super",
       R"([{"insert":"Hell","attributes":{"italic":true,"x-note":7}},{"insert":"o","attributes":{"italic":true,"x-note":7,"script":"super"}},{"insert":" ","attributes":{"script":"super"}},{"insert":"world\nsecond line\n"}])"},
      {0, 1, "link", "https://example.com/x",
       R"([{"insert":"H","attributes":{"italic":true,"x-note":7,"link":"https://example.com/x"}},{"insert":"ello","attributes":{"italic":true,"x-note":7}},{"insert":" world\nsecond line\n"}])"},
      {7, 7, "header", 2,
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world"},{"insert":"\n","attributes":{"header":2}},{"insert":"second line\n"}])"},
      {3, 14, "list", "checked",
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"second line"},{"insert":"\n","attributes":{"list":"checked"}}])"},
      {14, 14, "code-block", true,
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world\nsecond line"},{"insert":"\n","attributes":{"code-block":true}}])"},
      {0, 0, "blockquote", true,
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"second line\n"}])"},
      {0, 0, "indent", 2,
       R"([{"insert":"Hello","attributes":{"italic":true,"x-note":7}},{"insert":" world"},{"insert":"\n","attributes":{"indent":2}},{"insert":"second line\n"}])"},
      {0, 0, "header", nullptr, kTwoLines.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    // The expected text must already be in the form the serializer writes, or a mismatch below
    // could be mere spelling.
    ASSERT_EQ(parse(c.expected).serialize(), c.expected);
    EditorController controller(parse(kTwoLines));
    controller.setSelection(c.base, c.extent);
    controller.format(c.key, c.value);
    EXPECT_EQ(controller.serialize(), c.expected);
    // One undo takes back the whole change, also where it touched several runs or both lines.
    controller.undo();
    EXPECT_EQ(controller.serialize(), kTwoLines);
  }
}

TEST(FormattingTest, ReadsTheAttributesAtTheSelection) {
  EditorController controller(parse(
      R"([{"insert":"ab","attributes":{"bold":true,"color":"#FF000000"}},{"insert":"cd","attributes":{"color":"#FF000000","bold":true,"italic":true}},{"insert":"e"},{"insert":"\n","attributes":{"list":"ordered","indent":1,"align":"x"}},{"insert":{"image":"/a.png"},"attributes":{"style":"width: 5px; ","link":"https://l"}},{"insert":"\n"}])"));
  struct Case {
    int base;
    int extent;
    const char* expected;
  };
  // A text attribute is reported only if the whole selection has it: 0 to 4 covers ab and cd, so
  // italic drops out, and 0 to 5 adds the bare e, which leaves just the line's keys. A collapsed
  // cursor reads the character before it, so 3 reads c. Base 4 with extent 1 is a backward
  // selection.
  const Case cases[] = {
      {0, 4, R"({"bold":true,"color":"#FF000000","list":"ordered","indent":1})"},
      {4, 1, R"({"bold":true,"color":"#FF000000","list":"ordered","indent":1})"},
      {0, 5, R"({"list":"ordered","indent":1})"},
      {3, 3, R"({"color":"#FF000000","bold":true,"italic":true,"list":"ordered","indent":1})"},
      {0, 0, R"({"bold":true,"color":"#FF000000","list":"ordered","indent":1})"},  // the first
                                                                                   // character's
      {5, 5, R"({"list":"ordered","indent":1})"},
      {7, 7, R"({})"},  // typed after an image: not its size, nor its link (that ends there)
      {6, 7, R"({"link":"https://l"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + ".." + std::to_string(c.extent));
    controller.setSelection(c.base, c.extent);
    EXPECT_EQ(controller.selectionAttributes().dump(), c.expected);
  }
}

TEST(FormattingTest, AtACollapsedCursorTextAttributesWaitForTyping) {
  EditorController controller(parse(R"([{"insert":"ab\n"}])"));
  int typingChanges = 0;
  // Connected before the selection is set, so a count of 2 also shows that placing the cursor
  // raised no signal.
  QObject::connect(&controller, &EditorController::typingFormatChanged,
                   [&typingChanges] { ++typingChanges; });
  controller.setSelection(1, 1);
  controller.format("bold", true);
  controller.format("size", "huge");
  EXPECT_EQ(typingChanges, 2);
  EXPECT_EQ(controller.serialize(), R"([{"insert":"ab\n"}])");
  // With no characters to go on, the attributes are held for the cursor, so there is no edit to
  // undo yet.
  EXPECT_FALSE(controller.canUndo());
  EXPECT_EQ(controller.selectionAttributes().dump(), R"({"bold":true,"size":"huge"})");
  controller.cursor().insertText(QStringLiteral("X"));  // what typing in the view does
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"a"},{"insert":"X","attributes":{"bold":true,"size":"huge"}},{"insert":"b\n"}])");
}

TEST(FormattingTest, ClearFormattingKeepsAttributesOfOtherKeys) {
  EditorController controller(parse(
      R"([{"insert":"ab","attributes":{"bold":true,"x-note":7,"link":"https://a","font":"serif"}},{"insert":"c","attributes":{"size":"small"}},{"insert":"\n","attributes":{"header":1}}])"));
  // Covers abc but not the break at 3. The text keys bold, link, font and size go; x-note and the
  // line's header stay.
  controller.setSelection(0, 3);
  controller.clearFormatting();
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"ab","attributes":{"x-note":7}},{"insert":"c"},{"insert":"\n","attributes":{"header":1}}])");
}

TEST(FormattingTest, IndentAndListsNest) {
  EditorController controller(parse(
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])"));
  QTextDocument* doc = controller.document();
  controller.setSelection(2, 2);
  controller.changeIndent(1);
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])");
  const QTextBlock a = doc->firstBlock(), b = a.next(), c = b.next();
  EXPECT_NE(b.textList(), a.textList());
  EXPECT_EQ(c.textList(), a.textList());
  // b now sits in a nested list of its own, so c follows a directly in the outer numbering and
  // becomes 2 instead of 3.
  EXPECT_EQ(c.textList()->itemText(c), QStringLiteral("2."));
  EXPECT_EQ(b.textList()->itemText(b), QStringLiteral("a."));

  controller.setSelection(0, 4);
  // The selection touches all three lines. Their levels go from 0, 1, 0 to 1, 2, 1, then 0, 1, 0
  // and at last 0, 0, 0: a and c stop at 0, and level 0 is written without an indent key.
  controller.changeIndent(1);
  controller.changeIndent(-1);
  controller.changeIndent(-1);
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])");
  EXPECT_EQ(doc->lastBlock().textList()->itemText(doc->lastBlock()), QStringLiteral("3."));
  controller.setSelection(0, 0);
  // Starts from 0 and must end exactly at kMaxIndent, so steps past the bound may not raise the
  // level.
  for (int i = 0; i < 12; ++i) controller.changeIndent(1);
  EXPECT_EQ(controller.selectionAttributes()["indent"], AttributeFormats::kMaxIndent);
}

TEST(FormattingTest, CheckListsAndLineBreaks) {
  EditorController controller(parse(
      R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])"));
  // Position 7 is inside done, which runs from 6 to 9. The toggle acts on the position given and
  // leaves the cursor alone.
  controller.toggleCheck(7);
  EXPECT_EQ(controller.selectionAttributes()["list"], nullptr);  // the cursor is on the title
  controller.setSelection(7, 7);
  EXPECT_EQ(controller.selectionAttributes()["list"], "unchecked");
  controller.toggleCheck(7);
  EXPECT_EQ(controller.selectionAttributes()["list"], "checked");

  // Enter at the end of the title: a plain line; at the end of a ticked
  // line: an unticked one; on that empty line: it leaves the list.
  controller.setSelection(5, 5);
  controller.insertLineBreak();
  // The line added after the title moved the rest down by one, so 11 is now the end of done.
  controller.setSelection(11, 11);
  controller.insertLineBreak();
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"\ndone"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"\n","attributes":{"list":"unchecked"}}])");
  EXPECT_EQ(controller.extentOffset(), 12);
  // The cursor is on the empty line at 12; this break takes the line out of the list and adds no
  // other.
  controller.insertLineBreak();
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"\ndone"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"\n"}])");
  // Enter at the start of a heading: the heading moves down whole.
  controller.setSelection(0, 0);
  controller.insertLineBreak();
  EXPECT_EQ(controller.document()->findBlock(1).blockFormat().headingLevel(), 1);
  EXPECT_EQ(controller.document()->findBlock(1).text(), QStringLiteral("Title"));
  // Two toggles and four line breaks make six steps; the selections between them add none.
  for (int i = 0; i < 6; ++i) controller.undo();
  EXPECT_FALSE(controller.canUndo());
}

TEST(FormattingTest, ResizingAnImageKeepsItsOtherStylePairs) {
  EditorController controller(parse(
      R"([{"insert":{"image":"/a.png"},"attributes":{"style":"border: 1px; height: 9px; ","alt":"x"}},{"insert":"\n"}])"));
  // The height is replaced where it stands, the border is left alone, and the missing width is
  // added at the end.
  controller.resizeEmbed(0, 320, 200);
  EXPECT_EQ(
      controller.serialize(),
      R"([{"insert":{"image":"/a.png"},"attributes":{"style":"border: 1px; height: 200px; width: 320px; ","alt":"x"}},{"insert":"\n"}])");
  // Leaves a step to redo. A new edit would discard it, so canRedo() staying true shows that the
  // next call changed nothing.
  controller.undo();
  controller.resizeEmbed(1, 10, 10);  // not an embed: no new step
  EXPECT_TRUE(controller.canRedo());
}

}  // namespace
}  // namespace tallowmere::editor
