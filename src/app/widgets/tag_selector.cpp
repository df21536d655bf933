#include "app/widgets/tag_selector.h"

#include "app/widgets/chip.h"
#include "app/widgets/flow_layout.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QIcon addIcon() {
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

}  // namespace

TagSelector::TagSelector(const QStringList& availableTags, const QStringList& initialSelected,
                         std::function<void(const QStringList&)> onChanged, const QString& hintText,
                         QWidget* parent)
    : QWidget(parent), availableTags_(availableTags), onChanged_(std::move(onChanged)) {
  for (const QString& name : initialSelected) {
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
  row->addWidget(input_, 1);
  addButton_ = new QToolButton(this);
  addButton_->setObjectName(QStringLiteral("addTagButton"));
  addButton_->setToolTip(QStringLiteral("Add tag"));
  addButton_->setAccessibleName(QStringLiteral("Add tag"));
  addButton_->setIcon(addIcon());
  addButton_->setAutoRaise(true);
  row->addWidget(addButton_);
  layout->addLayout(row);

  unselectedArea_ = new QWidget(this);
  unselectedArea_->setObjectName(QStringLiteral("unselectedTags"));
  unselectedLayout_ = new FlowLayout(unselectedArea_);
  unselectedLayout_->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(unselectedArea_);

  suggestionModel_ = new QStringListModel(this);
  completer_ = new QCompleter(suggestionModel_, this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setWidget(input_);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& name) {
            // Queued: the completer writes the chosen text into the field
            // after this signal; the add must empty it afterwards.
            QMetaObject::invokeMethod(this, [this, name] { _addTag(name); }, Qt::QueuedConnection);
          });
  connect(input_, &QLineEdit::textEdited, this, [this] { updateSuggestions(); });
  connect(input_, &QLineEdit::returnPressed, this, [this] {
    if (completer_->popup()->isVisible()) return;
    _addTag(input_->text());
  });
  connect(addButton_, &QToolButton::clicked, this, [this] { _addTag(input_->text()); });
  rebuild();
}

void TagSelector::setAvailableTags(const QStringList& availableTags) {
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
    completer_->complete();
  }
}

void TagSelector::_addTag(const QString& text) {
  const QString name = text.trimmed();
  if (name.isEmpty()) return;
  if (!_selected.contains(name)) _selected << name;
  input_->clear();
  completer_->popup()->hide();
  _notify();
}

void TagSelector::_notify() {
  if (onChanged_) onChanged_(QStringList(_selected));
  rebuild();
}

void TagSelector::select(const QString& name) {
  if (!_selected.contains(name)) _selected << name;
  _notify();
}

void TagSelector::deselect(const QString& name) {
  _selected.removeAll(name);
  _notify();
}

void TagSelector::rebuild() {
  selectedLayout_->clear();
  for (const QString& name : _selected) {
    auto* chip = new ChipWidget(name, selectedStyle(), selectedArea_);
    connect(chip, &ChipWidget::deleteRequested, this, [this, name] {
      QMetaObject::invokeMethod(this, [this, name] { deselect(name); }, Qt::QueuedConnection);
    });
    selectedLayout_->addWidget(chip);
  }
  selectedArea_->setVisible(!_selected.isEmpty());

  unselectedLayout_->clear();
  const QStringList unselected = unselectedTags();
  for (const QString& name : unselected) {
    auto* chip = new ChipWidget(name, ChipStyle{}, unselectedArea_);
    chip->setToolTip(QStringLiteral("Add %1").arg(name));
    connect(chip, &QAbstractButton::clicked, this, [this, name] {
      QMetaObject::invokeMethod(this, [this, name] { select(name); }, Qt::QueuedConnection);
    });
    unselectedLayout_->addWidget(chip);
  }
  unselectedArea_->setVisible(!unselected.isEmpty());
  updateGeometry();
}

}  // namespace tallowmere
