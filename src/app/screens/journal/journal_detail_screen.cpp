/*
 * Shows one journal's tasks and entries beside a game panel and turns the user's actions into
 * database writes. Signals from each list pane are wired in connectPane and lead to a dialog, a
 * menu, the entry editor or a direct update. After a successful write the handler sets
 * focusTarget_ and calls _refreshData, which reads entries, then tasks, waits for the previews,
 * swaps contents_ and lets showContents fill the panes. The target must be set before the reload,
 * because rememberFocus keeps one that is already there and restoreFocus uses it up at the end.
 */
#include "app/screens/journal/journal_detail_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/idle_game/game_session.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/journal/experience_award.h"
#include "app/screens/journal/journal_detail_layout.h"
#include "app/screens/journal/journal_items_view.h"
#include "app/screens/journal/journal_lists_pane.h"
#include "app/screens/journal/task_dialog.h"
#include "app/data/record_values.h"
#include "app/utf8_text.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/keep_focus.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/options_menu.h"
#include "core/data/journal_store.h"
#include "core/data/time_text.h"
#include "core/diagnostics.h"
#include "core/idle_game/game_state.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

using RecordsPtr = std::shared_ptr<data::Records>;

// An absent record, a missing key and a value that is not a string (a null, for example) all give
// nullopt. The type test has to come before get_ref, which demands a string.
std::optional<QString> optionalText(const std::optional<data::Record>& record, const char* key) {
  if (!record) return std::nullopt;
  auto it = record->find(key);
  if (it == record->end() || !it->is_string()) return std::nullopt;
  return utf8ToQString(it->get_ref<const std::string&>());
}

}  // namespace

