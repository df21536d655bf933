#include "core/change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

struct Probe : ChangeNotifier {
  using ChangeNotifier::notifyListeners;
  using ChangeNotifier::queueNotification;
};

TEST(ChangeNotifier, ListenersChangingTheListDuringARound) {
  Probe n;
  std::vector<std::string> calls;
  ListenerToken b = 0, c = 0, self = 0;
  n.addListener([&] {
    calls.push_back("a");
    if (b) {
      n.removeListener(b);  // later in this round: must not run
      b = 0;
    }
    if (!c) c = n.addListener([&] { calls.push_back("c"); });  // first runs next round
  });
  b = n.addListener([&] { calls.push_back("b"); });
  self = n.addListener([&] {
    calls.push_back("self");
    n.removeListener(self);
  });

  n.notifyListeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "self"}));
  calls.clear();
  n.notifyListeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(n.listenerCount(), 2u);
}

TEST(ChangeNotifier, NestedRoundAndUnknownTokens) {
  Probe n;
  int outer = 0, inner = 0;
  n.addListener([&] {
    if (++outer == 1) n.notifyListeners();
  });
  const ListenerToken t = n.addListener([&] { ++inner; });
  n.notifyListeners();
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(inner, 2);
  n.removeListener(t);
  n.removeListener(t);
  n.removeListener(12345);
  n.notifyListeners();
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(n.listenerCount(), 1u);
}

TEST(ChangeNotifier, ListenerDestroyingTheNotifierEndsTheRound) {
  auto n = std::make_unique<Probe>();
  int later = 0;
  n->addListener([&] { n.reset(); });
  n->addListener([&] { ++later; });
  n->notifyListeners();  // ASan catches use after free here
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(later, 0);
}

TEST(ChangeNotifier, QueuedNotificationRunsOnDrainAndNeverAfterDestruction) {
  ManualDeferQueue queue;
  queue.install();
  auto n = std::make_unique<Probe>();
  int calls = 0;
  n->addListener([&] { ++calls; });

  n->queueNotification();
  n->queueNotification();
  EXPECT_EQ(calls, 0);  // not inside the step that queued it
  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(calls, 2);

  n->queueNotification();
  n.reset();
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(calls, 2);
}

TEST(ChangeNotifier, DrainRunsCallsQueuedWhileDraining) {
  ManualDeferQueue queue;
  queue.install();
  std::vector<int> order;
  deferCall([&] {
    order.push_back(1);
    deferCall([&] { order.push_back(3); });
  });
  deferCall([&] { order.push_back(2); });
  EXPECT_EQ(queue.drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.size(), 0u);
}

TEST(ChangeNotifier, DeferralDefaultsAndInstalledFunction) {
  Probe n;
  int calls = 0;
  n.addListener([&] { ++calls; });

  // Nothing installed: the default manual queue holds the call.
  n.queueNotification();
  EXPECT_EQ(calls, 0);
  drainDeferred();
  EXPECT_EQ(calls, 1);

  std::vector<std::function<void()>> posted;
  setDeferFunction([&](std::function<void()> call) { posted.push_back(std::move(call)); });
  n.queueNotification();
  ASSERT_EQ(posted.size(), 1u);
  posted.front()();
  EXPECT_EQ(calls, 2);

  {
    ManualDeferQueue queue;
    queue.install();  // replaces the function
    n.queueNotification();
    EXPECT_EQ(posted.size(), 1u);
    queue.drain();
    EXPECT_EQ(calls, 3);
  }
  // The queue uninstalled itself: back to the default queue.
  n.queueNotification();
  drainDeferred();
  EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace tallowmere
