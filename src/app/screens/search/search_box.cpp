/*
 * Turns what is typed in one line edit into asynchronous searches and shows their outcome in a
 * panel laid over the host widget. A text change opens the panel and restarts a timer; its
 * timeout, a filter change, Enter or the box being shown again leads to searchNow, whose callback
 * fills the panel. A shared generation counter ties each answer to the search that asked for it,
 * and clearing the field raises it too. Key presses and geometry changes of the host and anchor
 * arrive through one event filter.
 */
#include "app/screens/search/search_box.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/screens/search/search_panel.h"
#include "app/screens/search/search_results_model.h"
#include "app/screens/search/search_results_view.h"
#include "app/utf8_text.h"
#include "app/widgets/icons.h"
#include "core/diagnostics.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace tallowmere {

SearchBox::SearchBox(QWidget* anchor, QWidget* overlayHost, QWidget* scope, QWidget* parent)
    : QWidget(parent), anchor_(anchor), host_(overlayHost) {
  setObjectName(QStringLiteral("searchBox"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("searchField"));
  field_->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
  field_->setAccessibleName(QStringLiteral("Search journals, entries and tasks"));
  field_->setToolTip(QStringLiteral("Search journals, entries and tasks (Ctrl+F)"));
  field_->setClearButtonEnabled(true);
  field_->addAction(icons::icon(icons::kSearch, QColor(0xBD, 0xBD, 0xBD)),
                    QLineEdit::LeadingPosition);
  field_->setMinimumWidth(140);
  field_->installEventFilter(this);
  layout->addWidget(field_);

  panel_ = new SearchPanel(host_);
  panel_->hide();
  // The panel is in no layout, so it follows the host and the anchor only through their resize and
  // move events.
  host_->installEventFilter(this);
  anchor_->installEventFilter(this);

  auto* find = new QShortcut(QKeySequence::Find, scope);
  // Anywhere in the window while the scope shows, even when nothing has the
  // focus (as after the window is narrowed and the focused control hidden).
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    revealField();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
  });

  debounce_.setSingleShot(true);
  debounce_.setInterval(kDebounceMs);
  connect(&debounce_, &QTimer::timeout, this, &SearchBox::searchNow);
  connect(field_, &QLineEdit::textChanged, this, &SearchBox::textChanged);
  connect(panel_, &SearchPanel::filtersChanged, this, &SearchBox::searchNow);
  connect(panel_, &SearchPanel::retryRequested, this, [] {
    DatabaseHelper::instance().rebuildSearchIndex();
  });
  SearchResultsView* view = panel_->results();
  connect(view, &SearchResultsView::openRequested, this, &SearchBox::openRow);
  connect(view, &SearchResultsView::leftAtTop, this, [this] { field_->setFocus(); });
  // Text typed while the list has the focus goes on in the field: insert() puts it at the cursor
  // and sets off textChanged like ordinary typing.
  connect(view, &SearchResultsView::typed, this, [this](QKeyEvent* event) {
    field_->setFocus();
    field_->insert(event->text());
  });
  connect(&DatabaseHelper::instance().searchStatus(), &SearchStatus::changed, this,
          &SearchBox::showIndexStatus);
  showIndexStatus();
}

void SearchBox::revealField() {
  // A narrow window shows the journals and the game as tabs: bring forward
  // the tab that holds the field.
  for (QWidget* page = this; page && page->parentWidget(); page = page->parentWidget()) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the page is the widget whose
    // parent is the stack and whose grandparent is the tab widget. The walk goes on to the top, so
    // nested tab widgets are brought forward as well.
    if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) {
      if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
        tabs->setCurrentWidget(page);
    }
  }
}

// Asks for at least 260 pixels, while the field's own minimum of 140 lets a layout squeeze the box
// below that.
QSize SearchBox::sizeHint() const {
  return {std::max(260, QWidget::sizeHint().width()), QWidget::sizeHint().height()};
}

// Blank text drops the pending search, the running one and a waiting Enter, then closes the panel.
// Other text only schedules a search.
void SearchBox::textChanged(const QString& text) {
  if (text.trimmed().isEmpty()) {
    debounce_.stop();
    ++*latest_;  // whatever is still running is of no use now
    searching_ = false;
    openWhenShown_ = false;
    panel_->model()->clear();
    showPanel(false);
    return;
  }
  // Only the first text opens the panel. Later changes leave the earlier results in place until
  // new ones arrive.
  if (panel_->isHidden()) {
    showPanel(true);
    panel_->showSearching();
  }
  // Starting a running timer restarts it: keys at 0, 100 and 200 ms give one search, at 350 ms.
  debounce_.start();
}

// Has several callers besides the timer, so it stops the timer first; otherwise the same text
// would be searched again when it ran out.
void SearchBox::searchNow() {
  debounce_.stop();
  const QString text = field_->text();
  if (text.trimmed().isEmpty()) return;
  // Each search takes the next number. If search 1 is running when search 2 starts, the counter
  // reads 2, so search 1's cancelled() turns true and its callback returns early.
  const quint64 generation = ++*latest_;
  search::SearchRequest request;
  request.text = text.toStdString();
  request.tag = panel_->tag();
  request.since = panel_->since(QDate::currentDate());
  panel_->showSearching();
  searching_ = true;
  const bool partial =
      DatabaseHelper::instance().searchStatus().state() != SearchStatus::State::Ready;
  // The predicate holds its own share of the counter, so it can still be called if the box is
  // destroyed while the search runs. The counter is atomic because the worker reads it while this
  // side raises it.
  auto cancelled = [latest = latest_, generation] { return latest->load() != generation; };
  whenDone(this, DatabaseHelper::instance().search(std::move(request), cancelled),
           [this, generation, text, partial](const Outcome<std::vector<search::SearchHit>>& found) {
             // Needed besides cancelled(): a search may finish before it notices the change, and
             // its answer then still arrives here.
             if (generation != latest_->load()) return;  // a newer search took over
             searching_ = false;
             // Reads and resets the Enter request in one step, before the outcome is known, so a
             // failed search does not leave it set for a later one.
             const bool open = std::exchange(openWhenShown_, false);
             if (!found.ok()) {
               logDiagnostic("Error searching: ", found.error.toStdString());
               panel_->showError(found.error);
             } else {
               // A text of symbols only has nothing to look for.
               bool hasWords = false;
               // "?!" leaves this false, while "c++" makes it true through its one letter.
               for (QChar c : text) hasWords = hasWords || c.isLetterOrNumber();
               panel_->showHits(*found.value, text, hasWords);
               shownPartial_ = partial;
             }
             emit resultsShown();
             if (open && panel_->showsResults()) openRow(panel_->model()->firstResultRow());
           });
}

