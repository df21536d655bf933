/*
 * Drives the home screen's journal list through a real window over a scratch database: loading,
 * creating, renaming and deleting journals, the options menu, and what is shown when the store is
 * empty, read-only or unreadable. Rows that the first list must show are inserted before start(),
 * which waits until the first load has ended. Changes are then made with clicks, keys or the
 * screen's own dialog methods, and checked in the list model, in the stored rows, or both. Loads
 * and writes may finish after the call that began them, so the tests poll with waitUntil or wait
 * for journalsLoaded before they look.
 */
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/shell/main.h"
#include "app/screens/home/journal_item_delegate.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Builds a record for insertJournal. Tags are one comma-separated string, as in "b, b, a", and the
// creation time is ISO text. The record carries no id; insertJournal returns the one the new row
// gets.
data::Record journal(const std::string& title, const std::string& createdAt, const std::string& tags = "") {
  data::Record r = data::Record::object();
  r["game_title"] = title;
  r["created_at"] = createdAt;
  r["tags"] = tags;
  return r;
}

// Holds the scratch database and the running app. A test that needs rows inserts them through db_
// first and calls start() afterwards.
class HomeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {}

  // Starts the shell with a home screen and waits for the first list load.
  HomeScreen* start() {
    auto* home = new HomeScreen();
    app_ = std::make_unique<MyApp>(home);
    app_->resize(1280, 800);
    app_->show();
    // Waits for the end of Loading and not for Rows, so that an empty or unreadable database ends
    // the wait too; the test then checks which state was reached. This is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(waitUntil([home] { return home->listState() != HomeScreen::ListState::Loading; }));
    return home;
  }

  // Waits for the next reload started by an action.
  static bool reloaded(HomeScreen* home, const std::function<void()>& action) {
    bool loaded = false;
    // Connected before the action runs, so that a reload finishing inside the action itself is not
    // missed.
    auto c = QObject::connect(home, &HomeScreen::journalsLoaded, [&] { loaded = true; });
    action();
    bool ok = waitUntil([&] { return loaded; });
    // The lambda refers to the local flag, so the connection must be gone before this function
    // returns; a later reload would otherwise write to a dead variable.
    QObject::disconnect(c);
    return ok;
  }

  // Reads the titles in model order, so comparing the result with a list checks the sorting as
  // well as the content.
  QStringList titles(HomeScreen* home) {
    QStringList out;
    auto* model = home->journalModel();
    for (int i = 0; i < model->rowCount(); ++i) out << model->index(i).data(JournalListModel::TitleRole).toString();
    return out;
  }

  // Rows that fill more than the list's height, oldest last.
  void insertJournals(int count) {
    // Journal i is dated day 10 + i: number 0 gets 2024-01-10 and number 11 gets 2024-01-21. The
    // highest number is therefore the newest and comes first in the list. The dates stay real ones
    // for up to 22 journals, where the last falls on 2024-01-31.
    db_.sync([count](data::Database& d) {
      for (int i = 0; i < count; ++i) {
        data::insertJournal(d, journal("Journal " + std::to_string(i),
                                       "2024-01-" + std::to_string(10 + i) + "T10:00:00.000",
                                       "work, travel"));
      }
      return 0;
    });
  }

  // Outlives the store's connection when a test opens it through the VFS.
  std::unique_ptr<data::testing::FaultVfs> vfs_;
  ScratchDatabase db_;
  // Declared last and so destroyed first: the window and its screens go before the database they
  // read from, and the database goes before the VFS.
  std::unique_ptr<MyApp> app_;
};

// A load that finds no rows ends in its own state with a hint, apart from both Rows and Error.
TEST_F(HomeScreenTest, EmptyDatabaseShowsHint) {
  HomeScreen* home = start();
  EXPECT_EQ(home->listState(), HomeScreen::ListState::Empty);
  EXPECT_EQ(home->listMessage(), QStringLiteral("No journals yet. Click + to create one!"));
}

