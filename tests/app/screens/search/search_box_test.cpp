/*
 * Runs the whole shell on a scratch database and drives its search field, result panel and
 * filters. Text in the field starts a search on the store, and SearchBox emits resultsShown once
 * the panel has an outcome, so the tests watch that signal instead of reading the panel straight
 * away. Tests that look for matches call fill(), start() and searchReady() in that order: the rows
 * exist before the shell loads, and no search is judged before the index is ready. The last test
 * prepares its own database instead, to make the index impossible to build.
 */
#include "app/data/database_helper.h"
#include "app/editor/editor_view.h"
#include "app/shell/main.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/screens/search/search_box.h"
#include "app/screens/search/search_panel.h"
#include "app/screens/search/search_results_model.h"
#include "app/screens/search/search_results_view.h"
#include "app/widgets/accessible_events.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

data::Record journal(const std::string& title, const std::string& tags) {
  return {{"game_title", title}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", tags}};
}

// The content is a JSON list with a single insert operation, such as [{"insert":"Tomato sauce
// everywhere\n"}]. The added newline ends the last line of the text.
data::Record entry(int64_t journalId, const std::string& title, const std::string& text,
                   const std::string& createdAt = "2024-02-01T10:00:00.000") {
  return {{"journal_id", journalId},
          {"title", title},
          {"content", data::Record::array({{{"insert", text + "\n"}}}).dump()},
          {"created_at", createdAt}};
}

// Members are destroyed in reverse order, so the shell in app_ goes before the scratch database it
// works on. home_ and box_ are plain pointers into that shell.
class SearchBoxTest : public ::testing::Test {
 protected:
  // The words are spread so that each search has a known answer: "tomat" matches two entries and a
  // task across both journals, "sauce" and "rome" match only the Rome entry, and "seeds" only the
  // task.
  void fill() {
    db_.sync([this](data::Database& d) {
      garden_ = data::insertJournal(d, journal("Garden", "home"));
      travel_ = data::insertJournal(d, journal("Travel", "trips"));
      spring_ = data::insertEntry(
          d, entry(garden_, "Spring", "First the soil.\nThen we planted the Tomatoes by the fence."));
      data::insertEntry(d, entry(travel_, "Rome", "Tomato sauce everywhere"));
      data::insertTask(d, {{"journal_id", garden_},
                           {"description", "Buy tomato seeds"},
                           {"is_completed", 0},
                           {"created_at", "2024-03-01T10:00:00.000"}});
      return 0;
    });
  }

  // Starts the shell and waits until journals open and search is ready.
  void start() {
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    // A widget reports hasFocus() only in the active window, so the focus checks depend on this
    // call.
    app_->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return home_->gameState() != nullptr; }));
    box_ = home_->findChild<SearchBox*>();
    ASSERT_NE(box_, nullptr);
  }

  // Returns false on timeout instead of failing by itself, so the calling test can assert on it
  // and stop.
  bool searchReady() {
    return waitUntil([] {
      return DatabaseHelper::instance().searchStatus().state() == SearchStatus::State::Ready;
    });
  }

  // Types text into the field and waits for its results.
  void type(const QString& text) {
    // The spy exists before the first key is sent, so results that arrive while typing are counted
    // too.
    QSignalSpy shown(box_, &SearchBox::resultsShown);
    QTest::keyClicks(box_->field(), text);
    // A signal alone is not enough: the panel may still be showing its progress text, so that has
    // to be gone as well.
    ASSERT_TRUE(waitUntil([&] { return shown.count() > 0 && !box_->panel()->message().startsWith(QStringLiteral("Searching")); }));
  }

  // Flattens the model to one line per row, such as "# Garden" for a heading or "Task Buy tomato
  // seeds" for a result. Positions in the list are therefore model row numbers.
  QStringList rows() {
    QStringList out;
    SearchResultsModel* model = box_->panel()->model();
    for (int i = 0; i < model->rowCount(); ++i) {
      const auto& row = model->row(i);
      out << (row.heading ? QStringLiteral("# ") + row.journalTitle : row.kind + QStringLiteral(" ") + row.title.text);
    }
    return out;
  }

  QWidget* top() const { return app_->navigator()->top(); }

  ScratchDatabase db_;
  std::unique_ptr<MyApp> app_;
  HomeScreen* home_ = nullptr;
  SearchBox* box_ = nullptr;
  int64_t garden_ = 0, travel_ = 0, spring_ = 0;
};

