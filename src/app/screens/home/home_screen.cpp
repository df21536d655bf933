#include "app/screens/home/home_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/main.h"
#include "app/screens/home/create_journal_dialog.h"
#include "app/screens/home/edit_tags_dialog.h"
#include "app/screens/home/journal_exchange_actions.h"
#include "app/screens/home/journal_item_delegate.h"
#include "app/screens/home/journal_list_model.h"
#include "app/screens/home/journal_list_view.h"
#include "app/screens/home/rename_journal_dialog.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/screens/record_values.h"
#include "app/screens/search/search_box.h"
#include "app/screens/search/search_result_opener.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/icons.h"
#include "app/widgets/options_menu.h"
#include "app/widgets/tag_selector.h"
#include "core/data/journal_store.h"
#include "core/data/tags_text.h"
#include "core/data/time_text.h"
#include "core/diagnostics.h"
#include "core/idle_game/game_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QStringList toQStringList(const std::vector<std::string>& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) out << QString::fromStdString(name);
  return out;
}

}  // namespace

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildLeftColumn());
  layout->addWidget(divider(Qt::Vertical, this));
  layout->addWidget(buildRightArea(), 1);
  exchange_ = new JournalExchangeActions(this);
  connect(exchange_, &JournalExchangeActions::imported, this, [this] { _refreshData(); });
  _loadGameState();
  _refreshData();
}

HomeScreen::~HomeScreen() {
  if (_gameState) {
    _gameState->removeListener(saveListener_);
    _saveGameState();  // queued on the store; not waited for here
  }
  // The panel and its scene hold references to the model: they go first.
  delete gamePanel_;
  gamePanel_ = nullptr;
}

void HomeScreen::showMessage(const QString& text) { MyApp::showMessage(this, text); }

void HomeScreen::_openJournal(const data::Record& journal) {
  // Journals open only once the one game model exists.
  if (!_gameState) return;
  MyApp* app = MyApp::of(this);
  if (!app) return;
  const qint64 id = recordId(journal);
  auto* page = new JournalDetailScreen(id, recordText(journal, "game_title"),
                                       recordText(journal, "tags"), _gameState.get());
  whenDone(this, app->navigator()->push(page), [this, id](const Outcome<QVariant>&) {
    focusJournalId_ = id;
    _refreshData();
  });
}

void HomeScreen::_exportSingleJournal(const data::Record& journal) {
  exchange_->exportSingleJournal(journal);
}

void HomeScreen::_exportJournalsByTagDialog() { exchange_->exportJournalsByTagDialog(); }

void HomeScreen::_importJournalsDialog() { exchange_->importJournalsDialog(); }

void HomeScreen::_loadGameState() {
  whenDone(this, DatabaseHelper::instance().getIdleGameState(),
           [this](const Outcome<std::optional<data::Record>>& outcome) {
             if (!outcome.ok()) {
               // No model: the game area keeps its indicator for this run.
               logDiagnostic("Error loading game: ", outcome.error.toStdString());
               return;
             }
             const std::optional<data::Record>& row = *outcome.value;
             std::unique_ptr<IdleGameState> model;
             if (row && row->contains("game_state") && (*row)["game_state"].is_string()) {
               // An unreadable save silently starts a new game; the next save
               // replaces it.
               const auto json =
                   nlohmann::json::parse((*row)["game_state"].get<std::string>(), nullptr, false);
               if (json.is_object()) {
                 try {
                   model = IdleGameState::fromJson(json);
                 } catch (const std::exception&) {
                   model.reset();
                 }
               }
             }
             if (!model) model = std::make_unique<IdleGameState>();
             _gameState = std::move(model);
             saveListener_ = _gameState->addListener([this] { _saveGameState(); });
             _gameLoaded = true;
             delete gameBusy_;
             gameBusy_ = nullptr;
             gamePanel_ = new IdleGameWidget(*_gameState, gameArea_->parentWidget());
             gameArea_->addWidget(gamePanel_);
             emit gameLoaded();
           });
}

void HomeScreen::_saveGameState() {
  if (!_gameState) return;
  data::Record record = data::Record::object();
  record["game_state"] = _gameState->toJson().dump();
  DatabaseHelper::instance().saveIdleGameState(record);
}

