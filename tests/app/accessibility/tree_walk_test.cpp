// What a screen reader finds on each screen: every control that takes the
// focus and every painted element has a name and a role; the journal rows
// read in full; Tab follows the screen.
#include "app/engine/game_view.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/idle_game/talent_selection_dialog.h"
#include "app/shell/main.h"
#include "app/screens/calendar/calendar_screen.h"
#include "app/screens/calendar/day_panel.h"
#include "app/screens/calendar/heat_map_view.h"
#include "app/screens/editor/draft_store.h"
#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/export/export_progress_dialog.h"
#include "app/widgets/decorative.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"
#include "support/hero.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QListView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <set>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

QString describe(QAccessibleInterface* face) {
  QObject* object = face->object();
  QString where = object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') +
                               object->objectName()
                         : QStringLiteral("(painted)");
  for (QAccessibleInterface* p = face->parent(); p && p->object(); p = p->parent()) {
    if (!p->object()->objectName().isEmpty()) {
      where += QStringLiteral(" in ") + p->object()->objectName();
      break;
    }
  }
  return where;
}

bool painted(QAccessibleInterface* face) {
  QObject* object = face->object();
  if (!object) {  // a painted part of a widget: the action bar's slots
    QAccessibleInterface* parent = face->parent();
    return parent && qobject_cast<ActionBar*>(parent->object());
  }
  return qobject_cast<engine::GameView*>(object) || qobject_cast<XpBar*>(object) ||
         qobject_cast<ActionBar*>(object);
}

// Walks the tree below root and lists what a reader could not tell apart:
// focusable or painted elements without a name or a role, and leaves that
// are plain unnamed fillers.
void walk(QAccessibleInterface* face, QStringList& faults, std::set<QAccessibleInterface*>& seen,
          QStringList* names = nullptr) {
  if (!face || !seen.insert(face).second) return;
  const QAccessible::State state = face->state();
  // Divider lines and icons beside their text are not met: left out of
  // their panel, or at least never shown to a reader.
  if ((isDecorative(qobject_cast<QWidget*>(face->object())) && !state.invisible) ||
      (face->role() == QAccessible::Border && face->childCount() == 0)) {
    faults << describe(face) + QStringLiteral(" (a decoration in the tree)");
    return;
  }
  if (state.invisible) return;
  const QString name = face->text(QAccessible::Name).trimmed();
  const QAccessible::Role role = face->role();
  if (names && !name.isEmpty()) names->append(name);
  // A leaf that is only a panel is a painted widget nobody described (a
  // scroll area's viewport is the view's own business).
  const bool filler = role == QAccessible::Client && face->childCount() == 0 && face->object() &&
                      face->object()->objectName() != QStringLiteral("qt_scrollarea_viewport");
  const bool needsName = state.focusable || painted(face) || filler;
  if (needsName && (name.isEmpty() || role == QAccessible::NoRole)) {
    faults << describe(face) + QStringLiteral(" (role %1)").arg(role);
  }
  for (int i = 0; i < face->childCount(); ++i) walk(face->child(i), faults, seen, names);
}

QStringList faultsIn(QWidget* root, QStringList* names = nullptr) {
  QStringList faults;
  std::set<QAccessibleInterface*> seen;
  walk(QAccessible::queryAccessibleInterface(root), faults, seen, names);
  return faults;
}

void expectNoFaults(QWidget* root, QStringList* names = nullptr) {
  const QStringList faults = faultsIn(root, names);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

class TreeWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { applyTheme(); }
  void SetUp() override {
    installFakeFileDialogs();
    installFakeStandardFolders(documents_.path());
  }
  void TearDown() override {
    app_.reset();
    DraftStore::waitForIdle();
  }

  qint64 addJournal() {
    return db_.sync([](data::Database& d) {
      data::Record r = data::Record::object();
      r["game_title"] = "Trip";
      r["created_at"] = "2026-12-02T10:00:00.000";
      r["tags"] = "work, home";
      const qint64 id = data::insertJournal(d, r);
      data::Record task = data::Record::object();
      task["journal_id"] = id;
      task["description"] = "Pack";
      task["is_completed"] = 1;
      task["created_at"] = "2026-12-03T09:00:00.000";
      data::insertTask(d, task);
      data::Record entry = data::Record::object();
      entry["journal_id"] = id;
      entry["title"] = "Day one";
      entry["content"] = "We walked to the lake";
      entry["created_at"] = "2026-12-04T20:00:00.000";
      data::insertEntry(d, entry);
      return id;
    });
  }

  HomeScreen* startHome() {
    auto* home = new HomeScreen();
    app_ = std::make_unique<MyApp>(home);
    app_->resize(1280, 800);
    app_->show();
    bool ready = false;
    QObject::connect(home, &HomeScreen::gameLoaded, [&] { ready = true; });
    EXPECT_TRUE(waitUntil([&] {
      return ready && home->listState() == HomeScreen::ListState::Rows && home->gamePanel()->isVisible();
    }));
    return home;
  }

  QTemporaryDir documents_;
  ScratchDatabase db_;
  std::unique_ptr<MyApp> app_;
};

