/*
 * Checks the Markdown writer in two ways: by the exact text it produces and by what Qt's Markdown
 * reader makes of that text. The first test takes a table of stored operations through
 * loadDocument() and documentToMarkdown(), compares the text and hands the document read back to
 * the check of the case. The second builds its documents with DocumentBuilder and looks only at
 * the result of reading, for 3 layouts of 512 combinations. formatOf() and blockOf() find the
 * place to inspect by its text and record a failure if there is none.
 */
#include "core/content/markdown.h"
#include "core/content/stored_content.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <functional>

using namespace tallowmere;

namespace {

// The run of the document that holds `text`.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text) {
  // A fragment ends where the character format changes, so the text has to lie within a single
  // run. The first run that contains it wins.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    }
  }
  // The failure is not fatal: the check goes on with a default format, and the test still counts
  // as failed.
  ADD_FAILURE() << "no run holds " << text.toStdString();
  return {};
}

// Returns the first line that contains the text, so a short search text must not occur in an
// earlier line. In the quote case "a" also occurs in "after", but the line "a" comes first.
QTextBlock blockOf(const QTextDocument& doc, const QString& text) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.text().contains(text)) return b;
  }
  ADD_FAILURE() << "no line holds " << text.toStdString();
  return {};
}

struct Case {
  const char* what;
  const char* content;  // stored operations
  const char* markdown;
  // Checks what a CommonMark reader (Qt's) makes of it.
  std::function<void(const QTextDocument&)> check;
};