// givenSession_ keeps what the caller passed, possibly null, while session_ is replaced by an own
// session in that case. contents_ starts as an empty object, so entries() and tasks() can be
// called before the first load ends.
JournalDetailScreen::JournalDetailScreen(qint64 journalId, const QString& journalTitle,
                                         const QString& journalTags, GameSession* game,
                                         QWidget* parent)
    : QWidget(parent),
      journalId_(journalId),
      journalTitle_(journalTitle),
      journalTags_(journalTags),
      givenSession_(game),
      session_(game),
      contents_(std::make_shared<JournalContents>()) {
  setObjectName(QStringLiteral("journalDetailScreen"));
  if (!session_) {
    // The own session is a child of the screen. It adopts its state here, before the panel below
    // takes a reference to *session_->hero().
    session_ = new GameSession(this);
    session_->adopt(std::make_unique<IdleGameState>());
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  gamePanel_ = new IdleGameWidget(*session_->hero(), this);
  gamePanel_->setObjectName(QStringLiteral("journalGamePanel"));
  layout_ = new JournalDetailLayout(journalTitle_, journalTags_, gamePanel_, this);
  connect(layout_, &JournalDetailLayout::backRequested, this, [this] { leave(); });
  // Connected before applyLayoutForWidth runs below, so a pane announced while the arrangement is
  // being set gets its handlers.
  connect(layout_, &JournalDetailLayout::paneBuilt, this, &JournalDetailScreen::connectPane);
  layout->addWidget(layout_);

  auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* s = new QShortcut(keys, this);
    // Limits the keys to times when the focus is on this screen or inside it. The default window
    // context would let them fire with the focus elsewhere in the same window.
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::Key_Escape), [this] { leave(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { leave(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { _openEntryEditor(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { _showTaskDialog(); });

  // The arrangement comes first so that _refreshData has panes to put into their loading state.
  // _isLoading is still true from its initialiser, so this call does not show the empty contents
  // as a finished list.
  applyLayoutForWidth();
  _refreshData();
}

JournalDetailScreen::~JournalDetailScreen() {
  // The panel holds the model by reference: it goes before a model of our own.
  delete gamePanel_;
  gamePanel_ = nullptr;
}

void JournalDetailScreen::showMessage(const QString& text) { MessageBar::showFrom(this, text); }

// Picks the object that write continuations are bound to. Call it while the screen still exists,
// and reach the screen from the continuation through a QPointer, since the screen may have closed
// by then.
QObject* JournalDetailScreen::writeContext() {
  // Continuations of writes outlive the screen: the navigator lives as long
  // as the shared game model (its home screen, the root page, owns it).
  if (Navigator* navigator = Navigator::of(this)) return navigator;
  // Outside a navigator there is no longer-lived owner to use, so the screen itself serves.
  return this;
}

void JournalDetailScreen::leave() {
  Navigator* navigator = Navigator::of(this);
  // Pops only while this screen is the top page, so a repeated request, or one made under another
  // page, cannot remove the wrong page.
  if (navigator && navigator->top() == this) navigator->pop();
}

// ---- Layouts ----

void JournalDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayoutForWidth();
}

void JournalDetailScreen::showEvent(QShowEvent* event) {
  // The screen may have been built before it was placed in its final window, so the width is
  // checked again once it is shown.
  QWidget::showEvent(event);
  applyLayoutForWidth();
}

void JournalDetailScreen::applyLayoutForWidth() {
  // Measures the whole window, not this widget: 600 gives the two-panel layout, 599 the tabs.
  const bool desktop = window()->width() >= kDesktopMinWidth;
  // The focus stays on the same control in the other arrangement: the game
  // panel's moves with it, the lists return to their row, and the back
  // button is each arrangement's own.
  KeepFocus keep(this);
  // Must run before setDesktop, because it searches the panes of the arrangement that is about to
  // be left.
  if (desktop != layout_->isDesktop()) rememberFocus();
  // Taken before the switch, since backButton() answers for the current arrangement and the old
  // pointer is needed for the comparison below.
  QWidget* back = layout_->backButton();
  // A false result ends the work here, so the lists are not refilled on such a resize.
  if (!layout_->setDesktop(desktop)) return;
  if (keep.focused() && keep.focused() == back) keep.setReplacement(layout_->backButton());
  if (focusTarget_) keep.release();  // the lists put it back on their row
  // The panes now active may hold an older state, so they are brought up to date. _isLoading also
  // stays true after a failed load; loadError_ tells a failure from a read still running.
  if (!_isLoading) {
    showContents();
    return;
  }
  for (JournalListsPane* pane : layout_->activePanes()) {
    if (loadError_.isEmpty()) {
      pane->showLoading();
    } else {
      pane->showError(loadError_);
    }
  }
}

// Runs for each pane the layout announces. The handlers ask the model for a task at the row first
// and then for an entry; a row that is neither, such as a title, does nothing. Records are looked
// up when the signal arrives, so they come from the contents shown at that moment.
void JournalDetailScreen::connectPane(JournalListsPane* pane) {
  JournalItemsView* view = pane->view();
  JournalItemsModel* model = pane->model();
  connect(pane, &JournalListsPane::retryRequested, this, [this] { _refreshData(); });
  connect(view, &JournalItemsView::addRequested, this, [this](Section section) {
    if (section == Section::Tasks) {
      _showTaskDialog();
    } else {
      _openEntryEditor();
    }
  });
  connect(view, &JournalItemsView::openRequested, this, [this, model](const QModelIndex& index) {
    if (const data::Record* task = model->task(index.row())) {
      _showTaskDialog(*task);
    } else if (const DisplayableEntry* entry = model->entry(index.row())) {
      _openEntryEditor(entry->record);
    }
  });
  connect(view, &JournalItemsView::toggleRequested, this,
          [this, model](const QModelIndex& index, bool checked) {
            // The completed note is read from the row itself and decides in _onTaskChecked whether
            // the check earns experience.
            if (const data::Record* task = model->task(index.row())) {
              _onTaskChecked(*task, index.data(JournalItemsModel::NotedCompletedRole).toBool(),
                             checked);
            }
          });
  connect(view, &JournalItemsView::optionsRequested, this,
          [this, model](const QModelIndex& index, const QRect& anchor, bool fromKeyboard) {
            if (const data::Record* task = model->task(index.row())) {
              _showTaskOptions(*task, anchor, fromKeyboard);
            } else if (const DisplayableEntry* entry = model->entry(index.row())) {
              _showEntryOptions(entry->record, anchor, fromKeyboard);
            }
          });
  connect(view, &JournalItemsView::deleteRequested, this, [this, model](const QModelIndex& index) {
    if (const data::Record* task = model->task(index.row())) {
      _confirmDeleteTask(*task);
    } else if (const DisplayableEntry* entry = model->entry(index.row())) {
      _confirmDeleteEntry(entry->record);
    }
  });
}

QList<JournalListsPane*> JournalDetailScreen::activePanes() const { return layout_->activePanes(); }

JournalListsPane* JournalDetailScreen::listsPane(Section section) const {
  return layout_->pane(section);
}

bool JournalDetailScreen::isDesktopLayout() const { return layout_->isDesktop(); }

JournalTitleHeader* JournalDetailScreen::header() const { return layout_->header(); }

QToolButton* JournalDetailScreen::backButton() const { return layout_->backButton(); }

QTabWidget* JournalDetailScreen::tabs() const { return layout_->tabs(); }

// ---- Reload ----

void JournalDetailScreen::_refreshData() {
  // Runs before showLoading takes the lists away. A target already set by a finished write or
  // delete is kept.
  rememberFocus();
  _isLoading = true;
  loadError_.clear();
  for (JournalListsPane* pane : activePanes()) pane->showLoading();
  // Reloads overlap freely; only the one issued last reaches the lists.
  const quint64 serial = ++refreshSerial_;
  const qint64 id = journalId_;
  // Shared by all three steps and copied into each continuation. It leaves _isLoading true and
  // contents_ untouched, and keeps the text in loadError_ so that a later layout switch can show
  // it again.
  auto failed = [this, serial](const QString& error) {
    if (serial != refreshSerial_) return;
    logDiagnostic("Error loading journal: ", error.toStdString());
    loadError_ = QStringLiteral("Could not load this journal: ") + error;
    for (JournalListsPane* pane : activePanes()) pane->showError(loadError_);
    showMessage(loadError_);
    emit refreshFailed(error);
  };
  // The worker captures the id by value and touches nothing of the screen. The records travel in a
  // shared pointer, so the steps can pass the list on without copying it.
  auto entries = DatabaseHelper::instance().run([id](data::Database& db) {
    return std::make_shared<data::Records>(data::getEntriesForJournal(db, id));
  });
  whenDone(this, entries, [this, serial, id, failed](const Outcome<RecordsPtr>& read) {
    if (!read.ok()) return failed(read.error);
    // Previews are made while the tasks are read; unchanged entries keep
    // the ones of the lists now shown.
    auto previews = buildDisplayableEntries(
        *read.value, std::shared_ptr<const DisplayableEntries>(contents_, &contents_->entries));
    // Starts once the entries have been read. A failure in any step ends the chain before
    // contents_ is replaced, so the old lists stay whole.
    auto tasks = DatabaseHelper::instance().run([id](data::Database& db) {
      return std::make_shared<data::Records>(data::getTasksForJournal(db, id));
    });
    whenDone(this, tasks, [this, serial, previews, failed](const Outcome<RecordsPtr>& tasksRead) {
      if (!tasksRead.ok()) return failed(tasksRead.error);
      // Ids are added and not removed: unchecking a task later leaves its id here, and checking it
      // again earns nothing. This happens before the serial check, so an overtaken reload adds its
      // ids too.
      for (const data::Record& task : **tasksRead.value) {
        if (recordInt(task, "is_completed") == 1) _completedTaskIds.insert(recordId(task));
      }
      const RecordsPtr taskRecords = *tasksRead.value;
      whenDone(this, previews,
               [this, serial, taskRecords,
                failed](const Outcome<std::shared_ptr<DisplayableEntries>>& built) {
                 if (!built.ok()) return failed(built.error);
                 if (serial != refreshSerial_) return;
                 // contents_ is shared as const, and the preview step was given a pointer into the
                 // old one. A new object is therefore filled completely and then swapped in. The
                 // moves empty the lists they take from, which are not used again here.
                 auto contents = std::make_shared<JournalContents>();
                 contents->entries = std::move(**built.value);
                 contents->tasks = std::move(*taskRecords);
                 contents_ = std::move(contents);
                 // Must be cleared before showContents, which returns at once while loading.
                 _isLoading = false;
                 // Reads and clears the flag in one step, so the opening tab is chosen by the
                 // first successful load and later reloads leave the user's tab alone. The focus
                 // target is set before showContents because that call ends by using it.
                 if (std::exchange(firstLoad_, false)) {
                   layout_->setOpeningSection(contents_->tasks.empty() ? Section::Entries
                                                                       : Section::Tasks);
                   focusListsOnOpen();
                 }
                 showContents();
                 emit dataRefreshed();
               });
    });
  });
}

// Hands the current contents to the panes on show, after a reload or a change of arrangement.
void JournalDetailScreen::showContents() {
  if (_isLoading) return;
  for (JournalListsPane* pane : activePanes()) {
    JournalItemsView* view = pane->view();
    // Saved before setContents changes the rows. The scroll bar clamps to its range, so
    // doItemsLayout has to measure the new rows before the old value is put back.
    const int scroll = view->verticalScrollBar()->value();
    pane->model()->setContents(contents_, _completedTaskIds);
    pane->showList();
    view->doItemsLayout();
    view->verticalScrollBar()->setValue(scroll);
  }
  // Comes last, so that the focused row is brought up after the scroll position has been restored.
  restoreFocus();
}

void JournalDetailScreen::focusListsOnOpen() {
  // Opened from the keyboard, the page itself holds the focus: the lists take
  // it, on the first task (on the first entry in the narrow layout's
  // "Entries" tab, when there are no tasks).
  QWidget* focus = window()->focusWidget();
  // A target that is already set wins, and so does another widget that has the focus in this
  // window.
  if (focusTarget_ || (focus && focus != this)) return;
  const bool noTasks = contents_->tasks.empty();
  // Id 0 with position 0 means the section's first row. In the two-panel layout without tasks,
  // restoreFocus finds a count of 0 and lands on the Tasks title instead.
  focusTarget_ = !isDesktopLayout() && noTasks ? FocusTarget{Section::Entries, 0, 0}
                                               : FocusTarget{Section::Tasks, 0, 0};
}

void JournalDetailScreen::rememberFocus() {
  // An explicit target from a write or delete outranks the row that happens to be focused.
  if (focusTarget_) return;
  for (JournalListsPane* pane : activePanes()) {
    JournalItemsView* view = pane->view();
    // Asks the window for its focus widget instead of using hasFocus(), so the row is also
    // remembered while the window is inactive.
    if (window()->focusWidget() != view) continue;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) continue;
    const JournalItemsModel* model = pane->model();
    const qint64 id = current.data(JournalItemsModel::IdRole).toLongLong();
    // The position counts from the row below the section title: row 5 under a title in row 2 gives
    // 5 - 2 - 1 = 2, the third item. The title row itself gives -1.
    focusTarget_ = FocusTarget{
        model->section(current.row()), id,
        current.row() - model->sectionTitleIndex(model->section(current.row())).row() - 1};
  }
}

void JournalDetailScreen::restoreFocus() {
  if (!focusTarget_) return;
  // Taken out before any early return, so one target moves the focus at most once and cannot
  // affect a later reload.
  const FocusTarget target = *std::exchange(focusTarget_, std::nullopt);
  JournalListsPane* pane = listsPane(target.section);
  if (!pane || pane->state() != JournalListsPane::State::List) return;
  JournalItemsModel* model = pane->model();
  QModelIndex index;
  // Id 0 stands for no particular row and goes straight to the search by position. An id that is
  // no longer in the list ends up there as well.
  if (target.id != 0) {
    index = target.section == Section::Tasks ? model->taskIndex(target.id)
                                             : model->entryIndex(target.id);
  }
  if (!index.isValid()) {
    // The row that took its place, the last one, or the section's title.
    const QModelIndex title = model->sectionTitleIndex(target.section);
    if (target.position < 0) index = title;
    const int count =
        static_cast<int>(target.section == Section::Tasks ? tasks().size() : entries().size());
    // With the title in row 4, position 3 and three items left, the clamp gives 2 and the row is 4
    // + 1 + 2 = 7, the last item. A count of 0 is handled first because std::clamp needs its upper
    // bound, here count - 1, not to be below 0.
    if (!index.isValid()) {
      index = count == 0
                  ? title
                  : model->index(title.row() + 1 + std::clamp(target.position, 0, count - 1));
    }
  }
  // The pane is revealed first, since in the tabbed layout it may sit behind the other tab.
  layout_->reveal(pane);
  pane->view()->focusRow(index);
  pane->view()->setFocus();
}

// ---- Entries ----

void JournalDetailScreen::_openEntryEditor(const std::optional<data::Record>& entry) {
  // Without a navigator there is no place to push the editor, and the request is ignored.
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  // The editor gets the model this screen was given, never one of its own.
  auto* page = new EntryEditorScreen(optionalText(entry, "content"), optionalText(entry, "title"),
                                     givenSession_ ? givenSession_->hero() : nullptr);
  page->setDraftKey(draftKeyFor(entry));
  // The handler belongs to the editor page and may be called after this screen has gone. It then
  // reports a failed save to the editor instead of using a dead pointer.
  QPointer<JournalDetailScreen> screen(this);
  page->setSaveHandler([screen, entry](const QString& title, const QString& content) {
    if (!screen) return failedFuture<qint64>(QStringLiteral("the journal is no longer open"));
    return screen->storeEntry(entry, title, content);
  });
  // The page can close in three ways: with an id (already stored), with a value but no id (stored
  // here), or without a usable value (nothing is written and the focus goes back to the list).
  whenDone(this, navigator->push(page), [this, entry](const Outcome<QVariant>& closed) {
    if (closed.ok() && closed.value->isValid()) {
      const QVariantMap result = closed.value->toMap();
      // Stored by the save handler: a reload that focuses it is under way.
      if (result.contains(QStringLiteral("id"))) return;
      // Handed back without being stored (a page closed with a result of
      // its own): stored now, a missing title as "New Entry".
      storeEntry(entry,
                 result.value(QStringLiteral("title"), QStringLiteral("New Entry")).toString(),
                 result.value(QStringLiteral("content")).toString());
      return;
    }
    // Goes back to the entry that was open. For a new entry, or one that has disappeared, position
    // -1 selects the Entries title. During a reload the target is left for showContents to use.
    focusTarget_ = FocusTarget{Section::Entries, entry ? recordId(*entry) : 0, -1};
    if (!_isLoading) restoreFocus();
  });
}

// Entry 7 gets "entry-7", and a new entry in journal 3 gets "journal-3-new", so unsaved new
// entries of different journals have separate drafts.
QString JournalDetailScreen::draftKeyFor(const std::optional<data::Record>& entry) const {
  return entry ? QStringLiteral("entry-%1").arg(recordId(*entry))
               : QStringLiteral("journal-%1-new").arg(journalId_);
}

// Builds the full record, starts the write and returns its future, so the caller can wait for the
// same result that the continuation here reacts to. A record without an entry is inserted,
// otherwise the row with the entry's id is updated.
QFuture<qint64> JournalDetailScreen::storeEntry(const std::optional<data::Record>& entry,
                                                const QString& title, const QString& content) {
  data::Record record = data::Record::object();
  record["journal_id"] = journalId_;
  record["title"] = title.toStdString();
  record["content"] = content.toStdString();
  // Editing never changes when an entry was created.
  const std::optional<QString> createdAt = optionalText(entry, "created_at");
  // An edited entry whose created_at is missing or not text gets a creationTimeText() value, like
  // a new one.
  record["created_at"] = createdAt ? createdAt->toStdString() : data::creationTimeText();
  const bool isNew = !entry.has_value();
  if (!isNew) record["id"] = recordId(*entry);

  // Both branches return the entry's id: the insert hands back the new one, the update the one
  // already in the record. The lambda works on its own copy of the record.
  auto saved = DatabaseHelper::instance().run([record, isNew](data::Database& db) -> qint64 {
    if (isNew) return data::insertEntry(db, record);
    data::updateEntry(db, record);
    return record["id"].get<qint64>();
  });
  // Context, guarded pointer and experience target are collected while the screen exists, because
  // the continuation may run after it has closed.
  QObject* context = writeContext();
  QPointer<JournalDetailScreen> screen(this);
  auto target = experienceTarget();
  // The editor says what failed; here only what follows a stored entry.
  whenDone(context, saved, [context, screen, target, isNew](const Outcome<qint64>& outcome) {
    if (!outcome.ok()) {
      logDiagnostic("Error saving entry: ", outcome.error.toStdString());
      return;
    }
    // Stands before the screen check, so a stored new entry still earns when the screen has closed
    // in the meantime. screen.data() is then null. Edits earn nothing.
    if (isNew) awardExperience(context, kEntryXp, target, screen.data());
    if (!screen) return;
    screen->focusTarget_ = FocusTarget{Section::Entries, *outcome.value, 0};
    screen->_refreshData();
  });
  return saved;
}

void JournalDetailScreen::_showEntryOptions(const data::Record& entry, const QRect& anchor,
                                            bool fromKeyboard) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("entryOptions"));
  // The entry is captured by value, because a reload while the menu is open replaces the contents
  // it came from.
  menu->addDestructiveRow(QStringLiteral("Delete Entry"),
                          [this, entry] { _confirmDeleteEntry(entry); });
  menu->openAt(anchor, fromKeyboard);
}

void JournalDetailScreen::_confirmDeleteEntry(const data::Record& entry) {
  const qint64 id = recordId(entry);
  auto* dialog =
      new ConfirmDeleteDialog(this, QStringLiteral("Delete Entry?"),
                              deleteQuestion(recordText(entry, "title"),
                                             QStringLiteral("? This action cannot be undone.")));
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  connect(dialog, &ConfirmDeleteDialog::confirmed, this, [this, id] {
    // The position is read before the delete, as the row cannot be found afterwards. It is looked
    // up on confirmation, not when the dialog opens, since the list may have been reloaded in
    // between.
    const QModelIndex at = listsPane(Section::Entries)->model()->entryIndex(id);
    const int position =
        at.isValid()
            ? at.row() -
                  listsPane(Section::Entries)->model()->sectionTitleIndex(Section::Entries).row() -
                  1
            : 0;
    whenDone(this, DatabaseHelper::instance().deleteEntry(id),
             [this, position](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 logDiagnostic("Error deleting entry: ", outcome.error.toStdString());
                 showMessage(QStringLiteral("Could not delete the entry: ") + outcome.error);
                 return;
               }
               // Deleting the third of five entries gives position 2, which is then the former
               // fourth. Deleting the fifth gives 4, which restoreFocus clamps to 3, the new last
               // one.
               focusTarget_ = FocusTarget{Section::Entries, 0, position};
               _refreshData();
             });
  });
  dialog->openModal();
}