// The older journal is inserted first, so the expected order can only come from the creation time
// and not from the order of insertion.
TEST_F(HomeScreenTest, NewestFirstAndDuplicateChips) {
  db_.sync([](data::Database& d) {
    data::insertJournal(d, journal("Old", "2024-01-01T10:00:00.000", "b, b, a"));
    // Two edge cases in one row: six digits after the seconds must reach the model unshortened,
    // and an empty tag string must become an empty list, not a list holding one empty tag.
    data::insertJournal(d, journal("New", "2024-03-05T14:07:09.123456"));
    return 0;
  });
  HomeScreen* home = start();
  ASSERT_EQ(home->listState(), HomeScreen::ListState::Rows);
  EXPECT_EQ(titles(home), (QStringList{QStringLiteral("New"), QStringLiteral("Old")}));
  auto* model = home->journalModel();
  EXPECT_EQ(model->index(0).data(JournalListModel::CreatedAtRole).toString(),
            QStringLiteral("2024-03-05T14:07:09.123456"));
  EXPECT_TRUE(model->index(0).data(JournalListModel::TagsRole).toStringList().isEmpty());
  // Repeated tags are neither merged nor sorted: "b, b, a" stays b, b, a.
  EXPECT_EQ(model->index(1).data(JournalListModel::TagsRole).toStringList(),
            (QStringList{QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("a")}));
}

// Only a title with no characters at all is refused. Spaces count as a title here and are stored
// untrimmed, unlike in the rename dialog, which trims what was typed.
TEST_F(HomeScreenTest, CreateRefusesEmptyTitleAndKeepsSpaces) {
  HomeScreen* home = start();
  QTest::mouseClick(home->findChild<QToolButton*>(QStringLiteral("addJournalButton")), Qt::LeftButton);
  ModalDialog* dialog = nullptr;
  // The lambda stores the pointer and tests it in one step, so the loop ends with the dialog
  // already in hand. The other tests here use the same pattern.
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("createDialog"))); }));
  EXPECT_TRUE(dialog->isClosable());
  auto* create = dialog->findChild<QPushButton*>(QStringLiteral("createButton"));
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("titleField"));
  EXPECT_EQ(dialog->focusWidget(), field);

  // Empty: nothing written, dialog stays.
  QTest::mouseClick(create, Qt::LeftButton);
  // No signal tells that nothing happened, so the test gives a mistaken write or close a little
  // time to show itself before it checks.
  QTest::qWait(50);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(db_.sync([](data::Database& d) { return data::getAllJournals(d).size(); }), 0u);

  // Three spaces are typed into the field that was empty a moment ago; the same button must now
  // accept it.
  QTest::keyClicks(field, QStringLiteral("   "));
  ASSERT_TRUE(reloaded(home, [&] { QTest::mouseClick(create, Qt::LeftButton); }));
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("createDialog")), nullptr);
  auto rows = db_.sync([](data::Database& d) { return data::getAllJournals(d); });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["game_title"], "   ");
  // With no tags chosen the column holds an empty string.
  EXPECT_EQ(rows[0]["tags"], "");
  EXPECT_EQ(titles(home), QStringList{QStringLiteral("   ")});
}

// The dialog at the keyboard: Escape and the close button cancel it, Enter
// in the empty tag field presses Create, and the new journal's row then
// holds the focus.
TEST_F(HomeScreenTest, CreateDialogAtTheKeyboard) {
  // One journal exists beforehand, so a count of 1 after both cancelled dialogs proves that
  // neither of them stored "Gone".
  db_.sync([](data::Database& d) { return data::insertJournal(d, journal("Old", "2024-01-01T10:00:00.000")); });
  HomeScreen* home = start();
  app_->activateWindow();
  // Keyboard focus belongs to the active window. Without this wait QApplication::focusWidget()
  // could be null in the steps below.
  ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
  auto* add = home->findChild<QToolButton*>(QStringLiteral("addJournalButton"));
  // The first pass cancels with Escape, the second by closing the dialog. Text is typed in both,
  // so a cancel has something to throw away.
  for (bool escape : {true, false}) {
    home->_showAddJournalDialog();
    ModalDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("createDialog"))); }));
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Gone"));
    if (escape) {
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    } else {
      dialog->close();  // the title bar's button
    }
    ASSERT_TRUE(waitUntil([] { return findDialog<ModalDialog>(QStringLiteral("createDialog")) == nullptr; }))
        << escape;
  }
  // Leaves time for a late write before the rows are counted.
  QTest::qWait(20);
  EXPECT_EQ(db_.sync([](data::Database& d) { return data::getAllJournals(d).size(); }), 1u);

  add->setFocus();
  // Space presses the focused button, so the dialog is opened without the mouse this time.
  QTest::keyClick(add, Qt::Key_Space);
  ModalDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("createDialog"))); }));
  QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Fresh"));
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  // Tab reaches the tag field (past any chips); Enter there with nothing typed.
  QLineEdit* tags = nullptr;
  // Walks on with Tab until the focus is in a line edit other than the title field. The limit of
  // ten steps makes a broken tab order fail at the check below instead of looping for ever.
  for (int i = 0; i < 10 && !tags; ++i) {
    auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (focused && focused->objectName() != QStringLiteral("titleField")) {
      tags = focused;
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
  }
  ASSERT_NE(tags, nullptr);
  ASSERT_TRUE(reloaded(home, [&] { QTest::keyClick(tags, Qt::Key_Return); }));
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("createDialog")), nullptr);
  EXPECT_EQ(titles(home), (QStringList{QStringLiteral("Fresh"), QStringLiteral("Old")}));
  // The window's focus (the dialog's window has just closed; the window
  // manager activates this one again).
  ASSERT_TRUE(waitUntil([&] { return app_->focusWidget() == home->journalList(); }))
      << (app_->focusWidget() ? app_->focusWidget()->metaObject()->className() : "none");
  // "Fresh" was created just now and "Old" is dated 2024-01-01, so the new row is the first one.
  EXPECT_EQ(home->journalList()->currentIndex().row(), 0);
  QTest::qWait(50);  // nothing takes it back afterwards
  EXPECT_EQ(app_->focusWidget(), home->journalList());
}

