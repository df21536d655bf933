#include "app/widgets/chip.h"
#include "app/widgets/flow_layout.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QVBoxLayout>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

const QString kEllipsis(QChar(0x2026));

// A name is shortened only when it does not fit the room it is given: at the
// chip's own width never, one pixel short always.
TEST(ChipTest, NamesAreElidedOnlyWhenTheyDoNotFit) {
  const QFont font = chipFont(QApplication::font());
  const QString names[] = {QStringLiteral("garden"),   QStringLiteral("a"),
                           QStringLiteral("il"),       QStringLiteral("Wwwwwwww"),
                           QStringLiteral("home office"), QString::fromUtf8("日本語のタグ"),
                           QString::fromUtf8("שלום עולם"), QString(60, QLatin1Char('x'))};
  for (bool deletable : {false, true}) {
    for (const QString& name : names) {
      SCOPED_TRACE(name.toStdString() + (deletable ? " deletable" : ""));
      const QRect chip(QPoint(0, 0), chipSize(font, name, deletable));
      const int room = chipTextRect(chip, deletable).width();
      EXPECT_EQ(chipDisplayText(font, name, room), name);
      // Exactly the text's own (fractional) width still fits.
      EXPECT_EQ(chipDisplayText(font, name, QFontMetricsF(font).horizontalAdvance(name)), name);
      if (name.size() < 3) continue;  // nothing shorter to show
      const QString shortened = chipDisplayText(font, name, room - 1);
      EXPECT_TRUE(shortened.endsWith(kEllipsis)) << shortened.toStdString();
    }
  }
}

// A chip is never wider than the room it is placed in: a 200-character tag
// gets a line of its own, as wide as the line, and elides.
TEST(ChipTest, AChipNeverOutgrowsItsLine) {
  const QList<QSize> sizes = {QSize(40, 24), QSize(900, 24), QSize(30, 24)};
  int height = 0;
  const QList<QRect> rects = flowRects(sizes, 300, 6, 6, &height);
  EXPECT_EQ(rects[0], QRect(0, 0, 40, 24));
  EXPECT_EQ(rects[1], QRect(0, 30, 300, 24));
  EXPECT_EQ(rects[2], QRect(0, 60, 30, 24));
  EXPECT_EQ(height, 84);

  QWidget area;
  auto* flow = new FlowLayout(&area);
  auto* longChip = new ChipWidget(QString(200, QLatin1Char('t')), ChipStyle{}, &area);
  ChipStyle removable;
  removable.deletable = true;
  auto* shortChip = new ChipWidget(QStringLiteral("garden"), removable, &area);
  flow->addWidget(longChip);
  flow->addWidget(shortChip);
  area.resize(240, flow->heightForWidth(240));
  area.show();
  QTest::qWait(1);
  EXPECT_LE(longChip->geometry().right(), 239);
  EXPECT_TRUE(longChip->displayText().endsWith(kEllipsis));
  EXPECT_EQ(shortChip->displayText(), QStringLiteral("garden"));
  EXPECT_EQ(area.height(), longChip->height() + 6 + shortChip->height());
}

TEST(FlowRectsTest, BalancedLinesLeaveNoLoneItemAndKeepTheLineCount) {
  const QList<QSize> ten(10, QSize(30, 24));
  struct Case {
    int width;
    QList<int> perLine;  // items on each line once balanced
  };
  // 9 fit a line of 300 (9 * 30 + 8 * 2 = 286): greedy wrapping gives 9 + 1.
  for (const Case& c : {Case{300, {5, 5}}, Case{200, {5, 5}}, Case{150, {4, 4, 2}}, Case{400, {10}},
                        Case{20, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}) {
    const int width = balancedFlowWidth(ten, c.width, 2);
    EXPECT_LE(width, c.width);
    const QList<QRect> rects = flowRects(ten, width, 2, 2);
    QList<int> perLine;
    for (qsizetype i = 0; i < rects.size(); ++i) {
      if (i == 0 || rects[i].top() != rects[i - 1].top()) perLine.append(0);
      ++perLine.last();
    }
    EXPECT_EQ(perLine, c.perLine) << c.width;
  }
}

}  // namespace
