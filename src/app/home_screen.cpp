/*
 * Builds the start screen, with the idle game on the left and the journal list on the right, and
 * runs the dialogs that change journals. Work on the database and on files is asynchronous: a
 * method starts a request, and a whenDone callback on the screen or dialog carries on with the
 * outcome. Changes to journals end in _refreshData, which reloads the list instead of patching it.
 * The list area is a stack of four pages whose index is the list's state. The game model is owned
 * here, and the game panel refers to it.
 */
#include "app/home_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/exchange_files.h"
#include "app/main.h"
#include "app/platform/platform_services.h"
#include "app/widgets/icons.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/journal_list.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/tag_selector.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "core/data/tags_text.h"
#include "core/data/time_text.h"
#include "core/diagnostics.h"
#include "core/idle_game/game_state.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {


// Gives 0 for a record without a whole-number id.
qint64 idOf(const data::Record& record) {
  auto it = record.find("id");
  return it != record.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setStyleSheet(QStringLiteral("color: #424242; background: #424242;"));
  // Fixing the size sets minimum and maximum alike, so the long side would demand the largest
  // width or height Qt knows. The branches below set its minimum back to 0; only the thickness of
  // 1 stays fixed.
  line->setFixedSize(orientation == Qt::Horizontal ? QSize(QWIDGETSIZE_MAX, 1) : QSize(1, QWIDGETSIZE_MAX));
  if (orientation == Qt::Horizontal) {
    line->setMinimumWidth(0);
    line->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    line->setMinimumHeight(0);
    line->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  return line;
}

QIcon plusIcon(int size, const QColor& color) {
  // Twice the pixels at a ratio of 2, so the drawing below uses logical units and stays sharp on
  // dense screens. For size 32 the pixmap has 64 pixels a side, the pen is 4 wide and the strokes
  // run from 6.4 to 25.6.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, size / 8.0, Qt::SolidLine, Qt::RoundCap));
  const double m = size * 0.2;
  p.drawLine(QPointF(size / 2.0, m), QPointF(size / 2.0, size - m));
  p.drawLine(QPointF(m, size / 2.0), QPointF(size - m, size / 2.0));
  return QIcon(pixmap);
}

QIcon trashIcon(const QColor& color) {
  // 32 pixels at a ratio of 2 give a grid of 16 x 16 units for the coordinates below.
  QPixmap pixmap(32, 32);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.5));
  p.drawLine(QPointF(3, 4), QPointF(13, 4));
  p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
  p.drawRoundedRect(QRectF(4.5, 5.5, 7, 8.5), 1, 1);
  p.drawLine(QPointF(7, 7.5), QPointF(7, 12));
  p.drawLine(QPointF(9, 7.5), QPointF(9, 12));
  return QIcon(pixmap);
}

QStringList toQStringList(const std::vector<std::string>& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) out << QString::fromStdString(name);
  return out;
}

// A menu that draws actions flagged "destructive" in red.
class OptionsMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  // The flag is read whenever a row's style is asked for, so it may be set after the action was
  // added. The colours change in this row's option alone; the other rows keep the menu's palette.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    if (action->property("destructive").toBool()) {
      const QColor red(0xEF, 0x53, 0x50);
      option->palette.setColor(QPalette::Text, red);
      option->palette.setColor(QPalette::WindowText, red);
      option->palette.setColor(QPalette::ButtonText, red);
      option->palette.setColor(QPalette::HighlightedText, red.lighter(130));
    }
  }
};

// The journal list: right-click and the menu key open the options too.
class JournalListView : public QListView {
 public:
  // Receives the row and a point in screen coordinates; left unset, the view opens nothing.
  std::function<void(const QModelIndex&, const QPoint&)> onOptions;
  using QListView::QListView;

