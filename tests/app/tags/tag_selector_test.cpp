#include "app/widgets/tag_selector.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

QStringList S(std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* n : names) out << QString::fromUtf8(n);
  return out;
}

struct Harness {
  QList<QStringList> reports;
  std::unique_ptr<TagSelector> selector;

  Harness(const QStringList& available, const QStringList& initial) {
    selector = std::make_unique<TagSelector>(
        available, initial, [this](const QStringList& names) { reports << names; }, QStringLiteral("Add a tag"));
    selector->resize(400, 200);
    selector->show();
  }
  void type(const QString& text) {
    selector->inputField()->clear();
    QTest::keyClicks(selector->inputField(), text);
  }
  QStringList chipTexts(QWidget* area) const {
    QStringList out;
    for (auto* chip : area->findChildren<QAbstractButton*>()) out << chip->text();
    return out;
  }
};

TEST(TagSelectorTest, AddRules) {
  Harness h(S({"Work"}), {});
  // Blank input does nothing and reports nothing.
  h.type(QStringLiteral("   "));
  QTest::mouseClick(h.selector->addButton(), Qt::LeftButton);
  EXPECT_TRUE(h.reports.isEmpty());
  EXPECT_EQ(h.selector->inputField()->text(), QStringLiteral("   "));

  // Trimmed; Return adds.
  h.type(QStringLiteral("  travel "));
  QTest::keyClick(h.selector->inputField(), Qt::Key_Return);
  ASSERT_EQ(h.reports.size(), 1);
  EXPECT_EQ(h.reports.last(), S({"travel"}));
  EXPECT_TRUE(h.selector->inputField()->text().isEmpty());

  // Already selected: selection unchanged, field emptied, still reported.
  h.type(QStringLiteral("travel"));
  QTest::mouseClick(h.selector->addButton(), Qt::LeftButton);
  EXPECT_EQ(h.reports.size(), 2);
  EXPECT_EQ(h.reports.last(), S({"travel"}));
  EXPECT_TRUE(h.selector->inputField()->text().isEmpty());

  // Case matters: Travel is another tag.
  h.type(QStringLiteral("Travel"));
  QTest::mouseClick(h.selector->addButton(), Qt::LeftButton);
  EXPECT_EQ(h.reports.last(), S({"travel", "Travel"}));
  EXPECT_EQ(h.selector->addButton()->toolTip(), QStringLiteral("Add tag"));
}

TEST(TagSelectorTest, ChipGroupsMoveAndHide) {
  Harness h(S({"a", "b"}), S({"x"}));
  // A name not in the available list is shown selected and can be deleted.
  EXPECT_EQ(h.chipTexts(h.selector->selectedChips()), S({"x"}));
  EXPECT_EQ(h.chipTexts(h.selector->unselectedChips()), S({"a", "b"}));

  auto chipNamed = [&](QWidget* area, const QString& name) -> QAbstractButton* {
    for (auto* chip : area->findChildren<QAbstractButton*>()) {
      if (chip->text() == name) return chip;
    }
    return nullptr;
  };
  QTest::mouseClick(chipNamed(h.selector->unselectedChips(), QStringLiteral("a")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return h.reports.size() == 1; }));
  EXPECT_EQ(h.reports.last(), S({"x", "a"}));
  QTest::mouseClick(chipNamed(h.selector->unselectedChips(), QStringLiteral("b")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return h.reports.size() == 2; }));
  // Everything available is selected: the lower group is gone.
  EXPECT_FALSE(h.selector->unselectedChips()->isVisible());

  // Deleting every selected chip hides the upper group.
  for (const QString& name : S({"x", "a", "b"})) {
    auto* chip = chipNamed(h.selector->selectedChips(), name);
    ASSERT_NE(chip, nullptr);
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Delete);
    QTest::qWait(1);
  }
  ASSERT_TRUE(waitUntil([&] { return h.selector->selected().isEmpty(); }));
  EXPECT_EQ(h.reports.last(), QStringList());
  EXPECT_FALSE(h.selector->selectedChips()->isVisible());
  EXPECT_TRUE(h.selector->unselectedChips()->isVisible());
}

TEST(TagSelectorTest, SuggestionsMatchAnywhereIgnoringCaseAndSkipSelected) {
  Harness h(S({"Homework", "work", "Travel", "WORKOUT"}), S({"work"}));
  h.type(QStringLiteral(" WoR "));
  EXPECT_EQ(h.selector->suggestions(), S({"Homework", "WORKOUT"}));
  h.type(QStringLiteral("   "));
  EXPECT_TRUE(h.selector->suggestions().isEmpty());

  // New available names keep the selection and the typed text.
  h.type(QStringLiteral("tra"));
  h.selector->setAvailableTags(S({"Trail"}));
  EXPECT_EQ(h.selector->inputField()->text(), QStringLiteral("tra"));
  EXPECT_EQ(h.selector->selected(), S({"work"}));
  EXPECT_EQ(h.selector->suggestions(), S({"Trail"}));
}

}  // namespace
