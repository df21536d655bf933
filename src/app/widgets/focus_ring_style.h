#pragma once

#include "app/app_export.h"

#include <QColor>
#include <QProxyStyle>

class QPainter;

namespace tallowmere {

// The ring around whatever has the keyboard focus: light blue, 2 pixels, at
// least 3 : 1 against every background it is drawn on (9.4 : 1 on the window,
// 3.3 : 1 on the primary blue buttons and selected chips).
inline const QColor kFocusRing{0xBB, 0xDE, 0xFB};

// Draws the focus ring inside rect (rounded with the given radius).
APP_EXPORT void drawFocusRing(QPainter& painter, const QRectF& rect, qreal radius = 4);

// The application's style: Fusion, with a focus ring that can be seen on the
// dark theme. Fusion's own focus frame is a dark grey line (1.7 : 1 on the
// window) and its buttons show focus by a slightly bluer outline only.
class APP_EXPORT FocusRingStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit FocusRingStyle(QStyle* base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace tallowmere
