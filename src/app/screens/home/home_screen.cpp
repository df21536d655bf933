/*
 * Puts the home screen together: the logo and the game on the left, the journal list with its
 * header on the right. The game and the list load independently: GameSession signals swap the busy
 * indicator for the game panel or an error text, while _refreshData() fetches the journals and
 * turns the pages of listArea_. Opening a journal, importing and restoring a backup all end in
 * another _refreshData(). The game panel refers to the session's hero, so it must be deleted
 * before that hero goes.
 */
#include "app/screens/home/home_screen.h"

#include "app/async.h"
#include "app/data/backup_service.h"
#include "app/data/database_helper.h"
#include "app/export/journal_document_exports.h"
#include "app/idle_game/game_session.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/screens/backups/backups_dialog.h"
#include "app/screens/backups/damage_banner.h"
#include "app/screens/backups/home_menu_button.h"
#include "app/screens/calendar/calendar_hookup.h"
#include "app/screens/home/first_paint_log.h"
#include "app/screens/home/home_layout.h"
#include "app/screens/home/journal_exchange_actions.h"
#include "app/screens/home/journal_item_delegate.h"
#include "app/screens/home/journal_list_model.h"
#include "app/screens/home/journal_list_view.h"
#include "app/screens/journal/journal_detail_screen.h"
#include "app/data/record_values.h"
#include "app/screens/search/search_box.h"
#include "app/screens/search/search_result_opener.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/enter_presses.h"
#include "app/widgets/icons.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/tab_order.h"
#include "core/diagnostics.h"
#include "core/idle_game/game_state.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Side by side, or in tabs on narrow windows. Built left to right: the Tab
  // order follows the order of making.
  leftColumn_ = buildLeftColumn();
  rightArea_ = buildRightArea();
  layout->addWidget(new HomeLayout(leftColumn_, rightArea_, this));
  // The store says at its first open whether it can write at all.
  StoreStatus& status = DatabaseHelper::instance().status();
  // The signal tells only of later changes, so the present reason is also shown once by hand.
  connect(&status, &StoreStatus::readOnlyReasonChanged, this, &HomeScreen::showReadOnlyReason);
  showReadOnlyReason(status.readOnlyReason());
  exchange_ = new JournalExchangeActions(this);
  connect(exchange_, &JournalExchangeActions::imported, this, [this] {
    BackupService::instance().backupNow();
    _refreshData();
  });
  documentExports_ = new exporting::JournalDocumentExports(this);
  game_ = new GameSession(this);
  connect(game_, &GameSession::loaded, this, &HomeScreen::showGame);
  connect(game_, &GameSession::loadFailed, this, &HomeScreen::showGameLoadError);
  connect(game_, &GameSession::heroGoing, this, &HomeScreen::dropGamePanel);
  // Called after the connections above, so that no result of the load can be missed.
  game_->load();
  _refreshData();
  CalendarHookup::install(this);
}

// Both are deleted by hand because Qt would delete the child objects only in the base class's
// destructor, in an order that does not put the panel before the session.
HomeScreen::~HomeScreen() {
  // The panel and its scene hold references to the hero: they go first.
  dropGamePanel();
  // The session saves the last state as it goes.
  delete game_;
}

void HomeScreen::showMessage(const QString& text) { MessageBar::showFrom(this, text); }

// An empty reason means the store can be written, and hides the banner.
void HomeScreen::showReadOnlyReason(const QString& reason) {
  readOnlyBanner_->setText(reason);
  readOnlyBanner_->setVisible(!reason.isEmpty());
}

void HomeScreen::_openJournal(const data::Record& journal) {
  // Journals open only once the one game model exists.
  if (!game_->hero()) return;
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  const qint64 id = recordId(journal);
  auto* page = new JournalDetailScreen(id, recordText(journal, "game_title"),
                                       recordText(journal, "tags"), game_);
  // Keeps only the id, since the record is a reference that may not outlive this call. When the
  // page's outcome arrives, the reload picks up focusJournalId_ and returns the user to the same
  // journal.
  whenDone(this, navigator->push(page), [this, id](const Outcome<QVariant>&) {
    focusJournalId_ = id;
    _refreshData();
  });
}

void HomeScreen::_exportSingleJournal(const data::Record& journal) {
  exchange_->exportSingleJournal(journal);
}

void HomeScreen::_exportJournalsByTagDialog() { exchange_->exportJournalsByTagDialog(); }

void HomeScreen::_importJournalsDialog() { exchange_->importJournalsDialog(); }

IdleGameState* HomeScreen::gameState() const { return game_->hero(); }

// Runs after the first load and again after a restore. It clears whatever stood in the game area,
// the busy indicator or an error, and deleting a null pointer does nothing, so neither has to be
// there.
void HomeScreen::showGame() {
  delete gameBusy_;
  gameBusy_ = nullptr;
  delete gameError_;
  gameError_ = nullptr;
  // Takes the hero by reference, which is why heroGoing is connected to dropGamePanel().
  gamePanel_ = new IdleGameWidget(*game_->hero(), gameArea_->parentWidget());
  gameArea_->addWidget(gamePanel_);
  // The panel came last; Tab still reads the left column first.
  orderTabStops({leftColumn_, rightArea_});
  emit gameLoaded();
}

