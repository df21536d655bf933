#include "app/widgets/outlined_text.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace tallowmere {

namespace {

// Room around the glyphs for the outline (1.5 px each side) and for glyphs
// that reach a little past their advance.
constexpr qreal kPad = 3.0;

// The outlined text drawn once at this size and pixel ratio; the battle's
// slots and bars repaint the same few texts many times a second.
QPixmap outlinedText(const QString& text, const QFont& font, const QColor& color, qreal dpr) {
  const QString key = QStringLiteral("outlined\x1f%1\x1f%2\x1f%3\x1f%4")
                          .arg(text, font.key())
                          .arg(color.rgba())
                          .arg(dpr);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const QFontMetricsF metrics(font);
  const QSizeF size(metrics.horizontalAdvance(text) + 2 * kPad,
                    metrics.ascent() + metrics.descent() + 2 * kPad);
  pixmap = QPixmap(QSize(static_cast<int>(std::ceil(size.width() * dpr)),
                         static_cast<int>(std::ceil(size.height() * dpr))));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainterPath path;
  path.addText(QPointF(kPad, kPad + metrics.ascent()), font, text);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(path, QPen(kTextOutline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, color);
  painter.end();
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

void drawOutlinedText(QPainter& painter, const QRectF& rect, const QString& text,
                      const QFont& font, const QColor& color) {
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(font);
  const QPointF origin(rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2,
                       rect.top() + (rect.height() + metrics.ascent() - metrics.descent()) / 2);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // Whole device pixels, so that the cached picture is copied, not resampled.
  const QPointF topLeft(std::round((origin.x() - kPad) * dpr) / dpr,
                        std::round((origin.y() - metrics.ascent() - kPad) * dpr) / dpr);
  painter.drawPixmap(topLeft, outlinedText(text, font, color, dpr));
}

}  // namespace tallowmere
