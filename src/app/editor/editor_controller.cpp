/*
 * Holds a document's rich text in a QTextDocument and turns editing commands into changes to it.
 * Lines and text runs are read as JSON attributes, changed there and written back as newly built
 * formats. Commands that edit text remove the old range, insert, arrange the lists and then set
 * the selection; the steps before the selection share one edit block, so one undo takes them back.
 * The member cursor_ holds the user's selection, while temporary cursors make most of the edits.
 * setSelection() announces the new caret and format, and contentChanged follows the document's own
 * signal.
 */
#include "app/editor/editor_controller.h"

#include "app/editor/document_bridge.h"
#include "app/editor/editor_document.h"
#include "app/editor/format_properties.h"
#include "app/editor/list_arranger.h"
#include "app/editor/style_attribute.h"
#include "app/utf8_text.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace tallowmere::editor {

namespace {

// A stretch of one fragment inside a range, block separators left out.
struct Piece {
  // Document positions; end is exclusive.
  int start;
  int end;
  QTextCharFormat format;
};

// Clips the fragments to [start, end). With fragments 0 to 5 and 5 to 9, the range 3 to 7 gives
// the pieces 3 to 5 and 5 to 7. An empty range, or one that holds nothing but line breaks, gives
// no pieces.
std::vector<Piece> piecesIn(const QTextDocument* document, int start, int end) {
  std::vector<Piece> pieces;
  for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int s = std::max(fragment.position(), start);
      const int e = std::min(fragment.position() + fragment.length(), end);
      if (s < e) pieces.push_back({s, e, fragment.charFormat()});
    }
  }
  return pieces;
}

// Null stands for "no such attribute": it removes the key, and is not stored.
void setKey(Json& object, const std::string& key, const Json& value) {
  if (value.is_null()) {
    object.erase(key);
  } else {
    object[key] = value;
  }
}

// The type has to match as well as the text, so 1 and 1.0 count as different.
bool sameJson(const Json& a, const Json& b) {
  return a.type() == b.type() && compactJson(a) == compactJson(b);
}

}  // namespace

EditorController::EditorController(const content::Document& document, QObject* parent)
    : QObject(parent), document_(new EditorDocument(this)) {
  // No layout until a view gives the document its width: by then the view's
  // embed handlers are in place, and loading lays nothing out.
  document_->setPageSize(QSizeF(0, 0));
  document_->setUndoRedoEnabled(false);
  loadOperations(document_, document, formats_);
  // Enabling starts an empty history: undo stops at the loaded document.
  document_->setUndoRedoEnabled(true);
  document_->setModified(false);
  cursor_ = QTextCursor(document_);
  // Connected last, so that loading is not reported as a change.
  connect(document_, &QTextDocument::contentsChanged, this, &EditorController::contentChanged);
}

EditorController::~EditorController() = default;

content::Document EditorController::operations() const {
  return documentOperations(document_, formats_);
}

std::string EditorController::serialize() const { return operations().serialize(); }

// Counts the final line break: an empty document has length 1, and the last caret position is
// length() - 1.
int EditorController::length() const { return document_->characterCount(); }

// The base is where the selection began and may lie behind the extent.
int EditorController::baseOffset() const { return cursor_.anchor(); }
int EditorController::extentOffset() const { return cursor_.position(); }

// Takes positions outside the text and moves them to its nearest end. Commands call this after
// their edit, since the limit is the length the document has by then.
void EditorController::setSelection(int base, int extent) {
  const int last = document_->characterCount() - 1;
  cursor_.setPosition(characterStart(std::clamp(base, 0, last)));
  cursor_.setPosition(characterStart(std::clamp(extent, 0, last)), QTextCursor::KeepAnchor);
  emit selectionChanged();
  emit formatChanged();
}

// For a character stored as a surrogate pair at 4 and 5, position 5 gives 4; other positions come
// back unchanged.
int EditorController::characterStart(int position) const {
  if (position > 0 && document_->characterAt(position).isLowSurrogate() &&
      document_->characterAt(position - 1).isHighSurrogate()) {
    return position - 1;
  }
  return position;
}

