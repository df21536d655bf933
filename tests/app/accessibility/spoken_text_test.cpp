// What screen readers say for the journal lists' rows.
#include "app/screens/spoken_text.h"

#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// The time of day is dropped, not rounded: the last moment of 31 January stays in January, even
// with six digits of fraction. The day loses its leading zero, and an empty date stays empty.
TEST(SpokenTextTest, DatesInWords) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("2026-12-02T10:00:00.000"), QStringLiteral("2 December 2026")},
      {QStringLiteral("2024-01-31T23:59:59.999123"), QStringLiteral("31 January 2024")},
      {QStringLiteral("not a date"), QStringLiteral("not a date")},  // shown as stored
      {QString(), QString()},
  };
  for (const auto& [stored, spoken] : cases) EXPECT_EQ(spokenDate(stored), spoken) << stored.toStdString();
}

TEST(SpokenTextTest, RowsReadTitleDateAndTheRest) {
  const QString at = QStringLiteral("2026-12-02T10:00:00.000");
  EXPECT_EQ(journalRowSpokenText(QStringLiteral("Trip"), at, {QStringLiteral("work"), QStringLiteral("home")}),
            QStringLiteral("Trip, created 2 December 2026, tags: work, home"));
  // Without tags the whole ", tags:" part goes, so no label is read with nothing after it.
  EXPECT_EQ(journalRowSpokenText(QStringLiteral("Trip"), at, {}), QStringLiteral("Trip, created 2 December 2026"));
  EXPECT_EQ(entryRowSpokenText(QStringLiteral("Day one"), at, QStringLiteral("We walked")),
            QStringLiteral("Day one, created 2 December 2026, We walked"));
  // Long content is cut to 200 characters, not counting what precedes it: the title and date part
  // has 34, so 800 characters of content give a text of 234.
  EXPECT_EQ(entryRowSpokenText(QStringLiteral("Day one"), at, QString(800, QLatin1Char('x'))).size(),
            QStringLiteral("Day one, created 2 December 2026, ").size() + 200);
  EXPECT_EQ(taskRowSpokenText(QStringLiteral("Buy milk"), at, true),
            QStringLiteral("Buy milk, created 2 December 2026, completed"));
  EXPECT_EQ(taskRowSpokenText(QStringLiteral("Buy milk"), at, false),
            QStringLiteral("Buy milk, created 2 December 2026, not completed"));
}

}  // namespace
