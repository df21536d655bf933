/*
 * Puts together the page on which an entry's title and text are edited, with an optional game
 * panel beside the text or on a second tab. The constructor builds one editor column with an empty
 * place for the document, then loads the stored content, which fills that place with either an
 * editor or a read-only raw view. The column and the game panel are made once and moved between a
 * desktop page and a tabbed page as the window's width changes, so the text and cursor survive the
 * switch. Edits to title and text feed a draft timer, and the stored content is compared with the
 * current one to tell whether anything changed. Layout code must wait until loading is over and
 * the page sits in its window.
 */
#include "app/screens/editor/entry_editor_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/platform/platform_services.h"
#include "app/screens/editor/draft_store.h"
#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/find_bar.h"
#include "app/screens/editor/remote_images_bar.h"
#include "app/screens/editor/media_button.h"
#include "app/platform/media_files.h"
#include "app/screens/editor/raw_text_view.h"
#include "app/widgets/busy_indicator.h"
#include "app/widgets/decorative.h"
#include "app/widgets/icons.h"
#include "app/widgets/keep_focus.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/scroll_to_focus.h"
#include "core/content/stored_content.h"
#include "core/diagnostics.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

const QColor kIconColor(0xE0, 0xE0, 0xE0);

// Fixes only the thickness, one pixel, and leaves the length to the layout: a horizontal rule is 1
// high and as wide as its row. The colour comes from the style sheet, as no frame shape is set.
// The parent owns the line.
QFrame* rule(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("rule"));
  line->setStyleSheet(QStringLiteral("background: #424242;"));
  markDecorative(line);
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

}  // namespace

