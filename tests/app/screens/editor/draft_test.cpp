/*
 * Checks that unsaved text in the entry editor is kept as a draft and offered again later. A draft
 * belongs to a key given when the page opens: typing writes it after a delay, and a page opened
 * with the same key asks whether to restore it. Most tests type, drop the shell without saving and
 * open the page again, then look at the page and at DraftStore. The last pair does the same across
 * two processes, where the child is killed while it types.
 */
#include "editor_fixture.h"

#include "app/widgets/modal_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <iostream>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class DraftTest : public EditorFixture {
 protected:
  // Types into the page and waits for the draft that follows.
  void typeAndWaitForDraft(EntryEditorScreen* page, const QString& text) {
    // Connected before the typing starts, with a limit of the draft's own delay plus three
    // seconds. The signal is also expected when the write fails, which the test of the blocked
    // folder relies on. The final wait for the store lets a caller look at the files straight
    // away.
    bool saved = false;
    auto c = QObject::connect(page, &EntryEditorScreen::draftSaved, [&saved] { saved = true; });
    page->editorView()->setFocus();
    QTest::keyClicks(page->editorView(), text);
    EXPECT_TRUE(waitUntil([&saved] { return saved; }, EntryEditorScreen::kDraftDelayMs + 3000));
    QObject::disconnect(c);
    DraftStore::waitForIdle();
  }

  // Answers the question a newly opened page asks about its draft. Callers let the event loop run
  // after open(), since the dialog is looked up once and not waited for.
  void answerRestore(bool restore) {
    auto* dialog = findDialog<ModalDialog>(QStringLiteral("restoreDraftDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->windowTitle().startsWith(QStringLiteral("Restore unsaved changes from ")));
    EXPECT_TRUE(dialog->windowTitle().endsWith(QLatin1Char('?')));
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(restore ? QStringLiteral("restoreDraftButton")
                                                : QStringLiteral("discardDraftButton")),
        Qt::LeftButton);
    QCoreApplication::processEvents();
  }
};

TEST_F(DraftTest, UnsavedWorkIsOfferedWhenTheEntryOpensAgain) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"stored\n"}])"), QStringLiteral("T"),
                                 false, 1280, QStringLiteral("entry-7"));
  // Title and text are both changed, so the restored page must bring back both. The text is typed
  // at the start of the page, which gives "more stored".
  QTest::keyClicks(page->titleField(), QStringLiteral("2"));
  typeAndWaitForDraft(page, QStringLiteral("more "));
  ASSERT_TRUE(DraftStore::read(QStringLiteral("entry-7")).has_value());

  // The program ends without a save (the shell goes as it would in a crash).
  app_.reset();
  // The stored content is passed in unchanged, so whatever differs after the restore comes from
  // the draft.
  page = open(QStringLiteral(R"([{"insert":"stored\n"}])"), QStringLiteral("T"), false, 1280,
              QStringLiteral("entry-7"));
  QCoreApplication::processEvents();
  answerRestore(true);
  EXPECT_EQ(page->titleField()->text(), QStringLiteral("T2"));
  EXPECT_EQ(page->editorView()->toPlainText(), QStringLiteral("more stored"));
  EXPECT_TRUE(page->hasChanges());

  // Saving clears the draft.
  page->_saveDocument();
  ASSERT_TRUE(waitUntil([this] { return left(); }));
  DraftStore::waitForIdle();
  EXPECT_FALSE(DraftStore::read(QStringLiteral("entry-7")).has_value());
}

