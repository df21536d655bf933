/*
 * A timer that runs between show and hide advances an angle and asks for a repaint, which draws a
 * three-quarter arc starting there.
 */
#include "app/widgets/busy_indicator.h"

#include <QPainter>

namespace tallowmere {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
  setAccessibleName(QStringLiteral("Loading"));
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int side = std::min({width(), height(), 40});
  QRectF box((width() - side) / 2.0 + 2, (height() - side) / 2.0 + 2, side - 4, side - 4);
  QPen pen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  // QPainter counts in sixteenths of a degree, counterclockwise, so the negated angle makes the
  // arc turn clockwise.
  painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*) { timer_.start(); }
void BusyIndicator::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace tallowmere
