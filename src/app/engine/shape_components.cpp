/*
 * Draws filled rectangles and single lines of text as scene components. Whatever can be worked out
 * ahead, the blended colour or the measured and laid-out text, is computed when a property
 * changes, so that rendering only paints. Both add their own look to the geometry hash, which is
 * how a change that moves nothing still gets repainted.
 */
#include "app/engine/shape_components.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tallowmere::engine {

RectangleComponent::RectangleComponent(QPointF position, QSizeF size, const QColor& color,
                                       double opacity)
    : Component(position, size), _color(color), _opacity(opacity) {
  // The setter brings the raw opacity into range and fills in _fill, which the initialisers leave
  // unset.
  setOpacity(opacity);
}

void RectangleComponent::setColor(const QColor& color) {
  _color = color;
  setOpacity(_opacity);
}

void RectangleComponent::setOpacity(double opacity) {
  _opacity = qBound(0.0, opacity, 1.0);
  _fill = _color;
  // Starts from _color each time, so repeated changes do not compound: a colour alpha of 0.5 at
  // opacity 0.5 gives 0.25.
  _fill.setAlphaF(static_cast<float>(_color.alphaF() * _opacity));
}

void RectangleComponent::render(QPainter& painter) {
  if (width() <= 0 || height() <= 0 || _fill.alpha() == 0) return;
  painter.fillRect(QRectF(QPointF(0, 0), size()), _fill);
}

TextComponent::TextComponent(const QString& text, const TextStyle& style, QPointF position,
                             Anchor anchor)
    : Component(position, {}, anchor), _text(text), _style(style) {
  _font.setPixelSize(style.pixelSize);
  _font.setBold(style.bold);
  _staticText.setTextFormat(Qt::PlainText);
  _staticText.setPerformanceHint(QStaticText::AggressiveCaching);
  // Comes last because it measures and prepares with _font, and the text format must be set before
  // then.
  layout();
}

void TextComponent::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  layout();
}

void TextComponent::layout() {
  const QFontMetricsF metrics(_font);
  setSize(QSizeF(metrics.horizontalAdvance(_text), metrics.height()));
  _staticText.setText(_text);
  _staticText.prepare(QTransform(), _font);
}

void TextComponent::render(QPainter& painter) {
  painter.setFont(_font);
  painter.setPen(_style.color);
  // Static text is placed by its top-left corner, not its baseline, so (0, 0) fits the component's
  // box.
  painter.drawStaticText(QPointF(0, 0), _staticText);
}

void RectangleComponent::hashVisualState(std::size_t& seed) const {
  Component::hashVisualState(seed);
  // The blended colour covers changes of both colour and opacity.
  hashMix(seed, _fill.rgba());
}

void TextComponent::hashVisualState(std::size_t& seed) const {
  Component::hashVisualState(seed);
  // The style is left out because it is fixed at construction.
  hashMix(seed, qHash(_text));
}

}  // namespace tallowmere::engine
