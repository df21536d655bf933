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

// Typed text is split at commas, as the stored text will be: what is shown
// is what is kept.
TEST(TagSelectorTest, TypedCommasMakeSeveralTags) {
  Harness h({}, S({"b"}));
  h.type(QStringLiteral("a, b ,, c d,"));
  QTest::keyClick(h.selector->inputField(), Qt::Key_Return);
  ASSERT_EQ(h.reports.size(), 1);
  EXPECT_EQ(h.reports.last(), S({"b", "a", "c d"}));
  EXPECT_EQ(h.chipTexts(h.selector->selectedChips()), S({"b", "a", "c d"}));
  // Only commas and blanks: nothing to add.
  h.type(QStringLiteral(" , ,"));
  QTest::keyClick(h.selector->inputField(), Qt::Key_Return);
  EXPECT_EQ(h.reports.size(), 1);
}

// The focus survives the chips being rebuilt, and Tab goes through them in
// the order they are shown.
TEST(TagSelectorTest, KeyboardFocusFollowsTheChips) {
  Harness h(S({"u1", "u2"}), S({"a", "b", "c"}));
  QWidget* field = h.selector->inputField();
  ASSERT_TRUE(QTest::qWaitForWindowActive(h.selector.get()));
  auto chip = [&](QWidget* area, const char* name) -> QAbstractButton* {
    for (auto* c : area->findChildren<QAbstractButton*>()) {
      if (c->text() == QLatin1String(name)) return c;
    }
    return nullptr;
  };
  auto focusName = [] {
    QWidget* w = QApplication::focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button ? button->text() : (w ? w->objectName() : QStringLiteral("none"));
  };
  // Tab order: selected chips, field, add button, the other chips.
  chip(h.selector->selectedChips(), "a")->setFocus(Qt::TabFocusReason);
  QStringList order{focusName()};
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << focusName();
  }
  EXPECT_EQ(order, S({"a", "b", "c", "tagInput", "", "u1", "u2"}));
  EXPECT_EQ(h.selector->addButton()->toolTip(), QStringLiteral("Add tag"));

  // A removed chip hands the focus to its neighbour, the last one to the
  // field. Each of Delete, Backspace, Enter and Space removes.
  const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Space};
  const char* next[] = {"c", "a", "tagInput"};
  chip(h.selector->selectedChips(), "b")->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), keys[i]);
    ASSERT_TRUE(waitUntil([&] { return focusName() == QLatin1String(next[i]); }))
        << next[i] << " got " << focusName().toStdString();
  }
  EXPECT_TRUE(h.selector->selected().isEmpty());
  EXPECT_TRUE(chip(h.selector->unselectedChips(), "u1")->toolTip().contains(QStringLiteral("u1")));

  // After an add the focus stays in the field, also after the add button.
  h.type(QStringLiteral("x"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), field);
  h.selector->addButton()->setFocus(Qt::TabFocusReason);
  h.selector->inputField()->setText(QStringLiteral("y"));
  QTest::keyClick(h.selector->addButton(), Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, QStringLiteral("z"));
  EXPECT_EQ(h.selector->inputField()->text(), QStringLiteral("z"));
  EXPECT_EQ(h.selector->selected(), S({"x", "y"}));
  auto* removable = chip(h.selector->selectedChips(), "x");
  EXPECT_TRUE(removable->toolTip().contains(QStringLiteral("Delete, Backspace, Enter or Space")));
}

}  // namespace
