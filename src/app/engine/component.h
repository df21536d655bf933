#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSizeF>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/app_export.h"

class QPainter;

namespace tallowmere::engine {

class Game;

// Which point of a component its position names.
enum class Anchor { topLeft, center };

// A node of the scene tree. Position is relative to the parent, in logical
// pixels. A component owns its children; adding and removing them takes effect
// at the start of the next frame, when the game processes its lifecycle steps.
//
// Lifecycle of a child: added -> onLoad (once; it may finish later, see
// deferLoad) -> mounted (updated every frame and drawn) -> removed (onRemove,
// then destroyed).
// Mixes value into a hash seed.
APP_EXPORT void hashMix(std::size_t& seed, std::size_t value);

class APP_EXPORT Component {
 public:
  Component() = default;
  explicit Component(QPointF position, QSizeF size = {}, Anchor anchor = Anchor::topLeft);
  virtual ~Component();

  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  QPointF position() const { return _position; }
  void setPosition(QPointF position) { _position = position; }
  double x() const { return _position.x(); }
  double y() const { return _position.y(); }
  void setX(double x) { _position.setX(x); }
  void setY(double y) { _position.setY(y); }

  QSizeF size() const { return _size; }
  void setSize(QSizeF size) { _size = size; }
  double width() const { return _size.width(); }
  double height() const { return _size.height(); }
  void setWidth(double width) { _size.setWidth(width); }
  void setHeight(double height) { _size.setHeight(height); }

  Anchor anchor() const { return _anchor; }
  void setAnchor(Anchor anchor) { _anchor = anchor; }
  // The top-left corner in the parent's coordinates, whatever the anchor.
  QPointF topLeft() const;

  Component* parent() const { return _parent; }
  // The root this component is loaded into; null before its load starts.
  Game* game() const { return _game; }
  bool isMounted() const { return _state == State::mounted; }
  bool isLoading() const { return _state == State::loading; }
  bool isRemovalQueued() const { return _removalQueued; }

  // Adds a child; it is loaded at the next lifecycle step (or when this
  // component mounts, if it is not mounted yet). Returns the child.
  template <class T>
  T* add(std::unique_ptr<T> child) {
    static_assert(std::is_base_of_v<Component, T>);
    T* raw = child.get();
    addComponent(std::unique_ptr<Component>(std::move(child)));
    return raw;
  }
  // Queues the removal of a direct child; it is destroyed when processed.
  void remove(Component* child);

  // Children in the order added, whatever their lifecycle state.
  std::size_t childCount() const { return _children.size(); }
  Component* childAt(std::size_t index) const { return _children[index].get(); }

  // The component's own per-frame logic and drawing (local coordinates:
  // (0, 0) is the component's top-left corner).
  virtual void update(double dt);
  virtual void render(QPainter& painter);

  // Updates this component, then its mounted children in order.
  void updateTree(double dt);
  // Draws this component, then its mounted children in order (later on top).
  // With a clip (view coordinates, the painter's origin at the view's), a
  // component whose box lies wholly outside it is not drawn; its children
  // are still visited.
  void renderTree(QPainter& painter, const QRect& clip = QRect());

  // A key of what the mounted tree would draw: it changes whenever a frame
  // would look different, so the view repaints only then.
  std::size_t visualKey() const;

  // Adds to region the places (in the coordinates origin is given in) where
  // this mounted tree's drawing changed since the last call: a changed
  // component's old and new rectangles. Remembers what it saw.
  void collectChanges(QRegion& region, QPointF origin);

 protected:
  // Called once when the component is attached to a loaded tree. Loading is
  // complete when it returns, unless deferLoad() was called in it; then the
  // component mounts after finishLoad().
  virtual void onLoad();
  virtual void onMount();
  // Mixes this component's own drawn state into seed (geometry by default).
  virtual void hashVisualState(std::size_t& seed) const;
  virtual void onRemove();

  void deferLoad();
  void finishLoad();

  // Wraps a callback so that it does nothing once this component is gone.
  template <class F>
  auto guarded(F f) {
    return [alive = std::weak_ptr<char>(_alive), f = std::move(f)](auto&&... args) mutable {
      if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  friend class Game;
  enum class State { detached, queued, loading, mounted };

  void addComponent(std::unique_ptr<Component> child);
  void renderTree(QPainter& painter, const QRect& clip, QPointF origin);
  // Where this component draws when its top-left corner is at `at`: its box
  // and a little margin for antialiased edges and glyphs.
  QRect drawnBox(QPointF at) const;
  // Adds the rectangles this tree was last drawn in (it is going away).
  void collectDrawn(QRegion& region) const;

  QPointF _position;
  QSizeF _size;
  Anchor _anchor = Anchor::topLeft;
  Component* _parent = nullptr;
  Game* _game = nullptr;
  State _state = State::detached;
  bool _loadDeferred = false;
  bool _removalQueued = false;
  std::vector<std::unique_ptr<Component>> _children;
  // What collectChanges last saw: the own state key and the rectangle drawn.
  std::size_t _drawnKey = 0;
  QRect _drawnRect;
  bool _drawn = false;
  // Expires when the component is destroyed; guards queued steps and callbacks.
  std::shared_ptr<char> _alive = std::make_shared<char>();
};

}  // namespace tallowmere::engine
