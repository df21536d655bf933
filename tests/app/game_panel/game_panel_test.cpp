/*
 * Runs the idle game panel on a real game state and checks its dialogs, texts, layout, buttons and
 * the line about failing saves. The Panel helper puts state, window and panel together. addXp()
 * notifies the panel by itself, while direct writes to player() are followed by refresh() where
 * the panel has to show them. Dialogs and layout depend on the event loop, so the tests let it run
 * with qWait() or waitUntil() before they look at the result.
 */
#include "app/data/database_helper.h"
#include "app/engine/game_view.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/idle_game/talent_selection_dialog.h"
#include "app/shell/main.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Dialogs are windows of their own, so they are looked up among the top-level widgets of the
// application, whichever panel opened them. Only visible ones count.
QList<TalentSelectionDialog*> openTalentDialogs() {
  QList<TalentSelectionDialog*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<TalentSelectionDialog*>(w); d && d->isVisible()) out << d;
  }
  return out;
}

// deleteLater() takes effect only when the event loop runs, hence the wait. A dialog left over
// would be counted by the next test.
void closeAllDialogs() {
  for (auto* d : openTalentDialogs()) d->deleteLater();
  QTest::qWait(5);
}

// Members are destroyed in reverse order, so the window goes first and takes the panel with it
// while the state is still alive. Moving state below window would leave the panel with a dead
// reference during its destruction.
struct Panel {
  IdleGameState state;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  IdleGameWidget* panel;
  explicit Panel(int width = 500, int height = 900) {
    window->resize(width, height);
    auto* layout = new QVBoxLayout(window.get());
    panel = new IdleGameWidget(state, window.get());
    layout->addWidget(panel);
    window->show();
    // Lets the event loop handle the showing and the first layout, so that sizes are valid when a
    // test starts.
    QTest::qWait(1);
  }
  // The label must exist, as the result of the search is used unchecked.
  QString labelText(const char* name) {
    return panel->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
};

TEST(GamePanelTest, LevelUpOpensOneDialogAfterTheFrame) {
  Panel p;
  p.state.addXp(100);  // notifies at once, inside which no dialog may open
  // Directly after the call the dialog is only noted as pending; it opens once the event loop
  // runs.
  EXPECT_TRUE(p.panel->talentDialogPending());
  EXPECT_TRUE(openTalentDialogs().isEmpty());
  ASSERT_TRUE(waitUntil([] { return openTalentDialogs().size() == 1; }));
  // Further notifications open no second dialog while the first is open.
  p.state.addXp(1);
  p.state.addXp(1);
  // Gives a wrongly opened second dialog time to appear before the count.
  QTest::qWait(20);
  EXPECT_EQ(openTalentDialogs().size(), 1);
  closeAllDialogs();
}

TEST(GamePanelTest, TwoPanelsEachOpenTheirOwnDialogAndDisposedPanelNone) {
  {
    Panel a;
    // Both panels listen to the same state, so a single level-up has to produce one dialog for
    // each.
    auto* second = new IdleGameWidget(a.state, a.window.get());
    a.window->layout()->addWidget(second);
    a.state.addXp(100);
    ASSERT_TRUE(waitUntil([] { return openTalentDialogs().size() == 2; }));
    closeAllDialogs();
  }
  {
    Panel b;
    b.state.addXp(100);
    // Deleted while its dialog is still pending. The wait then lets anything scheduled run, which
    // must neither open a dialog nor touch the deleted panel. Qt takes a deleted child out of its
    // parent, so the window does not delete it again.
    delete b.panel;  // disposed in the same frame
    QTest::qWait(30);
    EXPECT_TRUE(openTalentDialogs().isEmpty());
  }
}

TEST(GamePanelTest, HeaderTextsAndBar) {
  Panel p;
  p.state.player().xp = 40;
  p.state.player().xpToLevel = 150;
  // Shown as 129: the fraction is cut off, not rounded.
  p.state.player().maxHealth = 129.9;
  p.panel->refresh();
  EXPECT_EQ(p.panel->xpBar()->text(), QStringLiteral("XP: 40 / 150"));
  EXPECT_DOUBLE_EQ(p.panel->xpBar()->progress(), 40.0 / 150.0);
  EXPECT_EQ(p.labelText("levelBadge"), QStringLiteral("Lv.1"));
  EXPECT_EQ(p.labelText("soulsText"), QStringLiteral("Souls: 0"));
  EXPECT_EQ(p.labelText("statHealth"), QStringLiteral("129"));
  // With nothing to divide by, the bar has to show 0 and not an invalid number.
  p.state.player().xpToLevel = 0;
  p.panel->refresh();
  EXPECT_DOUBLE_EQ(p.panel->xpBar()->progress(), 0.0);
}

TEST(GamePanelTest, CompactBelow600) {
  // The two sides of the limit: 599 is still compact, 600 no longer is. The resize takes effect in
  // the layout after a pass of the event loop.
  Panel p(599);
  EXPECT_TRUE(p.panel->isCompact());
  p.window->resize(600, 900);
  QTest::qWait(1);
  EXPECT_FALSE(p.panel->isCompact());
}

TEST(GamePanelTest, ActionSlotsAndCooldowns) {
  Panel p;
  auto& abilities = p.state.player().abilities;
  // Keeps the first two abilities, so the cells from index 2 on have to be empty.
  abilities.resize(2);
  abilities[1]->currentCooldown = 0.04;
  p.panel->refresh();
  auto cells = p.panel->actionBar()->cells();
  EXPECT_TRUE(cells[0].filled && cells[1].filled);
  EXPECT_FALSE(cells[2].filled || cells[3].filled || cells[4].filled);
  EXPECT_TRUE(cells[0].cooldownText.isEmpty());
  // 0.04 seconds are left, which round to "0.0". A running cooldown still shows its text, while
  // the ability without one shows none.
  EXPECT_EQ(cells[1].cooldownText, QStringLiteral("0.0"));

  // The lists are appended in this order and the cells follow it, so cells[4] shows the fifth of
  // the seven abilities.
  auto more = AbilityFactory::getAbilitiesForClass("mage");
  for (auto& a : AbilityFactory::getAbilitiesForClass("standard")) more.push_back(std::move(a));
  for (auto& a : AbilityFactory::getAbilitiesForClass("x")) more.push_back(std::move(a));
  ASSERT_EQ(more.size(), 7u);
  abilities = std::move(more);
  p.panel->refresh();
  cells = p.panel->actionBar()->cells();
  for (const auto& slot : cells) EXPECT_TRUE(slot.filled);
  EXPECT_EQ(cells[4].name, QStringLiteral("Block"));

  // One decimal, with halves rounded up: 1.25 is exact in binary and thus a true tie, and it has
  // to give 1.3. Rounding ties to the even digit would give 1.2. 7.96 carries over into the whole
  // number.
  struct Case {
    double seconds;
    const char* shown;
  } cases[] = {{1.25, "1.3"}, {0.04, "0.0"}, {0.05, "0.1"}, {2.0, "2.0"}, {7.96, "8.0"}};
  for (const Case& c : cases)
    EXPECT_EQ(ActionBar::cooldownText(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}

TEST(GamePanelTest, TalentsSectionFollowsTheModel) {
  Panel p;
  auto* section = p.panel->findChild<QWidget*>(QStringLiteral("talentsSection"));
  auto* box = p.panel->findChild<QWidget*>(QStringLiteral("pendingTalentBox"));
  auto* view = p.panel->findChild<QPushButton*>(QStringLiteral("viewTalentsButton"));
  // isHidden() reflects the widget's own setting and not whether its parents are on screen, so the
  // section, the box and the button are checked independently.
  EXPECT_TRUE(section->isHidden());
  p.state.player().hasPendingTalent = true;
  p.panel->refresh();
  EXPECT_FALSE(section->isHidden());
  EXPECT_FALSE(box->isHidden());
  EXPECT_TRUE(view->isHidden());
  p.state.player().hasPendingTalent = false;
  // The number on the button is the count of these ids.
  p.state.player().talentIds = {"a", "b", "c"};
  p.panel->refresh();
  EXPECT_TRUE(box->isHidden());
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->text(), QStringLiteral("View Talents (3)"));
  // As tall as the other full-width buttons of the panel.
  QTest::qWait(1);
  // The button was hidden until the last refresh; the wait lets the layout give it its height
  // before it is measured.
  EXPECT_EQ(view->height(), p.panel->findChild<QPushButton*>(QStringLiteral("talentsButton"))->height());
  EXPECT_GE(view->height(), 36);
}

TEST(GamePanelTest, ComingSoonDialogs) {
  Panel p;
  // No refresh() follows, so the dialog has to read the level from the state when it opens.
  p.state.player().level = 4;
  struct Case {
    const char* button;
    const char* dialog;
    const char* text;
  } cases[] = {{"levelsButton", "levelsDialog", "Current Level: 4"},
               {"gearSlotsButton", "gearSlotsDialog", "Coming Soon!"}};
  for (const Case& c : cases) {
    // Enter presses a focused button of the panel, as Space does.
    auto* button = p.panel->findChild<QPushButton*>(QString::fromLatin1(c.button));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Looked up without a wait: the dialog must be open when the key event returns, and must not
    // block inside it.
    auto* dialog = findDialog<ModalDialog>(QString::fromLatin1(c.dialog));
    ASSERT_NE(dialog, nullptr) << c.dialog;
    EXPECT_TRUE(dialog->isClosable());
    QStringList texts;
    for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QString::fromLatin1(c.text)))
        << texts.join(QLatin1Char('|')).toStdString();
    for (auto* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Close")) b->click();
    }
    // The dialog has to be gone before the next button is pressed.
    EXPECT_TRUE(waitUntil(
        [&] { return findDialog<ModalDialog>(QString::fromLatin1(c.dialog)) == nullptr; }));
  }
}