 protected:
  // A right-click means the row under the pointer, which need not be the current one. The menu key
  // has no pointer position, so it takes the current row and opens at the middle of it. An empty
  // area, or no current row, gives an invalid index and no menu.
  void contextMenuEvent(QContextMenuEvent* event) override {
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid() && onOptions) {
      const QPoint at = event->reason() == QContextMenuEvent::Mouse
                            ? event->globalPos()
                            : viewport()->mapToGlobal(visualRect(index).center());
      onOptions(index, at);
    }
  }
};

}  // namespace

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Both columns have to exist before the loads below: _refreshData switches the pages of the list
  // area, and the game's callback fills the game area.
  layout->addWidget(buildLeftColumn());
  layout->addWidget(divider(Qt::Vertical, this));
  layout->addWidget(buildRightArea(), 1);
  _loadGameState();
  _refreshData();
}

// Members are destroyed before the QWidget base deletes its children. Left to the base, the game
// panel would outlive the model it refers to, so it is deleted by hand while the model still
// exists. The listener goes first, so nothing calls back into a half-destroyed screen.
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

// Runs as a chain: the text is made on the database, then a file is chosen, then written. A
// failure or a dismissed file dialog ends the chain with a message. The record is captured by
// value because the caller's one may be gone when the steps run.
void HomeScreen::_exportSingleJournal(const data::Record& journal) {
  auto future = DatabaseHelper::instance().run(
      [journal](data::Database& db) { return data::exportJournal(db, journal); });
  whenDone(this, future, [this, journal](const Outcome<std::string>& outcome) {
    if (!outcome.ok()) {
      showMessage(QStringLiteral("Export failed: ") + outcome.error);
      return;
    }
    auto it = journal.find("game_title");
    const QString title = it != journal.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                 : QString();
    // A missing or non-text title is passed on as a null pointer, an empty title as a pointer to
    // an empty string, so the two stay distinguishable when the file name is made.
    const bool absent = it == journal.end() || !it->is_string();
    const QString name = singleExportFileName(absent ? nullptr : &title, QDateTime::currentMSecsSinceEpoch());
    const std::string text = *outcome.value;
    whenDone(this, PlatformServices::instance().fileDialogs().saveFile(QStringLiteral("Save Exported Journal"), name),
             [this, text](const Outcome<std::optional<QString>>& chosen) {
               // A failing file dialog and one the user dismissed are treated alike.
               if (!chosen.ok() || !*chosen.value) {
                 showMessage(QStringLiteral("Export cancelled."));
                 return;
               }
               // The first star opens the outcome, the second the optional path inside it; both
               // were checked above.
               const QString path = **chosen.value;
               whenDone(this, writeFileText(path, text), [this, path](const Outcome<void>& written) {
                 showMessage(written.ok() ? QStringLiteral("Exported to ") + path
                                          : QStringLiteral("Export failed: ") + written.error);
               });
             });
  });
}

void HomeScreen::_exportJournalsByTagDialog() {
  // The tags are fetched first so that the dialog opens with its choices complete. If that fails,
  // no dialog opens and the error goes to the diagnostics.
  whenDone(this, DatabaseHelper::instance().getAllTags(),
           [this](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             openExportByTagDialog(toQStringList(*outcome.value));
           });
}

