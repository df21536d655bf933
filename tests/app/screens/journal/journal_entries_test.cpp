/*
 * Follows an entry's life on the journal screen: written in the editor, stored, listed with a
 * preview, edited, and deleted after a question. A test opens the screen on a journal, reaches the
 * editor by click, key or direct call, and then compares the stored rows with the list. Experience
 * is kept in two places, the stored profile and the player model, and the tests check that only a
 * newly stored entry adds to it. Saving and reloading may finish later, so reloaded() or waitUntil
 * stands between an action and its checks.
 */
#include "app/editor/editor_view.h"
#include "app/screens/editor/draft_store.h"
#include "app/widgets/modal_dialog.h"
#include "app/screens/journal/journal_items_delegate.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "journal_fixture.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Adds two ways into the editor by mouse to the shared journal fixture. Both return null when no
// editor appears in time, which the callers turn into a failure with ASSERT_NE.
class JournalEntriesTest : public JournalFixture {
 protected:
  // Clicks the add button of the Entries section and waits for the editor.
  EntryEditorScreen* addEntryByClick(JournalDetailScreen* screen) {
    JournalItemsView* list = view(screen, Section::Entries);
    clickRow(list, list->itemsModel()->sectionTitleIndex(Section::Entries),
             [](const QRect& r) { return JournalItemsDelegate::addButtonRect(r).center(); });
    EntryEditorScreen* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (editor = editorOnTop()) != nullptr; }));
    return editor;
  }
  EntryEditorScreen* openEntryByClick(JournalDetailScreen* screen, qint64 id) {
    // The click lands 60 pixels in from the row's left edge at half its height, which opens the
    // entry and not its options.
    clickRow(view(screen, Section::Entries), entryRow(screen, id),
             [](const QRect& r) { return QPoint(r.left() + 60, r.center().y()); });
    EntryEditorScreen* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (editor = editorOnTop()) != nullptr; }));
    return editor;
  }
};

TEST_F(JournalEntriesTest, NewEntryFromTheEditorIsStoredAndEarnsTen) {
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  EntryEditorScreen* editor = addEntryByClick(screen);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->titleField()->text().isEmpty());
  // The blanks around the title are there to be trimmed: "  Day one " is stored as "Day one".
  QTest::keyClicks(editor->titleField(), QStringLiteral("  Day one "));
  QTest::keyClicks(editor->editorView(), QStringLiteral("Walked to the sea"));
  ASSERT_TRUE(reloaded(screen, [&] { editor->_saveDocument(); }));

  const data::Records rows = storedEntries(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["title"], "Day one");
  EXPECT_NE(rows[0]["content"].get<std::string>().find("Walked to the sea"), std::string::npos);
  // Accepts three or six digits after the seconds, such as 10:00:00.123 or 10:00:00.123456, and no
  // time zone after them.
  const QRegularExpression timeText(
      QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
  EXPECT_TRUE(timeText.match(QString::fromStdString(rows[0]["created_at"])).hasMatch());
  // The model may get its points after the list has reloaded, so it is polled before the stored
  // profile is read.
  EXPECT_TRUE(waitUntil([&] { return model_.player().xp == 10; }));
  EXPECT_EQ(profileXp(), 10);
  // The list shows it, with the focus on it.
  const QModelIndex row = entryRow(screen, rows[0]["id"].get<qint64>());
  ASSERT_TRUE(row.isValid());
  EXPECT_EQ(row.data(JournalItemsModel::PreviewRole).toString(),
            QStringLiteral("Walked to the sea"));
  EXPECT_EQ(view(screen, Section::Entries)->currentIndex(), row);
  EXPECT_EQ(app_->focusWidget(), view(screen, Section::Entries));
}

