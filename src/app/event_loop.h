#pragma once

#include "app/app_export.h"

#include <functional>

class QWidget;

namespace tallowmere {

// Routes the game model's queued notifications to the end of the current
// event-loop task (a queued call on the UI thread).
APP_EXPORT void installEventLoopDeferral();

// While one exists on the UI thread, the game model's queued notifications
// wait in it and run when it ends, instead of each being posted to the event
// loop. A battle frame opens one: its notification then runs at the end of the
// frame's own event-loop task, and the panel's repaints join the scene's.
class APP_EXPORT DeferredCallBatch {
 public:
  DeferredCallBatch();
  ~DeferredCallBatch();
  DeferredCallBatch(const DeferredCallBatch&) = delete;
  DeferredCallBatch& operator=(const DeferredCallBatch&) = delete;

 private:
  DeferredCallBatch* outer_;
};

// Runs fn after the widget's next paint (or on the next event-loop turn when
// it is not visible), unless the widget is gone by then.
APP_EXPORT void runAfterFrame(QWidget* widget, std::function<void()> fn);

}  // namespace tallowmere
