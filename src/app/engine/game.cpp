/*
 * Runs the frame of a scene: lifecycle steps first, then updates of the mounted children. Loading
 * runs down the tree, as mounting a component loads the children waiting in it. Steps hold a plain
 * pointer beside a weak one, and the weak one decides whether the target may still be touched.
 * Removal saves the places last drawn, and the next call for changes hands them out together with
 * those of the living tree.
 */
#include "app/engine/game.h"

#include <algorithm>
#include <utility>

namespace tallowmere::engine {

Game::Game() {
  _steps.reserve(16);
  _processing.reserve(16);
}

Game::~Game() {
  // Children go first, while the cache and the lifetime context still exist.
  _children.clear();
}

void Game::update(double dt) {
  processLifecycle();
  // A game that deferred its own load stays unmounted, and its children are not updated until the
  // mount step has run.
  if (_state != State::mounted) return;
  for (std::size_t i = 0; i < _children.size(); ++i) {
    Component* child = _children[i].get();
    if (child->_state == State::mounted) child->updateTree(dt);
  }
}

void Game::processLifecycle() {
  if (_state == State::detached) load(this);
  // Steps queued while processing (for example by an onLoad) run in this pass too.
  while (!_steps.empty()) {
    // Steps queued by callbacks go into the other vector, so the one being iterated is not
    // reallocated. Swapping and clearing also keeps both capacities for later frames.
    _processing.swap(_steps);
    for (const Step& step : _processing) {
      // An earlier step may have destroyed the target: when a parent and its child are both queued
      // for removal, the parent's step takes the child with it.
      if (step.alive.expired()) continue;
      Component* target = step.target;
      switch (step.kind) {
        case StepKind::load:
          if (target->_state == State::queued && !target->_removalQueued) load(target);
          break;
        case StepKind::mount:
          if (target->_state == State::loading) mount(target);
          break;
        case StepKind::remove:
          destroyChild(target);
          break;
      }
    }
    _processing.clear();
  }
}

QRegion Game::takeChanges() {
  QRegion region = std::exchange(_removedDrawn, QRegion());
  collectChanges(region, QPointF(0, 0));
  return region;
}

void Game::enqueue(StepKind kind, Component* target) {
  _steps.push_back(Step{kind, target, target->_alive});
}

void Game::load(Component* component) {
  component->_state = State::loading;
  component->_game = this;
  component->_loadDeferred = false;
  component->onLoad();
  if (component->_state == State::loading && !component->_loadDeferred) mount(component);
}

void Game::mount(Component* component) {
  component->_state = State::mounted;
  component->onMount();
  // Children added before the mount (typically in onLoad) load now, so they
  // appear in the same frame as their parent.
  for (std::size_t i = 0; i < component->_children.size(); ++i) {
    Component* child = component->_children[i].get();
    if (child->_state == State::detached && !child->_removalQueued) load(child);
  }
}

void Game::notifyRemoved(Component* component) {
  // Children are told before their parent, while the whole subtree still exists. Those that never
  // mounted get no onRemove.
  for (const auto& child : component->_children) {
    if (child->_state == State::mounted) notifyRemoved(child.get());
  }
  component->onRemove();
}

void Game::destroyChild(Component* child) {
  Component* parent = child->_parent;
  if (!parent) return;
  auto& siblings = parent->_children;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [child](const auto& c) { return c.get() == child; });
  if (it == siblings.end()) return;
  if (child->_state == State::mounted) {
    notifyRemoved(child);
  }
  // Must come before the destruction, since the rectangles are stored in the components
  // themselves.
  child->collectDrawn(_removedDrawn);
  // Taken out first so that the destructor runs at the end of the function, when the sibling list
  // is already consistent.
  std::unique_ptr<Component> doomed = std::move(*it);
  siblings.erase(it);
}

}  // namespace tallowmere::engine
