/*
 * Drives a journal's task list with simulated clicks and keys, then compares three views of the
 * outcome: the stored task rows, what the list shows, and the xp held both in the stored profile
 * and in the player model. Store work runs on a worker, so a step that should change data goes
 * through reloaded(), whose result is asserted before the rows are read. A step that should change
 * nothing is followed by waitForIdle() and a short qWait(), which give a late write or a queued
 * signal time to show up before the check.
 */
#include "app/screens/journal/journal_items_delegate.h"
#include "app/screens/journal/task_dialog.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "journal_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <future>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Adds the task helpers to the journal fixture. They take a task id and look up its row on each
// call, so no model index has to survive a reload.
class JournalTasksTest : public JournalFixture {
 protected:
  // Returns null on timeout. EXPECT_TRUE records the failure without leaving the test, so callers
  // assert on the pointer before using it.
  TaskDialog* waitForTaskDialog() {
    TaskDialog* dialog = nullptr;
    EXPECT_TRUE(
        waitUntil([&] { return (dialog = findDialog<TaskDialog>(QStringLiteral("taskDialog"))); }));
    return dialog;
  }
  // The click point comes from the delegate's own geometry, applied to the row's rectangle, so it
  // follows the box if the layout moves.
  void clickCheckBox(JournalDetailScreen* screen, qint64 id) {
    clickRow(view(screen), taskRow(screen, id),
             [](const QRect& r) { return JournalItemsDelegate::checkBoxRect(r).center(); });
  }
  // Reads the model, not the store. The two can differ while a write is pending, which the
  // quick-click test relies on.
  bool checkedInList(JournalDetailScreen* screen, qint64 id) {
    return taskRow(screen, id).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  // The result is 0 or 1 as stored, or -1 when the journal has no such task, so a missing row
  // fails a check for either state.
  int storedCompletion(qint64 journal, qint64 id) {
    for (const data::Record& t : storedTasks(journal)) {
      if (t["id"] == id) return t["is_completed"].get<int>();
    }
    return -1;
  }
  // Holds the store's worker until the returned promise is set.
  std::shared_ptr<std::promise<void>> holdStore() {
    auto gate = std::make_shared<std::promise<void>>();
    // A shared future is copyable, so the job can keep its own copy. If a test returns early
    // without setting the promise, destroying the promise also makes the future ready, and wait()
    // returns without throwing, so the worker is not stuck.
    auto opened = gate->get_future().share();
    DatabaseHelper::instance().run([opened](data::Database&) {
      opened.wait();
      return 0;
    });
    return gate;
  }
};

// Empty means no characters at all: two blanks count as a description and are stored exactly as
// typed.
TEST_F(JournalTasksTest, AddDialogRefusesAnEmptyFieldAndKeepsBlanks) {
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  JournalItemsView* list = view(screen);
  clickRow(list, list->itemsModel()->sectionTitleIndex(Section::Tasks),
           [](const QRect& r) { return JournalItemsDelegate::addButtonRect(r).center(); });
  TaskDialog* dialog = waitForTaskDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Task"));
  EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("Task description..."));
  EXPECT_EQ(dialog->focusWidget(), dialog->field());

  // Both ways of saving, the button and Return, are tried on the empty field before the store is
  // checked once for the two.
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  QTest::keyClick(dialog->field(), Qt::Key_Return);
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(30);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(storedTasks(j).empty());

  QTest::keyClicks(dialog->field(), QStringLiteral("  "));
  ASSERT_TRUE(reloaded(screen, [&] { QTest::keyClick(dialog->field(), Qt::Key_Return); }));
  EXPECT_EQ(findDialog<TaskDialog>(QStringLiteral("taskDialog")), nullptr);
  const data::Records rows = storedTasks(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["description"], "  ");
  EXPECT_EQ(rows[0]["is_completed"], 0);
  // The fraction has three or six digits and no time zone may follow: "2024-01-01T10:00:00.123"
  // and "2024-01-01T10:00:00.123456" match, four digits do not.
  const QRegularExpression timeText(
      QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
  EXPECT_TRUE(timeText.match(QString::fromStdString(rows[0]["created_at"])).hasMatch());
  // After the save the new row is current and the list has the focus, so the keyboard can go on
  // from there.
  EXPECT_EQ(list->currentIndex(), taskRow(screen, rows[0]["id"].get<qint64>()));
  EXPECT_EQ(app_->focusWidget(), list);
  EXPECT_EQ(profileXp(), 0);
}

// The task starts completed and with an old, uneven time, so a save that fell back to 0 or to the
// current time would be noticed.
TEST_F(JournalTasksTest, EditKeepsCompletionAndCreatedAtAndCancelWritesNothing) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Pack", 1, "2023-02-03T04:05:06.789");
  JournalDetailScreen* screen = open(j);
  // A click in the middle of the row opens the editor, whereas one inside the check box toggles
  // the task.
  auto openDialog = [&] {
    clickRow(view(screen), taskRow(screen, id),
             [](const QRect& r) { return QPoint(r.center().x(), r.center().y()); });
    return waitForTaskDialog();
  };
  TaskDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Task"));
  EXPECT_EQ(dialog->field()->text(), QStringLiteral("Pack"));
  // The text is changed before cancelling; with the original text still in the field, an unwanted
  // write would leave no trace.
  dialog->field()->setText(QStringLiteral("Unpack"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                    Qt::LeftButton);
  DatabaseHelper::instance().waitForIdle();
  EXPECT_EQ(storedTasks(j)[0]["description"], "Pack");

  // The dialog is looked up again for each opening, and the earlier pointer is not used after its
  // dialog was cancelled.
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->field()->setText(QStringLiteral("Pack the bags"));
  ASSERT_TRUE(reloaded(screen, [&] { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); }));
  const data::Record row = storedTasks(j)[0];
  EXPECT_EQ(row["description"], "Pack the bags");
  EXPECT_EQ(row["is_completed"], 1);
  EXPECT_EQ(row["created_at"], "2023-02-03T04:05:06.789");
  // Saving a task that is already completed is not a completion, so no xp is earned.
  EXPECT_EQ(profileXp(), 0);
}

