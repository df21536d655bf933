/*
 * Records the focused control at construction and restores it at destruction, so the object must
 * outlive the layout change it spans.
 */
#include "app/widgets/keep_focus.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

namespace tallowmere {

void revealTabsOf(QWidget* widget) {
  for (QWidget* page = widget; page && page->parentWidget(); page = page->parentWidget()) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tabs are the page's
    // grandparent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
  }
}

KeepFocus::KeepFocus(QWidget* scope) {
  QWidget* focused = QApplication::focusWidget();
  if (focused && scope && scope->isAncestorOf(focused)) focused_ = focused;
}

KeepFocus::~KeepFocus() {
  QWidget* target = replacement_ ? replacement_.data() : focused_.data();
  // An empty focused_ cancels the restore, even with a replacement set.
  if (!focused_ || !target || QApplication::focusWidget() == target) return;
  // A moved widget loses the focus to the next control of the chain.
  revealTabsOf(target);
  if (target->isVisible() && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace tallowmere
