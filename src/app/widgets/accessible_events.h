#pragma once

#include "app/app_export.h"

#include <functional>

class QAccessibleEvent;
class QWidget;

namespace tallowmere {

// Tells screen readers about a change. The toolkit passes events on only
// while a reader is connected; an observer (tests) sees every one.
APP_EXPORT void notifyAccessible(QAccessibleEvent& event);

// A widget whose text changes while the user is elsewhere ("2 results",
// "1 of 2", a message): readers meet it as a notification (an alert when
// urgent), named by its text.
APP_EXPORT void markLive(QWidget* widget, bool urgent = false);
APP_EXPORT bool isLive(const QWidget* widget);
APP_EXPORT bool isUrgent(const QWidget* widget);
// Has readers say the live widget's text now. The desktop's bridge drops
// alert events; a notification shown ("showing" on the desktop's bus) is
// what its readers speak, wherever the focus is.
APP_EXPORT void announce(QWidget* live);

using AccessibleEventObserver = std::function<void(QAccessibleEvent&)>;
// Returns the observer it replaces; an empty one removes it.
APP_EXPORT AccessibleEventObserver setAccessibleEventObserver(AccessibleEventObserver observer);

}  // namespace tallowmere