// A trigger makes SQLite abort the insert with a known text. That text must reach the console and
// the message bar unchanged behind the same prefix, while the dialog stays open with the typed
// title.
TEST_F(HomeScreenTest, CreateErrorKeepsDialogOpen) {
  HomeScreen* home = start();
  db_.sync([](data::Database& d) {
    sqlite3_exec(d.handle(),
                 "CREATE TRIGGER refuse BEFORE INSERT ON Journals BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
                 nullptr, nullptr, nullptr);
    return 0;
  });
  home->_showAddJournalDialog();
  ModalDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("createDialog"))); }));
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("titleField")), QStringLiteral("Trip"));
  ::testing::internal::CaptureStderr();
  auto* create = dialog->findChild<QPushButton*>(QStringLiteral("createButton"));
  QTest::mouseClick(create, Qt::LeftButton);
  // The wait ends when Create can be pressed, as the user needs for another try; the console and
  // the message bar are read only after that.
  ASSERT_TRUE(waitUntil([&] { return create->isEnabled(); }));
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("Error creating journal: disk says no"), std::string::npos) << console;
  // The user sees the store's reason too, and keeps what they typed.
  EXPECT_EQ(app_->messageBar()->text(), QStringLiteral("Error creating journal: disk says no"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("titleField"))->text(), QStringLiteral("Trip"));
  // The refused insert left the dialog open on purpose, so the test has to close it itself before
  // the window is torn down.
  closeDialog(dialog);
}

// The cases run one after another on the same row, each starting from what the last one left.
// Blanks alone leave "Trip" as it is, "  Trip " trims to the name it already has, and "  Holiday
// " is stored as "Holiday".
TEST_F(HomeScreenTest, RenameWritesOnlyARealChange) {
  db_.sync([](data::Database& d) { return data::insertJournal(d, journal("Trip", "2024-01-01T10:00:00.000")); });
  HomeScreen* home = start();
  const data::Record record = home->journalModel()->journal(0);

  struct Case {
    QString typed;
    QString stored;
  } cases[] = {{QStringLiteral("   "), QStringLiteral("Trip")},
               {QStringLiteral("  Trip "), QStringLiteral("Trip")},
               {QStringLiteral("  Holiday  "), QStringLiteral("Holiday")}};
  for (const Case& c : cases) {
    // The record is read from the model again on each pass, so the dialog gets the row as the list
    // holds it at that moment.
    home->_showRenameJournalDialog(home->journalModel()->journal(0));
    auto* dialog = findDialog<ModalDialog>(QStringLiteral("renameDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("titleField"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("New topic name"));
    field->setText(c.typed);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return findDialog<ModalDialog>(QStringLiteral("renameDialog")) == nullptr; }));
    // The dialog may be gone before the store has finished its work. Reading the rows without this
    // wait could see the title from before the rename.
    DatabaseHelper::instance().waitForIdle();
    auto rows = db_.sync([](data::Database& d) { return data::getAllJournals(d); });
    EXPECT_EQ(QString::fromStdString(rows[0]["game_title"].get<std::string>()), c.stored) << c.typed.toStdString();
  }
  // The list catches up with the stored title on its own time, so it is polled and not compared at
  // once.
  ASSERT_TRUE(waitUntil([&] { return titles(home) == QStringList{QStringLiteral("Holiday")}; }));
}

