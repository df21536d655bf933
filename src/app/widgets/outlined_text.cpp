#include "app/widgets/outlined_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tallowmere {

void drawOutlinedText(QPainter& painter, const QRectF& rect, const QString& text,
                      const QFont& font, const QColor& color) {
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(font);
  const QPointF origin(rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2,
                       rect.top() + (rect.height() + metrics.ascent() - metrics.descent()) / 2);
  QPainterPath path;
  path.addText(origin, font, text);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(path, QPen(kTextOutline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, color);
  painter.restore();
}

}  // namespace tallowmere
