#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/content/document.h"

// How an entry's stored `content` text becomes a document, and its preview.
namespace tallowmere::content {

inline constexpr std::string_view kLoadErrorPrefix =
    "Error loading document, treating as plain text: ";

struct LoadedDocument {
  Document document;
  // The console line to print (prefix included), when the content could not
  // be read as a list of operations.
  std::optional<std::string> consoleLine;
};

// Stored content to document: absent or empty gives the empty document; a JSON
// array, after the media path fix, gives the document it describes; any other
// JSON value is taken as plain text; content that cannot be read, or an array
// that is not a valid document, is taken as plain text with a console line.
// Never throws on content.
LoadedDocument loadDocument(std::optional<std::string_view> content);

// A file URI with an empty host ("file:///a%20b.png") becomes its decoded POSIX
// path ("/a b.png"). A host, query or fragment, a bad escape, a decoded slash
// inside a segment or decoded bytes that are not UTF-8 leave the text as it
// is; so does text that does not begin with "file://".
std::string sanitizeMediaPath(std::string_view text);

// The media path fix for one stored operation, in place: the `video` and then
// the `image` entry of an embed, when they hold text, go through
// sanitizeMediaPath. Anything else is left alone.
void applyMediaPathFix(Json& operation);

// The preview of an entry: the document's plain text (embeds as U+FFFC) with
// each line break as a blank and white space trimmed at both ends; content
// that is not a readable list of operations is returned as it is. Never throws
// on content.
std::string plainTextFromContent(std::string_view content);
// The same preview, always through the document model (the editor's compact
// form is otherwise read by a shortcut that gives the same text).
std::string plainTextThroughDocument(std::string_view content);

}  // namespace tallowmere::content