TEST_F(JournalEntriesTest, EditingKeepsCreatedAtAndEarnsNothing) {
  const qint64 j = addJournal();
  // The creation time lies far in the past, so a save that stamped the entry anew would be
  // noticed.
  const qint64 id = addEntry(j, "Day", "Old words", "2023-05-06T07:08:09.123");
  JournalDetailScreen* screen = open(j);
  EntryEditorScreen* editor = openEntryByClick(screen, id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Day"));
  // The keys are added behind the existing title, which makes "Day two".
  QTest::keyClicks(editor->titleField(), QStringLiteral(" two"));
  ASSERT_TRUE(reloaded(screen, [&] { editor->_saveDocument(); }));

  const data::Records rows = storedEntries(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], id);
  EXPECT_EQ(rows[0]["title"], "Day two");
  EXPECT_EQ(rows[0]["created_at"], "2023-05-06T07:08:09.123");
  EXPECT_EQ(profileXp(), 0);
  EXPECT_EQ(model_.player().xp, 0);
  EXPECT_EQ(view(screen, Section::Entries)->currentIndex(), entryRow(screen, id));
}

TEST_F(JournalEntriesTest, LeavingTheEditorWithoutSavingWritesNothing) {
  const qint64 j = addJournal();
  const qint64 id = addEntry(j, "Day", "Old words", "2023-05-06T07:08:09.123");
  JournalDetailScreen* screen = open(j);
  // The records are kept whole, so the comparison at the end covers the fields of each entry and
  // not just their number.
  const data::Records before = storedEntries(j);

  // A new entry, left unchanged by the back key.
  ASSERT_TRUE(focusInside(screen));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
  EntryEditorScreen* editor = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (editor = editorOnTop()) != nullptr; }));
  // QPointer turns null when the page is deleted; a plain pointer could not show that it is gone.
  QPointer<EntryEditorScreen> gone(editor);
  QTest::keyClick(editor->titleField(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));

  // An existing entry, typed in and then closed without a result.
  editor = openEntryByClick(screen, id);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->titleField(), QStringLiteral(" changed"));
  QTest::keyClicks(editor->editorView(), QStringLiteral("never saved"));
  // Popping the page without a value means there is no result to store. Popping it with a map,
  // even an empty one, does store an entry, as the next test shows.
  app_->navigator()->pop();

  // A write that should not have been started would be finished by now, and the short wait after
  // it lets the screen react.
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(50);
  EXPECT_EQ(storedEntries(j), before);
  EXPECT_EQ(profileXp(), 0);
  EXPECT_EQ(model_.player().xp, 0);
  EXPECT_EQ(app_->navigator()->top(), screen);
}

// The editor's result is an empty map. The screen fills in "New Entry" for the missing title and
// an empty string for the missing content, and the entry earns its ten points like any other.
TEST_F(JournalEntriesTest, AResultWithoutTitleOrContentStillStores) {
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  ASSERT_NE(editorOnTop(), nullptr);
  ASSERT_TRUE(reloaded(screen, [&] { app_->navigator()->pop(QVariantMap{}); }));
  const data::Records rows = storedEntries(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["title"], "New Entry");
  EXPECT_EQ(rows[0]["content"], "");
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 10; }));
}

TEST_F(JournalEntriesTest, WithoutAProfileRowTheModelStillGetsItsExperience) {
  // The profile row is removed before the screen opens. Storing the entry must still work and give
  // the model its points, but must not bring the row back, which is why profileXp() stays without
  // a value.
  exec("DELETE FROM UserProfile");
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  EntryEditorScreen* editor = editorOnTop();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->titleField(), QStringLiteral("Day"));
  ASSERT_TRUE(reloaded(screen, [&] { editor->_saveDocument(); }));
  EXPECT_TRUE(waitUntil([&] { return model_.player().xp == 10; }));
  EXPECT_EQ(profileXp(), std::nullopt);
  EXPECT_EQ(storedEntries(j).size(), 1u);
}