void HomeScreen::dropGamePanel() {
  // The pointer is cleared as well, because the destructor calls this again, perhaps after
  // heroGoing has already removed the panel.
  delete gamePanel_;
  gamePanel_ = nullptr;
}

void HomeScreen::showGameLoadError(const QString& error) {
  delete gameBusy_;
  gameBusy_ = nullptr;
  gameError_ = new QLabel(QStringLiteral("The game could not be loaded: ") + error,
                          gameArea_->parentWidget());
  gameError_->setObjectName(QStringLiteral("gameLoadError"));
  // Plain text keeps characters such as < in the error from being read as markup.
  gameError_->setTextFormat(Qt::PlainText);
  gameError_->setWordWrap(true);
  gameError_->setAlignment(Qt::AlignCenter);
  gameError_->setMargin(24);
  gameError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  gameError_->setStyleSheet(QStringLiteral("color: #FFCDD2;"));
  gameArea_->addWidget(gameError_, 1);
}

QWidget* HomeScreen::buildLeftColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("leftColumn"));
  // HomeLayout sets the same 500 pixels as its kColumnWidth and lifts them in the narrow
  // arrangement, so the two numbers must agree.
  column->setFixedWidth(500);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* logo = new QLabel(column);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setAlignment(Qt::AlignCenter);
  // Through QIcon, which reads the @2x drawing on high-density screens.
  const QPixmap pixmap = QIcon(QStringLiteral(":/assets/images/tallowmere-logo.png"))
                             .pixmap(QSize(460, 120), column->devicePixelRatioF());
  // A picture that cannot be loaded gives a null pixmap; the name in large type then takes its
  // place.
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
  // This member is the layout, not the widget. Code that adds to the game area later gets the
  // widget from gameArea_->parentWidget().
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
  // The header's buttons keep their room; at the narrowest side-by-side
  // widths the title gives way instead of widening the window.
  title->setMinimumWidth(1);
  headerLayout->addWidget(title);
  headerLayout->addStretch(1);
  // One row for each plain header button. The last field is a pointer to the member function that
  // a click calls, so a further button of this kind needs only another row.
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
    EnterPresses::install(button);
    // Copied because action refers to an element of the temporary list, which is gone after the
    // loop, while the click comes much later.
    auto run = action.run;
    connect(button, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
    headerLayout->addWidget(button);
  }
  headerLayout->addWidget(new HomeMenuButton(header, [this] { _showBackupsDialog(); }));
  addButton_ = new QToolButton(header);
  addButton_->setObjectName(QStringLiteral("addJournalButton"));
  addButton_->setToolTip(QStringLiteral("Add Journal"));
  addButton_->setAccessibleName(QStringLiteral("Add Journal"));
  addButton_->setIcon(drawnIcons::plus(32, Qt::white));
  addButton_->setIconSize(QSize(32, 32));
  addButton_->setAutoRaise(true);
  // The platform's usual key for "new", Ctrl+N on most systems, opens the same dialog as a click.
  addButton_->setShortcut(QKeySequence::New);
  EnterPresses::install(addButton_);
  connect(addButton_, &QToolButton::clicked, this, [this] { _showAddJournalDialog(); });
  headerLayout->addWidget(addButton_);
  // Made after the buttons, so that it comes after them in the focus chain.
  auto* searchBox = new SearchBox(header, area, this, header);
  connect(searchBox, &SearchBox::openRequested, this,
          [this](const search::SearchHit& hit, const QString& text) {
            openSearchResult(this, hit, text);
          });
  // The title is item 0 and the stretch item 1, so the box goes in at 2, to the left of the
  // buttons although it was made after them.
  headerLayout->insertWidget(headerLayout->indexOf(title) + 2, searchBox);  // after the stretch
  layout->addWidget(header);
  layout->addWidget(divider(Qt::Horizontal, area));

  // Shown while the database cannot be written; the list stays readable.
  readOnlyBanner_ = new QLabel(area);
  readOnlyBanner_->setObjectName(QStringLiteral("readOnlyBanner"));
  readOnlyBanner_->setTextFormat(Qt::PlainText);
  readOnlyBanner_->setWordWrap(true);
  readOnlyBanner_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readOnlyBanner_->setStyleSheet(
      QStringLiteral("#readOnlyBanner { background: #4E1F1F; color: #FFCDD2; padding: 8px 16px; "
                     "font-weight: bold; }"));
  readOnlyBanner_->hide();
  layout->addWidget(readOnlyBanner_);
  // Shown while the store finds its file damaged: the way back is a backup.
  auto* damage = new DamageBanner(area);
  connect(damage, &DamageBanner::backupsRequested, this, [this] { _showBackupsDialog(); });
  connect(damage, &DamageBanner::announced, this, &HomeScreen::showMessage);
  layout->addWidget(damage);

  // The order in which pages are added is their meaning: 0 busy, 1 error, 2 empty, 3 rows.
  // listState(), showJournals(), showError() and _refreshData() use these numbers, so a new page
  // belongs at the end, with a case of its own in listState().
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
  list_->setAccessibleName(QStringLiteral("Your Journals"));
  model_ = new JournalListModel(list_);
  list_->setModel(model_);
  delegate_ = new JournalItemDelegate(list_);
  list_->setItemDelegate(delegate_);
  // Without tracking, the view would get mouse moves only while a button is held down.
  list_->setMouseTracking(true);
  // Lays the rows out again when the view is resized; the default would keep the old layout.
  list_->setResizeMode(QListView::Adjust);
  // One pass: rows not yet shown cost a guess of their height, not a measure.
  list_->setLayoutMode(QListView::SinglePass);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSpacing(0);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-top: 6px; }"));
  // The view hands over only an index. The record is looked up in the model when the signal comes,
  // so it belongs to the rows loaded at that moment.
  connect(list_, &JournalListView::optionsRequested, this,
          [this](const QModelIndex& index, const QRect& anchor, bool fromKeyboard) {
            _showJournalOptions(model_->journal(index.row()), anchor, fromKeyboard);
          });
  connect(list_, &JournalListView::openRequested, this,
          [this](const QModelIndex& index) { _openJournal(model_->journal(index.row())); });
  listArea_->addWidget(list_);
  layout->addWidget(listArea_, 1);
  // The row count is passed as a function because the model is still empty here; it is asked for
  // when the line is written.
  FirstPaintLog::watch(this, list_->viewport(), emptyLabel_, [this] { return model_->rowCount(); });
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

