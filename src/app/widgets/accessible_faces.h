#pragma once

#include "app/app_export.h"

namespace tallowmere {

// Puts the program's screen-reader faces (drop-downs named by what they
// choose, panels without their decorations, live texts) before the
// toolkit's own, which the application installs when it starts. Called
// once the application object exists.
APP_EXPORT void installAccessibleFaces();

}  // namespace tallowmere