// Returns a start and a length that fit the document. If the last position is 9, index 7 with
// length 50 gives {7, 2}. A length of zero or less gives an empty range at the start.
std::pair<int, int> EditorController::clampedRange(int index, int length) const {
  const int last = document_->characterCount() - 1;  // the final line break stays
  // As in the stored document, a position inside a surrogate pair means the
  // start of its character; a range never cuts one in two.
  const int start = characterStart(std::clamp(index, 0, last));
  if (length <= 0) return {start, 0};
  // Summed in 64 bits, because index + length may exceed an int when a caller passes a huge length
  // to mean "to the end".
  const long long wanted = static_cast<long long>(index) + length;
  int end = static_cast<int>(std::clamp<long long>(wanted, start, last));
  // An end inside a pair moves forward to take in the whole character: with a pair at 4 and 5,
  // index 2 and length 3 give {2, 4}.
  if (characterStart(end) != end) ++end;
  return {start, end - start};
}

// Expects a range that lies within the document, and an edit block opened by the caller.
void EditorController::removeRange(QTextCursor& cursor, int index, int length) {
  if (length <= 0) return;
  const QTextBlock last = document_->findBlock(index + length);
  // Both lines are looked up before the removal, which merges their blocks into one.
  const bool joinsLines = document_->findBlock(index).blockNumber() != last.blockNumber();
  // The joined line ends with the last line's break, so it takes that line's
  // attributes; list membership is arranged afterwards.
  QTextBlockFormat kept = last.blockFormat();
  // The object index ties a block format to a QTextList. Left in, it would put the joined line
  // into that list whatever arrangeLists() finds.
  kept.clearProperty(QTextFormat::ObjectIndex);
  cursor.setPosition(index);
  cursor.setPosition(index + length, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  if (joinsLines) cursor.setBlockFormat(kept);
}

// Inserts unformatted text and leaves the cursor behind it, where callers read the end of the
// change.
void EditorController::insertPlainText(QTextCursor& cursor, int index, const QString& text) {
  const QString valid = validText(text);
  if (valid.isEmpty()) return;
  QTextBlockFormat original = document_->findBlock(index).blockFormat();
  original.clearProperty(QTextFormat::ObjectIndex);
  cursor.setPosition(index);
  // Splitting at n newlines gives n + 1 pieces, some perhaps empty, so "\n" alone makes one new
  // line and text without a newline passes through the loop once.
  const QStringList lines = valid.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      // A new line break carries no attributes; the text after the last one
      // stays on the line whose break closed it before.
      cursor.setBlockFormat(QTextBlockFormat());
      // The new block takes the old line's format. Inserting "x\ny" into the middle of the heading
      // "abcd" gives a plain line "abx" and a heading "ycd".
      cursor.insertBlock(original, QTextCharFormat());
    }
    insertLineText(cursor, lines[i], QTextCharFormat());
  }
}

void EditorController::replaceText(int index, int length, const QString& text, int newBase,
                                   int newExtent) {
  const auto [at, count] = clampedRange(index, length);
  QTextCursor c(document_);
  c.beginEditBlock();
  removeRange(c, at, count);
  insertPlainText(c, at, text);
  // Membership in lists depends on the neighbouring lines, so it is arranged once the text is in
  // place but still inside the edit block, as part of the same undo step.
  arrangeLists(document_, at, c.position());
  c.endEditBlock();
  setSelection(newBase, newExtent);
}

void EditorController::replaceWithEmbed(int index, int length, const Json& embed, int newBase,
                                        int newExtent) {
  // Tested before the removal, so a bad embed leaves the selected text in place.
  if (!embed.is_object()) return;
  const auto [at, count] = clampedRange(index, length);
  QTextCursor c(document_);
  c.beginEditBlock();
  removeRange(c, at, count);
  c.setPosition(at);
  c.insertText(QString(QChar::ObjectReplacementCharacter), formats_.embedFormat(embed, Json()));
  arrangeLists(document_, at, at + 1);
  c.endEditBlock();
  setSelection(newBase, newExtent);
}

QTextCharFormat EditorController::typingFormat() const { return typingFormatAt(cursor_); }

// True if the characters on both sides of position link to the same target. For a link on
// characters 3 to 5, positions 4 and 5 are inside, 3 and 6 are not. The start and the end of a
// line are outside, having a neighbour on one side only.
bool EditorController::insideLink(int position) const {
  const QTextBlock block = document_->findBlock(position);
  if (!block.isValid() || position <= block.position() ||
      position >= block.position() + block.length() - 1) {
    return false;
  }
  auto hrefAt = [this](int at) {
    QTextCursor c(document_);
    // A cursor's charFormat() is that of the character before it, hence the step to at + 1.
    c.setPosition(at + 1);
    return c.charFormat().anchorHref();
  };
  const QString before = hrefAt(position - 1);
  return !before.isEmpty() && before == hrefAt(position);
}

