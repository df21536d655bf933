#include "app/widgets/scroll_to_focus.h"

#include <QApplication>
#include <QScrollArea>

namespace tallowmere {

void scrollToFocus(QScrollArea* area) {
  area->setFocusPolicy(Qt::NoFocus);
  QObject* self = area;
  QObject::connect(qApp, &QApplication::focusChanged, area, [self](QWidget*, QWidget* now) {
    // Also called while the area is being taken down (the focus leaves its
    // controls): then it is no scroll area any more.
    auto* scroll = qobject_cast<QScrollArea*>(self);
    QWidget* content = scroll ? scroll->widget() : nullptr;
    if (now && content && content->isAncestorOf(now)) scroll->ensureWidgetVisible(now, 8, 8);
  });
}

}  // namespace tallowmere