TEST_F(JournalEntriesTest, PreviewsOfEveryFormOfContent) {
  // Each of the 20000 operations inserts 30 characters, the line break included.
  const std::string megabyte = [] {
    nlohmann::json ops = nlohmann::json::array();
    for (int i = 0; i < 20000; ++i) ops.push_back({{"insert", "word word word word word word\n"}});
    return ops.dump();
  }();
  ASSERT_GT(megabyte.size(), 700000u);
  // Content that is a list of operations becomes plain text: inner line breaks turn into spaces,
  // the last one is dropped and an image becomes the character U+FFFC. Whatever is not such a
  // list, such as a lone object, broken JSON or [1,2], is shown exactly as stored.
  struct Case {
    const char* name;
    std::string content;
    QString preview;
  } cases[] = {
      {"plain text", "Walked far\n  then home", QStringLiteral("Walked far\n  then home")},
      {"empty list", "[]", QString()},
      {"two lines", R"([{"insert":"one\ntwo\n"}])", QStringLiteral("one two")},
      {"image only", R"([{"insert":{"image":"/m/a.png"}},{"insert":"\n"}])",
       QString(QChar(0xFFFC))},
      {"object", R"({"insert":"x"})", QStringLiteral(R"({"insert":"x"})")},
      {"broken", R"([{"insert":"x")", QStringLiteral(R"([{"insert":"x")")},
      {"not an op list", R"([1,2])", QStringLiteral("[1,2]")},
      {"blanks", "   ", QStringLiteral("   ")},
      {"megabyte", megabyte, QStringLiteral("word word").repeated(1)},
  };
  const qint64 j = addJournal();
  std::vector<qint64> ids;
  int n = 0;
  for (const Case& c : cases) {
    // The counter becomes the last digit of the seconds. Nine cases run from 10:00:00 to 10:00:08;
    // more than ten would need another way to write the time.
    ids.push_back(
        addEntry(j, c.name, c.content, "2024-01-01T10:00:0" + std::to_string(n++) + ".000"));
  }
  JournalDetailScreen* screen = open(j);
  for (size_t i = 0; i < ids.size(); ++i) {
    const QString preview =
        entryRow(screen, ids[i]).data(JournalItemsModel::PreviewRole).toString();
    if (std::string(cases[i].name) == "megabyte") {
      EXPECT_TRUE(preview.startsWith(QStringLiteral("word word word word word word word")));
      // Line breaks count as spaces and the last one is dropped: 20000 times 30, less 1, makes
      // 599999 characters. The preview in the table is not used for this case.
      EXPECT_EQ(preview.size(), 20000 * 30 - 1);
    } else {
      EXPECT_EQ(preview, cases[i].preview) << cases[i].name;
    }
  }
  // The card draws only two lines of a preview, however long.
  view(screen, Section::Entries)->viewport()->grab();
}

// A save the store refuses leaves the page open as it was: unsaved, its text
// kept as the draft, so that closing asks and a crash restores it. The next
// Save stores it, and only then is the draft removed.
TEST_F(JournalEntriesTest, AFailedSaveKeepsThePageOpenWithItsDraft) {
  const qint64 j = addJournal();
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON Entries BEGIN SELECT RAISE(ABORT, 'disk is full'); "
      "END;");
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  // Held as a QPointer because the test must tell a page that stayed open from one that has been
  // deleted.
  QPointer<EntryEditorScreen> editor = editorOnTop();
  ASSERT_FALSE(editor.isNull());
  // The key is copied now, as the draft is looked up once more after the editor is gone.
  const QString key = editor->draftKey();
  QTest::keyClicks(editor->titleField(), QStringLiteral("Keep"));
  QTest::keyClicks(editor->editorView(), QStringLiteral("every word"));
  {
    // The console is captured only inside this block, around the save that is expected to log an
    // error.
    CapturedConsole console;
    QTest::keyClick(editor->editorView(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil(
        [&] { return message() == QStringLiteral("Could not save the entry: disk is full"); }))
        << message().toStdString();
    EXPECT_NE(console.text().find("Error saving entry: disk is full"), std::string::npos);
  }
  ASSERT_FALSE(editor.isNull());
  EXPECT_EQ(editorOnTop(), editor.data());
  EXPECT_FALSE(editor->isSaving());
  EXPECT_FALSE(editor->editorView()->isReadOnly());
  EXPECT_TRUE(editor->hasChanges());
  // The draft may still be on its way to the disk, so its store must be idle before the draft is
  // read.
  DraftStore::waitForIdle();
  std::optional<DraftStore::Draft> draft = DraftStore::read(key);
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->title, QStringLiteral("Keep"));
  EXPECT_TRUE(draft->content.contains(QStringLiteral("every word")));
  EXPECT_EQ(profileXp(), 0);
  // Closing asks first.
  EXPECT_FALSE(editor->confirmLeave([] {}));
  auto* ask = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(ask, nullptr);
  ask->findChild<QPushButton*>(QStringLiteral("keepEditingButton"))->click();

  // With the trigger gone the same page saves the same text, without anything being typed again.
  exec("DROP TRIGGER refuse");
  ASSERT_TRUE(reloaded(screen, [&] { editor->_saveDocument(); }));
  const data::Records rows = storedEntries(j);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["title"], "Keep");
  // The page has to close before the draft store is asked to settle; the draft of a stored entry
  // must then be gone.
  EXPECT_TRUE(waitUntil([&] { return editor.isNull(); }));
  DraftStore::waitForIdle();
  EXPECT_FALSE(DraftStore::read(key).has_value());
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 10 && model_.player().xp == 10; }));
}

