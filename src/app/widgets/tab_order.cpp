#include "app/widgets/tab_order.h"

#include <QWidget>

namespace tallowmere {

namespace {

// The area's Tab stops in the window's present order. A stop inside another
// one (the line edit of a drop-down) moves with it.
QList<QWidget*> stopsIn(QWidget* area) {
  QList<QWidget*> stops;
  QWidget* start = area->window();
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !(w == area || area->isAncestorOf(w))) continue;
    const bool inner = std::any_of(stops.begin(), stops.end(),
                                   [w](const QWidget* outer) { return outer->isAncestorOf(w); });
    if (!inner) stops.append(w);
  }
  return stops;
}

}  // namespace

void orderTabStops(const QList<QWidget*>& areas) {
  QList<QWidget*> order;
  for (QWidget* area : areas) {
    if (area) order += stopsIn(area);
  }
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace tallowmere
