/*
 * Paints small icons into pixmaps at run time and builds the one-pixel rules that separate parts
 * of a screen. Each icon function hands a lambda to drawn(), which prepares a transparent pixmap,
 * calls the lambda once with a painter and the logical size, and wraps the result in an icon. The
 * lambdas capture by reference, which works because drawn() calls them before it returns.
 */
#include "app/widgets/drawn_icons.h"

#include "app/widgets/decorative.h"

#include <QFrame>
#include <QPainter>
#include <QPixmap>

namespace tallowmere {

namespace {

// Draws at twice the logical size so the icon stays sharp on high-density
// screens.
template <typename Draw>
QIcon drawn(int size, Draw draw) {
  QPixmap pixmap(size * 2, size * 2);
  // With this ratio the painter works in logical units: an icon of size 24 has 48 x 48 pixels but
  // is still drawn in coordinates from 0 to 24.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, static_cast<double>(size));
  return QIcon(pixmap);
}

}  // namespace

namespace drawnIcons {

QIcon plus(int size, const QColor& color) {
  return drawn(size, [&](QPainter& p, double s) {
    p.setPen(QPen(color, s / 8.0, Qt::SolidLine, Qt::RoundCap));
    const double m = s * 0.2;
    p.drawLine(QPointF(s / 2, m), QPointF(s / 2, s - m));
    p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
  });
}

QIcon plusInCircle(int size, const QColor& color) {
  return drawn(size, [&](QPainter& p, double s) {
    const double w = s / 12.0;
    p.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    const double m = s * 0.3;
    p.drawLine(QPointF(s / 2, m), QPointF(s / 2, s - m));
    p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
  });
}

QIcon trash(const QColor& color) {
  // The coordinates below are absolute and fit only a 16-unit square, so the size passed to the
  // lambda is ignored.
  return drawn(16, [&](QPainter& p, double) {
    p.setPen(QPen(color, 1.5));
    p.drawLine(QPointF(3, 4), QPointF(13, 4));
    p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
    p.drawRoundedRect(QRectF(4.5, 5.5, 7, 8.5), 1, 1);
    p.drawLine(QPointF(7, 7.5), QPointF(7, 12));
    p.drawLine(QPointF(9, 7.5), QPointF(9, 12));
  });
}

QIcon backArrow(int size, const QColor& color) {
  return drawn(size, [&](QPainter& p, double s) {
    p.setPen(QPen(color, s / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // At size 24 the margin is 4.8: the shaft runs from (4.8, 12) to (19.2, 12), and the head goes
    // from (12, 4.8) through the tip to (12, 19.2).
    const double m = s * 0.2;
    p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
    p.drawPolyline(QPolygonF({QPointF(s / 2, m), QPointF(m, s / 2), QPointF(s / 2, s - m)}));
  });
}

}  // namespace drawnIcons

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setStyleSheet(QStringLiteral("color: #424242; background: #424242;"));
  markDecorative(line);
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

}  // namespace tallowmere
