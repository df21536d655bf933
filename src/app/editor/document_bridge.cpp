#include "app/editor/document_bridge.h"

#include "app/editor/attribute_formats.h"
#include "app/editor/format_properties.h"
#include "app/editor/list_arranger.h"
#include "app/utf8_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tallowmere::editor {

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kReplacement = 0xFFFD;

// What Qt's insertText would turn into a line break (or a frame marker).
bool breaksLine(char16_t c) { return c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1; }

// The character shown in place of one that Qt cannot hold as text: a line
// break for the breaking ones, nothing before a line break ("\r\n" writers).
char16_t standInFor(char16_t c, bool beforeLineBreak) {
  if (c == u'\r') return beforeLineBreak ? kZeroWidthSpace : kLineSeparator;
  if (c == 0x2029) return kLineSeparator;
  return kReplacement;
}

// Has to cover each character standInFor can return; one left out would be read back as itself
// instead of the character it replaced.
bool isStandIn(char16_t c) {
  return c == kLineSeparator || c == kZeroWidthSpace || c == kReplacement;
}

}  // namespace

QString validText(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A valid pair is stepped over as a whole, so its low half is not taken for a lone surrogate
    // and replaced.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      text[i] = QChar(kReplacement);
    }
  }
  return text;
}

// Cuts the text at breaking characters: "a\rb" becomes "a", a line separator with kRawText "\r",
// and "b". The text must hold no '\n', and its end counts as the end of a line, so a final '\r' is
// shown as a zero-width space.
void insertLineText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (!breaksLine(c)) continue;
    if (i > run) cursor.insertText(text.mid(run, i - run), format);
    QTextCharFormat standIn = format;
    standIn.setProperty(property::kRawText, QString(QChar(c)));
    const bool beforeBreak = i + 1 == text.size();
    cursor.insertText(QString(QChar(standInFor(c, beforeBreak))), standIn);
    run = i + 1;
  }
  // run stays 0 only if no breaking character was met, since a hit sets it to at least 1; the text
  // then goes in uncut.
  if (run == 0) {
    if (!text.isEmpty()) cursor.insertText(text, format);
  } else if (run < text.size()) {
    cursor.insertText(text.mid(run), format);
  }
}

QTextCharFormat withoutStandIn(QTextCharFormat format) {
  format.clearProperty(property::kRawText);
  return format;
}

// Expects an empty target, as nothing here clears it. The whole load is one edit block.
void loadOperations(QTextDocument* target, const content::Document& source,
                    const AttributeFormats& formats) {
  const auto& ops = source.operations();
  // The attributes of each line break, so that each block is made with its
  // format at once.
  std::vector<const Json*> lines;
  for (const content::Operation& op : ops) {
    if (op.isEmbed()) continue;
    for (char c : op.text()) {
      if (c == '\n') lines.push_back(&op.attributes());
    }
  }
  QTextCursor cursor(target);
  cursor.beginEditBlock();
  std::size_t line = 0;
  // The document already has its first block, so that one is given its format instead of being
  // inserted.
  if (!lines.empty()) cursor.setBlockFormat(formats.blockFormat(*lines[0]));
  for (const content::Operation& op : ops) {
    if (op.isEmbed()) {
      cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                        formats.embedFormat(op.embed(), op.attributes()));
      continue;
    }
    const QTextCharFormat format = formats.textFormat(op.attributes());
    std::string_view text = op.text();
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      const std::string_view piece = text.substr(0, end);
      if (!piece.empty()) insertLineText(cursor, utf8ToQString(piece), format);
      if (end == std::string_view::npos) break;
      // The last line break of the document is the final block's own end.
      if (++line < lines.size()) {
        cursor.insertBlock(formats.blockFormat(*lines[line]), QTextCharFormat());
      }
      text.remove_prefix(end + 1);
    }
  }
  // Runs after the last block is in place, because lists span several lines.
  arrangeAllLists(target);
  cursor.endEditBlock();
}

