#pragma once

#include "app/app_export.h"
#include "app/editor/attribute_formats.h"
#include "core/content/document.h"

#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <memory>
#include <string>

class QTextDocument;

namespace tallowmere::editor {

using content::Json;

// The document of one entry and its selection. Positions are UTF-16 offsets,
// the same in the QTextDocument and in the stored operations.
class APP_EXPORT EditorController : public QObject {
  Q_OBJECT
 public:
  explicit EditorController(const content::Document& document, QObject* parent = nullptr);
  ~EditorController() override;

  QTextDocument* document() const { return document_; }
  const AttributeFormats& formats() const { return formats_; }

  // The document as operations, and in its stored form (compact JSON).
  content::Document operations() const;
  std::string serialize() const;
  // As content::Document::length(): the final line break included.
  int length() const;

  // The selection: base (anchor) and extent (cursor position).
  int baseOffset() const;
  int extentOffset() const;
  void setSelection(int base, int extent);
  // The live selection as a cursor on document().
  QTextCursor& cursor() { return cursor_; }
  const QTextCursor& cursor() const { return cursor_; }

  // Replaces [index, index + length) by unformatted text (its line breaks
  // become the document's), or by one embed such as {"image": path}, then
  // sets the selection. One undo step each. A removed range that spans lines
  // leaves the joined line with the attributes of the last line it touched.
  void replaceText(int index, int length, const QString& text, int newBase, int newExtent);
  void replaceWithEmbed(int index, int length, const Json& embed, int newBase, int newExtent);

  // Attributes in the stored form that hold at the selection: text
  // attributes shared by the whole selection (at a collapsed cursor, those
  // that typed text would get) and the line attributes of the cursor's line.
  Json selectionAttributes() const;
  // Sets one attribute over the selection, or removes it when value is null.
  // Line attributes (header, list, code-block, blockquote, indent) apply to
  // every line the selection touches; text attributes at a collapsed cursor
  // apply to what is typed next. One undo step.
  void format(const std::string& key, const Json& value);
  // Removes every text attribute that the toolbar writes over the selection;
  // attributes of other keys stay.
  void clearFormatting();
  // Raises or lowers the indent of the selected lines by delta levels.
  void changeIndent(int delta);

  // Replaces the selection by a line break as the Enter key does: an empty
  // list line leaves its list instead; the new line continues the line's
  // list, quote or code block, and after the end of a heading it is plain
  // text; a ticked check-list line starts an unticked one. One undo step.
  void insertLineBreak();
  // Ticks or unticks the check-list line holding position. One undo step.
  void toggleCheck(int position);
  // Sets the drawn size of the embed at position (its `style` width and
  // height, other style pairs kept). One undo step.
  void resizeEmbed(int position, int width, int height);

  // Replaces the selection by a fragment of operations (what the clipboard
  // holds), each line break with its attributes; the fragment's final line
  // break goes in only when endsWithLineBreak. One undo step.
  void insertOperations(const content::Document& fragment, bool endsWithLineBreak);
  // The selection as operations (a JSON array), for the clipboard.
  Json selectedOperations() const;

  // The format that typed text gets at the cursor: the format before it,
  // without what belongs to an embed or a stand-in character.
  QTextCharFormat typingFormat() const;
  // The same at any collapsed cursor on the document. Only text typed inside
  // a link joins it; at its end it is plain.
  QTextCharFormat typingFormatAt(const QTextCursor& cursor) const;
  QTextCharFormat typingFormatAfter(const QTextCharFormat& before) const;
  // Regroups list lines around [from, to] after edits made directly on the
  // document; joins the last undo step.
  void arrangeListsAround(int from, int to);

  bool canUndo() const;
  bool canRedo() const;
  void undo();
  void redo();

 signals:
  void contentChanged();
  void selectionChanged();
  // The format at the selection may have changed (toolbar state).
  void formatChanged();
  // A text attribute was set at a collapsed cursor: the view takes
  // typingFormat() for what is typed next.
  void typingFormatChanged();

 private:
  // Removes [index, index + length) the way the stored document does.
  void removeRange(QTextCursor& cursor, int index, int length);
  void insertPlainText(QTextCursor& cursor, int index, const QString& text);
  void setLineAttribute(int from, int to, const std::string& key, const Json& value);
  template <typename Change>
  void changeTextAttributes(Change change);
  int characterStart(int position) const;
  // Whether the characters on both sides of position carry the same link.
  bool insideLink(int position) const;
  std::pair<int, int> clampedRange(int index, int length) const;

  AttributeFormats formats_;
  QTextDocument* document_;
  QTextCursor cursor_;
};

}  // namespace tallowmere::editor
