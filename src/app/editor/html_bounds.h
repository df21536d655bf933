#pragma once

#include "app/app_export.h"

#include <QString>
#include <QStringView>

namespace tallowmere::editor {

// A quick look at pasted HTML before Qt's HTML reader gets it. The reader's
// time grows steeply with the size and the nesting of what it reads (a
// hundred thousand nested tags keep the window still for minutes), so
// larger or deeper HTML is pasted as plain text instead.
inline constexpr qsizetype kMaxPastedHtmlBytes = 2 * 1024 * 1024;
inline constexpr int kMaxPastedHtmlDepth = 64;

// How deeply the elements of the HTML nest, counted up to limit + 1 at most.
// Elements that take no content (br, img, ...) and those written closed
// ("<x/>") do not count; a paragraph or list item opened while one of its
// kind is open closes that one first, as in HTML.
APP_EXPORT int htmlNestingDepth(QStringView html, int limit = kMaxPastedHtmlDepth);

// Whether the HTML is small and shallow enough for Qt's reader.
APP_EXPORT bool isBoundedHtml(const QString& html);

// The text of the HTML without its tags, comments, scripts and styles, with
// the common character references read and a line break after each
// paragraph-like element: what is pasted when the HTML itself is not taken
// and the clipboard holds no plain text.
APP_EXPORT QString htmlBareText(QStringView html);

}  // namespace tallowmere::editor
