#pragma once

#include "app/app_export.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace tallowmere {

// The dark edge drawn around light text on fills of any colour.
inline const QColor kTextOutline{0x1A, 0x1A, 0x1A};

// Draws one line of text centred in rect, in `color` with a dark outline, so
// that it reads on light and dark fills alike.
APP_EXPORT void drawOutlinedText(QPainter& painter, const QRectF& rect, const QString& text,
                                 const QFont& font, const QColor& color = Qt::white);

// One line of outlined text kept for drawing many times, as drawOutlinedText
// draws it: measured when set, drawn into a picture once per pixel ratio.
// For texts repainted several times a second.
class APP_EXPORT OutlinedText {
 public:
  void set(const QString& text, const QFont& font, const QColor& color = Qt::white);
  const QString& text() const { return text_; }
  void draw(QPainter& painter, const QRectF& rect) const;

 private:
  QString text_;
  QFont font_;
  QColor color_;
  qreal advance_ = 0;
  qreal ascent_ = 0;
  qreal descent_ = 0;
  mutable QPixmap picture_;
};

}  // namespace tallowmere
