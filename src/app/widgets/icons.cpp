/*
 * Turns named SVG resources into single-colour pixmaps and wraps them as a QIcon or a widget. Both
 * the icon engine and IconLabel end up in iconPixmap(), which renders, tints and stores the result
 * in the application-wide QPixmapCache. The engine asks for sizes already in device pixels, at
 * ratio 1, while IconLabel passes a logical size and its screen's ratio. A name that cannot be
 * loaded comes back as a null pixmap.
 */
#include "app/widgets/icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace tallowmere {

namespace {

QString resourcePath(const QString& name) {
  return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// Renders on request at the exact pixel size asked for, so the icon stays
// sharp wherever a button or label scales it.
class TintedSvgIconEngine final : public QIconEngine {
 public:
  TintedSvgIconEngine(QString name, QColor color) : name_(std::move(name)), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The rect is in logical units, so a 24x24 rect at ratio 1.5 asks for 36x36 pixels; tagging
    // the result with the ratio draws it at 24x24 again.
    QPixmap pm = pixmap(rect.size() * dpr, mode, state);
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect.topLeft(), pm);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = qMin(size.width(), size.height());
    // The size is already in pixels, so the ratio stays 1.0 to avoid scaling twice.
    QPixmap square = iconPixmap(name_, side, color_, 1.0);
    if (square.isNull()) return {};
    QPixmap result = square;
    // A 40x24 request gets a 24-pixel square at offset (8, 0), the rest transparent.
    if (size.width() != size.height()) {
      result = QPixmap(size);
      result.fill(Qt::transparent);
      QPainter p(&result);
      p.drawPixmap((size.width() - side) / 2, (size.height() - side) / 2, square);
    }
    if (mode == QIcon::Disabled) {
      QStyleOption option;
      option.palette = QApplication::palette();
      result = QApplication::style()->generatedIconPixmap(QIcon::Disabled, result, &option);
    }
    return result;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new TintedSvgIconEngine(name_, color_); }
  QString key() const override { return QStringLiteral("TallowMereTintedSvg"); }
  bool isNull() override { return !QFile::exists(resourcePath(name_)); }

 private:
  QString name_;
  QColor color_;
};

}  // namespace

QIcon icon(const QString& name, const QColor& color) {
  if (!QFile::exists(resourcePath(name))) return {};
  return QIcon(new TintedSvgIconEngine(name, color));
}

QPixmap iconPixmap(const QString& name, int logicalSize, const QColor& color, qreal dpr) {
  // Written as a negation so that a NaN ratio is refused too.
  if (logicalSize <= 0 || !(dpr > 0)) return {};
  const QString key = QStringLiteral("tallowmere-icon:%1:%2:%3:%4")
                          .arg(name)
                          .arg(logicalSize)
                          .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                          .arg(dpr);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;

  QSvgRenderer renderer(resourcePath(name));
  // A failed load is not cached, so each call with a bad name tries the resource again.
  if (!renderer.isValid()) return {};
  const int side = qMax(1, qRound(logicalSize * dpr));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is moved from.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Keep the shape's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

IconLabel::IconLabel(const QString& name, int logicalSize, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), size_(logicalSize), color_(color) {
  setFixedSize(logicalSize, logicalSize);
}

void IconLabel::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void IconLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The ratio is read at each paint, so a move to another screen gets a pixmap rendered for it.
  const QPixmap pm = iconPixmap(name_, size_, color_, devicePixelRatioF());
  if (!pm.isNull()) painter.drawPixmap(0, 0, pm);
}

}  // namespace tallowmere
