#include "app/editor/editor_view.h"
#include "app/screens/editor/draft_store.h"
#include "app/widgets/modal_dialog.h"
#include "journal_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <future>
#include <iostream>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class JournalFaultsTest : public JournalFixture {};

TEST_F(JournalFaultsTest, AFailedLoadSaysWhyAndCanBeRetried) {
  const qint64 j = addJournal();
  addEntry(j, "Day", "words", "2024-01-01T10:00:00.000");
  exec("ALTER TABLE Entries RENAME TO Hidden");
  ::testing::internal::CaptureStderr();
  JournalDetailScreen* screen = open(j, QStringLiteral("Trip"), {}, 1280, false);
  JournalListsPane* pane = screen->listsPane(Section::Entries);
  ASSERT_TRUE(waitUntil([&] { return pane->state() == JournalListsPane::State::Error; }));
  const std::string console = ::testing::internal::GetCapturedStderr();
  const QString expected = QStringLiteral("Could not load this journal: no such table: Entries");
  EXPECT_EQ(pane->errorText(), expected);
  EXPECT_EQ(message(), expected);
  EXPECT_NE(console.find("Error loading journal: no such table: Entries"), std::string::npos)
      << console;
  EXPECT_TRUE(screen->isLoading());

  // The error stays in the narrow layout too, until a retry succeeds.
  app_->resize(500, 800);
  ASSERT_TRUE(waitUntil([&] { return !screen->isDesktopLayout(); }));
  EXPECT_EQ(screen->listsPane(Section::Tasks)->errorText(), expected);
  exec("ALTER TABLE Hidden RENAME TO Entries");
  ASSERT_TRUE(reloaded(screen, [&] {
    QTest::mouseClick(
        screen->listsPane(Section::Tasks)->findChild<QPushButton*>(QStringLiteral("retryButton")),
        Qt::LeftButton);
  }));
  EXPECT_EQ(screen->entries().size(), 1u);
  EXPECT_EQ(screen->listsPane(Section::Entries)->state(), JournalListsPane::State::List);
}

TEST_F(JournalFaultsTest, WritesStartedBeforeTheScreenClosesComplete) {
  const qint64 j = addJournal();
  const qint64 id = addTask(j, "Pack", 0, "2024-01-01T10:00:00.000");
  JournalDetailScreen* screen = open(j);
  QPointer<JournalDetailScreen> guard(screen);
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  DatabaseHelper::instance().run([opened](data::Database&) {
    opened.wait();
    return 0;
  });
  const data::Record task = screen->tasks()[0];
  screen->_onTaskChecked(task, false, true);
  screen->_refreshData();
  app_->navigator()->pop();
  ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
  gate->set_value();
  // The check and its award still land; nothing touches the closed screen.
  EXPECT_TRUE(waitUntil([&] { return profileXp() == 5 && model_.player().xp == 5; }));
  EXPECT_EQ(storedTasks(j)[0]["is_completed"], 1);
  EXPECT_EQ(storedTasks(j)[0]["id"], id);
}

// Holds the store's worker until released.
struct Gate {
  Gate() {
    auto opened = open_.get_future().share();
    DatabaseHelper::instance().run([opened](data::Database&) {
      opened.wait();
      return 0;
    });
  }
  ~Gate() { release(); }
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
  }
  std::promise<void> open_;
  bool released_ = false;
};

// Until the store has the entry, the page stays, takes no edits, and the text
// is on disk as its draft (written at Save, not two seconds later); closing
// the window meanwhile waits for the save and then goes on.
TEST_F(JournalFaultsTest, ASaveUnderWayKeepsThePageAndItsDraftUntilStored) {
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  QPointer<EntryEditorScreen> editor = editorOnTop();
  ASSERT_FALSE(editor.isNull());
  const QString key = editor->draftKey();
  QTest::keyClicks(editor->titleField(), QStringLiteral("Late"));
  QTest::keyClicks(editor->editorView(), QStringLiteral("typed just now"));
  Gate gate;
  editor->_saveDocument();
  EXPECT_TRUE(editor->isSaving());
  EXPECT_TRUE(editor->editorView()->isReadOnly());
  EXPECT_TRUE(editor->titleField()->isReadOnly());
  DraftStore::waitForIdle();
  std::optional<DraftStore::Draft> draft = DraftStore::read(key);
  ASSERT_TRUE(draft.has_value());
  EXPECT_TRUE(draft->content.contains(QStringLiteral("typed just now")));
  EXPECT_TRUE(waitUntil([&] { return editor->saveStatusLine()->isVisible(); }));
  EXPECT_EQ(editor->saveStatusLine()->text(), QStringLiteral("Saving…"));
  bool closed = false;
  EXPECT_FALSE(app_->confirmClose([&closed] { closed = true; }));
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("discardDialog")), nullptr);
  QTest::qWait(50);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(editor.isNull());

  gate.release();
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  ASSERT_EQ(storedEntries(j).size(), 1u);
  EXPECT_EQ(storedEntries(j)[0]["title"], "Late");
  DraftStore::waitForIdle();
  EXPECT_FALSE(DraftStore::read(key).has_value());
}

