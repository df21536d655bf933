#include "app/screens/journal/journal_detail_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/main.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/journal/journal_items_view.h"
#include "app/screens/journal/journal_lists_pane.h"
#include "app/screens/journal/journal_title_header.h"
#include "app/screens/journal/task_dialog.h"
#include "app/screens/record_values.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/options_menu.h"
#include "core/data/journal_store.h"
#include "core/data/time_text.h"
#include "core/diagnostics.h"
#include "core/idle_game/game_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

using Records = std::shared_ptr<data::Records>;

// The profile's xp plus amount, read and written in one job. Without a
// profile row nothing is written.
bool addProfileXp(data::Database& db, qint64 amount) {
  const std::optional<data::Record> profile = data::getUserProfile(db);
  if (!profile) return false;
  data::Record update = data::Record::object();
  update["id"] = 1;
  update["xp"] = recordInt(*profile, "xp").value_or(0) + amount;
  data::updateUserProfile(db, update);
  return true;
}

}  // namespace

JournalDetailScreen::JournalDetailScreen(qint64 journalId, const QString& journalTitle,
                                         const QString& journalTags, IdleGameState* gameState,
                                         QWidget* parent)
    : QWidget(parent),
      journalId_(journalId),
      journalTitle_(journalTitle),
      journalTags_(journalTags),
      gameState_(gameState),
      contents_(std::make_shared<JournalContents>()) {
  setObjectName(QStringLiteral("journalDetailScreen"));
  if (!gameState_) ownGameState_ = std::make_unique<IdleGameState>();
  _gameState = gameState_ ? gameState_ : ownGameState_.get();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layouts_ = new QStackedWidget(this);
  layout->addWidget(layouts_);
  gamePanel_ = new IdleGameWidget(*_gameState, this);
  gamePanel_->setObjectName(QStringLiteral("journalGamePanel"));

  auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::Key_Escape), [this] { leave(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { leave(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { _openEntryEditor(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { _showTaskDialog(); });

  applyLayoutForWidth();
  _refreshData();
}

JournalDetailScreen::~JournalDetailScreen() {
  // The panel holds the model by reference: it goes before a model of our own.
  delete gamePanel_;
  gamePanel_ = nullptr;
}

QString JournalDetailScreen::_plainTextFromContent(const QString& content) {
  return plainTextPreview(content);
}

void JournalDetailScreen::showMessage(const QString& text) { MyApp::showMessage(this, text); }

QObject* JournalDetailScreen::writeContext() {
  // Continuations of writes outlive the screen: the shell lives as long as
  // the shared game model (its home screen owns it).
  if (MyApp* app = MyApp::of(this)) return app;
  return this;
}

void JournalDetailScreen::leave() {
  MyApp* app = MyApp::of(this);
  if (app && app->navigator()->top() == this) app->navigator()->pop();
}

// ---- Layouts ----

void JournalDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayoutForWidth();
}

void JournalDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyLayoutForWidth();
}

void JournalDetailScreen::applyLayoutForWidth() {
  const bool desktop = window()->width() >= kDesktopMinWidth;
  if (layouts_->currentWidget() && desktop == desktopActive_) return;
  desktopActive_ = desktop;
  QWidget* page = desktop ? desktop_ : mobile_;
  if (!page) {
    page = desktop ? _buildDesktopLayout() : _buildMobileLayout();
    layouts_->addWidget(page);
  }
  QWidget* slot = desktop ? desktopGameSlot_ : mobileGameSlot_;
  slot->layout()->addWidget(gamePanel_);
  gamePanel_->show();
  layouts_->setCurrentWidget(page);
  if (!loadedOnce_) {
    for (JournalListsPane* pane : activePanes()) {
      if (loadError_.isEmpty()) {
        pane->showLoading();
      } else {
        pane->showError(loadError_);
      }
    }
  } else {
    showContents();
  }
}

QToolButton* JournalDetailScreen::makeBackButton(QWidget* parent) {
  auto* back = new QToolButton(parent);
  back->setObjectName(QStringLiteral("backButton"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAccessibleName(QStringLiteral("Back"));
  back->setIcon(drawnIcons::backArrow(24, Qt::white));
  back->setIconSize(QSize(24, 24));
  back->setAutoRaise(true);
  connect(back, &QToolButton::clicked, this, [this] { leave(); });
  return back;
}

JournalListsPane* JournalDetailScreen::makePane(QList<Section> sections, QWidget* parent) {
  auto* pane = new JournalListsPane(std::move(sections), parent);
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
            if (const data::Record* task = model->task(index.row())) {
              _onTaskChecked(*task, index.data(JournalItemsModel::NotedCompletedRole).toBool(),
                             checked);
            }
          });
  connect(view, &JournalItemsView::optionsRequested, this,
          [this, model](const QModelIndex& index, const QPoint& at) {
            if (const data::Record* task = model->task(index.row())) {
              _showTaskOptions(*task, at);
            } else if (const DisplayableEntry* entry = model->entry(index.row())) {
              _showEntryOptions(entry->record, at);
            }
          });
  connect(view, &JournalItemsView::deleteRequested, this, [this, model](const QModelIndex& index) {
    if (const data::Record* task = model->task(index.row())) {
      _confirmDeleteTask(*task);
    } else if (const DisplayableEntry* entry = model->entry(index.row())) {
      _confirmDeleteEntry(entry->record);
    }
  });
  return pane;
}

QWidget* JournalDetailScreen::_buildDesktopLayout() {
  desktop_ = new QWidget(layouts_);
  desktop_->setObjectName(QStringLiteral("desktopLayout"));
  auto* row = new QHBoxLayout(desktop_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // The panels share the width 40 : 60 whatever their contents ask for.
  auto* left = new QWidget(desktop_);
  left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  auto* headerRow = new QHBoxLayout();
  headerRow->setContentsMargins(8, 12, 16, 12);
  headerRow->setSpacing(8);
  desktopBack_ = makeBackButton(left);
  headerRow->addWidget(desktopBack_, 0, Qt::AlignTop);
  desktopHeader_ = new JournalTitleHeader(journalTitle_, journalTags_, 24, left);
  headerRow->addWidget(desktopHeader_, 1);
  leftLayout->addLayout(headerRow);
  leftLayout->addWidget(divider(Qt::Horizontal, left));
  desktopGameSlot_ = new QWidget(left);
  auto* slotLayout = new QVBoxLayout(desktopGameSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(desktopGameSlot_, 1);

  desktopPane_ = makePane({Section::Tasks, Section::Entries}, desktop_);
  desktopPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  row->addWidget(left, 2);
  row->addWidget(divider(Qt::Vertical, desktop_));
  row->addWidget(desktopPane_, 3);
  return desktop_;
}

QWidget* JournalDetailScreen::_buildMobileLayout() {
  mobile_ = new QWidget(layouts_);
  mobile_->setObjectName(QStringLiteral("mobileLayout"));
  auto* column = new QVBoxLayout(mobile_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* titleBar = new QHBoxLayout();
  titleBar->setContentsMargins(4, 8, 12, 8);
  titleBar->setSpacing(4);
  mobileBack_ = makeBackButton(mobile_);
  titleBar->addWidget(mobileBack_, 0, Qt::AlignTop);
  mobileHeader_ = new JournalTitleHeader(journalTitle_, journalTags_, 20, mobile_);
  titleBar->addWidget(mobileHeader_, 1);
  column->addLayout(titleBar);

  tabs_ = new QTabWidget(mobile_);
  tabs_->setObjectName(QStringLiteral("journalTabs"));
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(true);
  auto* scroll = new QScrollArea(tabs_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mobileGameSlot_ = new QWidget(scroll);
  auto* slotLayout = new QVBoxLayout(mobileGameSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(mobileGameSlot_);
  tabs_->addTab(scroll, QStringLiteral("Game"));
  tasksPane_ = makePane({Section::Tasks}, tabs_);
  tabs_->addTab(tasksPane_, QStringLiteral("Tasks"));
  entriesPane_ = makePane({Section::Entries}, tabs_);
  tabs_->addTab(entriesPane_, QStringLiteral("Entries"));
  tabs_->setCurrentIndex(0);
  column->addWidget(tabs_, 1);
  return mobile_;
}

QList<JournalListsPane*> JournalDetailScreen::activePanes() const {
  if (desktopActive_) return {desktopPane_};
  return {tasksPane_, entriesPane_};
}

JournalListsPane* JournalDetailScreen::listsPane(Section section) const {
  if (desktopActive_) return desktopPane_;
  return section == Section::Tasks ? tasksPane_ : entriesPane_;
}

JournalTitleHeader* JournalDetailScreen::header() const {
  return desktopActive_ ? desktopHeader_ : mobileHeader_;
}

QToolButton* JournalDetailScreen::backButton() const {
  return desktopActive_ ? desktopBack_ : mobileBack_;
}

// ---- Reload ----

void JournalDetailScreen::_refreshData() {
  rememberFocus();
  _isLoading = true;
  for (JournalListsPane* pane : activePanes()) pane->showLoading();
  // Reloads overlap freely; only the one issued last reaches the lists.
  const quint64 serial = ++refreshSerial_;
  const qint64 id = journalId_;
  auto failed = [this, serial](const QString& error) {
    if (serial != refreshSerial_) return;
    logDiagnostic("Error loading journal: ", error.toStdString());
    loadError_ = QStringLiteral("Could not load this journal: ") + error;
    for (JournalListsPane* pane : activePanes()) pane->showError(loadError_);
    showMessage(loadError_);
    emit refreshFailed(error);
  };
  auto entries = DatabaseHelper::instance().run([id](data::Database& db) {
    return std::make_shared<data::Records>(data::getEntriesForJournal(db, id));
  });
  whenDone(this, entries, [this, serial, id, failed](const Outcome<Records>& read) {
    if (!read.ok()) return failed(read.error);
    // Previews are made while the tasks are read.
    auto previews = buildDisplayableEntries(*read.value);
    auto tasks = DatabaseHelper::instance().run([id](data::Database& db) {
      return std::make_shared<data::Records>(data::getTasksForJournal(db, id));
    });
    whenDone(this, tasks, [this, serial, previews, failed](const Outcome<Records>& tasksRead) {
      if (!tasksRead.ok()) return failed(tasksRead.error);
      for (const data::Record& task : **tasksRead.value) {
        if (recordInt(task, "is_completed") == 1) _completedTaskIds.insert(recordId(task));
      }
      const Records taskRecords = *tasksRead.value;
      whenDone(
          this, previews,
          [this, serial, taskRecords](const Outcome<std::shared_ptr<DisplayableEntries>>& built) {
            if (serial != refreshSerial_ || !built.ok()) return;
            auto contents = std::make_shared<JournalContents>();
            contents->entries = std::move(**built.value);
            contents->tasks = std::move(*taskRecords);
            contents_ = std::move(contents);
            _isLoading = false;
            loadedOnce_ = true;
            loadError_.clear();
            showContents();
            emit dataRefreshed();
          });
    });
  });
}

void JournalDetailScreen::showContents() {
  if (_isLoading) return;
  for (JournalListsPane* pane : activePanes()) {
    JournalItemsView* view = pane->view();
    const int scroll = view->verticalScrollBar()->value();
    pane->model()->setContents(contents_, _completedTaskIds);
    pane->showList();
    view->doItemsLayout();
    view->verticalScrollBar()->setValue(scroll);
  }
  restoreFocus();
}

void JournalDetailScreen::rememberFocus() {
  if (focusTarget_) return;
  for (JournalListsPane* pane : activePanes()) {
    JournalItemsView* view = pane->view();
    if (!view->hasFocus()) continue;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) continue;
    const JournalItemsModel* model = pane->model();
    const qint64 id = current.data(JournalItemsModel::IdRole).toLongLong();
    focusTarget_ = FocusTarget{
        model->section(current.row()), id,
        current.row() - model->sectionTitleIndex(model->section(current.row())).row() - 1};
  }
}

void JournalDetailScreen::restoreFocus() {
  if (!focusTarget_) return;
  const FocusTarget target = *std::exchange(focusTarget_, std::nullopt);
  JournalListsPane* pane = listsPane(target.section);
  if (!pane || pane->state() != JournalListsPane::State::List) return;
  JournalItemsModel* model = pane->model();
  QModelIndex index;
  if (target.id != 0) {
    index = target.section == Section::Tasks ? model->taskIndex(target.id)
                                             : model->entryIndex(target.id);
  }
  if (!index.isValid()) {
    // The row that took its place, the last one, or the section's title.
    const QModelIndex title = model->sectionTitleIndex(target.section);
    const int count =
        static_cast<int>(target.section == Section::Tasks ? tasks().size() : entries().size());
    index = count == 0 ? title
                       : model->index(title.row() + 1 + std::clamp(target.position, 0, count - 1));
  }
  if (tabs_ && !desktopActive_) tabs_->setCurrentWidget(pane);
  pane->view()->focusRow(index);
  pane->view()->setFocus();
}

// ---- Entries ----

void JournalDetailScreen::_openEntryEditor(const std::optional<data::Record>& entry) {
  std::optional<QString> content;
  std::optional<QString> title;
  if (entry) {
    if (entry->contains("content") && (*entry)["content"].is_string())
      content = recordText(*entry, "content");
    if (entry->contains("title") && (*entry)["title"].is_string())
      title = recordText(*entry, "title");
  }
  openEditorPage(entry, content, title);
}

void JournalDetailScreen::openEditorPage(const std::optional<data::Record>& entry,
                                         const std::optional<QString>& content,
                                         const std::optional<QString>& title) {
  MyApp* app = MyApp::of(this);
  if (!app) return;
  // The editor gets the model this screen was given, never one of its own.
  auto* page = new EntryEditorScreen(content, title, gameState_);
  page->setDraftKey(entry ? QStringLiteral("entry-%1").arg(recordId(*entry))
                          : QStringLiteral("journal-%1-new").arg(journalId_));
  whenDone(this, app->navigator()->push(page), [this, entry](const Outcome<QVariant>& closed) {
    if (!closed.ok() || !closed.value->isValid()) {
      // Left without saving: nothing is stored.
      focusTarget_ = FocusTarget{Section::Entries, entry ? recordId(*entry) : 0, 0};
      if (!_isLoading) restoreFocus();
      return;
    }
    storeEntry(entry, closed.value->toMap());
  });
}

void JournalDetailScreen::storeEntry(const std::optional<data::Record>& entry,
                                     const QVariantMap& result) {
  const QString title = result.contains(QStringLiteral("title"))
                            ? result.value(QStringLiteral("title")).toString()
                            : QStringLiteral("New Entry");
  const QString content = result.value(QStringLiteral("content")).toString();
  data::Record record = data::Record::object();
  record["journal_id"] = journalId_;
  record["title"] = title.toStdString();
  record["content"] = content.toStdString();
  // Editing never changes when an entry was created.
  std::optional<std::string> createdAt;
  if (entry) {
    auto stored = entry->find("created_at");
    if (stored != entry->end() && stored->is_string()) createdAt = stored->get<std::string>();
  }
  record["created_at"] = createdAt.value_or(data::creationTimeText());
  const bool isNew = !entry.has_value();
  if (!isNew) record["id"] = recordId(*entry);

  auto saved = DatabaseHelper::instance().run([record, isNew](data::Database& db) -> qint64 {
    if (isNew) return data::insertEntry(db, record);
    data::updateEntry(db, record);
    return record["id"].get<qint64>();
  });
  QObject* context = writeContext();
  QPointer<JournalDetailScreen> screen(this);
  IdleGameState* shared = gameState_;
  whenDone(context, saved,
           [context, screen, shared, entry, isNew, title, content](const Outcome<qint64>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error saving entry: ", outcome.error.toStdString());
               if (!screen) return;
               screen->showMessage(QStringLiteral("Could not save the entry: ") + outcome.error);
               // The text is not lost: the editor opens again with it, to retry.
               screen->openEditorPage(entry, content, title);
               return;
             }
             if (isNew) awardXp(context, screen, shared, kEntryXp);
             if (!screen) return;
             screen->focusTarget_ = FocusTarget{Section::Entries, *outcome.value, 0};
             screen->_refreshData();
           });
}

void JournalDetailScreen::_showEntryOptions(const data::Record& entry, const QPoint& globalPos) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("entryOptions"));
  menu->addDestructiveRow(QStringLiteral("Delete Entry"),
                          [this, entry] { _confirmDeleteEntry(entry); });
  menu->popup(globalPos);
}

void JournalDetailScreen::_confirmDeleteEntry(const data::Record& entry) {
  const qint64 id = recordId(entry);
  auto* dialog =
      new ConfirmDeleteDialog(this, QStringLiteral("Delete Entry?"),
                              deleteQuestion(recordText(entry, "title"),
                                             QStringLiteral("? This action cannot be undone.")));
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  connect(dialog, &ConfirmDeleteDialog::confirmed, this, [this, id] {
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
  QPointer<TaskDialog> guard(dialog);
  connect(dialog, &TaskDialog::saveRequested, this, [this, guard, task](const QString& text) {
    data::Record record = data::Record::object();
    record["journal_id"] = journalId_;
    record["description"] = text.toStdString();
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
        if (guard) guard->saveButton()->setEnabled(true);
        return;
      }
      if (!guard) return;  // closed meanwhile: no reload
      closeDialog(guard);
      focusTarget_ = FocusTarget{Section::Tasks, *outcome.value, 0};
      _refreshData();
    });
  });
  dialog->openModal();
  dialog->field()->setFocus();
}

void JournalDetailScreen::_showTaskOptions(const data::Record& task, const QPoint& globalPos) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("taskOptions"));
  menu->addDestructiveRow(QStringLiteral("Delete Task"),
                          [this, task] { _confirmDeleteTask(task); });
  menu->popup(globalPos);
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

void JournalDetailScreen::setPendingCheck(qint64 taskId, std::optional<bool> checked) {
  for (JournalListsPane* pane : {desktopPane_, tasksPane_}) {
    if (!pane) continue;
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
  const bool earns = checked && !notedCompleted;
  data::Record copy = task;
  copy["is_completed"] = checked ? 1 : 0;
  QObject* context = writeContext();
  QPointer<JournalDetailScreen> screen(this);
  IdleGameState* shared = gameState_;
  whenDone(context, DatabaseHelper::instance().updateTask(copy),
           [context, screen, shared, id, earns](const Outcome<qint64>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error updating task: ", outcome.error.toStdString());
               if (!screen) return;
               screen->setPendingCheck(id, std::nullopt);
               screen->showMessage(QStringLiteral("Could not update the task: ") + outcome.error);
               return;
             }
             if (earns) {
               awardXp(context, screen, shared, kTaskXp);
               if (screen) screen->_completedTaskIds.insert(id);
             }
             if (!screen) return;
             screen->focusTarget_ = FocusTarget{Section::Tasks, id, 0};
             screen->_refreshData();
           });
}

// ---- Experience ----

void JournalDetailScreen::_addXp(qint64 amount) {
  awardXp(writeContext(), this, gameState_, amount);
}

void JournalDetailScreen::awardXp(QObject* context, QPointer<JournalDetailScreen> screen,
                                  IdleGameState* sharedModel, qint64 amount) {
  auto written = DatabaseHelper::instance().run(
      [amount](data::Database& db) { return addProfileXp(db, amount); });
  whenDone(context, written, [screen, sharedModel, amount](const Outcome<bool>& outcome) {
    if (!outcome.ok()) {
      logDiagnostic("Error saving experience: ", outcome.error.toStdString());
      if (screen)
        screen->showMessage(QStringLiteral("Could not save the experience: ") + outcome.error);
      return;
    }
    // Without a profile row the game still gets its experience.
    IdleGameState* model = sharedModel ? sharedModel : screen ? screen->_gameState : nullptr;
    if (model) model->addXp(amount);
  });
}

}  // namespace tallowmere
