/*
 * Drives the talent dialog with simulated clicks and keys against a real IdleGameState, then
 * checks what it shows, what it changes in the state and which callbacks run. A test first calls
 * makeState and then opens a dialog on that state, so the state has to outlive the dialog. Three
 * counters record the state's notifications and the dialog's two callbacks. A closed dialog is
 * deleted later through the event queue, so tests call flushDeletes before they check that it is
 * gone.
 */
#include "app/idle_game/talent_selection_dialog.h"
#include "app/shell/main.h"
#include "core/idle_game/game_state.h"
#include "core/idle_game/talent.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

using namespace tallowmere;

namespace {

const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kWhite(Qt::white);
// Shared by taken cards and unaffordable ones; the card fill tells those two apart.
const QColor kGreyName(0x75, 0x75, 0x75);
const QColor kDescription(0xBD, 0xBD, 0xBD);
const QColor kDescriptionDimmed(0x61, 0x61, 0x61);

// The colour the label actually paints its text with, in its current state.
QColor textColor(const QWidget* parent, const char* objectName) {
  // A missing label yields an invalid colour, which equals none of the constants above, so the
  // comparison fails instead of crashing on null.
  auto* label = parent->findChild<QLabel*>(QString::fromLatin1(objectName));
  if (!label) return {};
  // A label inside a disabled card counts as disabled too, so dimming is read from the palette's
  // Disabled group.
  const QPalette::ColorGroup group = label->isEnabled() ? QPalette::Active : QPalette::Disabled;
  return label->palette().color(group, label->foregroundRole());
}

QString labelText(const QWidget* parent, const char* objectName) {
  auto* label = parent->findChild<QLabel*>(QString::fromLatin1(objectName));
  return label ? label->text() : QStringLiteral("<missing>");
}

// Ids in the factory's order, which is also the order the cards are expected in.
std::vector<std::string> allIds() {
  std::vector<std::string> ids;
  for (const Talent& t : TalentFactory::getAllTalents()) ids.push_back(t.id);
  return ids;
}

class TalentDialogTest : public ::testing::Test {
 protected:
  // Runs once before the first test, because the colours checked below are read from themed
  // widgets.
  static void SetUpTestSuite() { applyTheme(); }

  void SetUp() override {
    host_.resize(900, 800);
    host_.show();
  }

  void TearDown() override {
    // The dialog goes first, while the state it works on still exists. Left to its parent host_,
    // it would be destroyed after state_, since members are destroyed in reverse order of
    // declaration.
    if (dialog_) delete dialog_.data();
    if (state_ && token_) state_->removeListener(token_);
  }

  // A level-3 player with the given souls, pending flag and talents taken.
  void makeState(std::int64_t souls, bool pending, std::vector<std::string> taken = {}) {
    auto player = std::make_unique<PlayerCharacter>(PlayerCharacter::Options{
        .level = 3, .talentIds = std::move(taken), .hasPendingTalent = pending});
    // A second call in the same test replaces the state, so a dialog from the earlier one must be
    // deleted beforehand. The counters are not reset here.
    state_ = std::make_unique<IdleGameState>(std::move(player), souls);
    token_ = state_->addListener([this] { ++notified_; });
  }

  TalentSelectionDialog* openDialog(bool closable = false) {
    dialog_ = new TalentSelectionDialog(
        *state_, [this] { ++selected_; }, [this] { ++skipped_; }, closable, &host_);
    // open() returns at once, unlike exec(), so the test can go on to send events to the dialog.
    dialog_->open();
    return dialog_;
  }

  TalentCard* card(const std::string& id) {
    for (TalentCard* c : dialog_->cards())
      if (c->talent().id == id) return c;
    // Null for an unknown id; callers that dereference the result directly rely on the id being in
    // the talent list.
    return nullptr;
  }