// Another program holds the write lock: the page says what its save waits
// for, stays open, and is stored as soon as the lock is gone; game saves
// meanwhile do not hold it back.
TEST_F(JournalFaultsTest, ASaveWaitingForAnotherProgramsLockSaysSo) {
  const qint64 j = addJournal();
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  QPointer<EntryEditorScreen> editor = editorOnTop();
  ASSERT_FALSE(editor.isNull());
  QTest::keyClicks(editor->titleField(), QStringLiteral("Locked"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.path().toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 20; ++i) {
    DatabaseHelper::instance().saveIdleGameState({{"game_state", model_.toJsonText()}});
  }
  editor->_saveDocument();
  const QString waiting = QStringLiteral("Waiting for the journal file, locked by another program…");
  EXPECT_TRUE(waitUntil([&] { return editor->saveStatusLine()->text() == waiting; }))
      << editor->saveStatusLine()->text().toStdString();
  EXPECT_TRUE(editor->saveStatusLine()->isVisible());
  EXPECT_TRUE(editor->isSaving());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }));
  ASSERT_EQ(storedEntries(j).size(), 1u);
}

// The child half of the test below: saves an entry and waits to be killed.
TEST(SaveCrashChild, SaveAndWaitToBeKilled) {
  if (qEnvironmentVariableIsEmpty("TALLOWMERE_SAVE_CHILD")) GTEST_SKIP() << "run by the kill test";
  ScratchDatabase db;
  const qint64 j = db.sync([](data::Database& d) {
    return data::insertJournal(d, {{"game_title", "Trip"}, {"created_at", "2024-01-01T10:00:00.000"}});
  });
  GameSession game;
  adoptNewHero(game);
  MyApp app(new QWidget());
  app.resize(1280, 800);
  app.show();
  auto* screen = new JournalDetailScreen(j, QStringLiteral("Trip"), {}, &game);
  app.navigator()->push(screen);
  ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
  screen->_openEntryEditor();
  auto* editor = qobject_cast<EntryEditorScreen*>(app.navigator()->top());
  ASSERT_NE(editor, nullptr);
  std::cout << "DATABASE=" << db.path().toStdString() << "\nDRAFTS=" << DraftStore::folder().toStdString()
            << "\nKEY=" << editor->draftKey().toStdString() << std::endl;
  editor->titleField()->setText(QStringLiteral("Kept"));
  editor->editorView()->insertPlainText(QStringLiteral("a long day ").repeated(10000));
  QSignalSpy drafted(editor, &EntryEditorScreen::draftSaved);
  ASSERT_TRUE(drafted.wait(EntryEditorScreen::kDraftDelayMs + 5000));
  // Typed after the last draft: only Save keeps it.
  QTest::keyClicks(editor->editorView(), QStringLiteral("THE END"));
  editor->_saveDocument();
  std::cout << "SAVED" << std::endl;
  QTest::qWait(60000);
  FAIL() << "not killed";
}

// Killed at any moment after Save, nothing typed is lost: the entry is in the
// store, or it is still the draft.
TEST_F(JournalFaultsTest, KilledRightAfterSaveLosesNothing) {
  for (int delayMs : {0, 20, 100, 400, 1500}) {
    SCOPED_TRACE(delayMs);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLOWMERE_SAVE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SaveCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
          out += child.readAllStandardOutput();
          return out.contains("SAVED");
        },
        30000))
        << out.toStdString();
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    const auto valueOf = [&out](const char* name) {
      const QByteArray tag = QByteArray(name) + '=';
      const int at = out.indexOf(tag);
      return at < 0 ? QString()
                    : QString::fromUtf8(out.mid(at + tag.size(), out.indexOf('\n', at) - at - tag.size()));
    };
    const QString database = valueOf("DATABASE");
    const QString drafts = valueOf("DRAFTS");
    ASSERT_FALSE(database.isEmpty());
    // Read with a connection of its own, as the next start would.
    QString stored;
    {
      data::Database copy = data::Database::open(database.toStdString());
      for (const data::Record& entry : data::getEntriesForJournal(copy, 1)) {
        stored = QString::fromStdString(entry["content"].get<std::string>());
      }
    }
    QFile draftFile(drafts + QLatin1Char('/') + valueOf("KEY") + QStringLiteral(".json"));
    QString drafted;
    if (draftFile.open(QIODevice::ReadOnly)) {
      drafted = QJsonDocument::fromJson(draftFile.readAll()).object().value(QStringLiteral("content")).toString();
    }
    // What the timed draft held is never lost; what was typed after it is
    // kept once the draft written at Save is on disk (a few milliseconds).
    const QString kept = delayMs >= 60 ? QStringLiteral("THE END") : QStringLiteral("a long day");
    EXPECT_TRUE(stored.contains(kept) || drafted.contains(kept))
        << "stored " << stored.size() << " characters, draft " << drafted.size();
    QDir(QFileInfo(database).absolutePath()).removeRecursively();
    QDir(QFileInfo(QFileInfo(database).absolutePath()).absolutePath()).removeRecursively();
    QDir(drafts).removeRecursively();
  }
}

TEST_F(JournalFaultsTest, AScreenWithoutAGameModelPlaysItsOwn) {
  const qint64 j = addJournal();
  app_ = std::make_unique<MyApp>(new QWidget());
  app_->resize(1280, 800);
  app_->show();
  auto* screen = new JournalDetailScreen(j, QStringLiteral("Trip"), {}, nullptr);
  app_->navigator()->push(screen);
  ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
  EXPECT_NE(&screen->activeGameState(), &model_);
  screen->_addXp(10);
  EXPECT_TRUE(waitUntil([&] { return screen->activeGameState().player().xp == 10; }));
  EXPECT_EQ(profileXp(), 10);
  // Its editor shows no game: it gets no model.
  screen->_openEntryEditor();
  ASSERT_NE(editorOnTop(), nullptr);
  app_->navigator()->pop();
}

}  // namespace
