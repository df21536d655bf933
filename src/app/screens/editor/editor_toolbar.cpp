/*
 * Builds the formatting controls and keeps them in step with the document. A click goes to the
 * controller as a format call, and refresh then reads the attributes at the selection back into
 * the controls, so the document and not the button decides what is lit. The same refresh runs on
 * the controller's selection, format and content signals. Controls registered through addItem also
 * form the keyboard walk: eventFilter moves the focus between them and updateTabStop leaves at
 * most one of them open to Tab.
 */
#include "app/screens/editor/editor_toolbar.h"

#include "app/editor/editor_controller.h"
#include "app/widgets/decorative.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/icons.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace tallowmere {

namespace {

const QColor kIconColor(0xE0, 0xE0, 0xE0);

// Builds a tooltip such as "Bold (Ctrl+B)", with the keys written the platform's way. addButton
// cuts the text at " (" to get the spoken name, so a name passed in here must not contain that
// sequence itself.
QString withKeys(const QString& name, const QString& keys) {
  return name + QStringLiteral(" (") + QKeySequence(keys).toString(QKeySequence::NativeText) +
         QLatin1Char(')');
}

QFrame* groupDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("toolbarDivider"));
  line->setFixedSize(1, 24);
  line->setStyleSheet(QStringLiteral("background: #555555;"));
  markDecorative(line);
  return line;
}

}  // namespace

// Pairs of label and stored attribute value. The empty value has to stay first: choosing it clears
// the attribute, and refresh falls back to index 0 when the selection has no font or one that is
// not listed.
const std::vector<std::pair<QString, std::string>>& EditorToolbar::fontFamilies() {
  static const std::vector<std::pair<QString, std::string>> families = {
      {QStringLiteral("Default font"), ""},
      {QStringLiteral("Sans Serif"), "sans-serif"},
      {QStringLiteral("Serif"), "serif"},
      {QStringLiteral("Monospace"), "monospace"},
      {QStringLiteral("Ibarra Real Nova"), "ibarra-real-nova"},
      {QStringLiteral("Square Peg"), "square-peg"},
      {QStringLiteral("Nunito"), "nunito"},
      {QStringLiteral("Pacifico"), "pacifico"},
      {QStringLiteral("Roboto Mono"), "roboto-mono"},
  };
  return families;
}

const std::vector<std::pair<QString, std::string>>& EditorToolbar::fontSizes() {
  static const std::vector<std::pair<QString, std::string>> sizes = {
      {QStringLiteral("Normal size"), ""},
      {QStringLiteral("Small"), "small"},
      {QStringLiteral("Large"), "large"},
      {QStringLiteral("Huge"), "huge"},
  };
  return sizes;
}

