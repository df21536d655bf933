#pragma once

#include <QTextFormat>

// Slots of our own in QTextFormat. The stored form of each run and line rides
// along in the formats, so that what Qt cannot express (key order, 1 against
// 1.0, unknown keys and values) is written back exactly.
namespace tallowmere::editor::property {

// Char and block formats: the attributes object, compact JSON (QByteArray).
inline constexpr int kAttributes = QTextFormat::UserProperty + 1;
// Char formats of embeds: the embed object, compact JSON (QByteArray).
inline constexpr int kEmbed = QTextFormat::UserProperty + 2;
// Char formats: the code unit a stand-in character replaces (QString of one
// unit). Qt turns '\r', U+2029 and its frame markers into line breaks.
inline constexpr int kRawText = QTextFormat::UserProperty + 3;
// Char formats: drawn as inline code.
inline constexpr int kInlineCode = QTextFormat::UserProperty + 4;
// Char formats: the size name's factor of the base size (double).
inline constexpr int kSizeFactor = QTextFormat::UserProperty + 5;
// Block formats: drawn as a quote (bar and indent) or a code block.
inline constexpr int kQuote = QTextFormat::UserProperty + 6;
inline constexpr int kCodeBlock = QTextFormat::UserProperty + 7;

}  // namespace tallowmere::editor::property

namespace tallowmere::editor {

// Object types of embeds that are not images.
inline constexpr int kVideoObject = QTextFormat::UserObject + 1;
inline constexpr int kOtherEmbedObject = QTextFormat::UserObject + 2;

}  // namespace tallowmere::editor