void HomeScreen::openExportByTagDialog(const QStringList& tags) {
  auto* dialog = new ModalDialog(this, QStringLiteral("Export Journals by Tag"), true);
  dialog->setObjectName(QStringLiteral("exportByTagDialog"));
  auto* choice = new QComboBox(dialog);
  choice->setObjectName(QStringLiteral("tagChoice"));
  choice->addItems(tags);
  choice->setPlaceholderText(QStringLiteral("Select a tag"));
  // Filling a combo box selects its first entry; clearing the selection shows the placeholder and
  // makes the user pick a tag.
  choice->setCurrentIndex(-1);
  choice->setMinimumWidth(320);
  dialog->content()->addWidget(choice);
  auto* cancel = dialog->addButton(QStringLiteral("Cancel"));
  auto* exportButton = dialog->addButton(QStringLiteral("Export"), true);
  exportButton->setObjectName(QStringLiteral("exportButton"));
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  // Export and file dialog finish later, when this dialog may already be closed and deleted; the
  // guard then reads as null.
  QPointer<ModalDialog> guard(dialog);
  connect(exportButton, &QPushButton::clicked, dialog, [this, guard, choice, exportButton] {
    const QString tag = choice->currentIndex() >= 0 ? choice->currentText() : QString();
    if (tag.isEmpty()) return;
    // Keeps a second click from starting another export. It is not enabled again, since each way
    // the chain ends closes the dialog.
    exportButton->setEnabled(false);
    whenDone(this, DatabaseHelper::instance().exportJournalsByTag(tag.toStdString()),
             [this, guard, tag, exportButton](const Outcome<std::string>& outcome) {
               // The common end of the chain: closes the dialog if it is still there, and shows
               // the message either way.
               auto finish = [this, guard](const QString& message) {
                 if (guard) closeDialog(guard);
                 showMessage(message);
               };
               if (!outcome.ok()) {
                 finish(QStringLiteral("Export failed: ") + outcome.error);
                 return;
               }
               // An empty text means that no journal carries the tag, so no file is offered for
               // saving.
               if (outcome.value->empty()) {
                 finish(QStringLiteral("No journals found for that tag."));
                 return;
               }
               const std::string text = *outcome.value;
               const QString name = tagExportFileName(tag, QDateTime::currentMSecsSinceEpoch());
               whenDone(this,
                        PlatformServices::instance().fileDialogs().saveFile(QStringLiteral("Save Exported Journals"),
                                                                            name),
                        [this, text, finish](const Outcome<std::optional<QString>>& chosen) {
                          if (!chosen.ok() || !*chosen.value) {
                            finish(QStringLiteral("Export cancelled."));
                            return;
                          }
                          const QString path = **chosen.value;
                          whenDone(this, writeFileText(path, text), [path, finish](const Outcome<void>& written) {
                            finish(written.ok() ? QStringLiteral("Exported to ") + path
                                                : QStringLiteral("Export failed: ") + written.error);
                          });
                        });
             });
  });
  dialog->openModal();
  choice->setFocus();
}

// Chooses a file, reads it, then imports its text. The list is reloaded only after a successful
// import; the other ends leave it as it was and show a message.
void HomeScreen::_importJournalsDialog() {
  whenDone(this, PlatformServices::instance().fileDialogs().openFile({QStringLiteral("json")}),
           [this](const Outcome<std::optional<QString>>& chosen) {
             // An empty path counts as cancelled too.
             if (!chosen.ok() || !*chosen.value || (*chosen.value)->isEmpty()) {
               showMessage(QStringLiteral("Import cancelled."));
               return;
             }
             const QString path = **chosen.value;
             whenDone(this, readFileText(path), [this, path](const Outcome<std::string>& read) {
               if (!read.ok()) {
                 showMessage(QStringLiteral("Import failed: ") + read.error);
                 return;
               }
               whenDone(this, DatabaseHelper::instance().importJournalsFromJson(*read.value),
                        [this, path](const Outcome<void>& imported) {
                          if (!imported.ok()) {
                            showMessage(QStringLiteral("Import failed: ") + imported.error);
                            return;
                          }
                          _refreshData();
                          showMessage(QStringLiteral("Import successful from ") + path);
                        });
             });
           });
}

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
             // Without a row, or with a state that is not text, the model stays null and a new
             // game is made below.
             if (row && row->contains("game_state") && (*row)["game_state"].is_string()) {
               // An unreadable save silently starts a new game; the next save
               // replaces it.
               const auto json = nlohmann::json::parse((*row)["game_state"].get<std::string>(), nullptr, false);
               // Parsing with exceptions off turns broken text into a discarded value, which is
               // not an object. Well-formed text with unsuitable contents can still make fromJson
               // throw. Both cases leave the model null.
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
             // Added after the stored state has been read, so restoring it does not itself cause a
             // save. The handle is kept for the destructor, which removes the listener.
             saveListener_ = _gameState->addListener([this] { _saveGameState(); });
             _gameLoaded = true;
             // The indicator leaves the layout by being deleted, and the panel takes its place.
             // The pointer is cleared so that it does not dangle.
             delete gameBusy_;
             gameBusy_ = nullptr;
             // The panel keeps a reference to the model, so the model must not be replaced while
             // the panel exists.
             gamePanel_ = new IdleGameWidget(*_gameState, gameArea_->parentWidget());
             gameArea_->addWidget(gamePanel_);
             emit gameLoaded();
           });
}

