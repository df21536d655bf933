// Screen-reader faces of the shared painted widgets.
#include "app/widgets/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tallowmere {

namespace {

QAccessibleInterface* widgetAccessibleFactory(const QString&, QObject* object) {
  // A drawn icon is a picture, not an empty panel.
  if (auto* icon = qobject_cast<IconLabel*>(object)) return new QAccessibleWidget(icon, QAccessible::Graphic);
  return nullptr;
}

void installWidgetAccessibleFactory() { QAccessible::installFactory(widgetAccessibleFactory); }

}  // namespace

Q_CONSTRUCTOR_FUNCTION(installWidgetAccessibleFactory)

}  // namespace tallowmere
