#pragma once

// A scratch database, a shell with a plain root page, and one journal screen
// pushed on it, bound to a game model the test owns.

#include "app/shell/main.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/screens/journal/journal_items_view.h"
#include "app/screens/journal/journal_lists_pane.h"
#include "app/widgets/message_bar.h"
#include "core/data/journal_store.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"
#include "support/hero.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <memory>

namespace tallowmere::testing {

// Captures standard error for its life; released on every path, so that a
// failed assertion cannot leave the capture open for the tests that follow.
class CapturedConsole {
 public:
  CapturedConsole() { ::testing::internal::CaptureStderr(); }
  ~CapturedConsole() { text(); }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  // What was written so far; the capture ends with the first call.
  const std::string& text() {
    if (!done_) {
      text_ = ::testing::internal::GetCapturedStderr();
      done_ = true;
    }
    return text_;
  }

 private:
  bool done_ = false;
  std::string text_;
};

class JournalFixture : public ::testing::Test {
 protected:
  using Section = JournalItemsModel::Section;
  using RowKind = JournalItemsModel::RowKind;

  void TearDown() override { app_.reset(); }

  qint64 addJournal(const std::string& title = "Trip", const std::string& tags = "") {
    return db_.sync([&](data::Database& d) {
      data::Record r = data::Record::object();
      r["game_title"] = title;
      r["created_at"] = "2024-01-01T10:00:00.000";
      r["tags"] = tags;
      return data::insertJournal(d, r);
    });
  }
  qint64 addEntry(qint64 journal, const std::string& title, const std::string& content,
                  const std::string& createdAt) {
    return db_.sync([&](data::Database& d) {
      data::Record r = data::Record::object();
      r["journal_id"] = journal;
      r["title"] = title;
      r["content"] = content;
      r["created_at"] = createdAt;
      return data::insertEntry(d, r);
    });
  }
  qint64 addTask(qint64 journal, const std::string& description, int completed,
                 const std::string& createdAt) {
    return db_.sync([&](data::Database& d) {
      data::Record r = data::Record::object();
      r["journal_id"] = journal;
      r["description"] = description;
      r["is_completed"] = completed;
      r["created_at"] = createdAt;
      return data::insertTask(d, r);
    });
  }
  data::Records storedEntries(qint64 journal) {
    return db_.sync(
        [journal](data::Database& d) { return data::getEntriesForJournal(d, journal); });
  }
  data::Records storedTasks(qint64 journal) {
    return db_.sync([journal](data::Database& d) { return data::getTasksForJournal(d, journal); });
  }
  std::optional<qint64> profileXp() {
    auto row = db_.sync([](data::Database& d) { return data::getUserProfile(d); });
    if (!row) return std::nullopt;
    return (*row)["xp"].get<qint64>();
  }
  void exec(const char* sql) {
    db_.sync([sql](data::Database& d) {
      char* error = nullptr;
      sqlite3_exec(d.handle(), sql, nullptr, nullptr, &error);
      EXPECT_EQ(error, nullptr) << error;
      sqlite3_free(error);
      return 0;
    });
  }

  // Starts the shell (once) and pushes the journal screen; waits for the
  // first load unless told not to.
  JournalDetailScreen* open(qint64 journal, const QString& title = QStringLiteral("Trip"),
                            const QString& tags = {}, int width = 1280, bool wait = true) {
    if (!app_) {
      app_ = std::make_unique<MyApp>(new QWidget());
      app_->resize(width, 800);
      app_->show();
    }
    auto* screen = new JournalDetailScreen(journal, title, tags, &game_);
    app_->navigator()->push(screen);
    if (wait) {
      EXPECT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
    }
    return screen;
  }

  // Runs the action and waits until the screen has reloaded after it.
  static bool reloaded(JournalDetailScreen* screen, const std::function<void()>& action) {
    bool done = false;
    auto c = QObject::connect(screen, &JournalDetailScreen::dataRefreshed, [&] { done = true; });
    action();
    const bool ok = waitUntil([&] { return done; });
    QObject::disconnect(c);
    return ok;
  }

  JournalItemsView* view(JournalDetailScreen* screen, Section section = Section::Tasks) {
    return screen->listsPane(section)->view();
  }
  QModelIndex taskRow(JournalDetailScreen* screen, qint64 id) {
    return screen->listsPane(Section::Tasks)->model()->taskIndex(id);
  }
  QModelIndex entryRow(JournalDetailScreen* screen, qint64 id) {
    return screen->listsPane(Section::Entries)->model()->entryIndex(id);
  }
  // Clicks at a point of a row, given relative to the row's rect.
  void clickRow(JournalItemsView* list, const QModelIndex& index,
                const std::function<QPoint(const QRect&)>& where) {
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where(list->visualRect(index)));
  }
  // Activates the window and checks that the keyboard focus is in the widget.
  bool focusInside(QWidget* widget) {
    app_->activateWindow();
    if (!QTest::qWaitForWindowActive(app_.get())) return false;
    if (!widget->isAncestorOf(QApplication::focusWidget())) widget->setFocus();
    return waitUntil([widget] {
      QWidget* f = QApplication::focusWidget();
      return f == widget || widget->isAncestorOf(f);
    });
  }
  QString message() const { return app_ ? app_->messageBar()->text() : QString(); }
  EntryEditorScreen* editorOnTop() const {
    return app_ ? qobject_cast<EntryEditorScreen*>(app_->navigator()->top()) : nullptr;
  }

  ScratchDatabase db_;
  GameSession game_;  // outlives the shell
  IdleGameState& model_ = adoptNewHero(game_);
  std::unique_ptr<MyApp> app_;
};

}  // namespace tallowmere::testing