TEST_F(JournalEntriesTest, DeleteAsksFirstAndMovesTheFocusToTheNextEntry) {
  const qint64 j = addJournal();
  // The two entries are a day apart, so "Day" is listed above "Older".
  const qint64 older = addEntry(j, "Older", "a", "2024-01-01T10:00:00.000");
  const qint64 day = addEntry(j, "Day", "b", "2024-01-02T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  JournalItemsView* list = view(screen, Section::Entries);
  clickRow(list, entryRow(screen, day),
           [](const QRect& r) { return JournalItemsDelegate::moreButtonRect(r).center(); });
  auto* menu = screen->findChild<QMenu*>(QStringLiteral("entryOptions"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Delete Entry"));
  EXPECT_TRUE(menu->actions()[0]->property("destructive").toBool());
  // The action is triggered directly, and the menu is then closed by hand because no click has
  // closed it.
  menu->actions()[0]->trigger();
  menu->close();
  ConfirmDeleteDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (dialog = findDialog<ConfirmDeleteDialog>(QStringLiteral("deleteDialog"))); }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Entry?"));
  EXPECT_EQ(
      dialog->message(),
      QStringLiteral("Are you sure you want to delete \"Day\"? This action cannot be undone."));
  // Escape answers no.
  QTest::keyClick(dialog, Qt::Key_Escape);
  // The old dialog has to be gone first, or the later search by the same name could find it again.
  ASSERT_TRUE(
      waitUntil([] { return !findDialog<ConfirmDeleteDialog>(QStringLiteral("deleteDialog")); }));
  EXPECT_EQ(storedEntries(j).size(), 2u);

  // A right click on a card opens its options where the pointer is.
  const QPoint at(60, list->visualRect(entryRow(screen, older)).center().y());
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &rightClick);
  menu = nullptr;
  // The menu closed earlier may still exist as a child of the screen, so only the visible one
  // counts.
  for (auto* m : screen->findChildren<QMenu*>(QStringLiteral("entryOptions"))) {
    if (m->isVisible()) menu = m;
  }
  ASSERT_NE(menu, nullptr);
  // The menu's corner may lie right at the pointer. Two pixels further in must be inside it.
  EXPECT_TRUE(menu->geometry().contains(list->viewport()->mapToGlobal(at) + QPoint(2, 2)));
  menu->close();

  // The Delete key on the focused row asks again; "Delete" deletes.
  ASSERT_TRUE(focusInside(list));
  // The row is chosen explicitly, because the right click before this was on the other entry.
  list->focusRow(entryRow(screen, day));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(waitUntil(
      [&] { return (dialog = findDialog<ConfirmDeleteDialog>(QStringLiteral("deleteDialog"))); }));
  ASSERT_TRUE(reloaded(screen, [&] {
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")),
                      Qt::LeftButton);
  }));
  const data::Records rows = storedEntries(j);
  ASSERT_EQ(rows.size(), 1u);
  // Only "Older" is left, and it must also have become the current row, so that the keyboard can
  // go on from there without a click.
  EXPECT_EQ(rows[0]["id"], older);
  EXPECT_EQ(list->currentIndex(), entryRow(screen, older));
  EXPECT_EQ(app_->focusWidget(), list);
}

}  // namespace
