/*
 * Edits an ordered list of tag names and shows it as two groups of chips around a text field.
 * Typed names go through _addTag(), clicks on chips through select() and deselect(); each of them
 * updates _selected, calls onChanged_ and then rebuilds both groups from scratch. Because chips
 * are thrown away on each rebuild, their signals are handled through queued calls, and rebuild()
 * carries the focus over by position. Suggestions are computed here and only displayed by the
 * completer.
 */
#include "app/widgets/tag_selector.h"

#include "app/widgets/chip.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/theme_colors.h"
#include "app/widgets/plain_tool_tip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QIcon addIcon() {
  // 40 device pixels at ratio 2 make a 20 x 20 logical icon, so the strokes cross at its centre
  // (10, 10).
  QPixmap pixmap(40, 40);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10, 4), QPointF(10, 16));
  p.drawLine(QPointF(4, 10), QPointF(16, 10));
  return QIcon(pixmap);
}

ChipStyle selectedStyle() {
  ChipStyle style;
  style.background = QColor(0x19, 0x76, 0xD2);
  style.border = QColor(0x42, 0xA5, 0xF5);
  style.text = Qt::white;
  style.deletable = true;
  return style;
}

// The names in typed text: split at commas (a stored tags text is), trimmed,
// blanks dropped.
QStringList typedNames(const QString& text) {
  // "jazz, ,blues " gives "jazz" and "blues". Repeated names stay in the result; _addTag() skips
  // them.
  QStringList names;
  for (const QString& piece : text.split(QLatin1Char(','))) {
    const QString name = piece.trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

QList<ChipWidget*> chipsIn(const QWidget* area) {
  // Children come in creation order, and rebuild() creates chips in the order shown, so an index
  // here equals the position in _selected or unselectedTags(). Calling raise() on a chip would
  // break that, as it moves the widget to the end of its parent's children.
  return area->findChildren<ChipWidget*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

TagSelector::TagSelector(const QStringList& availableTags, const QStringList& initialSelected,
                         std::function<void(const QStringList&)> onChanged, const QString& hintText,
                         QWidget* parent)
    : QWidget(parent), availableTags_(availableTags), onChanged_(std::move(onChanged)) {
  for (const QString& name : initialSelected) {
    // Keeps the first of any duplicates. The initial selection is not reported through onChanged_.
    if (!_selected.contains(name)) _selected << name;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  selectedArea_ = new QWidget(this);
  selectedArea_->setObjectName(QStringLiteral("selectedTags"));
  selectedLayout_ = new FlowLayout(selectedArea_);
  layout->addWidget(selectedArea_);

  auto* row = new QHBoxLayout();
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("tagInput"));
  input_->setPlaceholderText(hintText);
  input_->setAccessibleName(hintText);
  input_->installEventFilter(this);
  row->addWidget(input_, 1);
  addButton_ = new QToolButton(this);
  addButton_->setObjectName(QStringLiteral("addTagButton"));
  addButton_->setToolTip(QStringLiteral("Add tag"));
  addButton_->setAccessibleName(QStringLiteral("Add tag"));
  addButton_->setIcon(addIcon());
  addButton_->setAutoRaise(true);
  addButton_->installEventFilter(this);
  row->addWidget(addButton_);
  layout->addLayout(row);

  unselectedArea_ = new QWidget(this);
  unselectedArea_->setObjectName(QStringLiteral("unselectedTags"));
  unselectedLayout_ = new FlowLayout(unselectedArea_);
  unselectedLayout_->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(unselectedArea_);

  suggestionModel_ = new QStringListModel(this);
  completer_ = new QCompleter(suggestionModel_, this);
  // suggestions() has already filtered the model by substring; the completer's own prefix matching
  // would drop names that match only in the middle.
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setWidget(input_);
  QPalette popupPalette = completer_->popup()->palette();
  popupPalette.setColor(QPalette::Highlight, kPopupHighlight);
  completer_->popup()->setPalette(popupPalette);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& name) {
            // Queued: the completer writes the chosen text into the field
            // after this signal; the add must empty it afterwards.
            QMetaObject::invokeMethod(
                this, [this, name] { _addTag(name); }, Qt::QueuedConnection);
          });
  // textEdited fires for the user's edits only, so clearing the field from code does not come back
  // here.
  connect(input_, &QLineEdit::textEdited, this, [this] { updateSuggestions(); });
  // Return while the suggestions are open reaches the field past its event
  // filter: a highlighted suggestion is the completer's to add, otherwise
  // the typed text is added here.
  connect(input_, &QLineEdit::returnPressed, this, [this] {
    if (completer_->popup()->isVisible() && completer_->popup()->currentIndex().isValid()) return;
    addTyped();
  });
  connect(addButton_, &QToolButton::clicked, this, [this] {
    addTyped();
    // Typing goes on in the field.
    input_->setFocus(Qt::OtherFocusReason);
  });
  rebuild();
}

bool TagSelector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier and still counts as plain; Ctrl+Enter does
    // not and passes through.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && watched == input_ && !input_->text().trimmed().isEmpty()) {
      // Adds the typed tag and nothing else: the event never reaches the
      // dialog, whose default button would otherwise act. With nothing
      // typed, Enter is the dialog's.
      addTyped();
      return true;
    }
    // Unlike in the field, Enter is consumed here even when nothing is typed: the click then adds
    // nothing and just moves the focus to the field.
    if (enter && plain && watched == addButton_) {
      addButton_->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TagSelector::addTyped() {
  completer_->popup()->hide();
  _addTag(input_->text());
}

void TagSelector::setAvailableTags(const QStringList& availableTags) {
  // Selected names absent from the new list stay selected. The suggestions are refreshed as well,
  // since they are drawn from the unselected names.
  availableTags_ = availableTags;
  rebuild();
  updateSuggestions();
}

QStringList TagSelector::unselectedTags() const {
  QStringList out;
  for (const QString& name : availableTags_) {
    if (!_selected.contains(name)) out << name;
  }
  return out;
}

QStringList TagSelector::suggestions() const {
  const QString q = input_->text().trimmed().toLower();
  // Every string contains the empty one, so without this check an empty field would suggest all
  // unselected names.
  if (q.isEmpty()) return {};
  QStringList out;
  for (const QString& name : unselectedTags()) {
    if (name.toLower().contains(q)) out << name;
  }
  return out;
}

void TagSelector::updateSuggestions() {
  const QStringList list = suggestions();
  suggestionModel_->setStringList(list);
  if (list.isEmpty()) {
    completer_->popup()->hide();
  } else if (input_->isVisible()) {
    // setAvailableTags() can lead here while the selector is hidden; the popup opens only at a
    // visible field.
    completer_->complete();
  }
}

void TagSelector::_addTag(const QString& text) {
  const QStringList names = typedNames(text);
  if (names.isEmpty()) return;
  for (const QString& name : names) {
    // The comparison is case-sensitive, so "Jazz" and "jazz" are two tags. Typing a name that is
    // already selected still clears the field and reports the unchanged selection.
    if (!_selected.contains(name)) _selected << name;
  }
  input_->clear();
  // Needed besides clear(), which does not emit textEdited and so leaves an open popup alone.
  completer_->popup()->hide();
  _notify();
}

void TagSelector::_notify() {
  // The callback gets its own copy and runs before the rebuild, so the chips still show the
  // previous selection while it runs.
  if (onChanged_) onChanged_(QStringList(_selected));
  rebuild();
}

void TagSelector::select(const QString& name) {
  // Taken before the name leaves the group. Picking B from A, B, C gives 1, which is C's place
  // afterwards; picking C gives 2, which rebuild() clamps to 1, B.
  const int index = static_cast<int>(unselectedTags().indexOf(name));
  if (!_selected.contains(name)) _selected << name;
  if (onChanged_) onChanged_(QStringList(_selected));
  rebuild({FocusAfter::UnselectedChip, index});
}

void TagSelector::deselect(const QString& name) {
  const int index = static_cast<int>(_selected.indexOf(name));
  // The name returns to the lower group only if availableTags_ holds it; a name that was merely
  // typed disappears.
  _selected.removeAll(name);
  if (onChanged_) onChanged_(QStringList(_selected));
  rebuild({FocusAfter::SelectedChip, index});
}

void TagSelector::rebuild() { rebuild(FocusAfter{}); }

void TagSelector::rebuild(FocusAfter focus) {
  // Chips are replaced below: remember where the focus was among them.
  QWidget* focused = QApplication::focusWidget();
  // Has to be read before the layouts are cleared, because a chip that goes away takes the focus
  // with it.
  const bool focusInside = focused && isAncestorOf(focused);
  // Without a given target, as after setAvailableTags(), a focused chip is turned into its group
  // and index so that the chip at that position can take over.
  if (focus.where == FocusAfter::Keep && focusInside) {
    if (auto* chip = qobject_cast<ChipWidget*>(focused)) {
      const bool upper = chip->parentWidget() == selectedArea_;
      focus = {upper ? FocusAfter::SelectedChip : FocusAfter::UnselectedChip,
               static_cast<int>(chipsIn(chip->parentWidget()).indexOf(chip))};
    }
  }

  selectedLayout_->clear();
  for (const QString& name : _selected) {
    auto* chip = new ChipWidget(name, selectedStyle(), selectedArea_);
    // deselect() replaces the chip that is emitting this signal, so the call waits until the
    // handler has returned. The name is captured by value because _selected changes in the
    // meantime, and a queued call is dropped if the selector is destroyed first.
    connect(chip, &ChipWidget::deleteRequested, this, [this, name] {
      QMetaObject::invokeMethod(
          this, [this, name] { deselect(name); }, Qt::QueuedConnection);
    });
    selectedLayout_->addWidget(chip);
  }
  // A hidden area takes neither height nor spacing in the column.
  selectedArea_->setVisible(!_selected.isEmpty());

  unselectedLayout_->clear();
  const QStringList unselected = unselectedTags();
  for (const QString& name : unselected) {
    auto* chip = new ChipWidget(name, ChipStyle{}, unselectedArea_);
    chip->setToolTip(plainToolTip(QStringLiteral("Add %1").arg(name)));
    connect(chip, &QAbstractButton::clicked, this, [this, name] {
      QMetaObject::invokeMethod(
          this, [this, name] { select(name); }, Qt::QueuedConnection);
    });
    unselectedLayout_->addWidget(chip);
  }
  unselectedArea_->setVisible(!unselected.isEmpty());
  // Reads the chips back from both areas, so it has to follow their creation.
  orderTabs();
  updateGeometry();

  // Only a focus that was ours is moved.
  if (!focusInside || focus.where == FocusAfter::Keep) return;
  // Fallback when the group has no chips left.
  QWidget* target = input_;
  if (focus.where != FocusAfter::Field) {
    const QList<ChipWidget*> chips =
        chipsIn(focus.where == FocusAfter::SelectedChip ? selectedArea_ : unselectedArea_);
    // The chip now in the removed one's place, else the one before it.
    if (!chips.isEmpty()) target = chips[std::clamp(focus.index, 0, int(chips.size()) - 1)];
  }
  target->setFocus(Qt::OtherFocusReason);
}

void TagSelector::orderTabs() {
  // New chips join the end of the window's focus chain; put them where they
  // are shown: the selected ones before the field, the others after the add
  // button.
  QWidget* last = addButton_;
  for (ChipWidget* chip : chipsIn(unselectedArea_)) {
    // setTabOrder() puts the second widget right after the first, so chaining through last gives
    // add button, first chip, second chip and so on.
    QWidget::setTabOrder(last, chip);
    last = chip;
  }
  QWidget* before = nullptr;
  for (QWidget* w = input_->previousInFocusChain(); w && w != input_;
       w = w->previousInFocusChain()) {
    // Looks backwards for the nearest Tab stop outside the selector. Its own widgets are skipped
    // because the selected chips must go in front of the field, directly after that outside stop.
    if (w != this && !isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
      before = w;
      break;
    }
  }
  // Nothing outside the selector takes the focus: the chain is a circle of
  // our own widgets, and the selected chips close it.
  QWidget* previous = before ? before : last;
  // With an outside stop X and chips P and Q the chain becomes X, P, Q, field, add button, other
  // chips.
  for (ChipWidget* chip : chipsIn(selectedArea_)) {
    QWidget::setTabOrder(previous, chip);
    previous = chip;
  }
}

}  // namespace tallowmere
