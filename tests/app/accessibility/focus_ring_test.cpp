// The focus ring: drawn on every kind of control that takes the focus, in a
// colour at least 3 : 1 against what lies around it.
#include "app/idle_game/talent_selection_dialog.h"
#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/screens/journal/journal_items_model.h"
#include "app/screens/journal/journal_items_view.h"
#include "app/screens/journal/journal_lists_pane.h"
#include "core/data/journal_store.h"
#include "app/screens/editor/media_button.h"
#include "app/widgets/chip.h"
#include "app/widgets/focus_ring_style.h"
#include "app/widgets/icons.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"
#include "support/hero.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye sees it. Black gives 0 and white gives 1.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio. The lighter colour goes on top, so the order of the arguments does not
// matter: black and white give 1.05 / 0.05 = 21 either way.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of the ring's colour in the widget's picture, leaving out a margin
// of `inset` pixels (inset 0: all of it).
int ringPixels(QWidget* widget, int inset = 0) {
  const QImage image = widget->grab().toImage();
  const qreal dpr = widget->devicePixelRatioF();
  // The picture is in device pixels while inset is in logical ones: an inset of 4 on a screen with
  // ratio 2 leaves out 8 pixels on each side.
  const int margin = static_cast<int>(inset * dpr);
  int count = 0;
  for (int y = margin; y < image.height() - margin; ++y) {
    for (int x = margin; x < image.width() - margin; ++x) {
      const QColor c = image.pixelColor(x, y);
      // A channel may be off by up to 7, so that slightly blended pixels of the ring still count.
      if (std::abs(c.red() - kFocusRing.red()) < 8 && std::abs(c.green() - kFocusRing.green()) < 8 &&
          std::abs(c.blue() - kFocusRing.blue()) < 8)
        ++count;
    }
  }
  return count;
}

class FocusRingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { applyTheme(); }
};

TEST_F(FocusRingTest, EveryKindOfControlShowsTheRing) {
  ChipStyle selected;  // as the tag selector shows a chosen tag
  selected.background = QColor(0x19, 0x76, 0xD2);
  selected.border = QColor(0x42, 0xA5, 0xF5);
  selected.deletable = true;
  // Each case is a label for the failure message and a factory. The factories take the window as
  // parent, so it owns the controls and deletes them.
  const std::vector<std::pair<const char*, std::function<QWidget*(QWidget*)>>> cases = {
      {"icon button", [](QWidget* p) {
         auto* b = new QToolButton(p);
         b->setAutoRaise(true);
         b->setIcon(QIcon(QPixmap(26, 26)));
         b->setFocusPolicy(Qt::StrongFocus);
         return b;
       }},
      {"push button", [](QWidget* p) { return new QPushButton(QStringLiteral("Talents"), p); }},
      {"selected chip", [selected](QWidget* p) { return new ChipWidget(QStringLiteral("work"), selected, p); }},
      {"chip", [](QWidget* p) { return new ChipWidget(QStringLiteral("home"), ChipStyle{}, p); }},
      {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Match case"), p); }},
      {"drop-down", [](QWidget* p) {
         auto* box = new QComboBox(p);
         box->addItem(QStringLiteral("Heading 1"));
         return box;
       }},
      {"text field", [](QWidget* p) { return new QLineEdit(p); }},
      {"media button", [](QWidget* p) {
         auto* b = new MediaButton(icons::kImage, QStringLiteral("Image"), [] {}, p);
         b->setFocusPolicy(Qt::StrongFocus);
         return b;
       }},
  };
  QWidget window;
  window.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&window);
  window.show();
  window.activateWindow();
  // A widget only gets the keyboard focus in an active window; without this wait the hasFocus()
  // checks below could time out.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QColor background = window.palette().color(QPalette::Window);
  EXPECT_GE(contrast(kFocusRing, background), 3.0);
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    QWidget* control = make(&window);
    layout->addWidget(control);
    control->show();
    // Zero here shows that nothing else in the control has the ring's colour, so that the pixels
    // counted after the focus can only come from the ring.
    EXPECT_EQ(ringPixels(control), 0) << "no ring before the focus";
    // The reason that a press of Tab would give, as a style may ring only focus that came from the
    // keyboard.
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([control] { return control->hasFocus(); }));
    EXPECT_GT(ringPixels(control), 20);
  }
  // A button styled like the dialogs' has one ring, on its edge: none
  // around its label inside.
  auto* styled = new QPushButton(QStringLiteral("Delete"), &window);
  // The focus border's colour has to stay within ringPixels' tolerance of kFocusRing, or the count
  // below finds nothing.
  styled->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; border: 1px solid #616161; }"
                                       "QPushButton:focus { border: 2px solid #BBDEFB; }"));
  layout->addWidget(styled);
  styled->show();
  styled->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([styled] { return styled->hasFocus(); }));
  EXPECT_GT(ringPixels(styled), 20);
  // An inset of 4 skips the 2-pixel border, so any pixel still found would belong to a second ring
  // around the label.
  EXPECT_EQ(ringPixels(styled, 4), 0);
  // On the selected chip's blue fill as well.
  EXPECT_GE(contrast(kFocusRing, selected.background), 3.0);
}

