#include "main_window.h"
#include "program_run.h"
#include "register_generated_plugins.h"
#include "single_instance.h"

#include "app/editor/editor_view.h"
#include "app/shell/main.h"
#include "app/screens/editor/draft_store.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/shell/view_controller.h"
#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

TEST(HostTest, InstallingTheViewKeepsTheFrameAndRegistersPluginsInOrder) {
  ScratchDatabase db;
  MainWindow window;
  const QRect before = window.geometry();
  EXPECT_EQ(window.centralWidget(), window.viewController());
  EXPECT_EQ(window.geometry(), before);
  EXPECT_EQ(
      window.viewController()->registeredPluginKeys(),
      (QStringList{QStringLiteral("FilePickerPlugin"), QStringLiteral("FileSelectorPlugin"),
                   QStringLiteral("PathProviderPlugin"), QStringLiteral("RichTextEditorPlugin"),
                   QStringLiteral("ScreenInfoPlugin"), QStringLiteral("SqlitePlugin"),
                   QStringLiteral("UrlLauncherPlugin"), QStringLiteral("VideoPlayerPlugin"),
                   QStringLiteral("WindowManagerPlugin")}));
  // The window is shown by the window service once ready, titled TallowMere.
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("TallowMere"));
  EXPECT_EQ(window.geometry().size(), before.size());
}

TEST(HostTest, QuitSignalsEndTheProgramLikeClosingItsWindow) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    // The store is created on first use by the home screen; the battle
    // starts soon after the game panel is shown.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(run.databasePath()); }, 20000)) << signal;
    QTest::qWait(800);
    ASSERT_TRUE(run.endWith(signal)) << signal;
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(run.process().exitCode(), 0) << signal;
    // The last writes, the final game save among them, reached the file.
    auto db = data::Database::open(run.databasePath().toStdString());
    EXPECT_TRUE(data::getUserProfile(db).has_value());
    auto game = data::getIdleGameState(db);
    ASSERT_TRUE(game.has_value()) << signal;
    const auto saved =
        nlohmann::json::parse((*game)["game_state"].get<std::string>(), nullptr, false);
    EXPECT_TRUE(saved.is_object() && saved.contains("player")) << signal;
  }
}

// The session ends (TERM, logout) while an entry has unsaved text and the
// discard question is open: the window closes at once, the text kept as
// the entry's draft.
TEST(HostTest, TheEndOfTheSessionClosesPastUnsavedWork) {
  ScratchDatabase db;
  QTemporaryDir documents;
  installFakeStandardFolders(documents.path());
  MainWindow window;
  ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.viewController()->app(); }));
  auto* shell = qobject_cast<MyApp*>(window.viewController()->app());
  ASSERT_NE(shell, nullptr);
  auto* page = new EntryEditorScreen(QStringLiteral(R"([{"insert":"x\n"}])"), QStringLiteral("T"),
                                     nullptr);
  page->setDraftKey(QStringLiteral("entry-9"));
  shell->navigator()->push(page);
  QCoreApplication::processEvents();
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("typed "));
  EXPECT_FALSE(window.close());  // asks
  ASSERT_TRUE(window.isVisible());

  window.viewController()->endSession();
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  const auto draft = DraftStore::read(QStringLiteral("entry-9"));
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->content, QStringLiteral(R"([{"insert":"typed x\n"}])"));
  DraftStore::remove(QStringLiteral("entry-9"));
  DraftStore::waitForIdle();
}

// A TERM from the first moment the program can take it, before or while its
// window is built, ends it cleanly.
TEST(HostTest, EarlyQuitSignalEndsTheProgramCleanly) {
  for (int delayMs : {0, 100, 400}) {
    SCOPED_TRACE(delayMs);
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitUntil([&] { return run.catches(SIGTERM); }, 20000));
    QTest::qWait(delayMs);
    ASSERT_TRUE(run.endWith(SIGTERM));
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
  }
}

// A TERM while the program is still starting, before its window exists (here
// it waits for a first program that holds the data folder but does not
// answer), ends it cleanly as well.
TEST(HostTest, QuitSignalBeforeTheWindowExistsEndsTheProgramCleanly) {
  ProgramRun run;
  ASSERT_TRUE(QDir().mkpath(run.dataFolder()));
  QLockFile held(run.dataFolder() + QStringLiteral("/tallowmere.lock"));
  ASSERT_TRUE(held.tryLock(0));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(waitUntil([&] { return run.catches(SIGTERM); }, 3000));
  QTest::qWait(200);
  ASSERT_TRUE(run.endWith(SIGTERM));
  EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process().exitCode(), 0);
  EXPECT_FALSE(QFile::exists(run.databasePath()));
}

