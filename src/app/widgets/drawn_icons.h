#pragma once

#include "app/app_export.h"

#include <QColor>
#include <QIcon>
#include <Qt>

class QFrame;
class QWidget;

namespace tallowmere {

// Simple line icons drawn with the painter (no icon file needed), and the
// thin rules between the parts of a screen.
namespace drawnIcons {
APP_EXPORT QIcon plus(int size, const QColor& color);
APP_EXPORT QIcon plusInCircle(int size, const QColor& color);
APP_EXPORT QIcon trash(const QColor& color);
APP_EXPORT QIcon backArrow(int size, const QColor& color);
}  // namespace drawnIcons

// A one-pixel rule that stretches along its orientation.
APP_EXPORT QFrame* divider(Qt::Orientation orientation, QWidget* parent);

}  // namespace tallowmere
