// The game panel's painted parts as screen readers see them: the battle
// scene as a status line, the experience bar as a progress bar, the action
// bar as one item per slot.
#include "app/engine/game_view.h"
#include "app/idle_game/battle_status.h"
#include "app/idle_game/idle_game_widget.h"
#include "core/idle_game/ability.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QVBoxLayout>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// A model in a known state: the hero at 87 of 100, fighting a Shadow at 40 of 60.
std::unique_ptr<IdleGameState> knownFight() {
  auto state = std::make_unique<IdleGameState>();
  // There is no enemy until the battle starts, so this has to come before enemy() is used.
  state->startBattle();
  // The fraction is there on purpose: the status text is expected to say 87, so health is cut down
  // to a whole number and not rounded to 88.
  state->player().health = 87.6;
  state->enemy()->maxHealth = 60;
  state->enemy()->health = 40;
  return state;
}

// The game panel in a shown window, over the known fight. Members are destroyed in reverse order,
// so state must stay declared before window: the window deletes the panel, which refers to the
// state.
struct Panel {
  std::unique_ptr<IdleGameState> state = knownFight();
  QWidget window;
  IdleGameWidget* panel;
  Panel() {
    window.resize(500, 900);
    auto* layout = new QVBoxLayout(&window);
    panel = new IdleGameWidget(*state, &window);
    layout->addWidget(panel);
    window.show();
    QTest::qWait(1);
  }
};

TEST(GameAccessibleTest, StatusTextNamesBothFightersAndTheirHealth) {
  auto state = knownFight();
  EXPECT_EQ(battleStatusText(*state), QStringLiteral("Hero 87 of 100 health, fighting Shadow, 40 of 60"));
  IdleGameState idle;  // before the battle: no enemy yet
  EXPECT_EQ(battleStatusText(idle), QStringLiteral("Hero 100 of 100 health, waiting for the next enemy"));
}

TEST(GameAccessibleTest, SceneIsAStatusLineThatChangesAtMostOnceASecond) {
  Panel p;
  QAccessibleInterface* scene = QAccessible::queryAccessibleInterface(p.panel->gameView());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->role(), QAccessible::StatusBar);
  const QString first = scene->text(QAccessible::Name);
  EXPECT_TRUE(first.startsWith(QStringLiteral("Hero "))) << first.toStdString();

  p.state->player().health = 12;  // the fight moves on at once...
  EXPECT_EQ(scene->text(QAccessible::Name), first);  // ...the reader hears it on the next second
  // Three seconds leave room for the next one-second update even on a slow machine.
  ASSERT_TRUE(waitUntil([&] { return scene->text(QAccessible::Name).startsWith(QStringLiteral("Hero 12 of 100")); },
                        3000));
}

TEST(GameAccessibleTest, ExperienceBarIsAProgressBarWithItsValue) {
  Panel p;
  p.state->player().xp = 40;
  p.state->player().xpToLevel = 150;
  // The values were changed behind the panel's back; refresh() brings its parts up to date before
  // they are read.
  p.panel->refresh();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(p.panel->xpBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Experience"));
  EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("40 of 150 experience"));
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->currentValue().toLongLong(), 40);
  EXPECT_EQ(bar->valueInterface()->maximumValue().toLongLong(), 150);
}

TEST(GameAccessibleTest, ActionBarHasOneItemPerSlot) {
  Panel p;
  AbilityList& abilities = p.state->player().abilities;
  // Exactly two abilities are kept, so that the remaining three of the five slots are known to be
  // empty.
  ASSERT_GE(abilities.size(), 2u);
  while (abilities.size() > 2) abilities.pop_back();
  abilities[0]->currentCooldown = 0;
  // 1.25 is exact in binary and so a true tie between 1.2 and 1.3. The expected text pins rounding
  // up, where printf-style formatting commonly gives 1.2.
  abilities[1]->currentCooldown = 1.25;
  p.panel->refresh();

  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(p.panel->actionBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->childCount(), 5);
  const QString first = QString::fromStdString(abilities[0]->name);
  const QString second = QString::fromStdString(abilities[1]->name);
  const QStringList expected = {first + QStringLiteral(", ready"),
                                second + QStringLiteral(", cooldown 1.3 seconds"),
                                QStringLiteral("Empty slot"), QStringLiteral("Empty slot"),
                                QStringLiteral("Empty slot")};
  for (int i = 0; i < 5; ++i) {
    QAccessibleInterface* slot = bar->child(i);
    ASSERT_NE(slot, nullptr) << i;
    EXPECT_EQ(slot->text(QAccessible::Name), expected[i]) << i;
    EXPECT_EQ(slot->role(), QAccessible::ListItem);
    // Readers walk the tree both ways, so a slot's parent and its index must agree with the
    // child(i) that returned it.
    EXPECT_EQ(slot->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(slot), i);
    // A reader pointing at the slot finds it.
    const QPoint centre = slot->rect().center();
    // rect() and childAt() both use screen coordinates, so the centre needs no mapping.
    EXPECT_EQ(bar->childAt(centre.x(), centre.y()), slot) << i;
  }
  abilities[1]->currentCooldown = 0;
  p.panel->refresh();
  // Asked through the same bar interface as before, so the slot's name has to follow the model and
  // not keep its first text.
  EXPECT_EQ(bar->child(1)->text(QAccessible::Name), second + QStringLiteral(", ready"));
}

}  // namespace
