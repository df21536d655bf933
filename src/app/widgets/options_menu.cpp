/*
 * Builds a popup menu whose rows hand their work to the parent widget's event queue, and places it
 * inside the parent's window. Rows are added first, because openAt() measures the menu from its
 * contents. A dynamic property set on a row is what later recolours it when it is painted.
 */
#include "app/widgets/options_menu.h"

#include "app/widgets/drawn_icons.h"

#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace tallowmere {

// Both above 4.5 : 1 against each other and against the menu's background.
const QColor OptionsMenu::kDestructiveText(0xFF, 0x6E, 0x6E);
const QColor OptionsMenu::kDestructiveHighlight(0x4A, 0x15, 0x15);

OptionsMenu::OptionsMenu(QWidget* parent) : QMenu(parent) { setAttribute(Qt::WA_DeleteOnClose); }

QAction* OptionsMenu::addRow(const QString& text, std::function<void()> action) {
  QAction* row = addAction(text);
  QPointer<QWidget> owner(parentWidget());
  connect(row, &QAction::triggered, this, [owner, action = std::move(action)] {
    if (!owner) return;
    // Queued on the owner, not on the menu: the menu deletes itself on close, and calls still
    // queued for a deleted object are dropped.
    QMetaObject::invokeMethod(owner, action, Qt::QueuedConnection);
  });
  return row;
}

QAction* OptionsMenu::addDestructiveRow(const QString& text, std::function<void()> action) {
  QAction* row = addRow(text, std::move(action));
  row->setProperty("destructive", true);
  row->setIcon(drawnIcons::trash(kDestructiveText));
  return row;
}

void OptionsMenu::openAt(const QRect& anchor, bool fromKeyboard) {
  ensurePolished();
  const QSize size = sizeHint();
  QRect bounds;
  if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    bounds = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
  }
  if (const QScreen* s = screen()) {
    bounds = bounds.isValid() ? bounds.intersected(s->availableGeometry()) : s->availableGeometry();
  }
  const bool atPoint = anchor.width() <= 1 && anchor.height() <= 1;
  // right() is the last pixel inside, hence the + 1. A button at x 300, 40 wide, has right() 339;
  // a menu 200 wide then starts at 140 and ends on 339 too.
  int x = atPoint ? anchor.left() : anchor.right() + 1 - size.width();
  int y = anchor.bottom() + 1;
  if (bounds.isValid()) {
    if (atPoint && x + size.width() > bounds.right() + 1) x = anchor.left() - size.width();
    // The left bound is applied last, so a menu wider than the bounds keeps its left edge visible
    // and overhangs on the right.
    x = std::max(bounds.left(), std::min(x, bounds.right() + 1 - size.width()));
    if (y + size.height() > bounds.bottom() + 1) y = anchor.top() - size.height();
    // No room above either: the menu sits against the bottom edge, or at the top edge if it is
    // taller than the bounds.
    if (y < bounds.top()) y = std::max(bounds.top(), bounds.bottom() + 1 - size.height());
  }
  popup(QPoint(x, y));
  if (fromKeyboard && !actions().isEmpty()) setActiveAction(actions().first());
}

void OptionsMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  if (action->property("destructive").toBool()) {
    option->palette.setColor(QPalette::Text, kDestructiveText);
    option->palette.setColor(QPalette::WindowText, kDestructiveText);
    option->palette.setColor(QPalette::ButtonText, kDestructiveText);
    option->palette.setColor(QPalette::Highlight, kDestructiveHighlight);
    option->palette.setColor(QPalette::HighlightedText, kDestructiveText);
  }
}

}  // namespace tallowmere