// The whole keyboard path: Ctrl+F, type, Down, Enter opens the editor on
// the entry with the first match selected, above its journal's screen.
TEST_F(SearchBoxTest, KeyboardFindsAndOpensAnEntryWithTheMatchSelected) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  QTest::keyClick(home_, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(box_->field()->hasFocus());
  type(QStringLiteral("tomat"));
  ASSERT_TRUE(box_->panel()->isVisible());
  // Grouped by journal, each result with its kind and title.
  QStringList found = rows();
  // Two journal headings and three results make five rows.
  EXPECT_EQ(found.size(), 5) << found.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(found.contains(QStringLiteral("# Garden")));
  EXPECT_TRUE(found.contains(QStringLiteral("# Travel")));
  EXPECT_TRUE(found.contains(QStringLiteral("Task Buy tomato seeds")));
  EXPECT_TRUE(found.contains(QStringLiteral("Entry Spring")));
  // Rome is the only match in its journal, so it must come directly below that heading.
  EXPECT_TRUE(found.indexOf(QStringLiteral("Entry Rome")) == found.indexOf(QStringLiteral("# Travel")) + 1);

  // Down enters the results; further Downs pass over headings.
  QTest::keyClick(box_->field(), Qt::Key_Down);
  SearchResultsView* view = box_->panel()->results();
  ASSERT_TRUE(view->hasFocus());
  const int spring = static_cast<int>(found.indexOf(QStringLiteral("Entry Spring")));
  // Six presses are more than the three results need, and the limit ends the loop if the current
  // row stops moving. Each press must land on a result, not on a heading.
  for (int i = 0; i < 6 && view->currentIndex().row() != spring; ++i) {
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_FALSE(box_->panel()->model()->row(view->currentIndex().row()).heading);
  }
  ASSERT_EQ(view->currentIndex().row(), spring);
  QTest::keyClick(view, Qt::Key_Return);

  ASSERT_TRUE(waitUntil([this] { return qobject_cast<EntryEditorScreen*>(top()) != nullptr; }));
  auto* editor = qobject_cast<EntryEditorScreen*>(top());
  EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Spring"));
  // Only "tomat" was typed, but the selection covers the whole word it begins.
  EXPECT_EQ(editor->editorView()->textCursor().selectedText(), QStringLiteral("Tomatoes"));
  EXPECT_TRUE(editor->editorView()->hasFocus());
  // The navigator holds the home screen at 0, the journal's screen at 1 and the editor on top, so
  // going back from the editor leads to the journal.
  auto* screen = qobject_cast<JournalDetailScreen*>(app_->navigator()->pages().at(1));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->journalId(), garden_);
}

// Tab from the field reaches the results (the panel's own controls on the
// way), the result it lands on is drawn focused, and the journal list under
// the panel is never a Tab stop while the panel covers it.
TEST_F(SearchBoxTest, TabIntoTheResultsShowsTheFocusAndSkipsWhatIsCovered) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  QTest::keyClick(home_, Qt::Key_F, Qt::ControlModifier);
  type(QStringLiteral("tomat"));
  SearchResultsView* view = box_->panel()->results();
  QListView* journals = home_->journalList();
  ASSERT_TRUE(journals->isVisible());  // drawn over, not hidden
  QList<QWidget*> visited;
  // The number of Tabs is limited so that a lost focus fails the assertion below instead of
  // looping forever.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
    if (QApplication::focusWidget() == view) break;
  }
  ASSERT_EQ(QApplication::focusWidget(), view);
  const QModelIndex current = view->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_FALSE(box_->panel()->model()->row(current.row()).heading);
  // The result is drawn filled and ringed, as the other lists' rows are.
  const QImage focused = view->viewport()->grab(view->visualRect(current)).toImage();
  view->clearFocus();
  const QImage unfocused = view->viewport()->grab(view->visualRect(current)).toImage();
  EXPECT_NE(focused, unfocused);
  // The focus was cleared for the second image, so it is put back before tabbing goes on from the
  // results.
  view->setFocus(Qt::TabFocusReason);

  // On around the window: the covered list never takes the focus.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  EXPECT_FALSE(visited.contains(journals));
  // The list can hold null where no widget had the focus after a Tab, hence the test of the
  // pointer before its visibility.
  for (QWidget* w : visited) {
    EXPECT_TRUE(w && w->isVisible()) << (w ? w->metaObject()->className() : "none");
  }
  // Once the search is cleared the list is a Tab stop again.
  box_->field()->setFocus();
  QTest::keyClick(box_->field(), Qt::Key_Escape);
  ASSERT_FALSE(box_->panel()->isVisible());
  // Looks at the focus policy itself, so no further round of Tabs is needed.
  EXPECT_TRUE(journals->focusPolicy() & Qt::TabFocus);
}