// ---- Tasks ----

void JournalDetailScreen::_showTaskDialog(const std::optional<data::Record>& task) {
  auto* dialog =
      new TaskDialog(this, task.has_value(), task ? recordText(*task, "description") : QString());
  // The dialog can be closed while its write is running, so the continuation checks this pointer
  // before touching it.
  QPointer<TaskDialog> guard(dialog);
  connect(dialog, &TaskDialog::saveRequested, this, [this, guard, task](const QString& text) {
    data::Record record = data::Record::object();
    record["journal_id"] = journalId_;
    record["description"] = text.toStdString();
    // Editing the description keeps the stored completed state and creation time; a new task
    // starts with 0 and the current creationTimeText().
    record["is_completed"] =
        task && task->contains("is_completed") ? (*task)["is_completed"] : data::Record(0);
    record["created_at"] = task && task->contains("created_at") && (*task)["created_at"].is_string()
                               ? (*task)["created_at"]
                               : data::Record(data::creationTimeText());
    if (task) record["id"] = recordId(*task);
    auto saved =
        DatabaseHelper::instance().run([record, isNew = !task](data::Database& db) -> qint64 {
          if (isNew) return data::insertTask(db, record);
          data::updateTask(db, record);
          return record["id"].get<qint64>();
        });
    // One write per press: Save waits until the store has answered.
    guard->saveButton()->setEnabled(false);
    whenDone(this, saved, [this, guard](const Outcome<qint64>& outcome) {
      if (!outcome.ok()) {
        logDiagnostic("Error saving task: ", outcome.error.toStdString());
        showMessage(QStringLiteral("Could not save the task: ") + outcome.error);
        // After a failure the dialog stays open with its text, and Save works again for another
        // try.
        if (guard) guard->saveButton()->setEnabled(true);
        return;
      }
      if (!guard) return;  // closed meanwhile: no reload
      closeDialog(guard);
      // For a new task this is the id the insert returned, so the focus lands on the row just
      // added.
      focusTarget_ = FocusTarget{Section::Tasks, *outcome.value, 0};
      _refreshData();
    });
  });
  dialog->openModal();
  dialog->field()->setFocus();
}