void HomeScreen::_saveGameState() {
  // Without a loaded model nothing is written, so a failed load does not overwrite the stored
  // game.
  if (!_gameState) return;
  data::Record record = data::Record::object();
  // The whole state is stored as one JSON text under a single key, the one _loadGameState reads
  // back.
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
  // If the picture cannot be loaded, the name is set as large bold text instead of leaving a gap.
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
  // The layout is kept rather than the widget, because the loaded game swaps the indicator for its
  // panel here.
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
  // One row for each plain header button, with the method it runs. The add button is built
  // separately since it has its own icon, size and shortcut.
  struct HeaderAction {
    const char* name;
    const char* tooltip;
    const char* icon;
    void (HomeScreen::*run)();
  };
  for (const HeaderAction& action :
       {HeaderAction{"exportByTagButton", "Export by Tag", icons::kExportByTag, &HomeScreen::_exportJournalsByTagDialog},
        HeaderAction{"importButton", "Import Journals", icons::kImport, &HomeScreen::_importJournalsDialog}}) {
    auto* button = new QToolButton(header);
    button->setObjectName(QString::fromLatin1(action.name));
    button->setToolTip(QString::fromLatin1(action.tooltip));
    button->setAccessibleName(QString::fromLatin1(action.tooltip));
    button->setIcon(icons::icon(action.icon, Qt::white));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    // Copied out because the action belongs to a temporary list that is gone after the loop, while
    // the click handler lives on.
    auto run = action.run;
    connect(button, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
    headerLayout->addWidget(button);
  }
  addButton_ = new QToolButton(header);
  addButton_->setObjectName(QStringLiteral("addJournalButton"));
  addButton_->setToolTip(QStringLiteral("Add Journal"));
  addButton_->setAccessibleName(QStringLiteral("Add Journal"));
  addButton_->setIcon(plusIcon(32, Qt::white));
  addButton_->setIconSize(QSize(32, 32));
  addButton_->setAutoRaise(true);
  // The platform's usual key for "New" presses the button as well.
  addButton_->setShortcut(QKeySequence::New);
  connect(addButton_, &QToolButton::clicked, this, [this] { _showAddJournalDialog(); });
  headerLayout->addWidget(addButton_);
  layout->addWidget(header);
  layout->addWidget(divider(Qt::Horizontal, area));

  // The order in which pages are added is their meaning: 0 loading, 1 error, 2 empty, 3 rows.
  // listState, _refreshData, showJournals and showError use these numbers, so a new page must go
  // at the end or they must change together.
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
  // Error texts may contain angle brackets; as plain text they appear literally instead of being
  // taken for markup.
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLabel_->setMargin(24);
  listArea_->addWidget(errorLabel_);

  emptyLabel_ = new QLabel(QStringLiteral("No journals yet. Click + to create one!"), listArea_);
  emptyLabel_->setObjectName(QStringLiteral("listEmpty"));
  emptyLabel_->setAlignment(Qt::AlignCenter);
  emptyLabel_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px;"));
  listArea_->addWidget(emptyLabel_);

  // The local pointer keeps the concrete type, which is needed further down to set onOptions.
  auto* list = new JournalListView(listArea_);
  list_ = list;
  list_->setObjectName(QStringLiteral("journalList"));
  model_ = new JournalListModel(list_);
  list_->setModel(model_);
  delegate_ = new JournalItemDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->setMouseTracking(true);
  list_->setResizeMode(QListView::Adjust);
  // Rows are laid out 200 at a time with events handled in between, so a list of 1000 journals
  // takes five passes and does not block the window for the whole of it.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(200);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSpacing(0);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-top: 6px; }"));
  // Right-click and the menu key arrive here, the delegate's moreClicked signal just below; both
  // end in the same menu. The record is looked up by row at that moment.
  list->onOptions = [this](const QModelIndex& index, const QPoint& at) {
    _showJournalOptions(model_->journal(index.row()), at);
  };
  connect(delegate_, &JournalItemDelegate::moreClicked, this,
          [this](const QModelIndex& index, const QPoint& at) {
            _showJournalOptions(model_->journal(index.row()), at);
          });
  listArea_->addWidget(list_);
  layout->addWidget(listArea_, 1);
  return area;
}

// The visible page is the only record of the state, so the two cannot drift apart.
HomeScreen::ListState HomeScreen::listState() const {
  switch (listArea_->currentIndex()) {
    case 0: return ListState::Loading;
    case 1: return ListState::Error;
    case 2: return ListState::Empty;
    default: return ListState::Rows;
  }
}

// Loading and rows have no message and give an empty string.
QString HomeScreen::listMessage() const {
  switch (listState()) {
    case ListState::Error: return errorLabel_->text();
    case ListState::Empty: return emptyLabel_->text();
    default: return {};
  }
}

void HomeScreen::_refreshData() {
  _journalsFuture = DatabaseHelper::instance().getAllJournals();
  // Numbers the reloads so that a late answer can be recognised: if reload 4 starts while 3 is
  // still running, the answer to 3 finds loadSerial_ at 4 and is dropped.
  const quint64 serial = ++loadSerial_;
  listArea_->setCurrentIndex(0);
  whenDone(this, _journalsFuture, [this, serial](const Outcome<data::Records>& outcome) {
    // Leaves before the signal too, so journalsLoaded is emitted only for the newest reload, after
    // its rows or its error are in place.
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
  // The rows are set before the page is switched, so the list does not come up with its former
  // contents.
  listArea_->setCurrentIndex(journals.empty() ? 2 : 3);
}

void HomeScreen::showError(const QString& message) {
  errorLabel_->setText(QStringLiteral("Error: ") + message);
  listArea_->setCurrentIndex(1);
}

void HomeScreen::_showJournalOptions(const data::Record& journal, const QPoint& globalPos) {
  // Made anew for each request and deleted when it closes, so no menu is carried from one journal
  // to another.
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("journalOptions"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Each row closes the menu first, then starts its action.
  auto addRow = [this, menu, journal](const QString& text, auto action) {
    QAction* row = menu->addAction(text);
    connect(row, &QAction::triggered, this, [this, journal, action] {
      // Queued, so the action starts from the event loop once the menu has finished handling the
      // click, and a dialog does not open from inside it. The journal is captured by value: a
      // reload meanwhile may replace the record in the model.
      QMetaObject::invokeMethod(this, [this, journal, action] { (this->*action)(journal); },
                                Qt::QueuedConnection);
    });
    return row;
  };
  addRow(QStringLiteral("Export Topic"), &HomeScreen::_exportSingleJournal);
  addRow(QStringLiteral("Rename Topic"), &HomeScreen::_showRenameJournalDialog);
  addRow(QStringLiteral("Edit Tags"), &HomeScreen::_showEditTagsDialog);
  QAction* remove = addRow(QStringLiteral("Delete Topic"), &HomeScreen::_confirmDeleteJournal);
  // Read by OptionsMenu when it draws the row, so it can be set after the row was added.
  remove->setProperty("destructive", true);
  remove->setIcon(trashIcon(QColor(0xEF, 0x53, 0x50)));
  menu->popup(globalPos);
}

void HomeScreen::_showRenameJournalDialog(const data::Record& journal) {
  const QString current = recordText(journal, "game_title");
  // The dialog works with the id and the title as they were when it opened; a reload behind it
  // changes neither.
  const qint64 id = idOf(journal);
  auto* dialog = new ModalDialog(this, QStringLiteral("Rename Topic"), true);
  dialog->setObjectName(QStringLiteral("renameDialog"));
  auto* field = new QLineEdit(current, dialog);
  field->setObjectName(QStringLiteral("titleField"));
  field->setPlaceholderText(QStringLiteral("New topic name"));
  field->setMinimumWidth(360);
  dialog->content()->addWidget(field);
  auto* cancel = dialog->addButton(QStringLiteral("Cancel"));
  auto* save = dialog->addButton(QStringLiteral("Save"), true);
  save->setObjectName(QStringLiteral("saveButton"));
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  QPointer<ModalDialog> guard(dialog);
  connect(save, &QPushButton::clicked, dialog, [this, dialog, guard, field, save, current, id] {
    const QString title = field->text().trimmed();
    // An empty or unchanged title closes the dialog without a write or a reload. Because the text
    // is trimmed first, "Chess " for "Chess" counts as unchanged.
    if (title.isEmpty() || title == current) {
      closeDialog(dialog);
      return;
    }
    // Blocks a second write while the first is under way.
    save->setEnabled(false);
    auto future = DatabaseHelper::instance().run([id, title = title.toStdString()](data::Database& db) {
      return data::renameJournal(db, id, title);
    });
    whenDone(this, future, [this, guard, save](const Outcome<int64_t>& outcome) {
      if (!outcome.ok()) {
        logDiagnostic("Error renaming topic: ", outcome.error.toStdString());
        // The button belongs to the dialog, so the dialog's guard vouches for both. After a
        // failure the dialog stays open with the typed title, ready for another try.
        if (guard) save->setEnabled(true);
        return;
      }
      // The dialog may have been closed while the write ran; the list is reloaded in either case
      // because the title has changed.
      if (guard) closeDialog(guard);
      _refreshData();
    });
  });
  dialog->openModal();
  // With the old title selected, typing replaces it at once.
  field->selectAll();
  field->setFocus();
}

void HomeScreen::_confirmDeleteJournal(const data::Record& journal) {
  const qint64 id = idOf(journal);
  auto* dialog = new ModalDialog(this, QStringLiteral("Delete Topic?"), true);
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  auto* text = new QLabel(QStringLiteral("Are you sure you want to delete \"") +
                              recordText(journal, "game_title") +
                              QStringLiteral("\"? This action cannot be undone and will delete all "
                                             "entries and tasks associated with this topic."),
                          dialog);
  text->setObjectName(QStringLiteral("deleteText"));
  text->setWordWrap(true);
  // The title comes from the user and may look like markup; plain text shows it as typed.
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(400);
  dialog->content()->addWidget(text);
  // The flag that the other dialogs here give to their confirming button goes to Cancel, not to
  // Delete.
  auto* cancel = dialog->addButton(QStringLiteral("Cancel"), true);
  auto* remove = dialog->addButton(QStringLiteral("Delete"));
  remove->setObjectName(QStringLiteral("deleteButton"));
  makeDestructive(remove);
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  connect(remove, &QPushButton::clicked, dialog, [this, dialog, id] {
    // Closed before the delete starts, so the callback touches nothing of the dialog and needs no
    // guard. If the delete fails, the error is logged and the row stays in the list.
    closeDialog(dialog);
    whenDone(this, DatabaseHelper::instance().deleteJournal(id), [this](const Outcome<qint64>& outcome) {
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
             // Without the tag names no dialog opens, unlike _showEditTagsDialog, which opens at
             // once and fills the names in later.
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             openAddJournalDialog(toQStringList(*outcome.value));
           });
}

void HomeScreen::openAddJournalDialog(const QStringList& knownTags) {
  auto* dialog = new ModalDialog(this, QStringLiteral("Create New Journal"), false);
  dialog->setObjectName(QStringLiteral("createDialog"));
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->addWidget(new QLabel(QStringLiteral("What topic are you working on?"), body));
  auto* field = new QLineEdit(body);
  field->setObjectName(QStringLiteral("titleField"));
  field->setPlaceholderText(QStringLiteral("Topic Title"));
  bodyLayout->addWidget(field);
  // Shared between the selector, which writes the joined names on a change, and the Create
  // handler, which reads them; both run after this method has returned. Choosing "RPG" and "Indie"
  // gives "RPG, Indie".
  auto tagsText = std::make_shared<QString>();
  bodyLayout->addSpacing(16);
  bodyLayout->addWidget(new QLabel(QStringLiteral("Select game tags (or add new):"), body));
  auto* selector = new TagSelector(
      knownTags, {}, [tagsText](const QStringList& names) { *tagsText = names.join(QStringLiteral(", ")); },
      QStringLiteral("Add a tag"), body);
  bodyLayout->addWidget(selector);
  bodyLayout->addStretch(1);
  // Title and tags scroll together inside the dialog, so a long set of tags does not push the
  // buttons away.
  scroll->setWidget(body);
  scroll->setMinimumSize(460, 280);
  dialog->content()->addWidget(scroll);

  auto* cancel = dialog->addButton(QStringLiteral("Cancel"));
  auto* create = dialog->addButton(QStringLiteral("Create"), true);
  create->setObjectName(QStringLiteral("createButton"));
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  QPointer<ModalDialog> guard(dialog);
  connect(create, &QPushButton::clicked, dialog, [this, guard, field, create, tagsText] {
    // The title is stored exactly as typed; only an empty field is refused.
    if (field->text().isEmpty()) return;
    data::Record journal = data::Record::object();
    journal["game_title"] = field->text().toStdString();
    // Taken at the click on Create, not when the dialog opened.
    journal["created_at"] = data::creationTimeText();
    journal["tags"] = tagsText->trimmed().toStdString();
    // A double click would otherwise insert the journal twice.
    create->setEnabled(false);
    whenDone(this, DatabaseHelper::instance().insertJournal(journal),
             [this, guard, create](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 logDiagnostic("Error creating journal: ", outcome.error.toStdString());
                 // Title and tags are still in the dialog, so creating can be tried again.
                 if (guard) create->setEnabled(true);
                 return;
               }
               if (guard) closeDialog(guard);
               _refreshData();
             });
  });
  dialog->openModal();
  field->setFocus();
}

void HomeScreen::_showEditTagsDialog(const data::Record& journal) {
  const qint64 id = idOf(journal);
  const QString stored = recordText(journal, "tags");
  // Starts as the stored text, so that saving without touching the selector compares equal below
  // and writes nothing.
  auto tagsText = std::make_shared<QString>(stored);
  QStringList initial;
  // The stored text is one string of names; the selector needs them singly and hands them back as
  // a list, which is joined again on a change.
  for (const std::string& name : data::splitTags(stored.toStdString())) initial << QString::fromStdString(name);

  auto* dialog = new ModalDialog(this, QStringLiteral("Edit Tags"), true);
  dialog->setObjectName(QStringLiteral("editTagsDialog"));
  // Known names are requested as the content is built; until they arrive
  // the selector offers none.
  auto* selector = new TagSelector(
      {}, initial, [tagsText](const QStringList& names) { *tagsText = names.join(QStringLiteral(", ")); },
      QStringLiteral("Add a tag"), dialog);
  selector->setMinimumWidth(420);
  dialog->content()->addWidget(selector);
  dialog->content()->addStretch(1);
  QPointer<TagSelector> selectorGuard(selector);
  // Bound to the dialog rather than to the screen, since the names are of use only while it
  // exists. If they cannot be loaded, the dialog still works with the journal's own tags and newly
  // typed ones.
  whenDone(dialog, DatabaseHelper::instance().getAllTags(),
           [selectorGuard](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             if (selectorGuard) selectorGuard->setAvailableTags(toQStringList(*outcome.value));
           });

  auto* cancel = dialog->addButton(QStringLiteral("Cancel"));
  auto* save = dialog->addButton(QStringLiteral("Save"), true);
  save->setObjectName(QStringLiteral("saveButton"));
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  QPointer<ModalDialog> guard(dialog);
  connect(save, &QPushButton::clicked, dialog, [this, dialog, guard, save, tagsText, stored, id] {
    const QString text = tagsText->trimmed();
    // Compares the trimmed text with the stored one as it is, so a stored value with outer spaces
    // counts as changed and is written back without them.
    if (text == stored) {
      closeDialog(dialog);
      return;
    }
    save->setEnabled(false);
    auto future = DatabaseHelper::instance().run([id, tags = text.toStdString()](data::Database& db) {
      return data::updateJournalTags(db, id, tags);
    });
    whenDone(this, future, [this, guard, save](const Outcome<int64_t>& outcome) {
      if (!outcome.ok()) {
        logDiagnostic("Error updating tags: ", outcome.error.toStdString());
        // The selected tags are kept, so saving can be tried again.
        if (guard) save->setEnabled(true);
        return;
      }
      if (guard) closeDialog(guard);
      _refreshData();
    });
  });
  dialog->openModal();
  // The cursor goes to the selector's input, so a tag can be typed straight away.
  selector->inputField()->setFocus();
}

}  // namespace tallowmere