// Gives the text the user sees in place of the rows, and an empty string while loading or when
// rows are shown.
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
  _journalsFuture = DatabaseHelper::instance().getJournalList();
  // Numbers each reload so that only the latest one is shown. If reload 5 starts while 4 is still
  // running, the result of 4 finds loadSerial_ at 5 and is dropped, without emitting
  // journalsLoaded.
  const quint64 serial = ++loadSerial_;
  listArea_->setCurrentIndex(0);
  // The rows are shared from the worker's result with the model, never copied.
  whenDone(this, _journalsFuture, [this, serial](Outcome<data::JournalList> outcome) {
    if (serial != loadSerial_) return;  // a newer reload replaced this one
    if (outcome.ok()) {
      showJournals(std::move(*outcome.value));
    } else {
      showError(outcome.error);
    }
    // Sent after a failure too, so a receiver must ask listState() how the load ended.
    emit journalsLoaded();
  });
}

void HomeScreen::showJournals(data::JournalList journals) {
  // Read before the move below, after which the list can no longer be asked.
  const bool empty = journals.empty();
  model_->setJournals(std::move(journals));
  listArea_->setCurrentIndex(empty ? 2 : 3);
  // The journals are what this screen is for: the first time they show, the
  // list takes the focus (unless the user has already gone to type somewhere),
  // so that Down and Enter open one straight away.
  if (std::exchange(firstShow_, false) && !empty) {
    auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!typing) list_->setFocus(Qt::OtherFocusReason);
  }
  // Taken and reset in one step, so one return from a journal moves the selection once. A reload
  // that was replaced or failed never gets here, and the id waits for the next one that succeeds.
  const qint64 focusId = std::exchange(focusJournalId_, 0);
  if (focusId == 0) return;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->journalId(row) == focusId) {
      list_->setCurrentIndex(model_->index(row));
      list_->scrollTo(model_->index(row));
      break;
    }
  }
  // Reached even when no row has the id, for example after the journal was deleted: the list takes
  // the focus without a row being chosen here.
  list_->setFocus();
}

QListView* HomeScreen::journalList() const { return list_; }

void HomeScreen::showError(const QString& message) {
  errorLabel_->setText(QStringLiteral("Error: ") + message);
  listArea_->setCurrentIndex(1);
}

void HomeScreen::_showBackupsDialog() {
  auto* dialog = new BackupsDialog(this);
  // Connected before the dialog opens. Saves are paused when a restore starts, and restoreFinished
  // brings the outcome to reloadAfterRestore().
  connect(dialog, &BackupsDialog::restoreStarting, this, &HomeScreen::suspendGameSaves);
  connect(dialog, &BackupsDialog::restoreFinished, this, &HomeScreen::reloadAfterRestore);
  dialog->openModal();
}

void HomeScreen::suspendGameSaves() { game_->pauseSaves(); }

// The session is told of either outcome, since its saves were paused for the restore. After a
// failure the screen stays as it is; after a success the busy indicator stands in until showGame()
// or showGameLoadError() removes it.
void HomeScreen::reloadAfterRestore(bool restored) {
  game_->restoreFinished(restored);
  if (!restored) return;
  // The restored hero is loading (the panel went with the old one); a game
  // that could not be read from the old file may be readable now.
  delete gameError_;
  gameError_ = nullptr;
  // An indicator may still be there from a load that has not finished; a second one would be added
  // beside it.
  if (!gameBusy_) {
    gameBusy_ = new BusyIndicator(gameArea_->parentWidget());
    gameArea_->addWidget(gameBusy_, 0, Qt::AlignCenter);
  }
  _refreshData();
}

}  // namespace tallowmere