QWidget* HomeScreen::buildLeftColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("leftColumn"));
  column->setFixedWidth(500);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* logo = new QLabel(column);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setAlignment(Qt::AlignCenter);
  const QPixmap pixmap(QStringLiteral(":/assets/images/tallowmere-logo.png"));
  if (!pixmap.isNull()) {
    logo->setPixmap(pixmap);
  } else {
    logo->setText(QStringLiteral("TallowMere"));
    QFont font = logo->font();
    font.setPointSize(32);
    font.setBold(true);
    logo->setFont(font);
    logo->setStyleSheet(QStringLiteral("color: white; padding: 16px;"));
  }
  layout->addWidget(logo);
  layout->addWidget(divider(Qt::Horizontal, column));

  auto* gameArea = new QWidget(column);
  gameArea->setObjectName(QStringLiteral("gameArea"));
  gameArea_ = new QVBoxLayout(gameArea);
  gameArea_->setContentsMargins(0, 0, 0, 0);
  gameBusy_ = new BusyIndicator(gameArea);
  gameArea_->addWidget(gameBusy_, 0, Qt::AlignCenter);
  layout->addWidget(gameArea, 1);
  return column;
}

QWidget* HomeScreen::buildRightArea() {
  auto* area = new QWidget(this);
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QWidget(area);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(16, 12, 12, 12);
  auto* title = new QLabel(QStringLiteral("Your Journals"), header);
  QFont titleFont = title->font();
  titleFont.setPointSize(24);
  titleFont.setBold(true);
  title->setFont(titleFont);
  headerLayout->addWidget(title);
  headerLayout->addStretch(1);
  struct HeaderAction {
    const char* name;
    const char* tooltip;
    const char* icon;
    void (HomeScreen::*run)();
  };
  for (const HeaderAction& action :
       {HeaderAction{"exportByTagButton", "Export by Tag", icons::kExportByTag,
                     &HomeScreen::_exportJournalsByTagDialog},
        HeaderAction{"importButton", "Import Journals", icons::kImport,
                     &HomeScreen::_importJournalsDialog}}) {
    auto* button = new QToolButton(header);
    button->setObjectName(QString::fromLatin1(action.name));
    button->setToolTip(QString::fromLatin1(action.tooltip));
    button->setAccessibleName(QString::fromLatin1(action.tooltip));
    button->setIcon(icons::icon(action.icon, Qt::white));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    auto run = action.run;
    connect(button, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
    headerLayout->addWidget(button);
  }
  addButton_ = new QToolButton(header);
  addButton_->setObjectName(QStringLiteral("addJournalButton"));
  addButton_->setToolTip(QStringLiteral("Add Journal"));
  addButton_->setAccessibleName(QStringLiteral("Add Journal"));
  addButton_->setIcon(drawnIcons::plus(32, Qt::white));
  addButton_->setIconSize(QSize(32, 32));
  addButton_->setAutoRaise(true);
  addButton_->setShortcut(QKeySequence::New);
  connect(addButton_, &QToolButton::clicked, this, [this] { _showAddJournalDialog(); });
  headerLayout->addWidget(addButton_);
  // Made after the buttons, so that it comes after them in the focus chain.
  auto* searchBox = new SearchBox(header, area, this, header);
  connect(searchBox, &SearchBox::openRequested, this,
          [this](const search::SearchHit& hit, const QString& text) {
            openSearchResult(this, hit, text);
          });
  headerLayout->insertWidget(headerLayout->indexOf(title) + 2, searchBox);  // after the stretch
  layout->addWidget(header);
  layout->addWidget(divider(Qt::Horizontal, area));

  listArea_ = new QStackedWidget(area);
  auto* busyPage = new QWidget(listArea_);
  auto* busyLayout = new QVBoxLayout(busyPage);
  listBusy_ = new BusyIndicator(busyPage);
  busyLayout->addWidget(listBusy_, 0, Qt::AlignCenter);
  listArea_->addWidget(busyPage);

  errorLabel_ = new QLabel(listArea_);
  errorLabel_->setObjectName(QStringLiteral("listError"));
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLabel_->setMargin(24);
  listArea_->addWidget(errorLabel_);

  emptyLabel_ = new QLabel(QStringLiteral("No journals yet. Click + to create one!"), listArea_);
  emptyLabel_->setObjectName(QStringLiteral("listEmpty"));
  emptyLabel_->setAlignment(Qt::AlignCenter);
  emptyLabel_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px;"));
  listArea_->addWidget(emptyLabel_);

  list_ = new JournalListView(listArea_);
  list_->setObjectName(QStringLiteral("journalList"));
  model_ = new JournalListModel(list_);
  list_->setModel(model_);
  delegate_ = new JournalItemDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->setMouseTracking(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(200);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSpacing(0);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-top: 6px; }"));
  connect(list_, &JournalListView::optionsRequested, this,
          [this](const QModelIndex& index, const QPoint& at) {
            _showJournalOptions(model_->journal(index.row()), at);
          });
  connect(list_, &JournalListView::openRequested, this,
          [this](const QModelIndex& index) { _openJournal(model_->journal(index.row())); });
  listArea_->addWidget(list_);
  layout->addWidget(listArea_, 1);
  return area;
}

HomeScreen::ListState HomeScreen::listState() const {
  switch (listArea_->currentIndex()) {
    case 0:
      return ListState::Loading;
    case 1:
      return ListState::Error;
    case 2:
      return ListState::Empty;
    default:
      return ListState::Rows;
  }
}

QString HomeScreen::listMessage() const {
  switch (listState()) {
    case ListState::Error:
      return errorLabel_->text();
    case ListState::Empty:
      return emptyLabel_->text();
    default:
      return {};
  }
}

void HomeScreen::_refreshData() {
  _journalsFuture = DatabaseHelper::instance().getAllJournals();
  const quint64 serial = ++loadSerial_;
  listArea_->setCurrentIndex(0);
  whenDone(this, _journalsFuture, [this, serial](const Outcome<data::Records>& outcome) {
    if (serial != loadSerial_) return;  // a newer reload replaced this one
    if (outcome.ok()) {
      showJournals(*outcome.value);
    } else {
      showError(outcome.error);
    }
    emit journalsLoaded();
  });
}

void HomeScreen::showJournals(const data::Records& journals) {
  model_->setJournals(journals);
  listArea_->setCurrentIndex(journals.empty() ? 2 : 3);
  const qint64 focusId = std::exchange(focusJournalId_, 0);
  if (focusId == 0) return;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (recordId(model_->journal(row)) == focusId) {
      list_->setCurrentIndex(model_->index(row));
      list_->scrollTo(model_->index(row));
      break;
    }
  }
  list_->setFocus();
}