// The entry and the task are tied to "Trip" through journal_id. "Keep" is there to show that the
// delete stops at the chosen journal.
TEST_F(HomeScreenTest, DeleteRemovesJournalAndChildren) {
  const qint64 id = db_.sync([](data::Database& d) {
    const int64_t jid = data::insertJournal(d, journal("Trip", "2024-01-01T10:00:00.000"));
    data::insertJournal(d, journal("Keep", "2024-01-02T10:00:00.000"));
    data::Record entry = data::Record::object();
    entry["journal_id"] = jid;
    entry["title"] = "Day 1";
    entry["content"] = "[]";
    entry["created_at"] = "2024-01-01T11:00:00.000";
    data::insertEntry(d, entry);
    data::Record task = data::Record::object();
    task["journal_id"] = jid;
    task["description"] = "Pack";
    task["created_at"] = "2024-01-01T11:00:00.000";
    data::insertTask(d, task);
    return jid;
  });
  HomeScreen* home = start();
  // Row 1 is "Trip": "Keep" is dated a day later and sorts first.
  home->_confirmDeleteJournal(home->journalModel()->journal(1));
  auto* dialog = findDialog<ModalDialog>(QStringLiteral("deleteDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deleteText"))->text(),
            QStringLiteral("Are you sure you want to delete \"Trip\"? This action cannot be undone and "
                           "will delete all entries and tasks associated with this topic."));
  ASSERT_TRUE(reloaded(home, [&] {
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
  }));
  EXPECT_EQ(titles(home), QStringList{QStringLiteral("Keep")});
  // The two counts are added, and as neither can be negative, a sum of 0 means that both the
  // entries and the tasks are gone.
  EXPECT_EQ(db_.sync([id](data::Database& d) {
              return data::getEntriesForJournal(d, id).size() + data::getTasksForJournal(d, id).size();
            }),
            0u);
}

TEST_F(HomeScreenTest, OptionsMenuRowsInOrder) {
  db_.sync([](data::Database& d) { return data::insertJournal(d, journal("Trip", "2024-01-01T10:00:00.000")); });
  HomeScreen* home = start();
  // The menu is opened directly at a given point, so this test does not depend on where the row is
  // drawn.
  home->_showJournalOptions(home->journalModel()->journal(0), QPoint(100, 100));
  auto* menu = home->findChild<QMenu*>(QStringLiteral("journalOptions"));
  ASSERT_NE(menu, nullptr);
  QStringList rows;
  for (QAction* a : menu->actions()) rows << a->text();
  // Deleting must stay the last row of the menu; for renaming only its presence is checked.
  EXPECT_EQ(rows.last(), QStringLiteral("Delete Topic"));
  EXPECT_TRUE(rows.contains(QStringLiteral("Rename Topic")));
  menu->close();
}

// A database that cannot be written is known at once: the screen says so and
// still lists the journals; a write is refused with the same words.
TEST_F(HomeScreenTest, ReadOnlyDatabaseIsShownAndRefusesWrites) {
  // The journal has to be inserted while the database can still be written, before the reset below
  // reopens it through the VFS that allows reading only.
  db_.sync([](data::Database& d) { return data::insertJournal(d, journal("Trip", "2024-01-01T10:00:00.000")); });
  vfs_ = std::make_unique<data::testing::FaultVfs>();
  vfs_->openReadOnly(SQLITE_OPEN_MAIN_DB);
  DatabaseHelper::instance().resetForTesting(db_.path());
  HomeScreen* home = start();
  EXPECT_EQ(titles(home), QStringList{QStringLiteral("Trip")});
  const QString reason =
      QStringLiteral("The database is read-only: ") + db_.path() + QStringLiteral("; changes cannot be saved");
  auto* banner = home->findChild<QLabel*>(QStringLiteral("readOnlyBanner"));
  // The banner is looked up once and then polled until it is visible, as the list can be ready
  // before the banner is shown.
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
  EXPECT_EQ(banner->text(), reason);

  home->_showRenameJournalDialog(home->journalModel()->journal(0));
  auto* dialog = findDialog<ModalDialog>(QStringLiteral("renameDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("titleField"));
  field->setText(QStringLiteral("Holiday"));
  ::testing::internal::CaptureStderr();
  // Return in the field submits the rename. The console is captured around it so that the expected
  // error does not clutter the test output.
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !app_->messageBar()->text().isEmpty(); }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(app_->messageBar()->text(), QStringLiteral("Error renaming topic: ") + reason);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(field->text(), QStringLiteral("Holiday"));
  closeDialog(dialog);
  // The window goes before the store is reset, so that no screen is left using the connection that
  // is replaced.
  app_.reset();
  DatabaseHelper::instance().resetForTesting(db_.path());
}

// Shift+F10 opens a row's options like the menu key, with the first row
// highlighted; a click on the "more" button opens them with none.
TEST_F(HomeScreenTest, OptionsFromTheKeyboard) {
  insertJournals(3);
  HomeScreen* home = start();
  QListView* list = home->journalList();
  // Returns whatever the last poll found. A timeout is recorded here, and a null result stops the
  // test at the caller's ASSERT_NE, since a lambda with a return value cannot use ASSERT itself.
  auto openMenu = [&]() -> QMenu* {
    QMenu* menu = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      return (menu = home->findChild<QMenu*>(QStringLiteral("journalOptions"))) && menu->isVisible();
    }));
    return menu;
  };
  list->setFocus();
  list->setCurrentIndex(list->model()->index(1, 0));
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->activeAction(), menu->actions().first());
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Export Topic"));
  menu->close();
  // Lets the event loop run once, so that the closed menu can be cleaned up before the next search
  // for a menu of the same name.
  QTest::qWait(1);

  // The "more" button is painted by the delegate and is no widget of its own. Its place is worked
  // out from the row's rectangle, which is in viewport coordinates, so the click goes to the
  // viewport and not to the list.
  const QRect more = JournalItemDelegate::moreButtonRect(list->visualRect(list->model()->index(0, 0)));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, more.center());
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->activeAction(), nullptr);
  menu->close();
}