TEST_F(DraftTest, DiscardingTheOfferOrThePageRemovesTheDraft) {
  EntryEditorScreen* page =
      open(std::nullopt, std::nullopt, false, 1280, QStringLiteral("journal-3-new"));
  typeAndWaitForDraft(page, QStringLiteral("x"));
  app_.reset();

  page = open(std::nullopt, std::nullopt, false, 1280, QStringLiteral("journal-3-new"));
  QCoreApplication::processEvents();
  answerRestore(false);
  DraftStore::waitForIdle();
  EXPECT_FALSE(DraftStore::read(QStringLiteral("journal-3-new")).has_value());
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"\n"}])");

  // Declining the offer must not stop later drafts: the same page writes a new one, and discarding
  // the page then removes that too.
  typeAndWaitForDraft(page, QStringLiteral("y"));
  ASSERT_TRUE(DraftStore::read(QStringLiteral("journal-3-new")).has_value());
  page->leave();
  auto* dialog = findDialog<ModalDialog>(QStringLiteral("discardDialog"));
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("discardButton")),
                    Qt::LeftButton);
  DraftStore::waitForIdle();
  EXPECT_FALSE(DraftStore::read(QStringLiteral("journal-3-new")).has_value());
}

// The session ends (a TERM, a logout) while the page asks whether to
// discard: the question goes, what was typed is kept at once as the draft,
// and the page lets the window close.
TEST_F(DraftTest, TheEndOfTheSessionKeepsTheWorkWithoutAsking) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"stored\n"}])"), QStringLiteral("T"),
                                 false, 1280, QStringLiteral("entry-5"));
  page->editorView()->setFocus();
  QTest::keyClicks(page->editorView(), QStringLiteral("kept "));
  bool closed = false;
  // False means the window may not close yet: the page has put up its question and holds the
  // callback for the answer.
  EXPECT_FALSE(app_->confirmClose([&closed] { closed = true; }));
  ASSERT_NE(findDialog<ModalDialog>(QStringLiteral("discardDialog")), nullptr);

  app_->keepUnsavedWork();  // long before the draft's own timer
  QCoreApplication::processEvents();
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("discardDialog")), nullptr);
  // Read without waiting for the store to become idle, because the draft has to be on disk by the
  // time the session's end has been handled.
  const auto draft = DraftStore::read(QStringLiteral("entry-5"));
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->content, QStringLiteral(R"([{"insert":"kept stored\n"}])"));
  // With the work kept there is nothing left to ask, so the second attempt may close at once.
  EXPECT_TRUE(app_->confirmClose([] {}));
  EXPECT_FALSE(closed);  // the discard was never chosen

  // The next start offers it as after a crash.
  app_.reset();
  page = open(QStringLiteral(R"([{"insert":"stored\n"}])"), QStringLiteral("T"), false, 1280,
              QStringLiteral("entry-5"));
  QCoreApplication::processEvents();
  answerRestore(true);
  EXPECT_EQ(page->editorView()->toPlainText(), QStringLiteral("kept stored"));
}

TEST_F(DraftTest, OtherEntriesAreNotOffered) {
  EntryEditorScreen* page =
      open(std::nullopt, std::nullopt, false, 1280, QStringLiteral("entry-1"));
  typeAndWaitForDraft(page, QStringLiteral("x"));
  app_.reset();
  // Another key, so the draft of entry-1 still exists but must not be offered here.
  open(std::nullopt, std::nullopt, false, 1280, QStringLiteral("entry-2"));
  QCoreApplication::processEvents();
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("restoreDraftDialog")), nullptr);
}

// A draft that cannot be written (a full disk, a folder that cannot be made)
// is said once on screen, not only on the console.
TEST_F(DraftTest, ADraftThatCannotBeWrittenIsSaidOnce) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(DraftStore::folder()).absolutePath()));
  // A plain file in the place of the draft folder keeps the folder from being made. The destructor
  // removes it even when an assertion leaves the test early; otherwise later tests could not write
  // drafts.
  struct Blocker {
    QFile file{DraftStore::folder()};
    ~Blocker() { file.remove(); }
  } blocker;
  ASSERT_TRUE(blocker.file.open(QIODevice::WriteOnly));
  blocker.file.close();
  EntryEditorScreen* page = open(std::nullopt, std::nullopt, false, 1280, QStringLiteral("entry-9"));
  ::testing::internal::CaptureStderr();
  typeAndWaitForDraft(page, QStringLiteral("x"));
  EXPECT_TRUE(message().startsWith(QStringLiteral("Could not keep a draft of this entry: ")))
      << message().toStdString();
  // Hidden so that a second message would be noticed: the next failed draft must leave the bar
  // empty.
  app_->messageBar()->hide();
  typeAndWaitForDraft(page, QStringLiteral("y"));
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(message(), QString());
  EXPECT_NE(console.find("Error saving draft: "), std::string::npos);
}