TEST_F(TreeWalkTest, HomeScreen) {
  addJournal();
  HomeScreen* home = startHome();
  QStringList names;
  expectNoFaults(app_.get(), &names);
  EXPECT_TRUE(names.contains(QStringLiteral("Trip, created 2 December 2026, tags: work, home")))
      << names.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Experience")));
  EXPECT_TRUE(names.contains(QStringLiteral("Abilities")));
  ASSERT_NE(home->gamePanel(), nullptr);
}

// Tab goes down the left column (the game panel's buttons), then along the
// header's buttons from left to right, then into the list.
TEST_F(TreeWalkTest, HomeTabOrderFollowsTheScreen) {
  addJournal();
  HomeScreen* home = startHome();
  QList<QWidget*> stops;
  for (QWidget* w = app_->nextInFocusChain(); w != app_.get(); w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && home->isAncestorOf(w))
      stops << w;
  }
  ASSERT_GE(stops.size(), 4);
  const int list = static_cast<int>(stops.indexOf(home->journalList()));
  ASSERT_EQ(list, stops.size() - 1) << "the list comes last";
  QWidget* panel = home->gamePanel();
  int firstRight = -1;
  for (int i = 0; i < stops.size(); ++i) {
    if (!panel->isAncestorOf(stops[i])) {
      firstRight = i;
      break;
    }
  }
  ASSERT_GT(firstRight, 0) << "the game column comes first";
  for (int i = firstRight; i < list; ++i) EXPECT_FALSE(panel->isAncestorOf(stops[i])) << i;
  // Within the column top to bottom, along the header left to right.
  auto at = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); };
  for (int i = 1; i < firstRight; ++i) EXPECT_GE(at(stops[i]).y(), at(stops[i - 1]).y()) << i;
  // The header's buttons left to right (the search field follows them, so
  // that Tab goes on from it into its results).
  QList<QWidget*> buttons;
  for (int i = firstRight; i < list; ++i) {
    if (qobject_cast<QToolButton*>(stops[i])) buttons << stops[i];
  }
  ASSERT_GE(buttons.size(), 3);
  for (int i = 1; i < buttons.size(); ++i) EXPECT_GT(at(buttons[i]).x(), at(buttons[i - 1]).x()) << i;
}

TEST_F(TreeWalkTest, JournalScreen) {
  const qint64 id = addJournal();
  app_ = std::make_unique<MyApp>(new QWidget());
  app_->resize(1280, 800);
  app_->show();
  GameSession game;
  adoptNewHero(game);
  auto* screen = new JournalDetailScreen(id, QStringLiteral("Trip"), QStringLiteral("work, home"), &game);
  app_->navigator()->push(screen);
  ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
  QStringList names;
  expectNoFaults(app_.get(), &names);
  EXPECT_TRUE(names.contains(QStringLiteral("Pack, created 3 December 2026, completed")))
      << names.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Day one, created 4 December 2026, We walked to the lake")));
  // The rows that add an item say so.
  EXPECT_TRUE(names.contains(QStringLiteral("Tasks, Add task"))) << names.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Entries, Add entry")));
  // Tab: the back button, down the game column, then the lists.
  QList<QWidget*> stops;
  for (QWidget* w = app_->nextInFocusChain(); w != app_.get(); w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && screen->isAncestorOf(w)) stops << w;
  }
  ASSERT_GE(stops.size(), 3);
  EXPECT_EQ(stops.first()->toolTip(), QStringLiteral("Back"));
  EXPECT_TRUE(qobject_cast<QAbstractItemView*>(stops.last())) << stops.last()->metaObject()->className();
  app_.reset();  // before the model
}

