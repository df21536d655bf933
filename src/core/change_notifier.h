#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

// Runs a call later, at the end of the current event-loop task.
using DeferFunction = std::function<void(std::function<void()>)>;

// Installs the process-wide deferral. The Qt application installs one that
// posts a queued call to its event loop. An empty function restores the
// default: calls then wait in a process-wide manual queue that only
// drainDeferred() runs (nothing runs them by itself).
void setDeferFunction(DeferFunction fn);

// Hands a call to the installed deferral (or to the default manual queue).
void deferCall(std::function<void()> call);

// Runs the calls waiting in the default manual queue, including calls queued
// while draining, until it is empty. Does nothing to calls handed to an
// installed deferral function or ManualDeferQueue.
void drainDeferred();

// A queue of deferred calls run by hand, for tests and benchmarks.
// install() makes it the process-wide deferral; the destructor uninstalls it
// if it is still installed, restoring the default manual queue.
class ManualDeferQueue {
 public:
  ManualDeferQueue() = default;
  ~ManualDeferQueue();
  ManualDeferQueue(const ManualDeferQueue&) = delete;
  ManualDeferQueue& operator=(const ManualDeferQueue&) = delete;

  void install();
  void push(std::function<void()> call);
  // Runs queued calls in order, including calls queued while draining,
  // until the queue is empty. Returns how many ran.
  std::size_t drain();
  std::size_t size() const { return calls_.size(); }

 private:
  std::deque<std::function<void()>> calls_;
};

// Never 0, so 0 can mean "no listener".
using ListenerToken = std::uint64_t;

// Base of change-notifying models. Single-threaded (the UI thread).
// Listeners may add and remove listeners, themselves included, while being
// called: a listener removed during a round is not called later in that
// round; one added during a round is first called in the next round.
class ChangeNotifier {
 public:
  ChangeNotifier();
  virtual ~ChangeNotifier();
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  ListenerToken addListener(std::function<void()> listener);
  // Unknown or already removed tokens are ignored.
  void removeListener(ListenerToken token);
  std::size_t listenerCount() const;

 protected:
  // Calls every listener now.
  void notifyListeners();
  // Calls the listeners later, through the deferral; never after this
  // notifier has been destroyed.
  void queueNotification();

 private:
  struct Entry {
    ListenerToken token;
    std::function<void()> fn;
    bool removed = false;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    ListenerToken nextToken = 1;
    int depth = 0;  // nesting of notification rounds in progress
    bool hasRemoved = false;
    bool destroyed = false;
  };
  static void notify(const std::shared_ptr<State>& state);

  // Shared so that a round in progress survives the notifier being destroyed
  // by one of its listeners, and so that queued calls can see that it is gone.
  std::shared_ptr<State> state_;
};

}  // namespace tallowmere
