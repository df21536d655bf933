#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QString>

#include <mutex>

namespace tallowmere {

// Where the search index stands, for the user interface: whether search
// works, how far a build has got, and why search is unavailable when it is.
// The store's worker reports; the state and the signal live on the thread of
// the user interface.
class APP_EXPORT SearchStatus : public QObject {
  Q_OBJECT
 public:
  enum class State {
    Unknown,      // the store has not been opened yet
    Building,     // results may be incomplete meanwhile
    Ready,
    Unavailable,  // problem() says why
  };

  explicit SearchStatus(QObject* parent = nullptr);

  State state() const { return state_; }
  // While building: the share done, from 0 to 1.
  double progress() const { return progress_; }
  QString problem() const { return problem_; }

  // Called by the store's worker thread; only changes reach the interface,
  // and progress only in whole percent.
  void report(State state, double progress, const QString& problem);

 signals:
  void changed();

 private:
  std::mutex mutex_;
  State reportedState_ = State::Unknown;
  int reportedPercent_ = -1;
  QString reportedProblem_;

  State state_ = State::Unknown;
  double progress_ = 0;
  QString problem_;
};

}  // namespace tallowmere
