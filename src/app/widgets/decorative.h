#pragma once

#include "app/app_export.h"

class QWidget;

namespace tallowmere {

// Marks a widget that only decorates (a divider line, an icon beside a text
// that says the same): screen readers do not meet it.
APP_EXPORT void markDecorative(QWidget* widget);
APP_EXPORT bool isDecorative(const QWidget* widget);
// Marks a row of controls that readers should meet as a toolbar.
APP_EXPORT void markToolBar(QWidget* widget);

}  // namespace tallowmere