// A row for which the model has no hit gives null, and then nothing is emitted.
void SearchBox::openRow(int row) {
  if (const search::SearchHit* hit = panel_->model()->hitAt(row)) {
    emit openRequested(*hit, field_->text());
  }
}

void SearchBox::showIndexStatus() {
  const SearchStatus& status = DatabaseHelper::instance().searchStatus();
  panel_->showIndexStatus(status.state(), status.progress(), status.problem());
  const bool unavailable = status.state() == SearchStatus::State::Unavailable;
  field_->setPlaceholderText(unavailable ? QStringLiteral("Search unavailable")
                                         : QStringLiteral("Search (Ctrl+F)"));
  // Results found while building may be missing some: once the index is
  // complete the search runs again.
  if (status.state() == SearchStatus::State::Ready && shownPartial_ && panel_->isVisible()) {
    // Reset before the new search, so a further Ready report does not start another one.
    shownPartial_ = false;
    searchNow();
  }
}

// Runs each time the panel opens. On failure the filter keeps the names it has; on success
// setKnownTags may itself ask for a new search, if the chosen tag is gone.
void SearchBox::loadTags() {
  whenDone(this, DatabaseHelper::instance().getAllTags(),
           [this](const Outcome<std::vector<std::string>>& tags) {
             if (!tags.ok()) return;
             QStringList names;
             for (const std::string& name : *tags.value) names << utf8ToQString(name);
             panel_->setKnownTags(names);
           });
}

void SearchBox::showPanel(bool show) {
  if (show == panel_->isVisible()) return;
  if (show) {
    loadTags();
    placePanel();
    panel_->show();
    panel_->raise();
    setUnderPanelTabStops(false);
  } else {
    // Asked before hiding, because hiding a widget takes the focus away from its children.
    const bool hadFocus = panel_->isAncestorOf(QApplication::focusWidget());
    panel_->hide();
    setUnderPanelTabStops(true);
    if (hadFocus) field_->setFocus();
  }
}

void SearchBox::setUnderPanelTabStops(bool enabled) {
  // Earlier changes are undone first, even when disabling again. Otherwise a second call would
  // record the already reduced policies as the ones to restore. The QPointer turns null for a
  // widget deleted meanwhile, which is then skipped.
  for (const auto& [widget, policy] : std::exchange(coveredStops_, {})) {
    if (widget) widget->setFocusPolicy(policy);
  }
  if (enabled) return;
  // Everything in the host but the row the panel hangs from lies under it.
  for (QWidget* w : host_->findChildren<QWidget*>()) {
    // Ancestors of the anchor are left alone too, since they hold the visible row. Widgets that
    // take no Tab are not recorded, as there is nothing to restore.
    if (w == panel_ || panel_->isAncestorOf(w) || w == anchor_ || anchor_->isAncestorOf(w) ||
        w->isAncestorOf(anchor_) || !(w->focusPolicy() & Qt::TabFocus)) {
      continue;
    }
    coveredStops_.emplace_back(w, w->focusPolicy());
    // Only the Tab bit is removed, so a StrongFocus widget can still be focused by a click.
    w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
  }
}

// With an anchor at the host's top, 48 high, in a host 600 high, top is 49 and the panel is 551
// high. The height stops at 0 when the anchor reaches past the host's bottom. The host must be an
// ancestor of the anchor for mapTo.
void SearchBox::placePanel() {
  const int top = anchor_->mapTo(host_, QPoint(0, anchor_->height())).y() + 1;
  panel_->setGeometry(0, top, host_->width(), std::max(0, host_->height() - top));
}

void SearchBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back on this screen: what was found may have changed meanwhile.
  if (!field_->text().trimmed().isEmpty()) searchNow();
}

// Returning true consumes the key. Escape in an empty field, and Down without results, pass on to
// the usual handling.
bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == host_ || watched == anchor_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    // A hidden panel can be skipped because showPanel places it before showing it.
    if (panel_->isVisible()) placePanel();
  } else if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Escape:
        if (!field_->text().isEmpty()) {
          field_->clear();
          return true;
        }
        break;
      case Qt::Key_Down:
        if (panel_->isVisible() && panel_->showsResults()) {
          panel_->results()->enterFromAbove();
          return true;
        }
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        if (field_->text().trimmed().isEmpty()) return true;
        // The rows on show may belong to an older text here, so opening waits for the callback in
        // searchNow. A pending timer is cut short; a search already running is just awaited.
        if (debounce_.isActive() || searching_) {
          // Opens the first result as soon as this text's results are in.
          openWhenShown_ = true;
          if (debounce_.isActive()) searchNow();
          return true;
        }
        SearchResultsView* view = panel_->results();
        if (!panel_->showsResults()) return true;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row()
                                                       : panel_->model()->firstResultRow();
        openRow(row);
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallowmere
