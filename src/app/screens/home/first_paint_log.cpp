/*
 * Reports when the journal list is first drawn: watch() puts one event filter on two widgets, and
 * whichever is painted first sets off a single line on standard error. The log object is a child
 * of owner and lives as long as it does.
 */
#include "app/screens/home/first_paint_log.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace tallowmere {

FirstPaintLog::FirstPaintLog(QObject* owner, std::function<int()> rows)
    : QObject(owner), rows_(std::move(rows)) {}

void FirstPaintLog::watch(QObject* owner, QWidget* listViewport, QWidget* emptyText,
                          std::function<int()> rows) {
  if (!qEnvironmentVariableIsSet("TALLOWMERE_LOG_FIRST_LIST_PAINT")) return;
  auto* log = new FirstPaintLog(owner, std::move(rows));
  listViewport->installEventFilter(log);
  emptyText->installEventFilter(log);
}

bool FirstPaintLog::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Paint && !logged_) {
    // Set before the timer fires, so a second paint in the meantime does not queue a second line.
    logged_ = true;
    // After this paint and the window's flush that follows it.
    QTimer::singleShot(0, this, [this] {
      const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      std::fprintf(stderr, "first list paint: %lld %d rows\n", static_cast<long long>(now),
                   rows_());
      std::fflush(stderr);
    });
  }
  // False lets the paint go on to the widget.
  return false;
}

}  // namespace tallowmere
