#pragma once

#include "app/app_export.h"
#include "core/content/document.h"

#include <QString>

namespace tallowmere::editor {

// Pasted HTML as operations: what entries can hold of it (bold, italic,
// underline, strike, sub- and superscript, inline code, links, headings 1 to
// 3, lists with their nesting and check boxes, quotes, code blocks, and
// images that are http(s) links or absolute paths). Colours, fonts and sizes
// of the source are left out so that pasted text looks like the entry's own.
// Nothing in the HTML is run, fetched or opened here. HTML too large or too
// deeply nested for Qt's reader (see html_bounds.h) gives its bare text.
struct ImportedHtml {
  content::Document document;
  bool endsWithLineBreak = false;
};

APP_EXPORT ImportedHtml operationsFromHtml(const QString& html);

}  // namespace tallowmere::editor