// A second start on the same data folder brings the running window to the
// front and ends with 0. The first program here is this test's own window.
TEST(HostTest, SecondStartRaisesTheFirstWindowAndEnds) {
  ScratchDatabase db;
  ProgramRun second;
  SingleInstance first(second.dataFolder());
  ASSERT_EQ(first.claim(), SingleInstance::Role::first);
  MainWindow window;
  QObject::connect(&first, &SingleInstance::activationRequested, &window,
                   &MainWindow::bringToFront);
  ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
  window.showMinimized();
  ASSERT_TRUE(waitUntil([&] { return window.isMinimized(); }));

  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.finishes(20000));
  EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process().exitCode(), 0);
  EXPECT_TRUE(waitUntil([&] { return !window.isMinimized() && window.isVisible(); }));
  EXPECT_FALSE(QFile::exists(second.databasePath())) << "the second start opened the store";
}

// Two real programs on one scratch data folder; then a first program killed
// with its lock and socket left behind.
TEST(HostTest, OneProgramPerDataFolderAndKilledOnesDoNotBlock) {
  ProgramRun first;
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(first.databasePath()); }, 20000));
  ProgramRun second(first.home());
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.finishes(20000));
  EXPECT_EQ(second.process().exitCode(), 0);
  EXPECT_EQ(first.process().state(), QProcess::Running);

  ASSERT_TRUE(first.endWith(SIGKILL));
  const QString lock = first.dataFolder() + QStringLiteral("/tallowmere.lock");
  ASSERT_TRUE(QFile::exists(lock));
  ProgramRun third(first.home());
  ASSERT_TRUE(third.start());
  // The new program holds the lock, so it took over the stale one.
  ASSERT_TRUE(waitUntil(
      [&] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) &&
               file.readLine().trimmed().toLongLong() == third.process().processId();
      },
      20000));
  QTest::qWait(500);
  EXPECT_EQ(third.process().state(), QProcess::Running);
  ASSERT_TRUE(third.endWith(SIGTERM));
  EXPECT_EQ(third.process().exitCode(), 0);

  // Killed again: whoever comes next also takes over the socket, and later
  // starts reach it.
  ProgramRun fourth(first.home());
  ASSERT_TRUE(fourth.start());
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(fourth.databasePath() + "-wal"); }, 20000));
  ASSERT_TRUE(fourth.endWith(SIGKILL));
  SingleInstance next(first.dataFolder());
  ASSERT_EQ(next.claim(), SingleInstance::Role::first);
  QSignalSpy asked(&next, &SingleInstance::activationRequested);
  ProgramRun fifth(first.home());
  ASSERT_TRUE(fifth.start());
  ASSERT_TRUE(fifth.finishes(20000));
  EXPECT_EQ(fifth.process().exitCode(), 0);
  EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));
}

// A lock left by a killed program whose process number now belongs to
// another TallowMere (on another data folder): nobody answers for this
// folder, so the lock is taken over, where the start used to end with no
// window.
TEST(HostTest, ALockNamingAnotherLiveTallowMereIsTakenOver) {
  ProgramRun other;
  ASSERT_TRUE(other.start());
  const QString otherLock = other.dataFolder() + QStringLiteral("/tallowmere.lock");
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(otherLock); }, 20000));
  ProgramRun run;
  ASSERT_TRUE(QDir().mkpath(run.dataFolder()));
  const QString lock = run.dataFolder() + QStringLiteral("/tallowmere.lock");
  ASSERT_TRUE(QFile::copy(otherLock, lock));
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(waitUntil(
      [&] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) &&
               file.readLine().trimmed().toLongLong() == run.process().processId();
      },
      20000));
  EXPECT_EQ(run.process().state(), QProcess::Running);
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(run.databasePath()); }, 20000));
  ASSERT_TRUE(run.endWith(SIGTERM));
  ASSERT_TRUE(other.endWith(SIGTERM));
}

}  // namespace
