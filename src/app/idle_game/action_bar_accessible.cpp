/*
 * Exposes the painted ability slots to assistive tools as a list with five items. The list creates
 * an item the first time child() is asked for it, registers it with Qt and keeps the id in
 * children_, where 0 means not made yet. Items hold no text of their own: they read the bar's
 * current cells through slotText on each request, so setSlots needs no call here.
 */
#include "app/idle_game/action_bar_accessible.h"

#include "app/idle_game/idle_game_widget.h"

#include <QPointer>

namespace tallowmere {

namespace {

// Where slot i is painted (see ActionBar::renderBase).
QRect slotRect(int index) { return {8 + index * 60, 8, 48, 48}; }

// One slot: painted, not a widget of its own.
class ActionSlotAccessible : public QAccessibleInterface {
 public:
  ActionSlotAccessible(ActionBar* bar, int index) : bar_(bar), index_(index) {}

  // bar_ is a QPointer and turns null when the bar is destroyed; the other methods check it too,
  // because an item can still be queried then.
  bool isValid() const override { return bar_ != nullptr; }
  // A slot has no QObject behind it, so its lifetime hangs on the registered id instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return bar_ ? bar_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!bar_ || t != QAccessible::Name) return {};
    return ActionBarAccessible::slotText(*bar_, index_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!bar_) return {};
    // Accessibility rectangles are in screen coordinates. slotRect repeats the bar's layout as
    // plain numbers (60 is slot plus gap), so a change to the slot size or gap must be made in
    // both places.
    const QRect local = slotRect(index_);
    return {bar_->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    if (!bar_ || !bar_->isVisible()) s.invisible = true;
    return s;
  }

 private:
  QPointer<ActionBar> bar_;
  int index_;
};

}  // namespace

ActionBarAccessible::ActionBarAccessible(ActionBar* bar) : QAccessibleWidget(bar, QAccessible::List) {}

ActionBarAccessible::~ActionBarAccessible() {
  // Registered interfaces belong to Qt's cache and are released by id; slots that were not asked
  // for still have id 0.
  for (QAccessible::Id id : children_) {
    if (id) QAccessible::deleteAccessibleInterface(id);
  }
}

QString ActionBarAccessible::slotText(const ActionBar& bar, int index) {
  // The index is not checked here and must be 0 to 4.
  const ActionBar::Slot& slot = bar.cells()[static_cast<size_t>(index)];
  if (!slot.filled) return QStringLiteral("Empty slot");
  // "Dash" with an empty cooldown reads "Dash, ready"; with "1.9" it reads "Dash, cooldown 1.9
  // seconds".
  if (slot.cooldownText.isEmpty()) return slot.name + QStringLiteral(", ready");
  return slot.name + QStringLiteral(", cooldown ") + slot.cooldownText + QStringLiteral(" seconds");
}

QString ActionBarAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return QStringLiteral("Abilities");
  return QAccessibleWidget::text(t);
}

QAccessibleInterface* ActionBarAccessible::child(int index) const {
  if (index < 0 || index >= kSlots) return nullptr;
  QAccessible::Id& id = children_[static_cast<size_t>(index)];
  if (!id) {
    // Registering once and reusing the id gives callers the same object each time, which
    // indexOfChild needs for its pointer comparison.
    id = QAccessible::registerAccessibleInterface(
        new ActionSlotAccessible(static_cast<ActionBar*>(widget()), index));
  }
  return QAccessible::accessibleInterface(id);
}

int ActionBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < kSlots; ++i) {
    const QAccessible::Id id = children_[static_cast<size_t>(i)];
    if (id && QAccessible::accessibleInterface(id) == child) return i;
  }
  return -1;
}

QAccessibleInterface* ActionBarAccessible::childAt(int x, int y) const {
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  for (int i = 0; i < kSlots; ++i) {
    // Points in a gap hit no item: slot 0 covers x 8 to 55 and slot 1 starts at 68, so x = 60
    // yields null.
    if (slotRect(i).contains(local)) return child(i);
  }
  return nullptr;
}

}  // namespace tallowmere