// The child half of the crash test below: types without end into a page
// whose draft folder it reports, until it is killed.
TEST(DraftCrashChild, TypeUntilKilled) {
  // Skipped in a normal run, as it would type for a minute and then fail. The parent test sets the
  // variable.
  if (qEnvironmentVariableIsEmpty("TALLOWMERE_DRAFT_CHILD")) GTEST_SKIP() << "run by DraftCrash";
  installFakeStandardFolders(QDir::tempPath());
  MyApp app(new QWidget());
  app.resize(1000, 700);
  app.show();
  auto* page = new EntryEditorScreen(std::nullopt, QStringLiteral("Crash"), nullptr);
  page->setDraftKey(QStringLiteral("entry-42"));
  app.navigator()->push(page);
  // The child has standard folders of its own, so the parent learns the path from this line.
  // std::endl flushes it; output still in a buffer would be lost with the kill.
  std::cout << "DRAFT_FOLDER=" << DraftStore::folder().toStdString() << std::endl;
  page->editorView()->setFocus();
  QObject::connect(page, &EntryEditorScreen::draftSaved,
                   [] { std::cout << "DRAFT_SAVED" << std::endl; });
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout,
                   [page] { QTest::keyClicks(page->editorView(), QStringLiteral("ab")); });
  // A key pair every 20 ms leaves no real pause, so drafts must be written during the typing and
  // not just after it stops.
  typist.start(20);
  // Ends the child by itself if the parent is gone or fails to kill it.
  QTest::qWait(60000);
  FAIL() << "not killed";
}

TEST_F(DraftTest, TheDraftSurvivesSigkillWhileTyping) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TALLOWMERE_DRAFT_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DraftCrashChild.*")});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  // Let it write a draft or two, then kill it in the middle of typing.
  ASSERT_TRUE(waitUntil(
      [&] {
        // Output arrives in pieces, so it is collected and the whole of it is counted each time.
        out += child.readAllStandardOutput();
        return out.count("DRAFT_SAVED") >= 2;
      },
      20000))
      << out.toStdString();
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished());
  out += child.readAllStandardOutput();
  const int at = out.indexOf("DRAFT_FOLDER=");
  ASSERT_GE(at, 0);
  // 13 is the length of "DRAFT_FOLDER=", so the path is what lies between that and the end of the
  // line.
  const QString folder = QString::fromUtf8(out.mid(at + 13, out.indexOf('\n', at) - at - 13));

  // The draft file is whole, and this program's next start offers it.
  QFile draft(folder + QStringLiteral("/entry-42.json"));
  ASSERT_TRUE(draft.exists());
  // QFile::copy() does not make missing folders, so the target folder has to exist first.
  QDir().mkpath(DraftStore::folder());
  ASSERT_TRUE(draft.copy(DraftStore::folder() + QStringLiteral("/entry-42.json")));
  QDir(folder).removeRecursively();
  EntryEditorScreen* page =
      open(std::nullopt, QStringLiteral("Crash"), false, 1280, QStringLiteral("entry-42"));
  QCoreApplication::processEvents();
  answerRestore(true);
  const QString text = page->editorView()->toPlainText();
  EXPECT_GE(text.size(), 2);
  // The child types nothing but "ab", so anything left after removing those pairs would mean a
  // torn or mixed-up draft.
  EXPECT_TRUE(QString(text).remove(QStringLiteral("ab")).isEmpty()) << text.toStdString();
}

}  // namespace
