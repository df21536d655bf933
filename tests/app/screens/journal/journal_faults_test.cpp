#include "app/editor/editor_view.h"
#include "app/screens/editor/draft_store.h"
#include "journal_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <future>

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

TEST_F(JournalFaultsTest, AnEntryWhoseSaveFailedIsKeptAsADraft) {
  const qint64 j = addJournal();
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON Entries BEGIN SELECT RAISE(ABORT, 'disk is full'); "
      "END;");
  const QString key = QStringLiteral("journal-%1-new").arg(j);
  auto writeAndSave = [&](const QString& title) {
    EntryEditorScreen* editor = editorOnTop();
    EXPECT_NE(editor, nullptr);
    if (!editor) return;
    QTest::keyClicks(editor->titleField(), title);
    QTest::keyClicks(editor->editorView(), QStringLiteral("every word"));
    editor->_saveDocument();
  };
  auto draftTitle = [&] {
    DraftStore::waitForIdle();
    const auto draft = DraftStore::read(key);
    return draft && draft->content.contains(QStringLiteral("every word")) ? draft->title
                                                                          : QString();
  };
  ::testing::internal::CaptureStderr();

  // The editor opens again with the text; left without a retry, the text
  // stays as the draft of a new entry.
  JournalDetailScreen* screen = open(j);
  screen->_openEntryEditor();
  EntryEditorScreen* first = editorOnTop();
  writeAndSave(QStringLiteral("Keep"));
  EntryEditorScreen* again = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (again = editorOnTop()) != nullptr && again != first; }));
  QPointer<EntryEditorScreen> gone(again);
  QTest::keyClick(again->titleField(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));
  EXPECT_EQ(draftTitle(), QStringLiteral("Keep"));
  DraftStore::remove(key);

  // The screen closed before the failure came back: kept the same way.
  screen->_openEntryEditor();
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  DatabaseHelper::instance().run([opened](data::Database&) {
    opened.wait();
    return 0;
  });
  writeAndSave(QStringLiteral("Late"));
  QPointer<JournalDetailScreen> closed(screen);
  ASSERT_TRUE(waitUntil([&] { return app_->navigator()->top() == screen; }));
  app_->navigator()->pop();
  ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
  gate->set_value();
  EXPECT_TRUE(waitUntil([&] { return draftTitle() == QStringLiteral("Late"); }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(storedEntries(j).empty());
  DraftStore::remove(key);
  DraftStore::waitForIdle();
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