  // Lets a closed dialog (delete-on-close) go.
  static void flushDeletes() {
    // Deferred deletes normally wait for control to return to the event loop, which does not
    // happen inside a test body, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QWidget host_;
  std::unique_ptr<IdleGameState> state_;
  ListenerToken token_ = 0;
  // Becomes null by itself when the dialog is deleted, which is how tests see that a closed dialog
  // is gone.
  QPointer<TalentSelectionDialog> dialog_;
  int notified_ = 0;
  int selected_ = 0;
  int skipped_ = 0;
};

TEST_F(TalentDialogTest, CardsFollowSoulsAtBuildTime) {
  // The values sit on both sides of the prices 100 and 150: 99 is one soul short of the first, 149
  // one short of the second, and 1350 covers the dearest talent.
  for (std::int64_t souls : {0, 99, 100, 149, 150, 1350}) {
    SCOPED_TRACE(souls);
    makeState(souls, true);
    openDialog();
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Level 3 Talent"));
    EXPECT_EQ(labelText(dialog_, "availableSouls"),
              QStringLiteral("Available Souls: %1").arg(souls));

    std::vector<std::string> shown;
    for (TalentCard* c : dialog_->cards()) {
      const Talent& t = c->talent();
      SCOPED_TRACE(t.id);
      shown.push_back(t.id);
      const bool affordable = souls >= t.soulCost;
      EXPECT_EQ(c->isEnabled(), affordable);
      // An unaffordable card must also refuse focus, so that the keyboard cannot reach it.
      EXPECT_EQ(c->focusPolicy() != Qt::NoFocus, affordable);
      EXPECT_EQ(c->backgroundColor(),
                affordable ? QColor(0x30, 0x30, 0x30) : QColor(0x21, 0x21, 0x21));
      EXPECT_EQ(textColor(c, "talentName"), affordable ? kWhite : kGreyName);
      EXPECT_EQ(textColor(c, "talentDescription"), affordable ? kDescription : kDescriptionDimmed);
      EXPECT_EQ(textColor(c, "talentCost"), affordable ? kAmber : kRed);
      EXPECT_EQ(labelText(c, "talentCost"), QString::number(t.soulCost) + QStringLiteral(" Souls"));
      EXPECT_EQ(labelText(c, "talentName"), QString::fromStdString(t.name));
      EXPECT_EQ(labelText(c, "talentDescription"), QString::fromStdString(t.description));
      // Nothing has been taken in this state, so even a disabled card must lack the badge.
      EXPECT_EQ(c->findChild<QLabel*>(QStringLiteral("selectedBadge")), nullptr);
    }
    EXPECT_EQ(shown, allIds());
    // This dialog was not closed and would otherwise still refer to the state that the next round
    // replaces.
    delete dialog_.data();
  }
}

TEST_F(TalentDialogTest, AllTakenShowsSelectedAndNothingReacts) {
  makeState(1350, true, allIds());
  openDialog();
  // A fixed count, so adding or removing a talent means changing it here.
  ASSERT_EQ(dialog_->cards().size(), 11u);
  for (TalentCard* c : dialog_->cards()) {
    SCOPED_TRACE(c->talent().id);
    auto* badge = c->findChild<QLabel*>(QStringLiteral("selectedBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("SELECTED"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(c->backgroundColor(), QColor(0x42, 0x42, 0x42));
    EXPECT_EQ(textColor(c, "talentName"), kGreyName);
    EXPECT_EQ(textColor(c, "talentCost"), kAmber);  // affordable, only taken

    QTest::mouseClick(c, Qt::LeftButton);
    QTest::keyClick(c, Qt::Key_Space);
    QTest::keyClick(c, Qt::Key_Return);
  }
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(state_->souls(), 1350);
  EXPECT_TRUE(state_->player().hasPendingTalent);
  // The counters only go up from zero, so a sum of zero proves that all three are zero.
  EXPECT_EQ(notified_ + selected_ + skipped_, 0);
}

TEST_F(TalentDialogTest, PurchaseClosesRunsCallbackOnceAndShowsOnReopen) {
  struct Case {
    const char* how;
    std::function<void(TalentCard*)> activate;
  };
  const Case cases[] = {
      {"click", [](TalentCard* c) { QTest::mouseClick(c, Qt::LeftButton); }},
      {"space", [](TalentCard* c) { QTest::keyClick(c, Qt::Key_Space); }},
      {"enter", [](TalentCard* c) { QTest::keyClick(c, Qt::Key_Return); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    makeState(200, true, {"strength_boost"});
    notified_ = selected_ = skipped_ = 0;
    // -1 means the callback did not run, 0 that the dialog was already hidden, 1 that it was still
    // showing.
    int selectedWhileOpen = -1;
    // Built by hand instead of through openDialog, because the callback has to look at the
    // dialog's visibility at the moment it runs.
    dialog_ = new TalentSelectionDialog(
        *state_,
        [&] {
          ++selected_;
          selectedWhileOpen = dialog_ && dialog_->isVisible();
        },
        [&] { ++skipped_; }, false, &host_);
    dialog_->open();
    TalentCard* weapon = card("attack_mastery");
    ASSERT_NE(weapon, nullptr);
    weapon->setFocus();
    k.activate(weapon);

    EXPECT_EQ(selected_, 1);
    EXPECT_EQ(selectedWhileOpen, 0);  // closed before the callback ran
    EXPECT_EQ(skipped_, 0);
    EXPECT_EQ(notified_, 1);
    // attack_mastery costs 150, so 200 - 150 leaves 50.
    EXPECT_EQ(state_->souls(), 50);
    EXPECT_FALSE(state_->player().hasPendingTalent);
    // The new id is appended after the one taken earlier.
    EXPECT_EQ(state_->player().talentIds,
              (std::vector<std::string>{"strength_boost", "attack_mastery"}));
    // The callbacks capture locals of this loop round by reference, so the dialog should be gone
    // before the round ends.
    flushDeletes();
    EXPECT_TRUE(dialog_.isNull());

    // The second dialog reads the same state, so it must show the reduced souls and both talents
    // as taken.
    openDialog();
    EXPECT_EQ(labelText(dialog_, "availableSouls"), QStringLiteral("Available Souls: 50"));
    for (const char* id : {"strength_boost", "attack_mastery"}) {
      EXPECT_TRUE(card(id)->isTaken()) << id;
      EXPECT_NE(card(id)->findChild<QLabel*>(QStringLiteral("selectedBadge")), nullptr) << id;
    }
    EXPECT_FALSE(card("dexterity_boost")->isEnabled());  // 50 souls: nothing affordable
    delete dialog_.data();
  }
}

TEST_F(TalentDialogTest, ClickWithoutPendingTalentDoesNothing) {
  // 500 souls make the card affordable, so the absent pending flag is the one thing that can stop
  // the purchase.
  makeState(500, false);
  openDialog();
  TalentCard* fortitude = card("health_mastery");
  ASSERT_TRUE(fortitude->isEnabled());  // looks selectable all the same
  QTest::mouseClick(fortitude, Qt::LeftButton);
  QTest::keyClick(fortitude, Qt::Key_Return);
  // Without this a wrongly closed dialog would still exist at the next check, waiting for its
  // deferred delete.
  flushDeletes();
  ASSERT_FALSE(dialog_.isNull());
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(state_->souls(), 500);
  EXPECT_TRUE(state_->player().talentIds.empty());
  EXPECT_EQ(notified_ + selected_ + skipped_, 0);
}

// The dialog may pop up while the user is typing: a stray Enter must not buy.
TEST_F(TalentDialogTest, OpensWithoutFocusOnACard) {
  makeState(1350, true);
  openDialog();
  QCoreApplication::processEvents();
  QWidget* focused = dialog_->focusWidget();
  EXPECT_EQ(qobject_cast<TalentCard*>(focused), nullptr);
  // With no focused child the key goes to the dialog itself, which covers a default button
  // reacting to Enter.
  QTest::keyClick(focused ? focused : dialog_.data(), Qt::Key_Return);
  QTest::keyClick(focused ? focused : dialog_.data(), Qt::Key_Space);
  // Still being visible also shows that neither key triggered the skip button, which would have
  // closed the dialog.
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_TRUE(state_->player().talentIds.empty());
}

TEST_F(TalentDialogTest, SkipClearsPendingWithoutNotifying) {
  makeState(1350, true);
  openDialog();
  QTest::mouseClick(dialog_->skipButton(), Qt::LeftButton);
  EXPECT_FALSE(state_->player().hasPendingTalent);
  // Skipping changes the pending flag without telling the state's listeners, so the skip callback
  // is the signal a caller gets.
  EXPECT_EQ(notified_, 0);
  EXPECT_EQ(skipped_, 1);
  EXPECT_EQ(selected_, 0);
  EXPECT_EQ(state_->souls(), 1350);
  flushDeletes();
  EXPECT_TRUE(dialog_.isNull());
}

TEST_F(TalentDialogTest, EscapeAndCloseOnlyWhenClosable) {
  for (bool closable : {false, true}) {
    SCOPED_TRACE(closable);
    makeState(100, true);
    openDialog(closable);
    QTest::keyClick(dialog_, Qt::Key_Escape);
    if (!closable) {
      EXPECT_TRUE(dialog_->isVisible());
      // The way out is at hand instead.
      EXPECT_EQ(dialog_->focusWidget(), dialog_->skipButton());
      EXPECT_FALSE(dialog_->close());  // the window's close button
      EXPECT_TRUE(dialog_->isVisible());
    }
    flushDeletes();
    // After pending deletes are flushed, the closable dialog is gone and the other one is still
    // alive.
    EXPECT_EQ(dialog_.isNull(), closable);
    // Closed from outside: no callback, the talent stays pending.
    EXPECT_TRUE(state_->player().hasPendingTalent);
    // The counters carry over between the two rounds, so this holds for both ways of trying to
    // close.
    EXPECT_EQ(selected_ + skipped_ + notified_, 0);
    if (dialog_) delete dialog_.data();
  }
}

// Two panels may each open a dialog for the same pending talent; the one left
// open keeps showing what it read and its cards then do nothing.
TEST_F(TalentDialogTest, DoesNotFollowLaterModelChanges) {
  makeState(300, true);
  openDialog();
  const auto talents = TalentFactory::getAllTalents();
  // The first talent costs 100, so the state drops from 300 to 200 souls while the dialog goes on
  // showing 300.
  ASSERT_TRUE(state_->selectTalent(talents.front()));  // bought elsewhere
  EXPECT_EQ(labelText(dialog_, "availableSouls"), QStringLiteral("Available Souls: 300"));
  EXPECT_FALSE(card(talents.front().id)->isTaken());

  QTest::mouseClick(card("mana_mastery"), Qt::LeftButton);
  EXPECT_TRUE(dialog_->isVisible());
  // Still 200: the pending talent was used up by the purchase above, so this click buys nothing
  // and the dialog stays open.
  EXPECT_EQ(state_->souls(), 200);
  EXPECT_EQ(selected_, 0);
}

// What the user sees: the fixed content area and the card fills by state.
TEST_F(TalentDialogTest, RendersCardStatesAndFixedContentArea) {
  // 100 souls just pay for strength_boost but not for attack_mastery at 150. health_mastery is
  // taken and also costs more than 100, so its price is red here, whereas a taken card with enough
  // souls shows amber.
  makeState(100, true, {"health_mastery"});
  openDialog();
  auto* content = dialog_->findChild<QWidget*>(QStringLiteral("talentContent"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->size(), QSize(500, 600));
  // Lets pending layout and paint events run before the cards are grabbed.
  QCoreApplication::processEvents();

  struct Case {
    const char* id;
    QColor fill;
    QColor name;
    QColor cost;
  };
  for (const Case& c :
       {Case{"strength_boost", QColor(0x30, 0x30, 0x30), kWhite, kAmber},   // selectable
        Case{"health_mastery", QColor(0x42, 0x42, 0x42), kGreyName, kRed},  // taken
        Case{"attack_mastery", QColor(0x21, 0x21, 0x21), kGreyName, kRed}}) {
    SCOPED_TRACE(c.id);
    TalentCard* tc = card(c.id);
    const QImage image = tc->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Inside the padding, clear of the border and the badge.
    const QPoint inside(image.width() - 8, image.height() / 2);
    EXPECT_EQ(QColor(image.pixel(inside)), c.fill);
    // Bold text has solid pixels of its exact colour.
    for (auto [label, color] : {std::pair{"talentName", c.name}, std::pair{"talentCost", c.cost}}) {
      auto* widget = tc->findChild<QLabel*>(QString::fromLatin1(label));
      // The label's rectangle is moved into card coordinates, because the grabbed image covers the
      // whole card.
      const QRect area(widget->mapTo(tc, QPoint(0, 0)), widget->size());
      int solid = 0;
      // QRect's bottom and right are the last pixels inside the rectangle, hence <= in both loops.
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          solid += QColor(image.pixel(x, y)) == color;
      // Antialiased glyph edges blend with the fill and do not match exactly, so the threshold
      // counts solid strokes alone.
      EXPECT_GT(solid, 10) << label;
    }
  }

  // An image of the whole card, in which the round badge sits at the left, halfway down; it is not
  // the SELECTED label.
  const QImage badge = card("strength_boost")->grab().toImage();
  // Centre of the round badge's ring, outside its white icon: the type colour.
  EXPECT_EQ(QColor(badge.pixel(12 + 3, badge.height() / 2)),
            TalentSelectionDialog::_getTalentColor(card("strength_boost")->talent()));
}

}  // namespace
