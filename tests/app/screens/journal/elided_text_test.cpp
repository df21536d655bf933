/*
 * Checks how text is split into a limited number of lines for a given font and width, with an
 * ellipsis when some of it is left over.
 */
#include "app/screens/journal/elided_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

using namespace tallowmere;

namespace {

// The short cases get 400 pixels, enough for their words, so only the line breaks split them.
TEST(ElidedTextTest, AtMostTwoLinesEndingInAnEllipsisWhenTextIsLeft) {
  const QFont font = QApplication::font();
  const QChar ellipsis(0x2026);
  struct Case {
    const char* name;
    QString text;
    QStringList lines;
  } cases[] = {
      {"short", QStringLiteral("one line"), {QStringLiteral("one line")}},
      {"a line break starts the second line",
       QStringLiteral("first\nsecond"),
       {QStringLiteral("first"), QStringLiteral("second")}},
      {"Windows line breaks too",
       QStringLiteral("first\r\nsecond"),
       {QStringLiteral("first"), QStringLiteral("second")}},
      {"a third line is cut",
       QStringLiteral("first\nsecond\nthird"),
       {QStringLiteral("first"), QStringLiteral("second") + ellipsis}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elidedLines(c.text, font, 400, 2), c.lines) << c.name;
  }
  // Long text wraps, and the last line shown ends in the ellipsis.
  const QStringList wrapped = elidedLines(QStringLiteral("word ").repeated(200), font, 200, 2);
  // Two hundred words cannot fit on two lines of 200 pixels, so text must be left over. The width
  // limit includes the ellipsis itself.
  ASSERT_EQ(wrapped.size(), 2);
  EXPECT_TRUE(wrapped[1].endsWith(ellipsis));
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(wrapped[1]), 200);
}

}  // namespace
