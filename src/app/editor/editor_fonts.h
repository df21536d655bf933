#pragma once

#include "app/app_export.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace tallowmere::editor {

// Registers the bundled font files with Qt, once; later calls do nothing.
// Returns the number of font files that Qt accepted.
APP_EXPORT int registerEditorFonts();

// The names a `font` attribute may hold, in the toolbar's order.
APP_EXPORT const QStringList& fontNames();

// The family that draws a `font` name, or an empty text for a name we do not
// know. The generic names map to the system's families for them.
APP_EXPORT QString fontFamily(std::string_view name);

// The `font` name of a family, or an empty text.
APP_EXPORT QString fontNameOfFamily(const QString& family);

// The system's fixed-pitch family (inline code, code blocks, "monospace").
APP_EXPORT QString monospaceFamily();

}  // namespace tallowmere::editor
