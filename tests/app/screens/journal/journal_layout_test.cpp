/*
 * Checks how a journal screen arranges and shows what is stored: its rows, the switch between the
 * two-panel and the tabbed layout at 600 pixels, keyboard focus, tag chips, the title and the ways
 * to leave. A test writes its tasks and entries first and then opens the screen, because the rows
 * it expects come from that first load. The width given to open() takes effect when the shell is
 * created, on a test's first call; after that the tests resize the shell and wait for
 * isDesktopLayout() to change. Panes, lists and buttons are asked for again after a switch, as
 * each layout can have its own.
 */
#include "app/idle_game/idle_game_widget.h"
#include "app/screens/journal/elided_label.h"
#include "app/screens/journal/journal_title_header.h"
#include "journal_fixture.h"

#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class JournalLayoutTest : public JournalFixture {};

// Collects the display text of the rows, section titles and empty-list texts included. Gap rows
// are left out, so a position in the result can differ from the model row: in an empty journal
// "Entries" is text 2, while row 2 is the gap.
QStringList rowTexts(const JournalItemsModel* model) {
  QStringList texts;
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->kind(row) != JournalItemsModel::RowKind::Gap)
      texts << model->index(row).data().toString();
  }
  return texts;
}

TEST_F(JournalLayoutTest, EmptyJournalShowsBothEmptyTexts) {
  JournalDetailScreen* screen = open(addJournal());
  ASSERT_TRUE(screen->isDesktopLayout());
  const JournalItemsModel* model = screen->listsPane(Section::Tasks)->model();
  // The tester takes a non-const model, hence the cast. It checks the model when constructed and
  // again on its change signals; in Fatal mode an inconsistency aborts the whole test program
  // instead of failing one expectation.
  QAbstractItemModelTester tester(const_cast<JournalItemsModel*>(model),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(rowTexts(model),
            (QStringList{QStringLiteral("Tasks"), QStringLiteral("No tasks yet."),
                         QStringLiteral("Entries"), QStringLiteral("No entries yet.")}));
  EXPECT_EQ(model->kind(2), RowKind::Gap);
  EXPECT_EQ(model->sectionTitleIndex(Section::Entries).data(Qt::ToolTipRole).toString(),
            QStringLiteral("Add Entries"));
}

TEST_F(JournalLayoutTest, ListsHoldTasksThenEntriesNewestFirst) {
  const qint64 j = addJournal();
  // Tasks and entries are inserted oldest first, so a list in insertion order would fail the
  // newest-first expectation.
  addTask(j, "old task", 1, "2024-01-01T09:00:00.000");
  addTask(j, "new task", 0, "2024-01-02T09:00:00.000");
  addEntry(j, "Old", "plain", "2024-01-01T09:00:00.000");
  addEntry(j, "New", "[]", "2024-01-03T09:00:00.000");
  // Newest of all but in another journal: it would head the entries if the load did not filter by
  // journal.
  addEntry(addJournal("Other"), "Elsewhere", "x", "2024-01-05T09:00:00.000");
  JournalDetailScreen* screen = open(j);
  const JournalItemsModel* model = screen->listsPane(Section::Tasks)->model();
  EXPECT_EQ(rowTexts(model), (QStringList{QStringLiteral("Tasks"), QStringLiteral("new task"),
                                          QStringLiteral("old task"), QStringLiteral("Entries"),
                                          QStringLiteral("New"), QStringLiteral("Old")}));
  // Row 0 is the "Tasks" title, so the tasks start at row 1.
  EXPECT_EQ(model->index(2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model->index(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(screen->completedTaskIds().size(), 1);
  // Opened, the lists have the focus, on the first task.
  EXPECT_EQ(app_->focusWidget(), screen->listsPane(Section::Tasks)->view());
  EXPECT_EQ(screen->listsPane(Section::Tasks)->view()->currentIndex(), model->index(1));
}

TEST_F(JournalLayoutTest, SixHundredIsWideAndFiveNinetyNineHasTabs) {
  const qint64 j = addJournal();
  addTask(j, "pack", 0, "2024-01-02T09:00:00.000");
  JournalDetailScreen* screen = open(j, QStringLiteral("Trip"), {}, 600);
  EXPECT_TRUE(screen->isDesktopLayout());
  EXPECT_EQ(screen->tabs(), nullptr);
  EXPECT_TRUE(screen->gamePanel()->isVisible());

  // One pixel under the limit. The new layout is waited for, since it need not be in place when
  // resize() returns.
  app_->resize(599, 800);
  ASSERT_TRUE(waitUntil([&] { return !screen->isDesktopLayout(); }));
  QTabWidget* tabs = screen->tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Game"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tasks"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Entries"));
  EXPECT_EQ(tabs->currentIndex(), 1);  // the lists, not the game
  // Each tab holds its own section, already loaded.
  EXPECT_EQ(rowTexts(screen->listsPane(Section::Tasks)->model()),
            (QStringList{QStringLiteral("Tasks"), QStringLiteral("pack")}));
  EXPECT_EQ(rowTexts(screen->listsPane(Section::Entries)->model()),
            (QStringList{QStringLiteral("Entries"), QStringLiteral("No entries yet.")}));
  EXPECT_EQ(screen->backButton()->toolTip(), QStringLiteral("Back"));

  app_->resize(600, 800);
  ASSERT_TRUE(waitUntil([&] { return screen->isDesktopLayout(); }));
  EXPECT_TRUE(screen->gamePanel()->isVisible());
  EXPECT_EQ(screen->listsPane(Section::Tasks)->state(), JournalListsPane::State::List);
}

// Below 600 pixels a journal opens on "Tasks", or on "Entries" when it has
// no tasks, with the focus in that list.
TEST_F(JournalLayoutTest, NarrowOpensOnTheTasksOrElseTheEntries) {
  const qint64 withTasks = addJournal();
  addTask(withTasks, "pack", 0, "2024-01-02T09:00:00.000");
  addEntry(withTasks, "Day", "x", "2024-01-03T09:00:00.000");
  const qint64 entriesOnly = addJournal("Notes");
  addEntry(entriesOnly, "Day", "x", "2024-01-03T09:00:00.000");
  const qint64 empty = addJournal("Empty");
  // The tab depends on whether there are tasks, so a journal with neither tasks nor entries also
  // opens on "Entries".
  struct Case {
    qint64 journal;
    const char* tab;
  } cases[] = {{withTasks, "Tasks"}, {entriesOnly, "Entries"}, {empty, "Entries"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    JournalDetailScreen* screen = open(c.journal, QStringLiteral("Trip"), {}, 560);
    ASSERT_FALSE(screen->isDesktopLayout());
    QTabWidget* tabs = screen->tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromLatin1(c.tab));
    // isAncestorOf() is false for a null widget, so having no focus at all fails here too, and the
    // message then prints "none".
    EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(app_->focusWidget()))
        << (app_->focusWidget() ? app_->focusWidget()->metaObject()->className() : "none");
    app_->navigator()->pop();
  }
}

// Across the switch the focus stays where it was: on the same task row, on
// the back button (each arrangement has its own).
TEST_F(JournalLayoutTest, TheFocusStaysAcrossTheSwitch) {
  const qint64 j = addJournal();
  addTask(j, "first", 0, "2024-01-03T09:00:00.000");
  // Older than "first" and therefore the second task row: a switch that merely put the focus back
  // on the first task would be caught.
  const qint64 second = addTask(j, "second", 0, "2024-01-02T09:00:00.000");
  JournalDetailScreen* screen = open(j, QStringLiteral("Trip"), {}, 560);
  ASSERT_FALSE(screen->isDesktopLayout());
  JournalItemsView* narrowList = view(screen, Section::Tasks);
  narrowList->setFocus(Qt::TabFocusReason);
  narrowList->focusRow(taskRow(screen, second));
  app_->resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return screen->isDesktopLayout(); }));
  JournalItemsView* wideList = view(screen, Section::Tasks);
  EXPECT_EQ(app_->focusWidget(), wideList);
  // The index is looked up again by task id, because a model index belongs to the model that made
  // it and the wide list may have another.
  EXPECT_EQ(wideList->currentIndex(), taskRow(screen, second));

  screen->backButton()->setFocus(Qt::TabFocusReason);
  app_->resize(560, 800);
  ASSERT_TRUE(waitUntil([&] { return !screen->isDesktopLayout(); }));
  // backButton() is called after the switch and so gives the narrow layout's button, not the one
  // focused above.
  EXPECT_EQ(app_->focusWidget(), screen->backButton());
}

