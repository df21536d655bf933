/*
 * Draws a day's cell in layers: the filled square, then today's outline, then the ring of the
 * current cell. What to draw comes from the model's roles, while the ring depends on the view's
 * current index and focus, so the view has to repaint when either changes.
 */
#include "app/screens/calendar/heat_map_delegate.h"

#include "app/screens/calendar/heat_map_colors.h"
#include "app/screens/calendar/heat_map_model.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>

namespace tallowmere {

void HeatMapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  if (!index.data(HeatMapModel::DateRole).toDate().isValid()) return;
  const QRectF cell = QRectF(option.rect);
  // A sixth of the cell, but at least 2 pixels: a cell of 20 leaves a square of about 16.7, a cell
  // of 9 one of 7.
  const qreal gap = std::max<qreal>(2.0, cell.width() / 6.0);
  const QRectF square = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(heatMapColors::shade(index.data(HeatMapModel::LevelRole).toInt()));
  const qreal radius = square.width() / 6.0;
  painter->drawRoundedRect(square, radius, radius);
  if (index.data(HeatMapModel::TodayRole).toBool()) {
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0xFF, 0xB7, 0x4D), 1.5));
    // Moved in by half the pen's width, so that the outline stays within the square.
    painter->drawRoundedRect(square.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
  }
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (view && view->currentIndex() == index) {
    // White in the gap round the square, dark between: seen on every shade.
    painter->setBrush(Qt::NoBrush);
    const qreal ring = view->hasFocus() ? 2.0 : 1.0;
    painter->setPen(QPen(Qt::white, ring));
    painter->drawRoundedRect(square.adjusted(-ring / 2, -ring / 2, ring / 2, ring / 2), radius,
                             radius);
    // Small squares keep their shade whole; the gap is dark enough there.
    if (square.width() >= 12) {
      // A cell of 15 has a square of 12.5 and gets this line; one of 14 has about 11.7 and does
      // not.
      painter->setPen(QPen(QColor(0x12, 0x12, 0x12), 1.0));
      painter->drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
  }
  painter->restore();
}

}  // namespace tallowmere