TEST(GamePanelTest, FeedbackOpensTheLinkOrSaysItCannot) {
  auto* opener = installFakeLinkOpener();
  IdleGameState state;  // outlives the panel
  MyApp app(new QWidget());
  app.resize(500, 900);
  auto* panel = new IdleGameWidget(state);
  app.navigator()->push(panel);
  app.show();
  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("feedbackButton")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return opener->launched.size() == 1; }));
  EXPECT_EQ(opener->launched[0].scheme(), QStringLiteral("https"));
  // From here the fake refuses to launch links, so the same click has to end in a message.
  opener->canLaunchAnswer = false;
  QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("feedbackButton")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    // The message bar need not exist yet, so it is searched for again on each try before its text
    // is read.
    return app.findChild<MessageBar*>() && !app.findChild<MessageBar*>()->text().isEmpty();
  }));
  EXPECT_EQ(app.findChild<MessageBar*>()->text(), QStringLiteral("Could not open feedback page"));
}

// Saves as the home screen issues them, one per model notification while the
// battle runs: after five seconds of failures the panel says so, and the
// line goes with the first save that gets through.
TEST(GamePanelTest, SavesFailingForFiveSecondsShowOneLineUntilOneSucceeds) {
  // Declared before the database and so destroyed after it, as the database may still write while
  // it closes.
  data::testing::FaultVfs vfs;
  ScratchDatabase db;
  Panel p;
  auto* line = p.panel->findChild<QLabel*>(QStringLiteral("saveProblem"));
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->isVisible());
  std::string lastIssued;
  // Stores the state on each notification and keeps the exact text, so that the row in the
  // database can be compared with the last save issued.
  const auto listener = p.state.addListener([&p, &lastIssued] {
    lastIssued = p.state.toJson().dump();
    DatabaseHelper::instance().saveIdleGameState({{"game_state", lastIssued}});
  });
  p.state.startBattle();
  // Each step advances the game by 0.033 seconds and waits 33 ms, so game time roughly follows
  // real time. The wait also lets the results of the saves reach the panel.
  auto runFor = [&](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      p.state.update(0.033);
      QTest::qWait(33);
    }
  };

  // Some saves get through first, so the five seconds start with a failure and not with the start
  // of the test.
  runFor(300);
  vfs.failWrites(SQLITE_FULL);
  // Half a second short of the limit, when the line must still be hidden.
  runFor(4500);
  EXPECT_FALSE(line->isVisible()) << "shown before five seconds of failures";
  // Five seconds from the first failed save; the store's worker may lag
  // behind the frames on a loaded machine.
  QElapsedTimer waited;
  waited.start();
  while (!line->isVisible() && waited.elapsed() < 10000) runFor(100);
  ASSERT_TRUE(line->isVisible());
  // The text after the colon is SQLite's own message for SQLITE_FULL.
  EXPECT_EQ(line->text().toStdString(), "Progress is not being saved: database or disk is full");

  vfs.heal();
  // The line goes only with a save that succeeds, so the battle runs on to issue new ones.
  runFor(100);
  ASSERT_TRUE(waitUntil([&] { return !line->isVisible(); }));
  p.window->hide();
  // The listener refers to lastIssued, which is destroyed before p, so it has to go before the
  // test ends. It also fixes the text for the comparison below.
  p.state.removeListener(listener);
  auto row = db.sync([](data::Database& d) { return data::getIdleGameState(d); });
  ASSERT_TRUE(row.has_value());
  // Equal only if the last save issued is also the last one stored, so the failures in between
  // must not have cost the newest state.
  EXPECT_EQ((*row)["game_state"], lastIssued);
}

}  // namespace