TEST_F(JournalLayoutTest, PanelsShareTheWidthFortySixty) {
  JournalDetailScreen* screen = open(addJournal(), QStringLiteral("Trip"), {}, 1001);
  QWidget* right = screen->listsPane(Section::Tasks);
  QWidget* left = screen->header()->parentWidget();
  // Lets pending layout events run before the widths are read. Of 1001 pixels, 40% is 400.4 and
  // 60% is 600.6, so a tolerance of one pixel covers the rounding.
  QTest::qWait(20);
  EXPECT_NEAR(left->width(), 400, 1);
  EXPECT_NEAR(right->width(), 600, 1);
}

TEST_F(JournalLayoutTest, TagChipsSkipEmptyAndBlankParts) {
  struct Case {
    QString tags;
    QStringList chips;
  } cases[] = {
      {QStringLiteral(""), {}},
      {QStringLiteral("   "), {}},
      {QStringLiteral(" , ,, "), {}},
      {QStringLiteral("work, ,home,,  work "),
       {QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("work")}},
  };
  // One journal serves all cases, since the chips come from the tags passed to open(), not from
  // the stored record. Parts are split at commas and trimmed, and repeats are kept: "work, ,home,,
  // work " gives work, home, work.
  const qint64 j = addJournal();
  for (const Case& c : cases) {
    JournalDetailScreen* screen = open(j, QStringLiteral("Trip"), c.tags);
    EXPECT_EQ(screen->header()->chipTexts(), c.chips) << c.tags.toStdString();
    app_->navigator()->pop();
  }
}