// A null gameState is allowed: no game panel is made then, and chooseLayout() always picks the
// desktop arrangement. A missing title becomes an empty one, which is also what hasChanges()
// compares with.
EntryEditorScreen::EntryEditorScreen(std::optional<QString> initialContent,
                                     std::optional<QString> initialTitle, IdleGameState* gameState,
                                     QWidget* parent)
    : QWidget(parent),
      initialContent_(std::move(initialContent)),
      initialTitle_(initialTitle.value_or(QString())),
      gameState_(gameState) {
  setObjectName(QStringLiteral("entryEditorScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildTitleBar());
  layout->addWidget(rule(Qt::Horizontal, this));
  saveStatus_ = new QLabel(this);
  saveStatus_->setObjectName(QStringLiteral("saveStatus"));
  saveStatus_->setTextFormat(Qt::PlainText);
  saveStatus_->setWordWrap(true);
  saveStatus_->setContentsMargins(16, 6, 16, 6);
  saveStatus_->setStyleSheet(QStringLiteral("background: #3E2723; color: #FFE0B2;"));
  saveStatus_->hide();
  layout->addWidget(saveStatus_);

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  auto* loadingLayout = new QVBoxLayout(loadingPage_);
  loadingLayout->addWidget(new BusyIndicator(loadingPage_), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage_);
  layout->addWidget(body_, 1);

  // Neither the panel nor the editor column has a place in a page yet. The layout builders put
  // them there, which is why the column is hidden again a few lines below.
  if (gameState_) gamePanel_ = new IdleGameWidget(*gameState_, this);
  editorColumn_ = _buildEditorColumn();
  // The column may be squeezed rather than widen the window: at 600 pixels
  // beside the game column it has 99 of them.
  editorColumn_->setMinimumWidth(1);
  editorColumn_->hide();
  // Focus given to the page as a whole lands in the title field.
  setFocusProxy(titleField_);

  // A save that takes a moment says so; one that waits for a lock says why.
  saveStatusDelay_.setSingleShot(true);
  saveStatusDelay_.setInterval(400);
  connect(&saveStatusDelay_, &QTimer::timeout, this, &EntryEditorScreen::showSaveStatus);
  connect(&DatabaseHelper::instance().status(), &StoreStatus::lockWaitChanged, this, [this] {
    if (saving_) showSaveStatus();
  });

  // Draft writing runs from this one single-shot timer, whichever of title or text changed.
  draftTimer_.setSingleShot(true);
  draftTimer_.setInterval(kDraftDelayMs);
  connect(&draftTimer_, &QTimer::timeout, this, &EntryEditorScreen::writeDraft);
  // Connected once, because the title field lives as long as the page. The matching connection for
  // the text is made in installDocument(), since each document brings a new controller.
  connect(titleField_, &QLineEdit::textChanged, this, &EntryEditorScreen::scheduleDraft);

  installShortcuts();
  // Has to come last: loading fills documentSlot_, searches editorColumn_, and ends in
  // chooseLayout(), which uses body_, saveButton_ and the game panel.
  _loadDocument();
}

EntryEditorScreen::~EntryEditorScreen() {
  // Taking the view down touches the document; nothing may call back into
  // this half-destroyed page.
  if (_editorController) disconnect(_editorController, nullptr, this, nullptr);
  // Deleted by hand because the base class would delete its children only after this class's own
  // members are gone.
  delete view_;
  view_ = nullptr;
  // The panel holds a reference to the shared model; it goes first.
  delete gamePanel_;
  gamePanel_ = nullptr;
}

// An invalid key is stored as an empty one. If the page is already visible, its showEvent() may
// have passed before the key was known, so the offer is queued again here; a hidden page gets it
// from showEvent(). Queuing lets the caller finish first.
void EntryEditorScreen::setDraftKey(const QString& key) {
  draftKey_ = DraftStore::isValidKey(key) ? key : QString();
  if (isVisible())
    QMetaObject::invokeMethod(this, &EntryEditorScreen::offerDraft, Qt::QueuedConnection);
}

// The arrangement is read from the page that body_ shows, so there is no separate state to keep in
// step. tabs_ stays null until the tabbed page is first needed.
EntryEditorScreen::Layout EntryEditorScreen::currentLayout() const {
  if (body_->currentWidget() == loadingPage_) return Layout::Loading;
  return tabs_ && body_->currentWidget() == tabs_ ? Layout::Tabbed : Layout::Desktop;
}

// ---- document ----

void EntryEditorScreen::_loadDocument() {
  // Ends in one of three states: a normal editor, a read-only raw view for text that
  // loadDocument() reported on and RawTextView accepts, or an empty document if something threw.
  // In each case a controller exists afterwards, which chooseLayout() needs to leave the loading
  // page.
  try {
    std::optional<std::string> stored;
    if (initialContent_) stored = initialContent_->toStdString();
    content::LoadedDocument loaded = content::loadDocument(stored);
    if (loaded.consoleLine) logDiagnostic({}, *loaded.consoleLine);
    // Large unreadable text is shown read-only; it is kept as it is, and put
    // in its stored form only when saved.
    if (loaded.consoleLine && stored && RawTextView::suits(*stored)) {
      // The loaded document is kept aside for currentContent() to serialize, while the controller
      // gets an empty one. initialContent_ certainly holds a value here, because stored is only
      // set from it.
      rawDocument_ = std::move(loaded.document);
      installDocument(content::Document(), &*initialContent_);
    } else {
      initialSerialized_ = loaded.document.serialize();
      installDocument(loaded.document);
    }
  } catch (const std::exception& e) {
    logDiagnostic("Error initializing controller: ", e.what());
    const content::Document empty;
    initialSerialized_ = empty.serialize();
    installDocument(empty);
  }
  // Must be cleared before the call below, or chooseLayout() would go back to the loading page.
  _isLoading = false;
  chooseLayout();
}

// A non-null rawText selects the read-only view. The old parts go in order of dependence: signals
// are cut first, then the bars, then the view, and the controller they were built on last. Each
// pointer is set to null at once, because shortcuts, focus handling and currentContent() test
// them.
void EntryEditorScreen::installDocument(const content::Document& document,
                                        const QString* rawText) {
  // A restored draft replaces the document, its view and what is bound to it.
  if (_editorController) disconnect(_editorController, nullptr, this, nullptr);
  delete findBar_;
  findBar_ = nullptr;
  delete toolbar_;
  toolbar_ = nullptr;
  delete view_;
  view_ = nullptr;
  delete rawView_;
  rawView_ = nullptr;
  delete _editorController;
  _editorController = nullptr;

  // Text shown read-only takes no pictures.
  if (auto* image = editorColumn_->findChild<QWidget*>(QStringLiteral("mediaImageButton")))
    image->setEnabled(!rawText);
  // This branch returns with toolbar_, view_ and findBar_ still null. The editing shortcuts check
  // toolbar_ and so do nothing while raw text is shown.
  if (rawText) {
    // The text cannot change here: a save writes back what was loaded
    // (currentContent()), and the editor's document stays empty, which spares
    // building a document of a million characters that nobody sees.
    _editorController = new editor::EditorController(document, this);
    _editorController->document()->setModified(false);
    rawView_ = new RawTextView(*rawText, documentArea_);
    documentSlot_->addWidget(rawView_, 1);
    return;
  }
  // The document kept for raw text is no longer needed once an editable one replaces it.
  rawDocument_.reset();
  _editorController = new editor::EditorController(document, this);
  // hasChanges() reads this flag, so filling the document must not count as an edit.
  _editorController->document()->setModified(false);
  toolbar_ = new EditorToolbar(_editorController, documentArea_);
  view_ = new editor::EditorView(_editorController, documentArea_);
  view_->setObjectName(QStringLiteral("editorView"));
  view_->setFrameShape(QFrame::NoFrame);
  // Writing wants a comfortable size and room at the edges.
  QFont textFont = view_->font();
  textFont.setPointSizeF(12);
  view_->setFont(textFont);
  _editorController->document()->setDocumentMargin(16);
  // eventFilter() uses this to keep Ctrl+K for the link shortcut. It compares the sender with
  // view_, so the filter has to be installed on every new view.
  view_->installEventFilter(this);
  findBar_ = new FindBar(view_, documentArea_);
  remoteImagesBar_ = new RemoteImagesBar(view_, documentArea_);
  // The order of adding is the order from top to bottom. Only the view has a stretch factor, so it
  // takes the height the bars leave.
  documentSlot_->addWidget(toolbar_);
  documentSlot_->addWidget(findBar_);
  documentSlot_->addWidget(remoteImagesBar_);
  documentSlot_->addWidget(view_, 1);

  // Connected after the set-up above, so a contentChanged sent during it schedules no draft.
  connect(_editorController, &editor::EditorController::contentChanged, this,
          &EntryEditorScreen::scheduleDraft);
  connect(view_, &editor::EditorView::imagePasted, this, &EntryEditorScreen::pasteImage);
  // The way back for Tab and Enter in the title field, which eventFilter() sends into the text.
  connect(view_, &editor::EditorView::backtabAtLineStart, this,
          [this] { titleField_->setFocus(Qt::BacktabFocusReason); });
  view_->setAccessibleDescription(
      QStringLiteral("Alt+F10 moves to the toolbar, Ctrl+Tab leaves the text"));
  connect(toolbar_, &EditorToolbar::colorRequested, this, &EntryEditorScreen::openColorDialog);
  connect(toolbar_, &EditorToolbar::insertImageRequested, this,
          [this] { openInsertMediaDialog(false); });
  connect(toolbar_, &EditorToolbar::insertVideoRequested, this,
          [this] { openInsertMediaDialog(true); });
  connect(toolbar_, &EditorToolbar::linkRequested, this, &EntryEditorScreen::openLinkDialog);
  connect(toolbar_, &EditorToolbar::searchRequested, this, [this] { findBar_->openBar(); });
}

// Raw text is answered from the document parsed at loading, not from the controller, whose
// document is empty in that case. Without a controller the result is an empty string.
std::string EntryEditorScreen::currentContent() const {
  if (rawView_ && rawDocument_) return rawDocument_->serialize();
  return _editorController ? _editorController->serialize() : std::string();
}

// Cheap tests come first, and the text is serialized only if the document's modified flag is set.
// The flag alone is not enough: typing a letter and deleting it leaves it set, yet if the
// serialized text equals the initial one there is no change. A restored draft always counts as
// changed. For raw text the flag stays clear, so only the title can differ.
bool EntryEditorScreen::hasChanges() const {
  if (titleField_->text() != initialTitle_) return true;
  if (!_editorController) return false;
  if (restored_) return true;
  return _editorController->document()->isModified() &&
         _editorController->serialize() != initialSerialized_;
}

// ---- layout ----

QWidget* EntryEditorScreen::buildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("titleBar"));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(8, 6, 12, 6);
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("backButton"));
  back->setIcon(icons::icon(icons::kBack, kIconColor));
  back->setIconSize(QSize(24, 24));
  back->setAutoRaise(true);
  back->setToolTip(QStringLiteral("Back"));
  back->setAccessibleName(QStringLiteral("Back"));
  connect(back, &QToolButton::clicked, this, &EntryEditorScreen::leave);
  layout->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Edit Entry"), bar);
  title->setObjectName(QStringLiteral("titleBarText"));
  QFont font = title->font();
  font.setPixelSize(20);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title, 1);
  saveButton_ = new QToolButton(bar);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setIcon(icons::icon(icons::kSave, kIconColor));
  saveButton_->setIconSize(QSize(22, 22));
  saveButton_->setText(QStringLiteral("Save"));
  saveButton_->setToolTip(QStringLiteral("Save"));
  saveButton_->setAccessibleName(QStringLiteral("Save"));
  saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  saveButton_->setAutoRaise(true);
  saveButton_->hide();  // not while loading
  connect(saveButton_, &QToolButton::clicked, this, &EntryEditorScreen::_saveDocument);
  layout->addWidget(saveButton_);
  return bar;
}

