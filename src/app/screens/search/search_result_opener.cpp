#include "app/screens/search/search_result_opener.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/main.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "core/data/journal_store.h"
#include "core/diagnostics.h"

#include <QPointer>

namespace tallowmere {

namespace {

// The journal's screen, once pushed; null when it could not open (the game
// has not loaded yet, as for a click in the list).
JournalDetailScreen* openJournal(HomeScreen* home, const search::SearchHit& hit) {
  MyApp* app = MyApp::of(home);
  if (!app) return nullptr;
  QWidget* before = app->navigator()->top();
  data::Record journal = data::Record::object();
  journal["id"] = hit.journalId;
  journal["game_title"] = hit.journalTitle;
  journal["tags"] = hit.journalTags;
  home->_openJournal(journal);
  if (app->navigator()->top() == before) return nullptr;
  return qobject_cast<JournalDetailScreen*>(app->navigator()->top());
}

}  // namespace

void openSearchResult(HomeScreen* home, const search::SearchHit& hit, const QString& text) {
  if (hit.kind != data::RowKind::Entry) {
    openJournal(home, hit);
    return;
  }
  const int64_t id = hit.id;
  auto read = DatabaseHelper::instance().run([id](data::Database& db) { return data::getEntry(db, id); });
  whenDone(home, read, [home, hit, text](const Outcome<std::optional<data::Record>>& entry) {
    if (!entry.ok()) {
      logDiagnostic("Error opening entry: ", entry.error.toStdString());
      MyApp::showMessage(home, QStringLiteral("Could not open the entry: ") + entry.error);
      return;
    }
    JournalDetailScreen* screen = openJournal(home, hit);
    if (!screen) return;
    if (!*entry.value) {
      MyApp::showMessage(home, QStringLiteral("This entry no longer exists."));
      return;
    }
    screen->_openEntryEditor(**entry.value);
    MyApp* app = MyApp::of(screen);
    if (auto* editor = app ? qobject_cast<EntryEditorScreen*>(app->navigator()->top()) : nullptr) {
      editor->selectSearchMatch(text);
    }
  });
}

}  // namespace tallowmere
