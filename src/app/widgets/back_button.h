#pragma once

#include "app/app_export.h"

class QToolButton;
class QWidget;

namespace tallowmere {

// The arrow at the top left of a page that closes it ("Back").
APP_EXPORT QToolButton* backButton(QWidget* parent);

}  // namespace tallowmere
