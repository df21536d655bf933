/*
 * Passes accessibility events to an optional observer and then to Qt, and marks live widgets with
 * a dynamic property. markLive stores 1, or 2 when urgent; a widget without the property reads as
 * 0, so isLive is false for it.
 */
#include "app/widgets/accessible_events.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

namespace tallowmere {

namespace {
AccessibleEventObserver& observer() {
  static AccessibleEventObserver instance;
  return instance;
}
}  // namespace

void notifyAccessible(QAccessibleEvent& event) {
  if (observer()) observer()(event);
  QAccessible::updateAccessibility(&event);
}

void markLive(QWidget* widget, bool urgent) {
  widget->setProperty("tallowmereLive", urgent ? 2 : 1);
}

bool isLive(const QWidget* widget) { return widget && widget->property("tallowmereLive").toInt() > 0; }

bool isUrgent(const QWidget* widget) {
  return widget && widget->property("tallowmereLive").toInt() == 2;
}

void announce(QWidget* live) {
  // A hidden widget is not announced, since the event says it is showing.
  if (!live || !live->isVisible()) return;
  QAccessibleEvent shown(live, QAccessible::ObjectShow);
  notifyAccessible(shown);
}

AccessibleEventObserver setAccessibleEventObserver(AccessibleEventObserver next) {
  return std::exchange(observer(), std::move(next));
}

}  // namespace tallowmere
