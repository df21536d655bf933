/*
 * Paints the header's labels itself in place of the sections QHeaderView would draw, taking the
 * text from the model and the places from the header's own sections. Row labels are centred in
 * their sections; column labels may run on over the unnamed columns to their right.
 */
#include "app/screens/calendar/heat_map_header.h"

#include <QPainter>

namespace tallowmere {

HeatMapHeader::HeatMapHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  // The user cannot drag the sections; their size is set from code.
  setSectionResizeMode(QHeaderView::Fixed);
  setSectionsClickable(false);
  setHighlightSections(false);
  // Text on the page's own background, not on header buttons.
  viewport()->setAutoFillBackground(false);
}

void HeatMapHeader::paintEvent(QPaintEvent*) {
  if (!model()) return;
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setPen(QColor(0xBD, 0xBD, 0xBD));
  const int sections = count();
  if (orientation() == Qt::Vertical) {
    for (int row = 0; row < sections; ++row) {
      const QRect rect(0, sectionViewportPosition(row), viewport()->width(), sectionSize(row));
      painter.drawText(rect, Qt::AlignCenter,
                       model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString());
    }
    return;
  }
  // Each name may use the room up to the next one.
  int next = viewport()->width();
  // Going from right to left, the start of the following name is already known. With columns of 20
  // pixels and names in columns 0 and 4, the first gets 80 - 1 = 79 pixels and is cut with an
  // ellipsis beyond that.
  for (int column = sections - 1; column >= 0; --column) {
    const QString name = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (name.isEmpty()) continue;
    const int x = sectionViewportPosition(column);
    const QRect rect(x + 1, 0, next - x - 1, viewport()->height());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, rect.width(), 0));
    next = x;
  }
}

}  // namespace tallowmere
