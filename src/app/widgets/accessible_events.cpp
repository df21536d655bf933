#include "app/widgets/accessible_events.h"

#include <QAccessible>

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

AccessibleEventObserver setAccessibleEventObserver(AccessibleEventObserver next) {
  return std::exchange(observer(), std::move(next));
}

}  // namespace tallowmere
