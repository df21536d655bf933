#pragma once

#include "app/app_export.h"

#include <functional>

class QWidget;

namespace tallowmere {

// Routes the game model's queued notifications to the end of the current
// event-loop task (a queued call on the UI thread).
APP_EXPORT void installEventLoopDeferral();

// Runs fn after the widget's next paint (or on the next event-loop turn when
// it is not visible), unless the widget is gone by then.
APP_EXPORT void runAfterFrame(QWidget* widget, std::function<void()> fn);

}  // namespace tallowmere
