#include "app/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "core/change_notifier.h"

namespace tallowmere {

namespace {

// The innermost open batch; only ever touched on the UI thread.
DeferredCallBatch* openBatch = nullptr;
std::vector<std::function<void()>> batchedCalls;

bool onUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

void installEventLoopDeferral() {
  setDeferFunction([](std::function<void()> fn) {
    if (openBatch && onUiThread()) {
      batchedCalls.push_back(std::move(fn));
      return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
  });
}

DeferredCallBatch::DeferredCallBatch() : outer_(openBatch) {
  if (onUiThread()) openBatch = this;
}

DeferredCallBatch::~DeferredCallBatch() {
  if (openBatch != this) return;
  openBatch = outer_;
  if (outer_) return;  // the outermost batch runs them
  // Calls deferred while these run go to the event loop as usual.
  std::vector<std::function<void()>> calls;
  calls.swap(batchedCalls);
  for (auto& call : calls) call();
}

void runAfterFrame(QWidget* widget, std::function<void()> fn) {
  QPointer<QWidget> guard(widget);
  // A zero timer runs after the events already queued, which include the
  // pending paint of this frame.
  QTimer::singleShot(0, widget, [guard, fn = std::move(fn)] {
    if (guard) fn();
  });
}

}  // namespace tallowmere