namespace {

// What a char format stands for in the stored form, read once per format.
struct RunKind {
  Json attributes;
  Json embed;  // for embeds
  QChar raw;   // for stand-ins: the unit they replace
  bool isEmbed = false;
  bool isStandIn = false;
};

// Builds the operations of [from, to); the final line break is the caller's.
content::Document operationsIn(const QTextDocument* source, const AttributeFormats& formats,
                               int from, int to, bool& endsWithLineBreak) {
  // Qt shares one index among equal formats, so each distinct format is parsed once however many
  // fragments use it.
  std::unordered_map<int, RunKind> runs;
  // A block's list is part of its block format, so blocks with the same format index are in the
  // same list and can share the attributes.
  std::unordered_map<int, Json> lineAttributes;
  const auto runOf = [&](const QTextFragment& fragment) -> const RunKind& {
    const int index = fragment.charFormatIndex();
    auto it = runs.find(index);
    if (it == runs.end()) {
      const QTextCharFormat format = fragment.charFormat();
      RunKind run;
      run.attributes = formats.textAttributes(format);
      run.isEmbed = format.objectType() != QTextFormat::NoObject;
      if (run.isEmbed) run.embed = formats.embed(format);
      const QString raw = format.stringProperty(property::kRawText);
      run.isStandIn = raw.size() == 1;
      if (run.isStandIn) run.raw = raw.at(0);
      it = runs.emplace(index, std::move(run)).first;
    }
    // References to elements of an unordered_map survive later insertions, so the result stays
    // valid when other runs are added.
    return it->second;
  };

  content::DocumentBuilder builder;
  endsWithLineBreak = false;
  for (QTextBlock block = source->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(fragment.position(), from);
      const int end = std::min(fragment.position() + fragment.length(), to);
      if (start >= end) continue;
      const RunKind& run = runOf(fragment);
      QString text = fragment.text();
      if (start != fragment.position() || end - start != fragment.length()) {
        text = text.mid(start - fragment.position(), end - start);
      }
      if (run.isEmbed) {
        // Neighbouring embeds with equal formats form a single fragment; each object character in
        // it is an embed of its own.
        for (const QChar c : std::as_const(text)) {
          if (c == QChar::ObjectReplacementCharacter) {
            builder.embed(run.embed, run.attributes);
          } else {
            builder.text(QString(c).toStdString(), run.attributes);
          }
        }
        continue;
      }
      if (run.isStandIn) {
        for (QChar& c : text) {
          if (isStandIn(c.unicode())) c = run.raw;
        }
      }
      builder.text(text.toStdString(), run.attributes);
    }
    const int lineBreak = block.position() + block.length() - 1;
    // The range ends inside this line, so its line break, and with it the line's attributes, is
    // not part of the result.
    if (lineBreak < from || lineBreak >= to) break;
    const int index = block.blockFormatIndex();
    auto line = lineAttributes.find(index);
    if (line == lineAttributes.end()) {
      line = lineAttributes.emplace(index, formats.blockAttributes(block)).first;
    }
    builder.text("\n", line->second);
    endsWithLineBreak = lineBreak == to - 1;
  }
  return builder.build();
}

}  // namespace

// characterCount includes the end of the last block, so the final line break and its attributes
// are read too.
content::Document documentOperations(const QTextDocument* source, const AttributeFormats& formats) {
  bool endsWithLineBreak = false;
  return operationsIn(source, formats, 0, source->characterCount(), endsWithLineBreak);
}

Json rangeOperations(const QTextDocument* source, const AttributeFormats& formats, int from,
                     int to) {
  bool endsWithLineBreak = false;
  Json ops = operationsIn(source, formats, from, to, endsWithLineBreak).toJson();
  // When the range stops inside a line, the closing line break of the built document is not part
  // of it and is taken off. The last operation is relied on to be text ending in that break:
  // "ab\n" becomes "ab", and a lone "\n" is removed entirely.
  if (!endsWithLineBreak && !ops.empty()) {
    Json& last = ops.back();
    std::string text = last["insert"].get<std::string>();
    text.pop_back();
    if (text.empty()) {
      ops.erase(ops.size() - 1);
    } else {
      last["insert"] = text;
    }
  }
  return ops;
}

}  // namespace tallowmere::editor