void JournalDetailScreen::_showTaskOptions(const data::Record& task, const QRect& anchor,
                                           bool fromKeyboard) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("taskOptions"));
  menu->addDestructiveRow(QStringLiteral("Delete Task"),
                          [this, task] { _confirmDeleteTask(task); });
  menu->openAt(anchor, fromKeyboard);
}

void JournalDetailScreen::_confirmDeleteTask(const data::Record& task) {
  const qint64 id = recordId(task);
  auto* dialog =
      new ConfirmDeleteDialog(this, QStringLiteral("Delete Task?"),
                              deleteQuestion(recordText(task, "description"),
                                             QStringLiteral("? This action cannot be undone.")));
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  connect(dialog, &ConfirmDeleteDialog::confirmed, this, [this, id] {
    const JournalItemsModel* model = listsPane(Section::Tasks)->model();
    const QModelIndex at = model->taskIndex(id);
    // Same count as in rememberFocus: task row 3 under a title in row 0 gives position 2. A task
    // that is no longer listed gives 0, the first row.
    const int position =
        at.isValid() ? at.row() - model->sectionTitleIndex(Section::Tasks).row() - 1 : 0;
    whenDone(this, DatabaseHelper::instance().deleteTask(id),
             [this, position](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 logDiagnostic("Error deleting task: ", outcome.error.toStdString());
                 showMessage(QStringLiteral("Could not delete the task: ") + outcome.error);
                 return;
               }
               focusTarget_ = FocusTarget{Section::Tasks, 0, position};
               _refreshData();
             });
  });
  dialog->openModal();
}

