/*
 * Keeps the scene tree and walks it to update, to draw and to find what must be repainted. Inside
 * a game, loading and removal are only queued here and carried out by the game between walks.
 * Drawing and change collection both sum the top-left corners on the way down and use the same
 * box, so the repainted area matches the drawn one. Each component remembers the key and rectangle
 * last collected, which also tells what to clear when it goes away.
 */
#include "app/engine/component.h"

#include <QPainter>

#include <algorithm>

#include "app/engine/game.h"

namespace tallowmere::engine {

Component::Component(QPointF position, QSizeF size, Anchor anchor)
    : _position(position), _size(size), _anchor(anchor) {}

Component::~Component() = default;

QPointF Component::topLeft() const {
  // With a centre anchor, position (50, 40) and size 20 x 10 give the corner (40, 35).
  if (_anchor == Anchor::center) {
    return _position - QPointF(_size.width() / 2, _size.height() / 2);
  }
  return _position;
}

void Component::addComponent(std::unique_ptr<Component> child) {
  if (!child) return;
  Component* raw = child.get();
  raw->_parent = this;
  _children.push_back(std::move(child));
  // A child of a component that is not mounted yet loads when its parent mounts.
  if (_state == State::mounted && _game) {
    // Queued rather than detached: if this runs inside the parent's onMount, the loop in
    // Game::mount that follows skips the child, and it loads once, from its step.
    raw->_state = State::queued;
    _game->enqueue(Game::StepKind::load, raw);
  }
}

void Component::remove(Component* child) {
  auto it = std::find_if(_children.begin(), _children.end(),
                         [child](const auto& c) { return c.get() == child; });
  // The end test comes first, so null or a component that is not a child here is never
  // dereferenced. The flag keeps a second call from queuing another step.
  if (it == _children.end() || child->_removalQueued) return;
  if (_game) {
    child->_removalQueued = true;
    _game->enqueue(Game::StepKind::remove, child);
  } else {
    // Not part of a game yet: nothing can be iterating over this tree.
    _children.erase(it);
  }
}

void Component::update(double) {}

void Component::render(QPainter&) {}

void Component::updateTree(double dt) {
  update(dt);
  // By index: an update may add children (they are queued, not mounted).
  for (std::size_t i = 0; i < _children.size(); ++i) {
    Component* child = _children[i].get();
    if (child->_state == State::mounted) child->updateTree(dt);
  }
}

void Component::renderTree(QPainter& painter, const QRect& clip) {
  renderTree(painter, clip, QPointF(0, 0));
}

void Component::renderTree(QPainter& painter, const QRect& clip, QPointF origin) {
  if (_state != State::mounted) return;
  // Translate and back rather than save/restore: no state copies per frame.
  const QPointF offset = topLeft();
  const QPointF at = origin + offset;
  painter.translate(offset);
  // The clip is in view coordinates while the painter has moved to local ones, which is why `at`
  // is carried along. Children may lie outside their parent's box, so they are visited even when
  // it is skipped.
  if (clip.isNull() || drawnBox(at).intersects(clip)) render(painter);
  for (const auto& child : _children) child->renderTree(painter, clip, at);
  painter.translate(-offset);
}

QRect Component::drawnBox(QPointF at) const {
  // Rounds outwards before adding the margin: x 10.5 and width 4 cover 10 to 15, then 8 to 17.
  return QRectF(at, _size).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void Component::onLoad() {}

void Component::onMount() {}

void Component::onRemove() {}

void Component::deferLoad() {
  if (_state == State::loading) _loadDeferred = true;
}

void Component::finishLoad() {
  // Clearing the flag makes a repeated call do nothing. If onLoad itself calls this after
  // deferLoad, Game::load mounts the component at once and the queued mount step finds it no
  // longer loading.
  if (_state != State::loading || !_loadDeferred || !_game) return;
  _loadDeferred = false;
  _game->enqueue(Game::StepKind::mount, this);
}

void hashMix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void Component::hashVisualState(std::size_t& seed) const {
  // Whole pixels: sub-pixel moves (a bar regenerating a little each frame)
  // do not change the picture.
  hashMix(seed, static_cast<std::size_t>(qRound64(_position.x())));
  hashMix(seed, static_cast<std::size_t>(qRound64(_position.y())));
  hashMix(seed, static_cast<std::size_t>(qRound64(_size.width())));
  hashMix(seed, static_cast<std::size_t>(qRound64(_size.height())));
  hashMix(seed, static_cast<std::size_t>(_anchor));
}

std::size_t Component::visualKey() const {
  std::size_t seed = 0;
  hashVisualState(seed);
  for (const auto& child : _children) {
    if (child->isMounted()) {
      // The address makes the key depend on which child it is, so swapping in another component
      // that looks the same still alters the key.
      hashMix(seed, reinterpret_cast<std::uintptr_t>(child.get()));
      hashMix(seed, child->visualKey());
    }
  }
  return seed;
}

void Component::collectChanges(QRegion& region, QPointF origin) {
  if (_state != State::mounted) return;
  const QPointF at = origin + topLeft();
  std::size_t key = 0;
  hashVisualState(key);
  const QRect rect = drawnBox(at);
  // The rectangle is compared too because a moved parent shifts `at` without touching this
  // component's own key. The old place is added so that what was drawn there gets painted over.
  if (!_drawn || key != _drawnKey || rect != _drawnRect) {
    if (_drawn) region += _drawnRect;
    region += rect;
    _drawn = true;
    _drawnKey = key;
    _drawnRect = rect;
  }
  for (const auto& child : _children) child->collectChanges(region, at);
}

void Component::collectDrawn(QRegion& region) const {
  if (_drawn) region += _drawnRect;
  for (const auto& child : _children) child->collectDrawn(region);
}

}  // namespace tallowmere::engine
