#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers for the document model. Text inside a document is always valid
// UTF-8; positions and lengths are counted in UTF-16 code units, as the editor's
// cursor counts them.
namespace tallowmere::content::utf {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD (one per maximal
// ill-formed subpart), which is also what the editor's own conversion does.
std::string toValidUtf8(std::string_view bytes);
void makeValidUtf8(std::string& text);

// UTF-16 length of valid UTF-8 text: characters outside the Basic Multilingual
// Plane count two.
std::size_t utf16Length(std::string_view validUtf8);

// Byte offset of a UTF-16 offset within valid UTF-8 text. An offset inside a
// surrogate pair snaps back to the start of its character; an offset past the
// end gives the text's size.
std::size_t byteOffsetOfUtf16(std::string_view validUtf8, std::size_t utf16Offset);

}  // namespace tallowmere::content::utf