// A value marks the task's row as waiting with that state, and nullopt removes the mark. It covers
// the built panes, not just the active ones, so a layout switch during the write shows the same
// check box.
void JournalDetailScreen::setPendingCheck(qint64 taskId, std::optional<bool> checked) {
  for (JournalListsPane* pane : layout_->builtPanes()) {
    if (!pane->model()->shows(Section::Tasks)) continue;
    if (checked) {
      pane->model()->setPendingCheck(taskId, *checked);
    } else {
      pane->model()->clearPendingCheck(taskId);
    }
  }
}

void JournalDetailScreen::_onTaskChecked(const data::Record& task, bool notedCompleted,
                                         bool checked) {
  const qint64 id = recordId(task);
  // Until the store has this check, the row shows it and takes no other, so
  // a quick second click cannot earn twice.
  if (listsPane(Section::Tasks)->model()->hasPendingCheck(id)) return;
  setPendingCheck(id, checked);
  // Earning needs a check on a task not yet noted as completed. Checking, unchecking and checking
  // again within one visit therefore pays once.
  const bool earns = checked && !notedCompleted;
  data::Record copy = task;
  // Stored as 1 or 0, matching the comparison with 1 in _refreshData. The other fields go back as
  // they were read.
  copy["is_completed"] = checked ? 1 : 0;
  QObject* context = writeContext();
  QPointer<JournalDetailScreen> screen(this);
  auto target = experienceTarget();
  whenDone(context, DatabaseHelper::instance().updateTask(copy),
           [context, screen, target, id, earns](const Outcome<qint64>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error updating task: ", outcome.error.toStdString());
               if (!screen) return;
               // Dropping the mark lets the row show its stored state again and accept another
               // click.
               screen->setPendingCheck(id, std::nullopt);
               screen->showMessage(QStringLiteral("Could not update the task: ") + outcome.error);
               return;
             }
             // The award does not depend on the screen being open. The id is noted before the
             // reload below, so the rebuilt row already counts as completed and cannot earn again.
             if (earns) {
               awardExperience(context, kTaskXp, target, screen.data());
               if (screen) screen->_completedTaskIds.insert(id);
             }
             if (!screen) return;
             screen->focusTarget_ = FocusTarget{Section::Tasks, id, 0};
             screen->_refreshData();
           });
}

// ---- Experience ----

void JournalDetailScreen::_addXp(qint64 amount) {
  // Sends the amount down the same path as a stored entry or a checked task, to the session in use
  // when it is called.
  awardExperience(writeContext(), amount, experienceTarget(), this);
}

}  // namespace tallowmere