// The xp goes 0, 5 on the first check, still 5 after unchecking and checking again, then 10 once
// the journal has been closed and reopened.
TEST_F(JournalTasksTest, CheckingEarnsFiveOncePerVisitAndAgainAfterReopening) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Pack", 0, "2024-01-01T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  JournalItemsView* list = view(screen);

  ASSERT_TRUE(reloaded(screen, [&] { clickCheckBox(screen, id); }));
  EXPECT_EQ(storedCompletion(j, id), 1);
  // The reload does not prove that the xp has arrived, so both the stored profile and the player
  // model are waited for.
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 5 && model_.player().xp == 5; }));
  EXPECT_TRUE(checkedInList(screen, id));
  // The screen remembers which tasks were completed during this visit. The set belongs to the
  // screen, and a reopened journal earns again.
  EXPECT_TRUE(screen->completedTaskIds().contains(id));

  // Unchecked with Space, then checked again: nothing more, nothing taken back.
  ASSERT_TRUE(focusInside(list));
  // Space acts on the current row, so the task has to be made current first.
  list->focusRow(taskRow(screen, id));
  ASSERT_TRUE(reloaded(screen, [&] { QTest::keyClick(list, Qt::Key_Space); }));
  EXPECT_EQ(storedCompletion(j, id), 0);
  EXPECT_FALSE(checkedInList(screen, id));
  ASSERT_TRUE(reloaded(screen, [&] { QTest::keyClick(list, Qt::Key_Space); }));
  EXPECT_EQ(storedCompletion(j, id), 1);
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(30);
  EXPECT_EQ(profileXp(), 5);
  EXPECT_EQ(model_.player().xp, 5);
  EXPECT_EQ(list->currentIndex(), taskRow(screen, id));

  // Unchecked, closed, opened again: a new visit earns again.
  ASSERT_TRUE(reloaded(screen, [&] { QTest::keyClick(list, Qt::Key_Space); }));
  // The popped screen and its list must not be used from here on: screen is assigned anew below,
  // and list is not touched again.
  app_->navigator()->pop();
  screen = open(j);
  ASSERT_TRUE(reloaded(screen, [&] { clickCheckBox(screen, id); }));
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 10 && model_.player().xp == 10; }));
}

// The row starts at 1, so the first click unchecks it and the second checks it. The same second
// step on a task that started at 0 would have followed an award of 5.
TEST_F(JournalTasksTest, ATaskStoredAsCompletedEarnsNothingWhenCheckedAgain) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Pack", 1, "2024-01-01T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  ASSERT_TRUE(reloaded(screen, [&] { clickCheckBox(screen, id); }));
  EXPECT_EQ(storedCompletion(j, id), 0);
  ASSERT_TRUE(reloaded(screen, [&] { clickCheckBox(screen, id); }));
  EXPECT_EQ(storedCompletion(j, id), 1);
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(30);
  EXPECT_EQ(profileXp(), 0);
  EXPECT_EQ(model_.player().xp, 0);
}

TEST_F(JournalTasksTest, QuickClicksEarnOnceAndTwoTasksEarnBoth) {
  const qint64 j = addJournal();
  const qint64 a = addTask(j, "A", 0, "2024-01-01T10:00:00.000");
  const qint64 b = addTask(j, "B", 0, "2024-01-02T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  // While the store is busy, a box clicked twice shows the first click only;
  // two different tasks both earn.
  auto gate = holdStore();
  // With the worker held, the write for this click cannot finish before the next clicks arrive, so
  // the box shows the expected state ahead of the store.
  clickCheckBox(screen, a);
  EXPECT_TRUE(checkedInList(screen, a));
  clickCheckBox(screen, a);
  EXPECT_TRUE(checkedInList(screen, a));
  clickCheckBox(screen, b);
  gate->set_value();
  // Two tasks at 5 each make 10. A second award for the doubly clicked task would make 15, which
  // the check after the idle wait would catch.
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 10 && model_.player().xp == 10; }));
  // The xp can be complete while the list is still loading, so the end of loading is waited for
  // separately.
  EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(30);
  EXPECT_EQ(profileXp(), 10);
  EXPECT_EQ(storedCompletion(j, a), 1);
  EXPECT_EQ(storedCompletion(j, b), 1);
}

