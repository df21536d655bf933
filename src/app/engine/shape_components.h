#pragma once

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QString>

#include "app/app_export.h"
#include "app/engine/component.h"

namespace tallowmere::engine {

// A filled rectangle of the component's size.
class APP_EXPORT RectangleComponent : public Component {
 public:
  RectangleComponent(QPointF position, QSizeF size, const QColor& color, double opacity = 1.0);

  QColor color() const { return _color; }
  void setColor(const QColor& color);
  double opacity() const { return _opacity; }
  void setOpacity(double opacity);

  void render(QPainter& painter) override;

 protected:
  void hashVisualState(std::size_t& seed) const override;

 private:
  QColor _color;
  double _opacity;
  QColor _fill;  // colour with the opacity applied
};

struct TextStyle {
  QColor color = Qt::white;
  int pixelSize = 12;
  bool bold = false;
};

// One line of plain text. Its size is the text's bounding box, so a centre
// anchor centres the text on its position.
class APP_EXPORT TextComponent : public Component {
 public:
  TextComponent(const QString& text, const TextStyle& style, QPointF position,
                Anchor anchor = Anchor::topLeft);

  const QString& text() const { return _text; }
  // Does nothing when the text is unchanged, so calling it every frame is cheap.
  void setText(const QString& text);
  const TextStyle& style() const { return _style; }

  void render(QPainter& painter) override;

 protected:
  void hashVisualState(std::size_t& seed) const override;

 private:
  void layout();

  QString _text;
  TextStyle _style;
  QFont _font;
  QStaticText _staticText;  // keeps the laid-out glyphs between frames
};

}  // namespace tallowmere::engine