// Builds everything around the document but not the document itself: documentArea_ stays empty
// until installDocument() fills its layout. The column is moved whole between the two
// arrangements, so nothing inside may depend on which page holds it.
QWidget* EntryEditorScreen::_buildEditorColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("editorColumn"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  titleField_ = new QLineEdit(initialTitle_, column);
  titleField_->setObjectName(QStringLiteral("entryTitleField"));
  titleField_->setPlaceholderText(QStringLiteral("Entry Title"));
  titleField_->setAccessibleName(QStringLiteral("Entry Title"));
  titleField_->setFrame(false);
  QFont titleFont = titleField_->font();
  titleFont.setPixelSize(26);
  titleFont.setBold(true);
  titleField_->setFont(titleFont);
  titleField_->setTextMargins(12, 10, 12, 10);
  // Frameless, so the focus ring is its own: a border kept transparent until
  // the field has the focus, so that nothing moves.
  titleField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; border: 2px solid transparent; border-radius: 4px; }"
                     "QLineEdit:focus { border-color: #BBDEFB; }"));
  titleField_->installEventFilter(this);
  // Kept as a member because fitToHeight() moves the image button to the end of this row on a
  // short page.
  titleRow_ = new QHBoxLayout();
  titleRow_->setContentsMargins(0, 0, 8, 0);
  titleRow_->addWidget(titleField_, 1);
  layout->addLayout(titleRow_);
  layout->addWidget(rule(Qt::Horizontal, column));

  auto* mediaBar = new QScrollArea(column);
  mediaBar_ = mediaBar;
  mediaBar->setObjectName(QStringLiteral("mediaBar"));
  mediaBar->setFixedHeight(52);
  // Not a Tab stop: the controls inside take the focus and are scrolled to.
  scrollToFocus(mediaBar);
  mediaBar->setFrameShape(QFrame::NoFrame);
  mediaBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mediaBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mediaBar->setWidgetResizable(true);
  mediaBar->setFocusPolicy(Qt::NoFocus);
  auto* strip = new QWidget(mediaBar);
  stripLayout_ = new QHBoxLayout(strip);
  stripLayout_->setContentsMargins(8, 0, 8, 0);
  imageButton_ = new MediaButton(
      icons::kImage, QStringLiteral("Image"), [this] { _insertImage(); }, strip);
  // installDocument() finds the button by this name to disable it for raw text. The search starts
  // at the column, so it works in the media strip and in the title row alike.
  imageButton_->setObjectName(QStringLiteral("mediaImageButton"));
  stripLayout_->addWidget(imageButton_);
  // Keeps the button at the left. fitToHeight() puts it back at index 0, ahead of this stretch.
  stripLayout_->addStretch(1);
  mediaBar->setWidget(strip);
  layout->addWidget(mediaBar);
  mediaRule_ = rule(Qt::Horizontal, column);
  layout->addWidget(mediaRule_);

  documentArea_ = new QWidget(column);
  documentSlot_ = new QVBoxLayout(documentArea_);
  documentSlot_->setContentsMargins(0, 0, 0, 0);
  documentSlot_->setSpacing(0);
  layout->addWidget(documentArea_, 1);
  return column;
}

