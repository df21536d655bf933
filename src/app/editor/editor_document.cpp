/*
 * Answers resource requests with an invalid variant, so nothing is loaded.
 */
#include "app/editor/editor_document.h"

namespace tallowmere::editor {

QVariant EditorDocument::loadResource(int, const QUrl&) { return {}; }

}  // namespace tallowmere::editor
