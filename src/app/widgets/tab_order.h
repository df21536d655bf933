#pragma once

#include "app/app_export.h"

#include <QList>

class QWidget;

namespace tallowmere {

// Orders the Tab stops of the given areas area by area, each area's own stops
// keeping their order. Widgets made later join the end of the chain, wherever
// they are shown; this puts them back in reading order.
APP_EXPORT void orderTabStops(const QList<QWidget*>& areas);

}  // namespace tallowmere
