#pragma once

#include "app/app_export.h"

#include <QString>

namespace tallowmere {

// A tool tip that shows `text` exactly as written. Qt reads a tool tip that
// looks like markup as rich text, so text from the store or from a file (a
// title, a tag, a link) would otherwise be able to show pictures, load files
// or change its looks; bare escaping is not enough either, since an escaped
// "&amp;" without any tag would be shown as those five characters.
APP_EXPORT QString plainToolTip(const QString& text);

}  // namespace tallowmere