// Every attribute of the content model, through the Markdown writer and back
// through a real Markdown reader.
TEST(MarkdownExport, EveryAttributeOfTheContentModel) {
  // The checks capture this by reference, so it has to live as long as the table.
  const QString x = QStringLiteral("x");
  // Each row gives a name, the stored operations, the exact Markdown and a check of the document
  // read back. The delimiters depend on the content: in the inline code case the run a`b holds one
  // backtick, so it is enclosed in two, as a single one would end the code early.
  const Case cases[] = {
      {"bold", R"([{"insert":"a "},{"insert":"x","attributes":{"bold":true}},{"insert":" b\n"}])",
       "a **x** b\n", [&](const QTextDocument& d) { EXPECT_EQ(formatOf(d, x).fontWeight(), QFont::Bold); }},
      {"italic", R"([{"insert":"x","attributes":{"italic":true}},{"insert":"\n"}])", "*x*\n",
       [&](const QTextDocument& d) { EXPECT_TRUE(formatOf(d, x).fontItalic()); }},
      {"strike", R"([{"insert":"x","attributes":{"strike":true}},{"insert":"\n"}])", "~~x~~\n",
       [&](const QTextDocument& d) { EXPECT_TRUE(formatOf(d, x).fontStrikeOut()); }},
      {"inline code with a backtick",
       R"([{"insert":"a`b","attributes":{"code":true}},{"insert":"\n"}])", "``a`b``\n",
       [](const QTextDocument& d) { EXPECT_TRUE(formatOf(d, QStringLiteral("a`b")).fontFixedPitch()); }},
      {"link", R"([{"insert":"x","attributes":{"link":"https://example.com/a b"}},{"insert":"\n"}])",
       "[x](https://example.com/a%20b)\n",
       [&](const QTextDocument& d) {
         // A bare space would end the link target in Markdown, so it is written as %20, and the
         // reader hands it back in that form.
         EXPECT_EQ(formatOf(d, x).anchorHref(), QStringLiteral("https://example.com/a%20b"));
       }},
      {"link of another scheme stays text",
       R"j([{"insert":"x","attributes":{"link":"javascript:alert(1)"}},{"insert":"\n"}])j", "x\n",
       [&](const QTextDocument& d) { EXPECT_FALSE(formatOf(d, x).isAnchor()); }},
      {"what Markdown cannot express is left out, the text kept",
       R"([{"insert":"x","attributes":{"underline":true,"script":"super","color":"#FFFF0000",)"
       R"("background":"#FF00FF00","font":"serif","size":"huge"}},{"insert":"\n"}])",
       "x\n",
       [&](const QTextDocument& d) {
         EXPECT_FALSE(formatOf(d, x).fontUnderline());
         EXPECT_EQ(d.toPlainText(), x);
       }},
      {"headers",
       R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1}},{"insert":"b"},)"
       R"({"insert":"\n","attributes":{"header":2}},{"insert":"c"},{"insert":"\n","attributes":{"header":3}}])",
       "# a\n\n## b\n\n### c\n",
       [](const QTextDocument& d) {
         // The header attribute sits on the operation with the line break, not on the text, and
         // applies to the line which that break ends.
         EXPECT_EQ(blockOf(d, QStringLiteral("a")).blockFormat().headingLevel(), 1);
         EXPECT_EQ(blockOf(d, QStringLiteral("b")).blockFormat().headingLevel(), 2);
         EXPECT_EQ(blockOf(d, QStringLiteral("c")).blockFormat().headingLevel(), 3);
       }},
      {"lists of every kind, nested by indent",
       R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},)"
       R"({"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},)"
       R"({"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
       R"({"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
       R"({"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])",
       "1. one\n2. two\n   - dot\n- [ ] todo\n- [x] done\n",
       [](const QTextDocument& d) {
         // The nested bullet is indented by three spaces because "2. " is three characters wide: a
         // child item has to start at the column where its parent's text starts. With less it
         // would not belong to "two".
         EXPECT_EQ(blockOf(d, QStringLiteral("one")).textList()->format().style(), QTextListFormat::ListDecimal);
         // The same list object for both lines means that the numbering runs on instead of
         // starting a second list.
         EXPECT_EQ(blockOf(d, QStringLiteral("two")).textList(), blockOf(d, QStringLiteral("one")).textList());
         const QTextBlock dot = blockOf(d, QStringLiteral("dot"));
         EXPECT_EQ(dot.textList()->format().style(), QTextListFormat::ListDisc);
         EXPECT_GT(dot.textList()->format().indent(), blockOf(d, QStringLiteral("one")).textList()->format().indent());
         EXPECT_EQ(blockOf(d, QStringLiteral("todo")).blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
         EXPECT_EQ(blockOf(d, QStringLiteral("done")).blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
       }},
      {"code block keeps its text as it is",
       R"([{"insert":"int *p;"},{"insert":"\n","attributes":{"code-block":true}},)"
       R"({"insert":"```"},{"insert":"\n","attributes":{"code-block":true}}])",
       "````\nint *p;\n```\n````\n",
       [](const QTextDocument& d) {
         // The second line of the code is itself three backticks, which would close a fence of
         // three. The fence is therefore four long, and both lines have to come back as part of
         // the code.
         EXPECT_TRUE(blockOf(d, QStringLiteral("int *p;")).blockFormat().hasProperty(QTextFormat::BlockCodeFence));
         EXPECT_TRUE(blockOf(d, QStringLiteral("```")).blockFormat().hasProperty(QTextFormat::BlockCodeFence));
       }},
      {"quote, two lines",
       R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},)"
       R"({"insert":"b"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"after\n"}])",
       "> a\n>\n> b\n\nafter\n",
       [](const QTextDocument& d) {
         // The lone ">" between the two lines keeps them separate paragraphs; without it the
         // reader would join them into one. The empty line before "after" ends the quote, as text
         // directly below a quoted line is still read as part of it.
         EXPECT_EQ(blockOf(d, QStringLiteral("a")).blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 1);
         EXPECT_EQ(blockOf(d, QStringLiteral("b")).blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 1);
         // intProperty() gives 0 for a block that lacks the property, so 0 means outside any
         // quote.
         EXPECT_EQ(blockOf(d, QStringLiteral("after")).blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 0);
       }},
      {"image and video",
       R"([{"insert":{"image":"/m/a b.png"}},{"insert":"\n"},{"insert":{"video":"/m/v.mp4"}},{"insert":"\n"}])",
       "![a b.png](images/a%20b.png)\n\n[Video: v.mp4](file:///m/v.mp4)\n",
       [](const QTextDocument& d) {
         // In a QTextDocument a picture is a single object replacement character, so that is what
         // is searched for. The linker returns "images/a b.png"; the writer escapes the space in
         // the target and keeps it in the alternative text.
         EXPECT_EQ(formatOf(d, QString(QChar::ObjectReplacementCharacter)).toImageFormat().name(),
                   QStringLiteral("images/a%20b.png"));
         // Markdown has no syntax for videos, so one is written as a link to its file.
         EXPECT_EQ(formatOf(d, QStringLiteral("Video")).anchorHref(), QStringLiteral("file:///m/v.mp4"));
       }},
      {"markup in the text is only text",
       R"([{"insert":"# *not* _this_ [x](y) <b> 1. a\\b &amp;\n"},{"insert":"- no list\n"}])",
       "\\# \\*not\\* \\_this\\_ \\[x\\](y) \\<b\\> 1. a\\\\b \\&amp;\n\n\\- no list\n",
       [](const QTextDocument& d) {
         // The JSON a\\b is the text a\b, which is written with a doubled backslash and read back
         // as one. "1." needs no escape here because it marks a list only at the start of a line,
         // and the escaped ampersand keeps "&amp;" from turning into "&".
         EXPECT_EQ(d.toPlainText(), QStringLiteral("# *not* _this_ [x](y) <b> 1. a\\b &amp;\n- no list"));
         EXPECT_EQ(d.begin().textList(), nullptr);
         // The hyphen starts its line and would open a list if it were not escaped.
         EXPECT_EQ(d.begin().next().textList(), nullptr);
       }},
      {"emphasis next to emphasis, and blanks outside the marks",
       R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b","attributes":{"italic":true}},)"
       R"({"insert":"c ","attributes":{"bold":true,"italic":true}},{"insert":"d\n"}])",
       "<strong>a</strong><em>b<strong>c</strong></em> d\n",
       [](const QTextDocument& d) {
         // The runs touch inside one word, where asterisks of neighbouring marks would merge and
         // be ambiguous, so the writer uses HTML tags. The blank at the end of "c " moves behind
         // the closing tags, because Markdown does not accept a closing mark that follows a blank.
         EXPECT_EQ(d.toPlainText(), QStringLiteral("abc d"));
         const QTextCharFormat a = formatOf(d, QStringLiteral("a")), b = formatOf(d, QStringLiteral("b")),
                               c = formatOf(d, QStringLiteral("c"));
         EXPECT_TRUE(a.fontWeight() == QFont::Bold && !a.fontItalic());
         EXPECT_TRUE(b.fontItalic() && b.fontWeight() != QFont::Bold);
         EXPECT_TRUE(c.fontItalic() && c.fontWeight() == QFont::Bold);
         EXPECT_FALSE(formatOf(d, QStringLiteral("d")).fontItalic());
       }},
  };
  // Keeps what follows the last slash: "/m/a b.png" gives "images/a b.png". Without a slash
  // rfind() returns npos, which plus 1 is 0, so the whole source is kept.
  const content::ImageLinker images = [](std::string_view source) -> std::optional<std::string> {
    return "images/" + std::string(source.substr(source.rfind('/') + 1));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = content::loadDocument(std::string_view(c.content));
    // The message is evaluated only when the assertion fails, which is when consoleLine holds a
    // value to dereference.
    ASSERT_FALSE(loaded.consoleLine) << *loaded.consoleLine;
    const std::string markdown = content::documentToMarkdown(loaded.document, images);
    EXPECT_EQ(markdown, c.markdown);
    QTextDocument read;
    // setMarkdown() reads GitHub's dialect by default, which the strike and check box cases need.
    read.setMarkdown(QString::fromStdString(markdown));
    c.check(read);
  }
}

