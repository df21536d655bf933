#include "app/widgets/focus_ring_style.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace tallowmere {

void drawFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kFocusRing, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  painter.restore();
}

FocusRingStyle::FocusRingStyle(QStyle* base) : QProxyStyle(base) {}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  switch (element) {
    case PE_FrameFocusRect:
      // Tool buttons, check boxes and list items ask for it when focused.
      // Push buttons have theirs on the panel (or from their style sheet);
      // this one would be a second, inner frame around the label.
      if (qobject_cast<const QPushButton*>(widget)) return;
      drawFocusRing(*painter, QRectF(option->rect), 3);
      return;
    case PE_PanelButtonCommand:
    case PE_PanelLineEdit:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      if (option->state & State_HasFocus) drawFocusRing(*painter, QRectF(option->rect), 3);
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  // Drop-downs and spin boxes: Fusion marks their focus by colour only.
  if ((control == CC_ComboBox || control == CC_SpinBox) && (option->state & State_HasFocus)) {
    drawFocusRing(*painter, QRectF(option->rect), 3);
  }
}

}  // namespace tallowmere
