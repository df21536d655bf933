#pragma once

#include "app/app_export.h"

#include <functional>

class QAccessibleEvent;

namespace tallowmere {

// Tells screen readers about a change. The toolkit passes events on only
// while a reader is connected; an observer (tests) sees every one.
APP_EXPORT void notifyAccessible(QAccessibleEvent& event);

using AccessibleEventObserver = std::function<void(QAccessibleEvent&)>;
// Returns the observer it replaces; an empty one removes it.
APP_EXPORT AccessibleEventObserver setAccessibleEventObserver(AccessibleEventObserver observer);

}  // namespace tallowmere
