#include "core/change_notifier.h"

#include <algorithm>
#include <utility>

namespace tallowmere {

namespace {

// Held by shared_ptr so that a deferral function replacing itself while it
// runs does not destroy the function being executed.
std::shared_ptr<const DeferFunction>& installedDefer() {
  static std::shared_ptr<const DeferFunction> fn;
  return fn;
}

const ManualDeferQueue*& installedQueue() {
  static const ManualDeferQueue* queue = nullptr;
  return queue;
}

ManualDeferQueue& defaultQueue() {
  static ManualDeferQueue queue;
  return queue;
}

}  // namespace

void setDeferFunction(DeferFunction fn) {
  installedQueue() = nullptr;
  installedDefer() = fn ? std::make_shared<const DeferFunction>(std::move(fn)) : nullptr;
}

void deferCall(std::function<void()> call) {
  if (std::shared_ptr<const DeferFunction> fn = installedDefer()) {
    (*fn)(std::move(call));
  } else {
    defaultQueue().push(std::move(call));
  }
}

void drainDeferred() { defaultQueue().drain(); }

ManualDeferQueue::~ManualDeferQueue() {
  if (installedQueue() == this) setDeferFunction({});
}

void ManualDeferQueue::install() {
  setDeferFunction([this](std::function<void()> call) { push(std::move(call)); });
  installedQueue() = this;
}

void ManualDeferQueue::push(std::function<void()> call) { calls_.push_back(std::move(call)); }

std::size_t ManualDeferQueue::drain() {
  std::size_t ran = 0;
  while (!calls_.empty()) {
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    call();
    ++ran;
  }
  return ran;
}

ChangeNotifier::ChangeNotifier() : state_(std::make_shared<State>()) {}

ChangeNotifier::~ChangeNotifier() {
  // A round still running (a listener destroyed us) stops after that
  // listener; queued rounds see the flag or the expired pointer.
  state_->destroyed = true;
}

ListenerToken ChangeNotifier::addListener(std::function<void()> listener) {
  const ListenerToken token = state_->nextToken++;
  state_->entries.push_back(std::make_shared<Entry>(Entry{token, std::move(listener)}));
  return token;
}

void ChangeNotifier::removeListener(ListenerToken token) {
  auto& entries = state_->entries;
  auto it = std::find_if(entries.begin(), entries.end(),
                         [token](const auto& e) { return e->token == token && !e->removed; });
  if (it == entries.end()) return;
  if (state_->depth > 0) {
    // A round is iterating by index: leave a tombstone, compact afterwards.
    (*it)->removed = true;
    state_->hasRemoved = true;
  } else {
    entries.erase(it);
  }
}

std::size_t ChangeNotifier::listenerCount() const {
  return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                [](const auto& e) { return !e->removed; }));
}

void ChangeNotifier::notifyListeners() { notify(state_); }

void ChangeNotifier::queueNotification() {
  deferCall([weak = std::weak_ptr<State>(state_)] {
    if (std::shared_ptr<State> state = weak.lock(); state && !state->destroyed) notify(state);
  });
}

void ChangeNotifier::notify(const std::shared_ptr<State>& stateRef) {
  // Keep our own reference: a listener may destroy the notifier.
  std::shared_ptr<State> state = stateRef;
  struct Round {
    State& s;
    explicit Round(State& st) : s(st) { ++s.depth; }
    ~Round() {
      if (--s.depth == 0 && s.hasRemoved) {
        std::erase_if(s.entries, [](const auto& e) { return e->removed; });
        s.hasRemoved = false;
      }
    }
  } round(*state);

  // Listeners added during this round are appended past `count`.
  const std::size_t count = state->entries.size();
  for (std::size_t i = 0; i < count && !state->destroyed; ++i) {
    // Entries are not erased while a round runs, and each lives in its own
    // allocation, so the pointer survives listeners added meanwhile.
    Entry* entry = state->entries[i].get();
    if (!entry->removed && entry->fn) entry->fn();
  }
}

}  // namespace tallowmere