TEST_F(JournalLayoutTest, LongTitleTakesTwoLinesWithEllipsis) {
  // 30 characters repeated 12 times make 360, too many for two lines of the left panel, which gets
  // about 40% of 1280 pixels.
  const QString title = QStringLiteral("A journal about the long walk ").repeated(12);
  JournalDetailScreen* screen = open(addJournal(), title);
  const QStringList lines = screen->header()->titleLabel()->shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
}

TEST_F(JournalLayoutTest, BackEscapeAndAltLeftCloseTheScreen) {
  const qint64 j = addJournal();
  const std::function<void(JournalDetailScreen*)> ways[] = {
      [](JournalDetailScreen* s) { QTest::mouseClick(s->backButton(), Qt::LeftButton); },
      [](JournalDetailScreen*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
      [](JournalDetailScreen*) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
      },
  };
  for (const auto& leave : ways) {
    JournalDetailScreen* screen = open(j);
    // The key presses below go to QApplication::focusWidget(), which is null while no window of
    // the program is active, so the window is activated and the focus put inside the screen first.
    ASSERT_TRUE(focusInside(screen));
    // Turns null when the screen is destroyed, so leaving must delete the screen and not just hide
    // it; the depth of 1 is the root page left behind.
    QPointer<JournalDetailScreen> guard(screen);
    leave(screen);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(app_->navigator()->depth(), 1);
  }
}

}  // namespace
