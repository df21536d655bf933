#include "app/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/change_notifier.h"

namespace tallowmere {

void installEventLoopDeferral() {
  setDeferFunction([](std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
  });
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