// The number of results, or that there are none, is said as it comes; the
// focus stays in the field.
TEST_F(SearchBoxTest, TheResultCountIsAnnounced) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  std::vector<QString> said;
  setAccessibleEventObserver([&said](QAccessibleEvent& e) {
    // An announcement is recognised as a show event from an object with the Notification role;
    // other accessibility events are ignored.
    if (e.type() != QAccessible::ObjectShow) return;
    QAccessibleInterface* face = e.accessibleInterface();
    if (face && face->role() == QAccessible::Notification) said.push_back(face->text(QAccessible::Name));
  });
  QTest::keyClick(home_, Qt::Key_F, Qt::ControlModifier);
  type(QStringLiteral("rome"));
  // Selecting the old text makes the next word replace it; otherwise the search would be for
  // "romezebra".
  QTest::keyClick(box_->field(), Qt::Key_A, Qt::ControlModifier);
  type(QStringLiteral("zebra"));
  // The observer holds a reference to the local vector, so it is removed before that vector goes
  // out of scope.
  setAccessibleEventObserver({});
  // Searches for partly typed words may announce other counts, so this one may stand anywhere in
  // the list, while the message for "zebra" must be the last.
  EXPECT_NE(std::find(said.begin(), said.end(), QStringLiteral("1 result")), said.end());
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), QStringLiteral("No results for \u201Czebra\u201D"));
  EXPECT_TRUE(box_->field()->hasFocus());
}

TEST_F(SearchBoxTest, EnterOpensTheFirstResultAndEscapeClears) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  QTest::keyClick(home_, Qt::Key_F, Qt::ControlModifier);
  // Enter right after typing waits for the results, then opens the first.
  QTest::keyClicks(box_->field(), QStringLiteral("rome"));
  // There is no wait between the last letter and Return, so the key arrives while the results may
  // still be on their way.
  QTest::keyClick(box_->field(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([this] { return qobject_cast<EntryEditorScreen*>(top()) != nullptr; }));
  // The match lies in the title, so it is selected in the title field. For Spring, whose match is
  // in the text, the selection is in the editor.
  EXPECT_EQ(qobject_cast<EntryEditorScreen*>(top())->titleField()->selectedText(), QStringLiteral("Rome"));
  // Opening a result put two pages above home, the journal and the entry, so it takes two pops to
  // get back.
  app_->navigator()->pop();
  app_->navigator()->pop();
  ASSERT_EQ(top(), home_);

  box_->field()->setFocus();
  QTest::keyClick(box_->field(), Qt::Key_Escape);
  EXPECT_TRUE(box_->field()->text().isEmpty());
  EXPECT_FALSE(box_->panel()->isVisible());
}

// In a narrow window the field may sit on a hidden tab, with nothing
// focused: Ctrl+F still finds it.
TEST_F(SearchBoxTest, CtrlFBringsTheFieldForwardInANarrowWindow) {
  // Only the focus matters here, so the database stays empty and the index is not waited for.
  start();
  app_->resize(600, 700);
  auto* tabs = home_->findChild<QTabWidget*>(QStringLiteral("homeTabs"));
  ASSERT_TRUE(waitUntil([&] { return tabs && tabs->isVisible(); }));
  tabs->setCurrentIndex(1);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  // With no focused widget to send the key to, it goes to the shell window itself.
  QTest::keyClick(app_.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(box_->field()->isVisible());
  EXPECT_TRUE(box_->field()->hasFocus());
}

// A search that a newer one overtook never shows; any text is a search.
TEST_F(SearchBoxTest, OnlyTheNewestSearchShowsAndAnyTextIsASearch) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  QSignalSpy shown(box_, &SearchBox::resultsShown);
  // The second search starts before the first can be shown. "seeds" would list the Garden task and
  // "sauce" lists only Rome, so the rows tell which search won.
  box_->field()->setText(QStringLiteral("seeds"));
  box_->searchNow();
  box_->field()->setText(QStringLiteral("sauce"));
  box_->searchNow();
  ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
  // Leaves time for the overtaken search to finish. Had its results been shown as well, the count
  // would be 2.
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(50);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Travel"), QStringLiteral("Entry Rome")}));

  // These texts contain operators of SQLite's full-text query language, an emoji that holds no
  // word, and a word of 10,000 letters. Each must end in shown results and not in an error.
  for (const QString& text : {QStringLiteral("\"NEAR("), QStringLiteral("*"), QStringLiteral("-:^"),
                              QStringLiteral("😀"), QString(10000, QLatin1Char('x'))}) {
    box_->field()->setText(text);
    // A new spy for each text starts at zero, so the signal of the previous round cannot satisfy
    // the wait.
    QSignalSpy again(box_, &SearchBox::resultsShown);
    box_->searchNow();
    ASSERT_TRUE(waitUntil([&] { return again.count() == 1; })) << text.left(20).toStdString();
    EXPECT_FALSE(box_->panel()->message().startsWith(QStringLiteral("Search failed")))
        << box_->panel()->message().toStdString();
  }
  box_->field()->setText(QStringLiteral("😀"));
  box_->searchNow();
  // A text without any word gets a hint of its own instead of "No results".
  ASSERT_TRUE(waitUntil([&] { return box_->panel()->message() == QStringLiteral("Type a word to search for."); }));
}