// The width of the ring where a horizontal line through y first meets it,
// looking right from x (up to 40 pixels); 0 when it does not.
int ringWidthAt(const QImage& image, int x, int y) {
  const int end = std::min(static_cast<int>(image.width()), x + 40);
  auto isRing = [&image, y](int at) {
    const QColor c = image.pixelColor(at, y);
    return std::abs(c.red() - kFocusRing.red()) < 8 && std::abs(c.green() - kFocusRing.green()) < 8 &&
           std::abs(c.blue() - kFocusRing.blue()) < 8;
  };
  while (x < end && !isRing(x)) ++x;
  // Both loops stop at end. With x = 10 and the ring on pixels 12 and 13, the first loop moves x
  // to 12 and this one counts 2; a ring that crosses the limit would be counted short.
  int width = 0;
  while (x < end && isRing(x)) ++width, ++x;
  return width;
}

// The rows of the lists (home's journal cards, a journal's tasks and
// entries) ring the focused row as every control does: 2 pixels of the
// ring's colour, none while the list has no focus.
TEST_F(FocusRingTest, RowsAndCardsShowTheSameRing) {
  ScratchDatabase db;
  // The task and the entry need the journal's id, so all three are inserted in one call, which
  // hands the id back for opening the journal screen later.
  const qint64 id = db.sync([](data::Database& d) {
    const qint64 journal = data::insertJournal(
        d, {{"game_title", "Trip"}, {"created_at", "2026-12-02T10:00:00.000"}, {"tags", "work"}});
    data::insertTask(d, {{"journal_id", journal},
                         {"description", "Pack"},
                         {"is_completed", 0},
                         {"created_at", "2026-12-03T09:00:00.000"}});
    data::insertEntry(d, {{"journal_id", journal},
                          {"title", "Day one"},
                          {"content", "We walked"},
                          {"created_at", "2026-12-04T20:00:00.000"}});
    return journal;
  });
  GameSession game;  // outlives the journal screen's panel
  adoptNewHero(game);
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(1280, 800);
  app.show();
  app.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
  // The cards arrive some time after the window shows; index(0, 0) names a real row only once the
  // list has reached this state.
  ASSERT_TRUE(waitUntil([home] { return home->listState() == HomeScreen::ListState::Rows; }));

  // Makes the row current without the focus and expects no ring, then gives the list the focus and
  // expects one. An ASSERT in here leaves only the lambda, so the test goes on with the next row.
  auto check = [](QAbstractItemView* list, const QModelIndex& row, const char* what) {
    SCOPED_TRACE(what);
    list->setCurrentIndex(row);
    // The list may hold the focus already: the entry's check runs on the same view that the task's
    // check left focused.
    list->clearFocus();
    QTest::qWait(20);
    const QRect rect = list->visualRect(row);
    EXPECT_EQ(ringWidthAt(list->viewport()->grab().toImage(), rect.left(), rect.center().y()), 0)
        << "no ring without the focus";
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([list] { return list->hasFocus(); }));
    // The viewport is grabbed, not the list, because visualRect() is in viewport coordinates; a
    // frame around the list would shift the line being measured.
    const QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(ringWidthAt(image, rect.left(), rect.center().y()), 2);
    // The width alone would also fit a bar down the left edge. Such a bar, 2 pixels wide on a row
    // 60 pixels high, gives only 120 pixels, so more than 200 asks for a ring that goes further
    // round.
    EXPECT_GT(ringPixels(list->viewport()), 200);
  };
  QListView* journals = home->journalList();
  check(journals, journals->model()->index(0, 0), "journal card");

  auto* screen = new JournalDetailScreen(id, QStringLiteral("Trip"), QStringLiteral("work"), &game);
  app.navigator()->push(screen);
  ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
  JournalItemsView* items = screen->listsPane(JournalItemsModel::Section::Tasks)->view();
  const JournalItemsModel* rows = screen->listsPane(JournalItemsModel::Section::Tasks)->model();
  // One model holds tasks and entries together, so the rows are told apart by kind; rows of other
  // kinds are passed over.
  for (int row = 0; row < rows->rowCount(); ++row) {
    const auto kind = rows->kind(row);
    if (kind == JournalItemsModel::RowKind::Task) check(items, rows->index(row), "task");
    if (kind == JournalItemsModel::RowKind::Entry) check(items, rows->index(row), "entry");
  }
}

TEST_F(FocusRingTest, TalentDialogSkipButtonShowsTheRing) {
  QWidget host;
  host.resize(900, 800);
  host.show();
  IdleGameState state(std::make_unique<PlayerCharacter>(PlayerCharacter::Options{.hasPendingTalent = true}), 0);
  auto* dialog = new TalentSelectionDialog(state, [] {}, [] {}, false, &host);
  dialog->openModal();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  QWidget* skip = dialog->skipButton();
  // The dialog is already active here, so this also checks that the skip button does not start out
  // with the focus ring.
  EXPECT_EQ(ringPixels(skip), 0);
  skip->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([skip] { return skip->hasFocus(); }));
  EXPECT_GT(ringPixels(skip), 20);
  // Deleted by hand because state is declared after host and so is destroyed first; left to its
  // parent, the dialog would outlive the state it was given.
  delete dialog;
}

}  // namespace