// Three neighbouring runs with every mix of bold, italic and strike: inside
// one word, as separate words, and with a link in the middle.
TEST(MarkdownExport, EmphasisOfNeighbouringRunsReadsBack) {
  // The index of a mark is also its bit: bold 1, italic 2, strike 4. The value of shown below has
  // to use the same bits.
  const char* marks[] = {"bold", "italic", "strike"};
  const char* texts[] = {"aa", "bb", "cc"};
  int failures = 0;
  // Layout 0 joins the runs to "aabbcc", 1 separates them with blanks, and 2 joins them with a
  // link on the middle one.
  for (int layout = 0; layout < 3; ++layout) {
    for (int combination = 0; combination < 8 * 8 * 8; ++combination) {
      // Three base-8 digits, one set of marks per run. Combination 83 is 3 + 2 * 8 + 1 * 64, which
      // makes the first run bold and italic, the second italic and the third bold.
      const int set[3] = {combination % 8, combination / 8 % 8, combination / 64};
      content::DocumentBuilder builder;
      builder.text("x ");
      for (int i = 0; i < 3; ++i) {
        content::Json attributes = content::Json::object();
        for (int k = 0; k < 3; ++k) {
          if (set[i] & (1 << k)) attributes[marks[k]] = true;
        }
        if (layout == 2 && i == 1) attributes["link"] = "https://example.com/";
        // In layout 1 the blank belongs to the marked run, so the writer also has to deal with
        // marks that end in a blank. The last run gets none because " y" brings its own.
        builder.text(std::string(texts[i]) + (layout == 1 && i < 2 ? " " : ""), attributes);
      }
      builder.text(" y\n");
      const std::string markdown = content::documentToMarkdown(builder.build(), {});
      QTextDocument read;
      read.setMarkdown(QString::fromStdString(markdown));
      // A link reads back as its text alone, so layouts 0 and 2 expect the same string.
      bool ok = read.toPlainText() == (layout == 1 ? QStringLiteral("x aa bb cc y") : QStringLiteral("x aabbcc y"));
      // Goes on only while the text is right, so each indexOf() below is sure to find its run.
      for (int i = 0; ok && i < 3; ++i) {
        QTextCursor cursor(&read);
        // charFormat() describes the character before the cursor, hence the + 1: "aa" starts at 2,
        // and position 3 gives the format of its first letter.
        cursor.setPosition(int(read.toPlainText().indexOf(QLatin1String(texts[i]))) + 1);
        const QTextCharFormat f = cursor.charFormat();
        const int shown = (f.fontWeight() == QFont::Bold ? 1 : 0) | (f.fontItalic() ? 2 : 0) |
                          (f.fontStrikeOut() ? 4 : 0);
        ok = shown == set[i];
      }
      // Every failing combination is counted, but only the first five are printed; the check after
      // the loops reports the total.
      if (!ok && ++failures <= 5) ADD_FAILURE() << markdown;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
