#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app/app_export.h"
#include "app/engine/component.h"

namespace tallowmere::engine {

// Frames cut from a horizontal strip, each shown for the same step time.
class APP_EXPORT SpriteAnimation {
 public:
  // Frame i (from 0) is the rectangle at x = i * frame width, y = 0. Gives
  // nothing when the image is null or too small for the strip, or when the
  // count, step time or frame size is not positive. The frame size is in the
  // image's device-independent pixels: a more detailed drawing (device pixel
  // ratio above 1) is cut into as many frames of as many pixels more.
  static std::optional<SpriteAnimation> fromStrip(const QImage& image, int frameCount,
                                                  double stepTime, QSizeF frameSize,
                                                  bool loop = true);

  int frameCount() const { return static_cast<int>(_frames.size()); }
  double stepTime() const { return _stepTime; }
  bool loops() const { return _loop; }
  int currentIndex() const { return _index; }
  // A frame's pixels, cut from the strip when asked (the strip is shared
  // with the image cache; frames are wanted only to be scaled once).
  QImage frame(int index) const { return _strip.copy(_frames[static_cast<size_t>(index)]); }
  QImage currentFrame() const { return frame(_index); }

  // Advances by dt seconds. A looping animation wraps to frame 0; one that
  // does not loop stays on its last frame.
  void update(double dt);
  void reset();

 private:
  SpriteAnimation() = default;

  QImage _strip;
  std::vector<QRect> _frames;
  double _stepTime = 0;
  bool _loop = true;
  int _index = 0;
  double _clock = 0;  // time spent on the current frame
};

// Draws an animation scaled to the component's size. The scaled frames are
// made once per size and pixel ratio, so a frame costs one pixmap blit.
class APP_EXPORT SpriteAnimationComponent : public Component {
 public:
  SpriteAnimationComponent(SpriteAnimation animation, QPointF position, QSizeF size);

  SpriteAnimation& animation() { return _animation; }
  const SpriteAnimation& animation() const { return _animation; }

  void update(double dt) override;
  void render(QPainter& painter) override;

 protected:
  void hashVisualState(std::size_t& seed) const override;

 private:
  SpriteAnimation _animation;
  std::vector<QPixmap> _scaled;
  QSize _scaledPixels;
  qreal _scaledRatio = 0;
};

}  // namespace tallowmere::engine