EditorToolbar::EditorToolbar(editor::EditorController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("editorToolbar"));
  markToolBar(this);  // before anything asks for its face
  setAccessibleName(QStringLiteral("Formatting"));
  // Has to be in place before the first addButton call, which puts its button into layout().
  auto* flow = new FlowLayout(this, 2, 4);
  flow->setCentered(true);
  // A narrow page gets lines of even length, not a last one holding only
  // the search button.
  flow->setBalanced(true);
  flow->setContentsMargins(8, 6, 8, 6);
  QWidget* group = this;  // buttons are flow items of their own, so they wrap one by one

  // 1: history, fonts, text formats, colours, embeds.
  undo_ = addButton(group, "undoButton", icons::kUndo,
                    withKeys(QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")));
  connect(undo_, &QToolButton::clicked, controller_, &editor::EditorController::undo);
  redo_ = addButton(group, "redoButton", icons::kRedo,
                    withKeys(QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z")));
  connect(redo_, &QToolButton::clicked, controller_, &editor::EditorController::redo);

  // Makes a drop-down that writes one attribute. The stored value travels as item data beside the
  // label, so the labels can change without touching documents. The signal used is activated,
  // which Qt sends for a user's choice and not for setCurrentIndex, so refresh can move the index
  // without formatting the text.
  auto makeBox = [this, flow](const char* name, const QString& tooltip,
                              const std::vector<std::pair<QString, std::string>>& items,
                              const char* key) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tooltip);
    box->setAccessibleName(tooltip);
    for (const auto& [label, value] : items) box->addItem(label, QString::fromStdString(value));
    const std::string attribute = key;
    connect(box, &QComboBox::activated, this, [this, box, attribute](int index) {
      if (refreshing_) return;
      const QString value = box->itemData(index).toString();
      // The empty item becomes null, which clears the attribute: "Default font" sends font: null,
      // "Serif" sends font: "serif".
      controller_->format(
          attribute, value.isEmpty() ? content::Json(nullptr) : content::Json(value.toStdString()));
    });
    flow->addWidget(box);
    addItem(box);
    return box;
  };
  fontFamily_ = makeBox("fontFamilyBox", QStringLiteral("Font"), fontFamilies(), "font");
  fontSize_ = makeBox("fontSizeBox", QStringLiteral("Font size"), fontSizes(), "size");

  addToggle(group, "boldButton", icons::kBold,
            withKeys(QStringLiteral("Bold"), QStringLiteral("Ctrl+B")), "bold", true);
  addToggle(group, "italicButton", icons::kItalic,
            withKeys(QStringLiteral("Italic"), QStringLiteral("Ctrl+I")), "italic", true);
  addToggle(group, "underlineButton", icons::kUnderline,
            withKeys(QStringLiteral("Underline"), QStringLiteral("Ctrl+U")), "underline", true);
  addToggle(group, "strikeButton", icons::kStrike,
            withKeys(QStringLiteral("Strikethrough"), QStringLiteral("Ctrl+Shift+X")), "strike",
            true);
  addToggle(group, "codeButton", icons::kInlineCode,
            withKeys(QStringLiteral("Inline code"), QStringLiteral("Ctrl+E")), "code", true);
  // Subscript and superscript share the key "script" with different values, so at most one of them
  // is lit, and pressing one while the other is on replaces its value.
  addToggle(group, "subscriptButton", icons::kSubscript,
            withKeys(QStringLiteral("Subscript"), QStringLiteral("Ctrl+=")), "script", "sub");
  addToggle(group, "superscriptButton", icons::kSuperscript,
            withKeys(QStringLiteral("Superscript"), QStringLiteral("Ctrl+Shift+=")), "script",
            "super");
  auto* textColor =
      addButton(group, "textColorButton", icons::kTextColor, QStringLiteral("Text colour"));
  connect(textColor, &QToolButton::clicked, this,
          [this] { emit colorRequested(QStringLiteral("color")); });
  auto* background = addButton(group, "backgroundColorButton", icons::kBackgroundColor,
                               QStringLiteral("Background colour"));
  connect(background, &QToolButton::clicked, this,
          [this] { emit colorRequested(QStringLiteral("background")); });
  auto* clear = addButton(group, "clearFormatButton", icons::kClearFormat,
                          QStringLiteral("Clear formatting"));
  connect(clear, &QToolButton::clicked, controller_, &editor::EditorController::clearFormatting);
  auto* image =
      addButton(group, "insertImageButton", icons::kImage, QStringLiteral("Insert image"));
  connect(image, &QToolButton::clicked, this, &EditorToolbar::insertImageRequested);
  auto* video =
      addButton(group, "insertVideoButton", icons::kVideo, QStringLiteral("Insert video"));
  connect(video, &QToolButton::clicked, this, &EditorToolbar::insertVideoRequested);
  flow->addWidget(groupDivider(this));

  // 2: header style.
  header_ = new QComboBox(this);
  header_->setObjectName(QStringLiteral("headerBox"));
  header_->setToolTip(
      QStringLiteral("Header style (%1, %2, %3; %4 for normal text)")
          .arg(QKeySequence(QStringLiteral("Ctrl+1")).toString(QKeySequence::NativeText),
               QKeySequence(QStringLiteral("Ctrl+2")).toString(QKeySequence::NativeText),
               QKeySequence(QStringLiteral("Ctrl+3")).toString(QKeySequence::NativeText),
               QKeySequence(QStringLiteral("Ctrl+0")).toString(QKeySequence::NativeText)));
  header_->setAccessibleName(QStringLiteral("Paragraph style"));
  // The item data is the heading level, not the position: "Heading 1" is index 0 with level 1,
  // "Normal" is index 3 with level 0. Handlers must go through itemData and findData.
  header_->addItem(QStringLiteral("Heading 1"), 1);
  header_->addItem(QStringLiteral("Heading 2"), 2);
  header_->addItem(QStringLiteral("Heading 3"), 3);
  header_->addItem(QStringLiteral("Normal"), 0);
  connect(header_, &QComboBox::activated, this, [this](int index) {
    if (!refreshing_) setHeader(header_->itemData(index).toInt());
  });
  flow->addWidget(header_);
  addItem(header_);
  flow->addWidget(groupDivider(this));

  // 3: lists and code block.
  addToggle(group, "orderedListButton", icons::kNumberedList,
            withKeys(QStringLiteral("Numbered list"), QStringLiteral("Ctrl+Shift+7")), "list",
            "ordered");
  addToggle(group, "bulletListButton", icons::kBulletedList,
            withKeys(QStringLiteral("Bulleted list"), QStringLiteral("Ctrl+Shift+8")), "list",
            "bullet");
  // Not an addToggle button, because two values of "list" light it: "checked" and "unchecked".
  checkList_ = addButton(group, "checkListButton", icons::kCheckList,
                         withKeys(QStringLiteral("Check list"), QStringLiteral("Ctrl+Shift+9")));
  checkList_->setCheckable(true);
  connect(checkList_, &QToolButton::clicked, this, [this] { toggleCheckList(); });
  addToggle(group, "codeBlockButton", icons::kCodeBlock,
            withKeys(QStringLiteral("Code block"), QStringLiteral("Ctrl+Alt+C")), "code-block",
            true);
  flow->addWidget(groupDivider(this));

  // 4: quote and indent.
  addToggle(group, "quoteButton", icons::kQuote,
            withKeys(QStringLiteral("Quote"), QStringLiteral("Ctrl+Shift+Q")), "blockquote", true);
  auto* indent = addButton(group, "indentButton", icons::kIndentIncrease,
                           withKeys(QStringLiteral("Increase indent"), QStringLiteral("Ctrl+]")));
  connect(indent, &QToolButton::clicked, this, [this] { controller_->changeIndent(1); });
  auto* outdent =
      addButton(group, "outdentButton", icons::kIndentDecrease,
                withKeys(QStringLiteral("Decrease indent"), QStringLiteral("Ctrl+[")));
  connect(outdent, &QToolButton::clicked, this, [this] { controller_->changeIndent(-1); });
  flow->addWidget(groupDivider(this));

  // 5: link and search.
  auto* link = addButton(group, "linkButton", icons::kLink,
                         withKeys(QStringLiteral("Link"), QStringLiteral("Ctrl+K")));
  connect(link, &QToolButton::clicked, this, &EditorToolbar::linkRequested);
  auto* search =
      addButton(group, "searchButton", icons::kSearch,
                withKeys(QStringLiteral("Search in the entry"), QStringLiteral("Ctrl+F")));
  connect(search, &QToolButton::clicked, this, &EditorToolbar::searchRequested);

  connect(controller_, &editor::EditorController::selectionChanged, this, &EditorToolbar::refresh);
  connect(controller_, &editor::EditorController::formatChanged, this, &EditorToolbar::refresh);
  connect(controller_, &editor::EditorController::contentChanged, this, &EditorToolbar::refresh);
  // Sets the first state, including which control holds the Tab stop; it needs every control above
  // to exist.
  refresh();
}

// The order of these calls is the order in which the arrow keys walk. The dividers are not passed
// in, so the keyboard skips them.
void EditorToolbar::addItem(QWidget* item) {
  // Clicks keep the focus in the text, as in other editors; only the control
  // holding the Tab stop is reached with Tab.
  item->setFocusPolicy(Qt::NoFocus);
  item->installEventFilter(this);
  items_.push_back(item);
}

QWidget* EditorToolbar::updateTabStop() {
  // isVisibleTo asks whether the control would show if the toolbar did, so a Tab stop can be
  // chosen before the page is on screen.
  auto reachable = [this](QWidget* w) { return w && w->isEnabled() && w->isVisibleTo(this); };
  QWidget* stop = reachable(current_) ? current_ : nullptr;
  for (auto it = items_.begin(); !stop && it != items_.end(); ++it) {
    if (reachable(*it)) stop = *it;
  }
  // current_ is left alone when another control stands in for it. If Undo holds the stop and
  // becomes disabled, the first reachable control takes over, and Undo gets the stop back once it
  // is enabled again, unless another control has had the focus meanwhile.
  for (QWidget* item : items_) item->setFocusPolicy(item == stop ? Qt::TabFocus : Qt::NoFocus);
  return stop;
}

// Does nothing when no control can take the focus, for instance while the whole toolbar is
// disabled.
void EditorToolbar::enter() {
  if (QWidget* stop = updateTabStop()) stop->setFocus(Qt::ShortcutFocusReason);
}

// Sees the events of the registered controls before they do. Returning true swallows a key;
// whatever is not used for walking or pressing goes on to the control, such as Up and Down on a
// drop-down.
bool EditorToolbar::eventFilter(QObject* watched, QEvent* event) {
  auto* item = qobject_cast<QWidget*>(watched);
  const auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    current_ = item;
    updateTabStop();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys with Ctrl, Shift or Alt are left to shortcuts and to the control. The keypad flag is
    // masked out because arrow keys can carry it without any modifier being held.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
      return QWidget::eventFilter(watched, event);
    }
    const bool dropDown = qobject_cast<QComboBox*>(item) != nullptr;
    // Only controls that can take the focus now are walked, so the index below counts in this list
    // and not in items_.
    std::vector<QWidget*> walk;
    for (QWidget* w : items_) {
      if (w->isEnabled() && w->isVisibleTo(this)) walk.push_back(w);
    }
    const auto here = std::find(walk.begin(), walk.end(), item);
    if (walk.empty() || here == walk.end()) return QWidget::eventFilter(watched, event);
    const auto index = static_cast<std::size_t>(here - walk.begin());
    std::optional<std::size_t> next;
    switch (key->key()) {
      case Qt::Key_Left:
        // The size is added before subtracting because the index is unsigned. With 5 controls,
        // Left on the first gives (0 + 5 - 1) % 5 = 4, the last one; Right on the last gives (4 +
        // 1) % 5 = 0.
        next = (index + walk.size() - 1) % walk.size();
        break;
      case Qt::Key_Right:
        next = (index + 1) % walk.size();
        break;
      case Qt::Key_Up:
        if (!dropDown) next = (index + walk.size() - 1) % walk.size();
        break;
      case Qt::Key_Down:
        if (!dropDown) next = (index + 1) % walk.size();
        break;
      case Qt::Key_Home:
        next = 0;
        break;
      case Qt::Key_End:
        next = walk.size() - 1;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter presses a button as Space does.
        if (auto* button = qobject_cast<QToolButton*>(item)) {
          // The click is sent a moment later, after the button has been drawn pressed. The key is
          // consumed here so that nothing else acts on it too.
          button->animateClick();
          return true;
        }
        break;
      default:
        break;
    }
    if (next) {
      // updateTabStop reads current_, so it is set first; the old control then loses its Tab stop
      // as the new one gains it.
      current_ = walk[*next];
      updateTabStop();
      current_->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QToolButton* EditorToolbar::addButton(QWidget*, const char* name, const char* icon,
                                      const QString& tooltip) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(icons::icon(icon, kIconColor));
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  // The name without the shortcut, for screen readers.
  button->setAccessibleName(tooltip.section(QStringLiteral(" ("), 0, 0));
  layout()->addWidget(button);
  addItem(button);
  return button;
}

// The same key and value are used twice: by the click to change the document and by refresh to
// decide whether the button is lit. Both must match what the document stores, including the JSON
// type, or the button would not light.
QToolButton* EditorToolbar::addToggle(QWidget* group, const char* name, const char* icon,
                                      const QString& tooltip, const std::string& key,
                                      const content::Json& value) {
  QToolButton* button = addButton(group, name, icon, tooltip);
  button->setCheckable(true);
  connect(button, &QToolButton::clicked, this, [this, key, value] { toggle(key, value); });
  toggles_.emplace_back(button, key, value);
  return button;
}

// Compares the whole value, not just the key. With script: "sub" at the selection, toggling "sub"
// sends null and clears it, while toggling "super" counts as off and overwrites it.
void EditorToolbar::toggle(const std::string& key, const content::Json& value) {
  const content::Json attributes = controller_->selectionAttributes();
  const auto it = attributes.find(key);
  const bool on = it != attributes.end() && *it == value;
  controller_->format(key, on ? content::Json(nullptr) : value);
  // A checkable button has already flipped itself when clicked. Reading the document back corrects
  // it if the format was not applied.
  refresh();
}

// A level outside 1 to 3 is sent as null, which removes the header: 2 stores header: 2, while 0
// and 7 both give normal text.
void EditorToolbar::setHeader(int level) {
  controller_->format("header",
                      level >= 1 && level <= 3 ? content::Json(level) : content::Json(nullptr));
  refresh();
}

void EditorToolbar::toggleCheckList() {
  const content::Json attributes = controller_->selectionAttributes();
  const auto it = attributes.find("list");
  // A ticked line counts as a check list too, so the button removes the list from it instead of
  // resetting it to "unchecked". A numbered or bulleted line counts as off and becomes an unticked
  // item.
  const bool on = it != attributes.end() && (*it == "checked" || *it == "unchecked");
  controller_->format("list", on ? content::Json(nullptr) : content::Json("unchecked"));
  refresh();
}

void EditorToolbar::refresh() {
  // Set for the whole update, so that a drop-down handler running meanwhile does not write the
  // displayed value back into the document.
  refreshing_ = true;
  const content::Json attributes = controller_->selectionAttributes();
  auto valueOf = [&attributes](const char* key) -> const content::Json* {
    const auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &*it;
  };
  for (auto& [button, key, value] : toggles_) {
    const content::Json* current = valueOf(key.c_str());
    // setChecked does not send clicked, the signal the toggles listen to, so lighting a button
    // here cannot change the text.
    button->setChecked(current && *current == value);
  }
  const content::Json* list = valueOf("list");
  checkList_->setChecked(list && (*list == "checked" || *list == "unchecked"));

  // A missing value, one that is not a string and one that is not in the list all show the first
  // item. The document keeps its value; only the display falls back.
  auto selectIn = [](QComboBox* box, const content::Json* value) {
    int index = 0;
    if (value && value->is_string()) {
      const int found = box->findData(QString::fromStdString(value->get<std::string>()));
      if (found >= 0) index = found;
    }
    box->setCurrentIndex(index);
  };
  selectIn(fontFamily_, valueOf("font"));
  selectIn(fontSize_, valueOf("size"));
  const content::Json* header = valueOf("header");
  int level = header && header->is_number_integer() ? header->get<int>() : 0;
  // Header levels the box does not offer are shown as "Normal": level 5 becomes 0, and findData(0)
  // gives the last item.
  if (level < 1 || level > 3) level = 0;
  header_->setCurrentIndex(header_->findData(level));

  undo_->setEnabled(controller_->canUndo());
  redo_->setEnabled(controller_->canRedo());
  // After the enabling above, because the control that held the Tab stop may just have been
  // disabled.
  updateTabStop();
  refreshing_ = false;
}

// Returns null when no button has that object name.
QToolButton* EditorToolbar::button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

}  // namespace tallowmere
