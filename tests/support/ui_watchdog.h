#pragma once

// Measures how long the UI thread goes without serving its event loop: a
// timer meant to tick every few milliseconds records the largest gap between
// its ticks (or since the last tick, for a gap still going on).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tallowmere::testing {

class UiWatchdog {
 public:
  explicit UiWatchdog(int tickMs = 5) {
    timer_.setInterval(tickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
    timer_.start();
  }
  // The longest the event loop went unserved so far, in milliseconds.
  qint64 largestGapMs() const { return std::max(largest_, clock_.elapsed()); }

 private:
  void tick() {
    largest_ = std::max(largest_, clock_.restart());
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 largest_ = 0;
};

}  // namespace tallowmere::testing
