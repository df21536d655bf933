#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::content {

// The plain text of stored content written in the editor's own compact form
// (no white space between tokens, each operation {"insert":...} with
// optional "attributes" of plain values after it), read straight from the
// text without building a document: the texts of the inserts one after the
// other, each embed as U+FFFC. Nothing when the content holds anything else
// (white space, \u escapes, other keys or key orders, nested attribute
// values, fractions, text that is not UTF-8, an empty list); such content
// goes through the document model, which gives the same text for whatever
// this reads.
std::optional<std::string> compactPlainText(std::string_view content);

}  // namespace tallowmere::content
