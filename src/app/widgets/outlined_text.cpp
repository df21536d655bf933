/*
 * Renders outlined text into a pixmap once and then copies that pixmap on every paint. The free
 * function keeps its pictures in the shared QPixmapCache, while an OutlinedText object holds a
 * single picture of its own. Both go through the same rendering and placement helpers, so they
 * must pass the same measurements to each.
 */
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

QPixmap renderOutlined(const QString& text, const QFont& font, const QColor& color, qreal dpr,
                       qreal advance, qreal ascent, qreal descent) {
  // Sized in device pixels: advance 50, ascent 12 and descent 4 at ratio 2 give 112 x 44. Setting
  // the ratio afterwards lets the painting below use logical units.
  QPixmap pixmap(QSize(static_cast<int>(std::ceil((advance + 2 * kPad) * dpr)),
                       static_cast<int>(std::ceil((ascent + descent + 2 * kPad) * dpr))));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainterPath path;
  path.addText(QPointF(kPad, kPad + ascent), font, text);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on the glyph edge, so the fill has to come second to cover the inner half
  // of the stroke.
  painter.strokePath(path, QPen(kTextOutline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, color);
  painter.end();
  return pixmap;
}

// Centred in rect, on whole device pixels, so that the picture is copied,
// not resampled.
QPointF pictureTopLeft(const QRectF& rect, qreal dpr, qreal advance, qreal ascent, qreal descent) {
  // The baseline that centres the text: with top 0, height 30, ascent 12 and descent 4 it is 19,
  // so the text spans 7 to 23. The picture's top is then 19 - 12 - 3 = 4.
  const QPointF origin(rect.left() + (rect.width() - advance) / 2,
                       rect.top() + (rect.height() + ascent - descent) / 2);
  return {std::round((origin.x() - kPad) * dpr) / dpr,
          std::round((origin.y() - ascent - kPad) * dpr) / dpr};
}

qreal ratioOf(const QPainter& painter) {
  return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

}  // namespace

void drawOutlinedText(QPainter& painter, const QRectF& rect, const QString& text,
                      const QFont& font, const QColor& color) {
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(text);
  const qreal dpr = ratioOf(painter);
  // Drawn once per text, font, colour and pixel ratio.
  const QString key = QStringLiteral("outlined\x1f%1\x1f%2\x1f%3\x1f%4")
                          .arg(text, font.key())
                          .arg(color.rgba())
                          .arg(dpr);
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = renderOutlined(text, font, color, dpr, advance, metrics.ascent(), metrics.descent());
    QPixmapCache::insert(key, pixmap);
  }
  painter.drawPixmap(pictureTopLeft(rect, dpr, advance, metrics.ascent(), metrics.descent()),
                     pixmap);
}

void OutlinedText::set(const QString& text, const QFont& font, const QColor& color) {
  if (text == text_ && font == font_ && color == color_) return;
  text_ = text;
  font_ = font;
  color_ = color;
  const QFontMetricsF metrics(font);
  advance_ = metrics.horizontalAdvance(text);
  ascent_ = metrics.ascent();
  descent_ = metrics.descent();
  // Only dropped here; draw() renders it again, as the pixel ratio is known only from the painter.
  picture_ = QPixmap();
}

void OutlinedText::draw(QPainter& painter, const QRectF& rect) const {
  if (text_.isEmpty()) return;
  const qreal dpr = ratioOf(painter);
  // A painter with another ratio, such as after a move to another screen, replaces the picture.
  if (picture_.isNull() || picture_.devicePixelRatio() != dpr) {
    picture_ = renderOutlined(text_, font_, color_, dpr, advance_, ascent_, descent_);
  }
  painter.drawPixmap(pictureTopLeft(rect, dpr, advance_, ascent_, descent_), picture_);
}

}  // namespace tallowmere
