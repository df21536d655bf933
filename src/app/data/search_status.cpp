/*
 * Carries the state of the search index from the worker to this object's thread. report() drops
 * repeats under mutex_ and queues the rest, so the fields behind the getters change only on that
 * thread.
 */
#include "app/data/search_status.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>

namespace tallowmere {

SearchStatus::SearchStatus(QObject* parent) : QObject(parent) {
  if (parent == nullptr && QCoreApplication::instance() != nullptr) {
    moveToThread(QCoreApplication::instance()->thread());
  }
}

void SearchStatus::report(State state, double progress, const QString& problem) {
  // 0.426 and 0.429 both give 42, so the second is dropped if nothing else changed.
  const int percent = static_cast<int>(std::floor(progress * 100));
  {
    std::lock_guard lock(mutex_);
    if (state == reportedState_ && percent == reportedPercent_ && problem == reportedProblem_) {
      return;
    }
    reportedState_ = state;
    reportedPercent_ = percent;
    reportedProblem_ = problem;
  }
  QMetaObject::invokeMethod(
      this,
      [this, state, progress, problem] {
        state_ = state;
        progress_ = progress;
        problem_ = problem;
        emit changed();
      },
      Qt::QueuedConnection);
}

}  // namespace tallowmere
