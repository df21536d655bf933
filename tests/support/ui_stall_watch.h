#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tallowmere::testing {

// Measures how long the UI thread stays away from its event loop: a timer
// ticks every few milliseconds and the longest gap between two ticks is
// kept. A test asserts on the gap, never on the time the whole test takes.
class UiStallWatch {
 public:
  UiStallWatch() {
    clock_.start();
    timer_.setInterval(5);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.restart());
    });
    timer_.start();
  }
  // The longest stall so far, in milliseconds.
  qint64 longestMs() const { return std::max(longest_, clock_.elapsed()); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

}  // namespace tallowmere::testing
