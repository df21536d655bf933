/*
 * Plays the frames of a horizontal strip by elapsed time and paints the current one scaled to a
 * component's size. fromStrip checks the strip and notes a rectangle per frame without copying
 * pixels. update turns elapsed time into a frame index, and render draws the pixmap at that index.
 * The scaled pixmaps are all made at the first paint and kept until the size in device pixels or
 * the pixel ratio changes.
 */
#include "app/engine/sprite_animation.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tallowmere::engine {

std::optional<SpriteAnimation> SpriteAnimation::fromStrip(const QImage& image, int frameCount,
                                                          double stepTime, QSizeF frameSize,
                                                          bool loop) {
  const qreal ratio = image.devicePixelRatio();
  const int frameWidth = qRound(frameSize.width() * ratio);
  const int frameHeight = qRound(frameSize.height() * ratio);
  // Written as !(stepTime > 0) so that NaN is refused too. update divides by the step time and
  // takes the index modulo the frame count, so neither may be zero.
  if (image.isNull() || frameCount <= 0 || !(stepTime > 0) || frameWidth <= 0 || frameHeight <= 0) {
    return std::nullopt;
  }
  // The product is taken in 64 bits, as a large count could overflow int. A strip wider than its
  // frames is accepted and the rest ignored.
  if (static_cast<qint64>(frameWidth) * frameCount > image.width() ||
      frameHeight > image.height()) {
    return std::nullopt;
  }
  SpriteAnimation animation;
  animation._stepTime = stepTime;
  animation._loop = loop;
  animation._strip = image;
  animation._frames.reserve(frameCount);
  for (int i = 0; i < frameCount; ++i) {
    animation._frames.emplace_back(i * frameWidth, 0, frameWidth, frameHeight);
  }
  return animation;
}

void SpriteAnimation::update(double dt) {
  // Refuses NaN as well as zero and negative times; a NaN would stay in the clock for good.
  if (!(dt > 0)) return;
  _clock += dt;
  if (_clock < _stepTime) return;
  // Whole steps at once: a long pause (a sleeping laptop) must not loop for ages.
  const double steps = std::floor(_clock / _stepTime);
  _clock -= steps * _stepTime;
  const int count = frameCount();
  if (_loop) {
    // Added and wrapped as doubles, since the step count may not fit an int. Index 3 plus 3 steps
    // in a strip of 4 gives 2.
    _index = static_cast<int>(std::fmod(_index + steps, static_cast<double>(count)));
  } else {
    _index = static_cast<int>(std::min(_index + steps, static_cast<double>(count - 1)));
  }
}

void SpriteAnimation::reset() {
  _index = 0;
  _clock = 0;
}

SpriteAnimationComponent::SpriteAnimationComponent(SpriteAnimation animation, QPointF position,
                                                   QSizeF size)
    : Component(position, size), _animation(std::move(animation)) {}

void SpriteAnimationComponent::update(double dt) { _animation.update(dt); }

void SpriteAnimationComponent::render(QPainter& painter) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
  if (pixels.isEmpty()) return;
  if (pixels != _scaledPixels || ratio != _scaledRatio) {
    _scaled.clear();
    _scaled.reserve(_animation.frameCount());
    for (int i = 0; i < _animation.frameCount(); ++i) {
      QPixmap pixmap = QPixmap::fromImage(
          _animation.frame(i).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      // The pixmap holds device pixels; with the ratio set, it is drawn at the component's logical
      // size.
      pixmap.setDevicePixelRatio(ratio);
      _scaled.push_back(std::move(pixmap));
    }
    _scaledPixels = pixels;
    _scaledRatio = ratio;
  }
  painter.drawPixmap(QPointF(0, 0), _scaled[_animation.currentIndex()]);
}

void SpriteAnimationComponent::hashVisualState(std::size_t& seed) const {
  Component::hashVisualState(seed);
  hashMix(seed, static_cast<std::size_t>(_animation.currentIndex()));
}

}  // namespace tallowmere::engine
