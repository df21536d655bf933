#include "journal_fixture.h"

#include <QLabel>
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
