#pragma once

#include "app/app_export.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tallowmere {

// The dark edge drawn around light text on fills of any colour.
inline const QColor kTextOutline{0x1A, 0x1A, 0x1A};

// Draws one line of text centred in rect, in `color` with a dark outline, so
// that it reads on light and dark fills alike.
APP_EXPORT void drawOutlinedText(QPainter& painter, const QRectF& rect, const QString& text,
                                 const QFont& font, const QColor& color = Qt::white);

}  // namespace tallowmere