QTextCharFormat EditorController::typingFormatAt(const QTextCursor& cursor) const {
  const QTextCharFormat format = typingFormatAfter(cursor.charFormat());
  // What is typed at the end of a link, or on a new line after it, is not
  // part of it; only typing between two of its characters is.
  if (format.anchorHref().isEmpty() || cursor.hasSelection() || insideLink(cursor.position())) {
    return format;
  }
  // The format is built anew from the remaining attributes, so whatever the link gave it goes too.
  Json attributes = formats_.textAttributes(format);
  attributes.erase("link");
  return formats_.textFormat(attributes);
}

// Text typed after an embed keeps the embed's attributes except "style", which describes the embed
// itself. Going through textFormat() also leaves out the object type, without which the text would
// pass for an embed.
QTextCharFormat EditorController::typingFormatAfter(const QTextCharFormat& before) const {
  if (before.objectType() != QTextFormat::NoObject) {
    Json attributes = AttributeFormats::storedAttributes(before);
    attributes.erase("style");
    return formats_.textFormat(attributes);
  }
  return withoutStandIn(before);
}

// Replaces the selection with a fragment and puts the caret behind it. If endsWithLineBreak is
// false, the last operation must be text ending in a newline, because its last byte is cut off as
// not belonging to the fragment.
void EditorController::insertOperations(const content::Document& fragment, bool endsWithLineBreak) {
  const int start = cursor_.selectionStart();
  QTextCursor c(document_);
  c.beginEditBlock();
  removeRange(c, start, cursor_.selectionEnd() - start);
  // Read after the removal, so it is the format of the joined line when the selection spanned
  // several.
  QTextBlockFormat original = document_->findBlock(start).blockFormat();
  original.clearProperty(QTextFormat::ObjectIndex);
  c.setPosition(start);
  const auto& ops = fragment.operations();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const content::Operation& op = ops[i];
    if (op.isEmbed()) {
      c.insertText(QString(QChar::ObjectReplacementCharacter),
                   formats_.embedFormat(op.embed(), op.attributes()));
      continue;
    }
    const QTextCharFormat format = formats_.textFormat(op.attributes());
    std::string_view text = op.text();
    if (i + 1 == ops.size() && !endsWithLineBreak) text.remove_suffix(1);
    while (!text.empty()) {
      // The text is UTF-8, where a newline byte is never part of a longer character, so it can be
      // split by bytes.
      const std::size_t end = text.find('\n');
      const std::string_view piece = text.substr(0, end);
      if (!piece.empty()) {
        insertLineText(c, utf8ToQString(piece), format);
      }
      if (end == std::string_view::npos) break;
      // An operation's line attributes belong to the line its break closes. A heading "a\n"
      // inserted into "xy" after the x makes "xa" the heading, while "y" moves to a new line with
      // the old format.
      c.setBlockFormat(formats_.blockFormat(op.attributes()));
      c.insertBlock(original, QTextCharFormat());
      text.remove_prefix(end + 1);
    }
  }
  const int end = c.position();
  arrangeLists(document_, start, end);
  c.endEditBlock();
  setSelection(end, end);
}

Json EditorController::selectedOperations() const {
  return rangeOperations(document_, formats_, cursor_.selectionStart(), cursor_.selectionEnd());
}