QListView* HomeScreen::journalList() const { return list_; }

void HomeScreen::showError(const QString& message) {
  errorLabel_->setText(QStringLiteral("Error: ") + message);
  listArea_->setCurrentIndex(1);
}

void HomeScreen::_showJournalOptions(const data::Record& journal, const QPoint& globalPos) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("journalOptions"));
  menu->addRow(QStringLiteral("Export Topic"), [this, journal] { _exportSingleJournal(journal); });
  menu->addRow(QStringLiteral("Rename Topic"),
               [this, journal] { _showRenameJournalDialog(journal); });
  menu->addRow(QStringLiteral("Edit Tags"), [this, journal] { _showEditTagsDialog(journal); });
  menu->addDestructiveRow(QStringLiteral("Delete Topic"),
                          [this, journal] { _confirmDeleteJournal(journal); });
  menu->popup(globalPos);
}

void HomeScreen::_showRenameJournalDialog(const data::Record& journal) {
  const QString current = recordText(journal, "game_title");
  const qint64 id = recordId(journal);
  auto* dialog = new RenameJournalDialog(this, current);
  QPointer<RenameJournalDialog> guard(dialog);
  connect(dialog, &RenameJournalDialog::saveRequested, this,
          [this, guard, current, id](const QString& title) {
            if (title.isEmpty() || title == current) {
              closeDialog(guard);
              return;
            }
            guard->saveButton()->setEnabled(false);
            auto future = DatabaseHelper::instance().run(
                [id, title = title.toStdString()](data::Database& db) {
                  return data::renameJournal(db, id, title);
                });
            whenDone(this, future, [this, guard](const Outcome<int64_t>& outcome) {
              if (!outcome.ok()) {
                logDiagnostic("Error renaming topic: ", outcome.error.toStdString());
                if (guard) guard->saveButton()->setEnabled(true);
                return;
              }
              if (guard) closeDialog(guard);
              _refreshData();
            });
          });
  dialog->openModal();
  dialog->titleField()->selectAll();
  dialog->titleField()->setFocus();
}

