#pragma once

#include <QColor>
#include <QObject>

#include <memory>
#include <vector>

#include "app/app_export.h"
#include "app/engine/component.h"
#include "app/engine/image_cache.h"

namespace tallowmere::engine {

// The root of a scene: its size is the view's size, it owns the image cache
// and runs the lifecycle steps of the whole tree.
class APP_EXPORT Game : public Component {
 public:
  Game();
  ~Game() override;

  ImageCache& images() { return _images; }

  // Fill drawn under the scene by the view.
  QColor backgroundColor() const { return _backgroundColor; }
  void setBackgroundColor(const QColor& color) { _backgroundColor = color; }

  // One frame: loads the game itself on the first call, processes the queued
  // lifecycle steps, then updates every mounted component. Subclasses call
  // this first and add their own per-frame logic after it.
  void update(double dt) override;

  // Where the picture changed since the last call (components that changed,
  // appeared or went away), in scene coordinates.
  QRegion takeChanges();

  // Owner for timers and queued calls that must die with the game.
  QObject* lifetimeContext() { return &_lifetime; }

 protected:
  // Runs the queued lifecycle steps; update does this first. Never call it
  // while the tree is being updated or drawn: it may destroy components.
  void processLifecycle();

 private:
  friend class Component;
  enum class StepKind { load, mount, remove };
  struct Step {
    StepKind kind;
    Component* target;
    std::weak_ptr<char> alive;
  };

  void enqueue(StepKind kind, Component* target);
  void load(Component* component);
  void mount(Component* component);
  void destroyChild(Component* child);
  static void notifyRemoved(Component* component);

  QObject _lifetime;
  ImageCache _images;
  QColor _backgroundColor = Qt::black;
  std::vector<Step> _steps;
  std::vector<Step> _processing;
  // Places of components removed since the last takeChanges.
  QRegion _removedDrawn;
};

}  // namespace tallowmere::engine
