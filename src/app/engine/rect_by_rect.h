#pragma once

#include <QPainter>
#include <QRect>
#include <QRegion>

namespace tallowmere {

// Calls paint(rect) once for each rectangle of region, with the painter
// clipped to that rectangle. Under a clip of several rectangles Qt's raster
// engine blends span by span and shares the spans out to its thread pool,
// waking threads to draw a few thousand pixels; under one rectangle it copies
// and blends directly on this thread. Views that repaint small parts of
// themselves many times a second paint this way.
template <typename F>
void paintRectByRect(QPainter& painter, const QRegion& region, F&& paint) {
  for (const QRect& rect : region) {
    painter.save();
    painter.setClipRect(rect);
    paint(rect);
    painter.restore();
  }
}

}  // namespace tallowmere