void HomeScreen::_confirmDeleteJournal(const data::Record& journal) {
  const qint64 id = recordId(journal);
  auto* dialog = new ConfirmDeleteDialog(
      this, QStringLiteral("Delete Topic?"),
      deleteQuestion(recordText(journal, "game_title"),
                     QStringLiteral("? This action cannot be undone and will delete all entries "
                                    "and tasks associated with this topic.")));
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  connect(dialog, &ConfirmDeleteDialog::confirmed, this, [this, id] {
    whenDone(this, DatabaseHelper::instance().deleteJournal(id),
             [this](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 logDiagnostic("Error deleting topic: ", outcome.error.toStdString());
                 return;
               }
               _refreshData();
             });
  });
  dialog->openModal();
}

void HomeScreen::_showAddJournalDialog() {
  // The known tag names come first; the dialog opens only when they arrive.
  whenDone(this, DatabaseHelper::instance().getAllTags(),
           [this](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             openAddJournalDialog(toQStringList(*outcome.value));
           });
}

void HomeScreen::openAddJournalDialog(const QStringList& knownTags) {
  auto* dialog = new CreateJournalDialog(this, knownTags);
  QPointer<CreateJournalDialog> guard(dialog);
  connect(dialog, &CreateJournalDialog::createRequested, this, [this, guard] {
    data::Record journal = data::Record::object();
    journal["game_title"] = guard->titleField()->text().toStdString();
    journal["created_at"] = data::creationTimeText();
    journal["tags"] = guard->tagsText().toStdString();
    guard->createButton()->setEnabled(false);
    whenDone(this, DatabaseHelper::instance().insertJournal(journal),
             [this, guard](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 logDiagnostic("Error creating journal: ", outcome.error.toStdString());
                 if (guard) guard->createButton()->setEnabled(true);
                 return;
               }
               if (guard) closeDialog(guard);
               _refreshData();
             });
  });
  dialog->openModal();
  dialog->titleField()->setFocus();
}

void HomeScreen::_showEditTagsDialog(const data::Record& journal) {
  const qint64 id = recordId(journal);
  const QString stored = recordText(journal, "tags");
  QStringList initial;
  for (const std::string& name : data::splitTags(stored.toStdString())) {
    initial << QString::fromStdString(name);
  }
  auto* dialog = new EditTagsDialog(this, initial, stored);
  QPointer<EditTagsDialog> guard(dialog);
  whenDone(dialog, DatabaseHelper::instance().getAllTags(),
           [guard](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             guard->selector()->setAvailableTags(toQStringList(*outcome.value));
           });
  connect(dialog, &EditTagsDialog::saveRequested, this, [this, guard, stored, id] {
    const QString text = guard->tagsText();
    if (text == stored) {
      closeDialog(guard);
      return;
    }
    guard->saveButton()->setEnabled(false);
    auto future =
        DatabaseHelper::instance().run([id, tags = text.toStdString()](data::Database& db) {
          return data::updateJournalTags(db, id, tags);
        });
    whenDone(this, future, [this, guard](const Outcome<int64_t>& outcome) {
      if (!outcome.ok()) {
        logDiagnostic("Error updating tags: ", outcome.error.toStdString());
        if (guard) guard->saveButton()->setEnabled(true);
        return;
      }
      if (guard) closeDialog(guard);
      _refreshData();
    });
  });
  dialog->openModal();
  dialog->selector()->inputField()->setFocus();
}

}  // namespace tallowmere
