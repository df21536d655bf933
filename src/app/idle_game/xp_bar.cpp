/*
 * Draws experience as a partly filled rounded bar. setValues turns two numbers into a fraction and
 * a text and requests a repaint, and paintEvent draws from those stored values.
 */
#include "app/idle_game/xp_bar.h"

#include "app/widgets/accessible_events.h"
#include "app/widgets/outlined_text.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace tallowmere {

XpBar::XpBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(18);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void XpBar::setValues(std::int64_t xp, std::int64_t xpToLevel) {
  double progress = 0;
  // A threshold of zero or less leaves the bar empty and avoids the division; 200 of 150 is held
  // at 1.0.
  if (xpToLevel > 0) progress = std::clamp(static_cast<double>(xp) / static_cast<double>(xpToLevel), 0.0, 1.0);
  QString text = QStringLiteral("XP: %1 / %2").arg(xp).arg(xpToLevel);
  // The text tells apart values with the same clamped fraction, such as 200 / 150 and 300 / 150.
  if (progress == progress_ && text == text_) return;
  progress_ = progress;
  text_ = std::move(text);
  xp_ = xp;
  xpToLevel_ = xpToLevel;
  update();
  // Sent after the fields are stored, since a listener may read them back at once.
  QAccessibleValueChangeEvent event(this, QVariant::fromValue<qint64>(xp));
  notifyAccessible(event);
}

void XpBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect());
  QPainterPath trackPath;
  trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
  p.fillPath(trackPath, QColor(0x42, 0x42, 0x42));
  if (progress_ > 0) {
    p.save();
    // Clipping gives the rectangular fill the track's round ends.
    p.setClipPath(trackPath);
    p.fillRect(QRectF(track.left(), track.top(), track.width() * progress_, track.height()),
               QColor(0x64, 0xB5, 0xF6));
    p.restore();
  }
  QFont f = font();
  f.setPixelSize(11);
  f.setBold(true);
  // White on the light fill alone reads poorly; the outline carries it.
  drawOutlinedText(p, QRectF(rect()), text_, f);
}

}  // namespace tallowmere
