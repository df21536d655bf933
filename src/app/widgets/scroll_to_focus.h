#pragma once

#include "app/app_export.h"

class QScrollArea;

namespace tallowmere {

// Makes a scroll area that is not a Tab stop itself show whichever of its
// controls takes the focus, however the focus got there (Tab from outside
// the area, a click, code).
APP_EXPORT void scrollToFocus(QScrollArea* area);

}  // namespace tallowmere