// The page is built on the first call only; later calls just bring the shared panel and column
// back. Comparing parents tells whether a widget is already here, since adding it to a layout
// gives it the layout's widget as parent.
void EntryEditorScreen::_buildDesktopLayout() {
  if (!desktopPage_) {
    desktopPage_ = new QWidget(body_);
    desktopPage_->setObjectName(QStringLiteral("desktopLayout"));
    auto* row = new QHBoxLayout(desktopPage_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (gamePanel_) {
      gameColumn_ = new QWidget(desktopPage_);
      gameColumn_->setObjectName(QStringLiteral("gameColumn"));
      gameColumn_->setFixedWidth(kGameColumnWidth);
      auto* gameLayout = new QVBoxLayout(gameColumn_);
      gameLayout->setContentsMargins(0, 0, 0, 0);
      row->addWidget(gameColumn_);
      row->addWidget(rule(Qt::Vertical, desktopPage_));
    }
    desktopEditorSlot_ = new QVBoxLayout();
    row->addLayout(desktopEditorSlot_, 1);
    body_->addWidget(desktopPage_);
  }
  // gameColumn_ exists only if there is a game panel, hence the first test. The scroll area owns
  // its widget, so the panel is taken out of it before the column adopts it.
  if (gamePanel_ && gamePanel_->parentWidget() != gameColumn_) {
    if (gameScroll_ && gameScroll_->widget() == gamePanel_) gameScroll_->takeWidget();
    gameColumn_->layout()->addWidget(gamePanel_);
    // Qt hides a widget when its parent changes, so it has to be shown again after each move.
    gamePanel_->show();
  }
  if (editorColumn_->parentWidget() != desktopPage_) desktopEditorSlot_->addWidget(editorColumn_);
  editorColumn_->show();
  body_->setCurrentWidget(desktopPage_);
}

// Counterpart of _buildDesktopLayout(): the tabs are made once, then the panel and the column are
// moved in. Called only when there is a game state, so the second tab has something to show.
void EntryEditorScreen::_buildMobileLayoutWithGame() {
  if (!tabs_) {
    tabs_ = new QTabWidget(body_);
    tabs_->setObjectName(QStringLiteral("editorTabs"));
    tabs_->setDocumentMode(true);
    auto* editorTab = new QWidget(tabs_);
    tabEditorSlot_ = new QVBoxLayout(editorTab);
    tabEditorSlot_->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(editorTab, icons::icon(icons::kPen, kIconColor), QStringLiteral("Editor"));
    gameScroll_ = new QScrollArea(tabs_);
    gameScroll_->setObjectName(QStringLiteral("gameScroll"));
    gameScroll_->setWidgetResizable(true);
    // Not a Tab stop: the controls inside take the focus and are scrolled to.
    scrollToFocus(gameScroll_);
    gameScroll_->setFrameShape(QFrame::NoFrame);
    gameScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabs_->addTab(gameScroll_, icons::icon(icons::kGamepad, kIconColor), QStringLiteral("Game"));
    tabs_->setCurrentIndex(0);
    body_->addWidget(tabs_);
  }
  if (gamePanel_ && gameScroll_->widget() != gamePanel_) {
    // The scroll area resizes its widget to fit, so without a minimum a low window would squeeze
    // the panel instead of scrolling it. chooseLayout() sets the minimum back to 0 on the way to
    // the desktop page.
    gamePanel_->setMinimumHeight(560);
    gameScroll_->setWidget(gamePanel_);
    gamePanel_->show();
  }
  // The tab's own widget is not kept in a member, so it is reached through its layout.
  if (editorColumn_->parentWidget() != tabEditorSlot_->parentWidget())
    tabEditorSlot_->addWidget(editorColumn_);
  editorColumn_->show();
  body_->setCurrentWidget(tabs_);
}

// Runs after loading and on every resize and show, so it must be cheap when nothing changes. The
// extra 1 taken off the width below is the vertical rule between the game column and the text.
void EntryEditorScreen::chooseLayout() {
  if (_isLoading || !_editorController) {
    body_->setCurrentWidget(loadingPage_);
    saveButton_->hide();
    return;
  }
  saveButton_->show();
  if (window() == this) return;  // not in its window yet: the width is unknown
  // The control with the focus keeps it in the other arrangement.
  KeepFocus keep(this);
  // Beside the game column the text keeps room for a line of writing and a
  // toolbar of a few rows, whatever the display's scale.
  const bool tabbed = gameState_ && (windowWidth() < kWideLayoutWidth ||
                                     windowWidth() - kGameColumnWidth - 1 < kMinTextWidth);
  // After loading the current layout is still Loading, so one of the branches builds its page.
  // Later a resize that gives the same answer does nothing.
  if (tabbed && currentLayout() != Layout::Tabbed) {
    _buildMobileLayoutWithGame();
  } else if (!tabbed && currentLayout() != Layout::Desktop) {
    if (gamePanel_) gamePanel_->setMinimumHeight(0);
    _buildDesktopLayout();
  }
}

int EntryEditorScreen::windowWidth() const { return window()->width(); }

// Whether the button is in the title row is read from the layout itself, so there is no flag to go
// stale. The test uses the page's height, which hiding the media strip does not alter, so the
// choice cannot flip back and forth.
void EntryEditorScreen::fitToHeight() {
  if (!imageButton_) return;
  // On a short page the media strip's row would take a line of text: its
  // button goes to the end of the title's row instead.
  const bool compact = height() < kCompactHeight;
  const bool inTitleRow = titleRow_->indexOf(imageButton_) >= 0;
  if (compact == inTitleRow) return;
  KeepFocus keep(this);
  if (compact) {
    stripLayout_->removeWidget(imageButton_);
    titleRow_->addWidget(imageButton_, 0, Qt::AlignVCenter);
  } else {
    titleRow_->removeWidget(imageButton_);
    stripLayout_->insertWidget(0, imageButton_);
  }
  // Moving between rows can change the parent, from the strip to the column or back, and that
  // hides the button.
  imageButton_->show();
  mediaBar_->setVisible(!compact);
  mediaRule_->setVisible(!compact);
}

void EntryEditorScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  chooseLayout();
  fitToHeight();
}

// A page without a parent when built could not choose its layout, as the window's width was
// unknown; this is where the choice is made up for. The draft offer is queued so that it runs
// after the show event has been handled.
void EntryEditorScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  chooseLayout();
  if (!draftOffered_)
    QMetaObject::invokeMethod(this, &EntryEditorScreen::offerDraft, Qt::QueuedConnection);
}

}  // namespace tallowmere