TEST_F(SearchBoxTest, FiltersNarrowTheResults) {
  fill();
  start();
  ASSERT_TRUE(searchReady());
  box_->field()->setText(QStringLiteral("tomato"));
  // Three choices are the unfiltered one at index 0 and the two tags, "home" and "trips".
  ASSERT_TRUE(waitUntil([this] { return box_->panel()->tagFilter()->count() == 3; }));
  QSignalSpy shown(box_, &SearchBox::resultsShown);
  box_->panel()->tagFilter()->setCurrentText(QStringLiteral("trips"));
  ASSERT_TRUE(waitUntil([&] { return shown.count() > 0; }));
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Travel"), QStringLiteral("Entry Rome")}));

  // Forgets the signals of the tag filter, so the next wait needs a new one.
  shown.clear();
  box_->panel()->tagFilter()->setCurrentIndex(0);
  box_->panel()->dateFilter()->setCurrentIndex(static_cast<int>(SearchPanel::DateRange::ThisYear));
  // Two filters were changed, so a first signal may still come with rows. The wait therefore also
  // asks for an empty model. The entries and the task are dated 2024, so this relies on the clock
  // reading a later year.
  ASSERT_TRUE(waitUntil([&] { return shown.count() > 0 && !box_->panel()->model()->rowCount(); }));
  EXPECT_EQ(box_->panel()->message(), QStringLiteral("No results for \u201Ctomato\u201D with these filters"));

  // This day is a Wednesday: a week starting on Monday began two days earlier, on the 13th, and
  // one starting on Sunday three days earlier, on the 12th. The month begins on the 1st, and Any
  // has no lower bound.
  const QDate wednesday(2024, 5, 15);
  EXPECT_EQ(SearchPanel::rangeStart(SearchPanel::DateRange::ThisWeek, wednesday, Qt::Monday),
            "2024-05-13T00:00:00.000");
  EXPECT_EQ(SearchPanel::rangeStart(SearchPanel::DateRange::ThisWeek, wednesday, Qt::Sunday),
            "2024-05-12T00:00:00.000");
  EXPECT_EQ(SearchPanel::rangeStart(SearchPanel::DateRange::ThisMonth, wednesday, Qt::Monday),
            "2024-05-01T00:00:00.000");
  EXPECT_EQ(SearchPanel::rangeStart(SearchPanel::DateRange::Any, wednesday, Qt::Monday), std::nullopt);
}

// Without an index it can build, search says so; the journals still load.
TEST_F(SearchBoxTest, UnavailableSearchSaysWhyAndTheRestWorks) {
  {
    // The block closes this connection before the VFS is created, so the journal is written in the
    // ordinary way.
    data::Database prepared = data::Database::open(db_.path().toStdString());
    data::insertJournal(prepared, journal("Kept", ""));
  }
  data::testing::FaultVfs vfs;
  // The flag limits the read-only opening to the main database file.
  vfs.openReadOnly(SQLITE_OPEN_MAIN_DB);
  // The connection opened through the VFS closes before the VFS goes.
  struct AtExit {
    // Runs on each way out of the test, including a failed assertion. It is declared after the VFS
    // and so is destroyed before it.
    std::function<void()> run;
    ~AtExit() { run(); }
  } closeFirst{[this] {
    // The shell goes first because it uses the store whose connection is replaced next.
    app_.reset();
    DatabaseHelper::instance().resetForTesting(db_.path());
  }};
  start();
  ASSERT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
  ASSERT_TRUE(waitUntil([] {
    return DatabaseHelper::instance().searchStatus().state() == SearchStatus::State::Unavailable;
  }));
  QSignalSpy shown(box_, &SearchBox::resultsShown);
  box_->field()->setText(QStringLiteral("kept"));
  // The signal also comes when search is unavailable, so waiting for it works here as in the other
  // tests.
  ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
  EXPECT_EQ(box_->panel()->message(), QString());  // no "No results" under the reason
  EXPECT_EQ(box_->panel()->statusText(),
            QStringLiteral("Search is unavailable. The database is read-only, so the search index "
                           "cannot be built. Your journals are not affected."));
  EXPECT_EQ(box_->field()->placeholderText(), QStringLiteral("Search unavailable"));
}

}  // namespace
