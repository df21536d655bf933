#include "app/widgets/scroll_to_focus.h"

#include <QApplication>
#include <QScrollArea>

namespace tallowmere {

void scrollToFocus(QScrollArea* area) {
  area->setFocusPolicy(Qt::NoFocus);
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    QWidget* content = area->widget();
    if (now && content && content->isAncestorOf(now)) area->ensureWidgetVisible(now, 8, 8);
  });
}

}  // namespace tallowmere
