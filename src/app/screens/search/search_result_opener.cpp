/*
 * Turns one search hit into navigation from the home screen. A hit that is not an entry opens its
 * journal at once, while an entry is first read from the store, and its journal and editor are
 * opened when the read is done. The order matters: a failed read returns with a message before the
 * journal is opened.
 */
#include "app/screens/search/search_result_opener.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/navigator.h"
#include "core/data/journal_store.h"
#include "core/diagnostics.h"

#include <QPointer>

namespace tallowmere {

namespace {

// The journal's screen, once pushed; null when it could not open (the game
// has not loaded yet, as for a click in the list).
JournalDetailScreen* openJournal(HomeScreen* home, const search::SearchHit& hit) {
  Navigator* navigator = Navigator::of(home);
  if (!navigator) return nullptr;
  QWidget* before = navigator->top();
  data::Record journal = data::Record::object();
  journal["id"] = hit.journalId;
  journal["game_title"] = hit.journalTitle;
  journal["tags"] = hit.journalTags;
  home->_openJournal(journal);
  // The top page tells whether anything was pushed: an unchanged one means no new screen, and
  // returning it would hand back whatever was already there.
  if (navigator->top() == before) return nullptr;
  return qobject_cast<JournalDetailScreen*>(navigator->top());
}

}  // namespace

void openSearchResult(HomeScreen* home, const search::SearchHit& hit, const QString& text) {
  if (hit.kind != data::RowKind::Entry) {
    openJournal(home, hit);
    return;
  }
  // The id is copied so that the job holds no reference to the caller's hit.
  const int64_t id = hit.id;
  auto read = DatabaseHelper::instance().run([id](data::Database& db) { return data::getEntry(db, id); });
  whenDone(home, read, [home, hit, text](const Outcome<std::optional<data::Record>>& entry) {
    if (!entry.ok()) {
      logDiagnostic("Error opening entry: ", entry.error.toStdString());
      MessageBar::showFrom(home, QStringLiteral("Could not open the entry: ") + entry.error);
      return;
    }
    JournalDetailScreen* screen = openJournal(home, hit);
    if (!screen) return;
    if (!*entry.value) {
      MessageBar::showFrom(home, QStringLiteral("This entry no longer exists."));
      return;
    }
    screen->_openEntryEditor(**entry.value);
    Navigator* navigator = Navigator::of(screen);
    // The match is selected only if an EntryEditorScreen is what ended up on top.
    if (auto* editor = navigator ? qobject_cast<EntryEditorScreen*>(navigator->top()) : nullptr) {
      editor->selectSearchMatch(text);
    }
  });
}

}  // namespace tallowmere