// A right click on a partly visible row leaves the list where it is.
TEST_F(HomeScreenTest, RightClickDoesNotScroll) {
  // Twelve journals are more than the window can show, which the check of the scroll bar's range
  // below confirms.
  insertJournals(12);
  HomeScreen* home = start();
  QListView* list = home->journalList();
  // The view lays its rows out from the event loop; until then the scroll bar's range is not
  // settled.
  QTest::qWait(20);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  const QRect viewport = list->viewport()->rect();
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    // Picks the row cut by the lower edge. With a viewport bottom of 499, a row from 450 to 549
    // matches, as 450 is above the edge and 549 below it; a row that ends at 499 does not.
    if (r.top() < viewport.bottom() && r.bottom() > viewport.bottom()) {
      const int value = bar->value();
      // The row's own centre may lie below the viewport, so the click is placed two pixels above
      // the lower edge, where the row is still visible.
      QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(r.center().x(), viewport.bottom() - 2));
      QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, QPoint(r.center().x(), viewport.bottom() - 2));
      QTest::qWait(20);
      EXPECT_EQ(bar->value(), value);
      // The clicked row must become the current one all the same. An item view normally scrolls
      // its current row fully into view, and that is what must not happen here.
      EXPECT_EQ(list->currentIndex().row(), row);
      return;
    }
  }
  // Reached only when no row was cut by the edge. Failing here keeps the test from passing without
  // having clicked anything.
  FAIL() << "no partly visible row";
}

// A file of 4096 letters x has no SQLite header and cannot be read as a database. The screen must
// report that and leave every byte alone, so that the user's file is not replaced by a fresh one.
TEST_F(HomeScreenTest, UnreadableDatabaseShowsErrorAndKeepsFile) {
  // The folder must exist before the file can be created in it; mkpath also succeeds when it is
  // already there.
  QDir().mkpath(db_.folder() + QStringLiteral("/databases"));
  QFile file(db_.path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  HomeScreen* home = start();
  EXPECT_EQ(home->listState(), HomeScreen::ListState::Error);
  EXPECT_TRUE(home->listMessage().startsWith(QStringLiteral("Error: "))) << home->listMessage().toStdString();
  // The game cannot load either: its column says why instead of spinning.
  QLabel* gameError = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (gameError = home->findChild<QLabel*>(QStringLiteral("gameLoadError"))); }));
  EXPECT_TRUE(gameError->text().startsWith(QStringLiteral("The game could not be loaded: ")))
      << gameError->text().toStdString();
  // The prefix alone is 30 characters long, so a longer text means that a reason follows it.
  EXPECT_GT(gameError->text().size(), 30);
  for (auto* busy : home->findChildren<BusyIndicator*>()) EXPECT_FALSE(busy->isVisible());
  // The file is read back whole, so a change in length or in a single byte would be noticed.
  QFile check(db_.path());
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray(4096, 'x'));
}

}  // namespace
