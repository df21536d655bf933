#pragma once

#include "app/app_export.h"
#include "core/content/document.h"

#include <QString>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace tallowmere::editor {

using content::Json;
class AttributeFormats;

// Fills an empty QTextDocument with a document's operations: one block per
// line, the line break's attributes in the block format, text runs and embeds
// in char formats. Lists are arranged too. The undo history is the caller's.
APP_EXPORT void loadOperations(QTextDocument* target, const content::Document& source,
                               const AttributeFormats& formats);

// The operations a QTextDocument holds, in normal form.
APP_EXPORT content::Document documentOperations(const QTextDocument* source,
                                                const AttributeFormats& formats);

// The operations of [from, to) as a JSON array: like documentOperations, but
// without a final line break that the range does not hold.
APP_EXPORT Json rangeOperations(const QTextDocument* source, const AttributeFormats& formats,
                                int from, int to);

// Inserts text that holds no line break at the cursor. Code units that Qt
// would turn into line breaks go in as stand-ins that remember them.
void insertLineText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);

// A stand-in character's format: the format of the text it replaces without
// the remembered unit.
QTextCharFormat withoutStandIn(QTextCharFormat format);

// Text from outside (the clipboard, the controller's callers) with lone
// surrogates replaced by U+FFFD, as the stored form would have them.
QString validText(QString text);

}  // namespace tallowmere::editor
