#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/document.h"

// Entry documents as Markdown (CommonMark with the strike-through and task
// list extensions that most readers know). What Markdown cannot express
// (underline, script, colours, fonts, sizes, indents outside lists) is left
// out; the text itself is always kept.
namespace tallowmere::content {

// Where an image embed's source is to be found from the Markdown file: a
// relative link or a web address, or nothing when the image is not there
// (the text then says so).
using ImageLinker = std::function<std::optional<std::string>(std::string_view source)>;

std::string documentToMarkdown(const Document& document, const ImageLinker& imageLink);

// Text with every character that Markdown could read as markup escaped; at
// the start of a line also what would begin a list, a heading underline or a
// rule.
std::string escapeMarkdown(std::string_view text, bool lineStart = true);

// A link destination that keeps its meaning inside "(...)": blanks, brackets,
// backslashes and control characters percent-encoded.
std::string markdownDestination(std::string_view url);

// Whether a link may be followed from exported documents, as in the editor:
// http, https and mailto only.
bool isFollowableLink(std::string_view url);

}  // namespace tallowmere::content