// Tells which attributes hold for the whole selection: text attributes that every piece shares
// with the same value, and line attributes from the line of the caret. A bold italic word followed
// by a bold one gives bold. Where no text is selected, the format for typing is used.
Json EditorController::selectionAttributes() const {
  Json result;
  const int start = cursor_.selectionStart();
  const int end = cursor_.selectionEnd();
  const std::vector<Piece> pieces = piecesIn(document_, start, end);
  if (pieces.empty()) {
    result = formats_.textAttributes(typingFormat());
  } else {
    result = formats_.textAttributes(pieces.front().format);
    // Attributes can only drop out here, so the loop may stop once none are left.
    for (std::size_t i = 1; i < pieces.size() && !result.empty(); ++i) {
      const Json other = formats_.textAttributes(pieces[i].format);
      for (auto it = result.begin(); it != result.end();) {
        const auto found = other.find(it.key());
        if (found == other.end() || !sameJson(*found, it.value())) {
          it = result.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (pieces.front().format.objectType() != QTextFormat::NoObject) result.erase("style");
  }
  const Json line = formats_.blockAttributes(cursor_.block());
  for (auto it = line.begin(); it != line.end(); ++it) {
    if (AttributeFormats::isLineKey(it.key())) result[it.key()] = it.value();
  }
  return result;
}

// Applies change to the text attributes of the selection. Without a selection no text changes: the
// result becomes the format of cursor_ for what is typed next. Line attributes are not touched.
template <typename Change>
void EditorController::changeTextAttributes(Change change) {
  const int start = cursor_.selectionStart();
  const int end = cursor_.selectionEnd();
  if (start == end) {
    Json attributes = formats_.textAttributes(typingFormat());
    change(attributes);
    cursor_.setCharFormat(formats_.textFormat(attributes));
    emit typingFormatChanged();
    emit formatChanged();
    return;
  }
  const std::vector<Piece> pieces = piecesIn(document_, start, end);
  QTextCursor c(document_);
  c.beginEditBlock();
  // Formatting does not shift positions, so the pieces collected beforehand stay valid throughout
  // the loop.
  for (const Piece& piece : pieces) {
    Json attributes = formats_.textAttributes(piece.format);
    change(attributes);
    // An embed has to be rebuilt with its content, or its format would no longer say what it
    // shows.
    QTextCharFormat format = piece.format.objectType() != QTextFormat::NoObject
                                 ? formats_.embedFormat(formats_.embed(piece.format), attributes)
                                 : formats_.textFormat(attributes);
    // This property is not among the JSON attributes and would be lost in the rebuilt format.
    if (piece.format.hasProperty(property::kRawText)) {
      format.setProperty(property::kRawText, piece.format.property(property::kRawText));
    }
    // Skipping equal formats keeps a command that changes nothing from adding an undo step.
    if (format == piece.format) continue;
    c.setPosition(piece.start);
    c.setPosition(piece.end, QTextCursor::KeepAnchor);
    c.setCharFormat(format);
  }
  c.endEditBlock();
  emit formatChanged();
}

// Sets one attribute on the lines from the one holding from to the one holding to, both included,
// even if to is at the very start of its line. A null value removes it. Within a caller's edit
// block, this one nests and adds no undo step of its own.
void EditorController::setLineAttribute(int from, int to, const std::string& key,
                                        const Json& value) {
  QTextCursor c(document_);
  c.beginEditBlock();
  const QTextBlock last = document_->findBlock(to);
  for (QTextBlock block = document_->findBlock(from); block.isValid(); block = block.next()) {
    Json attributes = formats_.blockAttributes(block);
    setKey(attributes, key, value);
    QTextBlockFormat format = formats_.blockFormat(attributes);
    // A line that stays a list item keeps its place in its QTextList until arrangeLists() has run.
    // Without the index, the comparison below would find a difference on unchanged lines too.
    if (const QTextList* list = block.textList();
        list && AttributeFormats::listKind(attributes) != ListKind::None) {
      format.setObjectIndex(list->objectIndex());
    }
    if (format != block.blockFormat()) QTextCursor(block).setBlockFormat(format);
    if (block == last) break;
  }
  arrangeLists(document_, from, to);
  c.endEditBlock();
}

void EditorController::format(const std::string& key, const Json& value) {
  if (AttributeFormats::isLineKey(key)) {
    setLineAttribute(cursor_.selectionStart(), cursor_.selectionEnd(), key, value);
    emit formatChanged();
    return;
  }
  changeTextAttributes([&](Json& attributes) { setKey(attributes, key, value); });
}

// Removes the text keys alone, so line attributes and other keys of an embed remain.
void EditorController::clearFormatting() {
  changeTextAttributes([](Json& attributes) {
    for (auto it = attributes.begin(); it != attributes.end();) {
      if (AttributeFormats::isTextKey(it.key())) {
        it = attributes.erase(it);
      } else {
        ++it;
      }
    }
  });
}

// Moves each line from its own level, so a step of -1 turns levels 1 and 2 into 0 and 1. At either
// limit a line stays as it is. Level 0 is stored as a missing key, hence the null value.
void EditorController::changeIndent(int delta) {
  QTextCursor c(document_);
  c.beginEditBlock();
  const QTextBlock last = document_->findBlock(cursor_.selectionEnd());
  for (QTextBlock block = document_->findBlock(cursor_.selectionStart()); block.isValid();
       block = block.next()) {
    const int level = AttributeFormats::indentLevel(formats_.blockAttributes(block));
    const int next = std::clamp(level + delta, 0, AttributeFormats::kMaxIndent);
    if (next != level) {
      setLineAttribute(block.position(), block.position(), "indent",
                       next > 0 ? Json(next) : Json());
    }
    if (block == last) break;
  }
  c.endEditBlock();
  emit formatChanged();
}

// Splits the line at the caret after removing the selection, and chooses the attributes of the new
// line by where the caret stands.
void EditorController::insertLineBreak() {
  const int start = cursor_.selectionStart();
  QTextCursor c(document_);
  c.beginEditBlock();
  removeRange(c, start, cursor_.selectionEnd() - start);
  const QTextBlock block = document_->findBlock(start);
  Json attributes = formats_.blockAttributes(block);
  const ListKind kind = AttributeFormats::listKind(attributes);
  // A length of 1 is the line break alone. On an empty list item the command takes the line out of
  // the list instead of adding another item.
  if (kind != ListKind::None && block.length() == 1) {
    setLineAttribute(start, start, "list", Json());
    c.endEditBlock();
    setSelection(start, start);
    return;
  }
  if (kind == ListKind::Checked) attributes["list"] = "unchecked";
  const bool atStart = start == block.position();
  const bool atEnd = start == block.position() + block.length() - 1;
  // A line begun at the end of a heading is ordinary text. An empty heading line is both start and
  // end and passes its heading on.
  if (atEnd && !atStart) attributes.erase("header");
  // Read before the split, which moves cursor_ on to the new line.
  const QTextCharFormat typing = typingFormat();
  c.setPosition(start);
  if (atStart && !atEnd) {
    // The text moves down with its own attributes; the new line above is
    // like it, unticked.
    QTextBlockFormat moved = block.blockFormat();
    moved.clearProperty(QTextFormat::ObjectIndex);
    c.insertBlock(moved, typing);
    // After the insertion, start lies on the empty upper line, while the moved text has kept a
    // ticked box or heading of its own.
    QTextCursor(document_->findBlock(start)).setBlockFormat(formats_.blockFormat(attributes));
  } else {
    c.insertBlock(formats_.blockFormat(attributes), typing);
  }
  // Positions start and start + 1 lie on the two lines of the split, so both are arranged.
  arrangeLists(document_, start, start + 1);
  c.endEditBlock();
  setSelection(start + 1, start + 1);
}

// The position may be anywhere in the line. Lines that are not check items are left alone.
void EditorController::toggleCheck(int position) {
  const QTextBlock block = document_->findBlock(position);
  if (!block.isValid()) return;
  const ListKind kind = AttributeFormats::listKind(formats_.blockAttributes(block));
  if (kind != ListKind::Checked && kind != ListKind::Unchecked) return;
  setLineAttribute(block.position(), block.position(), "list",
                   kind == ListKind::Checked ? "unchecked" : "checked");
  emit formatChanged();
}

void EditorController::resizeEmbed(int position, int width, int height) {
  // The last position is the final line break, which cannot hold an embed.
  if (position < 0 || position >= length() - 1 || width <= 0 || height <= 0) return;
  const std::vector<Piece> pieces = piecesIn(document_, position, position + 1);
  if (pieces.empty() || pieces.front().format.objectType() == QTextFormat::NoObject) return;
  // Refers to the copy in pieces, so the edit below does not disturb it.
  const QTextCharFormat& current = pieces.front().format;
  Json attributes = formats_.textAttributes(current);
  const auto styleIt = attributes.find("style");
  // A style that is missing or not a string counts as empty; otherwise the new size is worked into
  // the existing one.
  const std::string style =
      styleIt != attributes.end() && styleIt->is_string() ? styleIt->get<std::string>() : "";
  attributes["style"] = style::withSize(style, width, height);
  QTextCursor c(document_);
  c.setPosition(position);
  c.setPosition(position + 1, QTextCursor::KeepAnchor);
  c.setCharFormat(formats_.embedFormat(formats_.embed(current), attributes));
}

// Joins the previous edit block, so that one undo takes back both the last edit and the arranging
// that followed from it.
void EditorController::arrangeListsAround(int from, int to) {
  QTextCursor c(document_);
  c.joinPreviousEditBlock();
  arrangeLists(document_, from, to);
  c.endEditBlock();
}

bool EditorController::canUndo() const { return document_->isUndoAvailable(); }
bool EditorController::canRedo() const { return document_->isRedoAvailable(); }

// Qt moves cursor_ to the place of the undone change, so the selection and its format are
// announced here. The change of content is reported through the document's signal.
void EditorController::undo() {
  document_->undo(&cursor_);
  emit selectionChanged();
  emit formatChanged();
}

void EditorController::redo() {
  document_->redo(&cursor_);
  emit selectionChanged();
  emit formatChanged();
}

}  // namespace tallowmere::editor
