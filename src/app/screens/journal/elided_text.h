#pragma once

#include "app/app_export.h"

#include <QFont>
#include <QStringList>

namespace tallowmere {

// The text wrapped into at most maxLines lines of the given width; when text
// is left over, the last line ends with an ellipsis. Only the start of a long
// text is laid out, so a megabyte of text costs no more than a line's worth.
APP_EXPORT QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace tallowmere