TEST_F(TreeWalkTest, CalendarWithADay) {
  addJournal();
  app_ = std::make_unique<MyApp>(new QWidget());
  app_->resize(1280, 800);
  app_->show();
  auto* calendar = new CalendarScreen(CalendarScreen::Mode::Page, QDate(2026, 12, 4));
  bool dayShown = false;
  QObject::connect(calendar, &CalendarScreen::dayLoaded, [&] { dayShown = true; });
  app_->navigator()->push(calendar);
  ASSERT_TRUE(waitUntil([&] { return calendar->isLoaded() && dayShown; }));
  QStringList names;
  expectNoFaults(app_.get(), &names);
  EXPECT_TRUE(names.contains(QStringLiteral("Day one, Trip, 20:00")))
      << names.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Previous year")));
  // Tab: the back button, the year's arrows, the squares, the day.
  QList<QWidget*> stops;
  for (QWidget* w = app_->nextInFocusChain(); w != app_.get(); w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && calendar->isAncestorOf(w)) {
      stops << w;
    }
  }
  ASSERT_EQ(stops.size(), 5);
  EXPECT_EQ(stops.at(0)->accessibleName(), QStringLiteral("Back"));
  EXPECT_EQ(stops.at(3), calendar->heatMap());
  EXPECT_EQ(stops.at(4), calendar->dayPanel()->list());
}

TEST_F(TreeWalkTest, EditorWithItsToolbar) {
  app_ = std::make_unique<MyApp>(new QWidget());
  app_->resize(1280, 800);
  app_->show();
  IdleGameState model;
  auto* page = new EntryEditorScreen(QString(), QString(), &model);
  app_->navigator()->push(page);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([page] { return page->findChild<EditorToolbar*>() != nullptr; }));
  expectNoFaults(app_.get());

  // A toolbar toggle: its name without the shortcut, and whether it is on.
  QToolButton* bold = page->findChild<EditorToolbar*>()->button(QStringLiteral("boldButton"));
  ASSERT_NE(bold, nullptr);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bold);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Bold"));
  EXPECT_TRUE(face->state().checkable);
  EXPECT_FALSE(face->state().checked);
  bold->setChecked(true);
  EXPECT_TRUE(face->state().checked);

  // Drop-downs are named by what they choose; the choice is their value.
  EditorToolbar* toolbar = page->findChild<EditorToolbar*>();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(toolbar);
  EXPECT_EQ(bar->role(), QAccessible::ToolBar);
  // Its dividers are not among its children at all.
  for (int i = 0; i < bar->childCount(); ++i) {
    EXPECT_FALSE(isDecorative(qobject_cast<QWidget*>(bar->child(i)->object()))) << i;
  }
  const std::pair<const char*, const char*> boxes[] = {
      {"fontFamilyBox", "Font"}, {"fontSizeBox", "Font size"}, {"headerBox", "Paragraph style"}};
  for (const auto& [object, name] : boxes) {
    auto* box = toolbar->findChild<QComboBox*>(QString::fromLatin1(object));
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), QString::fromLatin1(name));
    EXPECT_EQ(combo->text(QAccessible::Value), box->currentText());
    EXPECT_FALSE(combo->text(QAccessible::Value).isEmpty());
    ASSERT_NE(combo->actionInterface(), nullptr);
    EXPECT_TRUE(combo->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  }
  app_.reset();
}

TEST_F(TreeWalkTest, TalentDialog) {
  QWidget host;
  host.resize(900, 800);
  host.show();
  auto player = std::make_unique<PlayerCharacter>(
      PlayerCharacter::Options{.level = 3, .talentIds = {"attack_mastery"}, .hasPendingTalent = true});
  IdleGameState state(std::move(player), 120);
  auto* dialog = new TalentSelectionDialog(state, [] {}, [] {}, false, &host);
  dialog->openModal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  expectNoFaults(dialog);
  // Each card says its cost.
  for (TalentCard* card : dialog->cards()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    EXPECT_TRUE(face->text(QAccessible::Description)
                    .contains(QStringLiteral("Cost: %1 Souls.").arg(card->talent().soulCost)))
        << face->text(QAccessible::Description).toStdString();
  }
  delete dialog;
}

TEST_F(TreeWalkTest, ProgressBarsAreNamed) {
  QWidget host;
  host.resize(800, 600);
  host.show();
  auto* dialog = new exporting::ExportProgressDialog(&host, QStringLiteral("Export"), QStringLiteral("Writing"));
  dialog->openModal();
  auto* bar = dialog->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name), QStringLiteral("Export progress"));
  expectNoFaults(dialog);
  delete dialog;
}

}  // namespace