TEST_F(JournalTasksTest, AFailedCheckShowsWhyAndTheBoxGoesBack) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Pack", 0, "2024-01-01T10:00:00.000");
  // The trigger aborts updates only, so reading the journal still works and just the check fails.
  // Its text is what appears after the colon in the message.
  exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON Tasks BEGIN SELECT RAISE(ABORT, 'read-only disk'); "
      "END;");
  JournalDetailScreen* screen = open(j);
  ::testing::internal::CaptureStderr();
  // Standard error is captured while the write fails, which keeps the expected error out of the
  // test output. The captured text is not examined.
  clickCheckBox(screen, id);
  ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(message(), QStringLiteral("Could not update the task: read-only disk"));
  // The box had been shown as checked ahead of the store, so a failed write has to put it back to
  // match the stored 0.
  EXPECT_FALSE(checkedInList(screen, id));
  EXPECT_EQ(profileXp(), 0);
  EXPECT_EQ(model_.player().xp, 0);
}

TEST_F(JournalTasksTest, KeysOpenTheDialogAndTheOptions) {
  const qint64 j = addJournal();
  const qint64 keep = addTask(j, "Keep", 0, "2024-01-01T10:00:00.000");
  const qint64 drop = addTask(j, "Drop \"this\"", 0, "2024-01-02T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  JournalItemsView* list = view(screen);

  // Ctrl+T: a new task.
  ASSERT_TRUE(focusInside(screen));
  // The key goes to whichever widget inside the screen has the focus, as a real key press would,
  // so the shortcut has to work from there.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
  TaskDialog* dialog = waitForTaskDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Task"));
  closeDialog(dialog);

  // The menu key on a row: its options; "Delete Task" asks, then deletes.
  ASSERT_TRUE(focusInside(list));
  // The row must be current before the event is sent: a keyboard menu event carries only the
  // viewport's corner here, not a position on the row.
  list->focusRow(taskRow(screen, drop));
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(),
                            list->viewport()->mapToGlobal(QPoint()));
  QApplication::sendEvent(list->viewport(), &menuKey);
  auto* menu = screen->findChild<QMenu*>(QStringLiteral("taskOptions"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Delete Task"));
  menu->actions()[0]->trigger();
  // Triggering an action from code does not close its popup, so the menu is closed by hand before
  // the dialog is looked for.
  menu->close();
  ConfirmDeleteDialog* confirm = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (confirm = findDialog<ConfirmDeleteDialog>(QStringLiteral("deleteDialog"))); }));
  EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Delete Task?"));
  // The quotes inside the description appear as they are, without escaping, within the quotes of
  // the message.
  EXPECT_EQ(
      confirm->message(),
      QStringLiteral(
          "Are you sure you want to delete \"Drop \"this\"\"? This action cannot be undone."));
  ASSERT_TRUE(reloaded(screen, [&] {
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteButton")),
                      Qt::LeftButton);
  }));
  const data::Records rows = storedTasks(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], keep);
  // Once the current row is deleted, the remaining task becomes current. The two key presses below
  // act on it without another focusRow().
  EXPECT_EQ(list->currentIndex(), taskRow(screen, keep));

  // Shift+F10 opens the options as the menu key does.
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  menu = nullptr;
  // The menu closed earlier may still be a child of the screen under the same name, so the visible
  // one is picked instead of the first one found.
  for (auto* m : screen->findChildren<QMenu*>(QStringLiteral("taskOptions"))) {
    if (m->isVisible()) menu = m;
  }
  ASSERT_NE(menu, nullptr);
  menu->close();

  // Enter on a row edits it.
  QTest::keyClick(list, Qt::Key_Return);
  dialog = waitForTaskDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Task"));
  closeDialog(dialog);
}

// The journal has one task and no entries. Down from the task jumps the gap to the Entries title,
// a second Down stays there because only the empty text follows, and Up returns straight to the
// task.
TEST_F(JournalTasksTest, ArrowKeysSkipTheGapAndTheEmptyText) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Only", 0, "2024-01-01T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  JournalItemsView* list = view(screen);
  ASSERT_TRUE(focusInside(list));
  list->focusRow(taskRow(screen, id));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex(), list->itemsModel()->sectionTitleIndex(Section::Entries));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex(), list->itemsModel()->sectionTitleIndex(Section::Entries));
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentIndex(), taskRow(screen, id));
}

}  // namespace
