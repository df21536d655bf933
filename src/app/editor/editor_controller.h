#pragma once

#include "app/app_export.h"
#include "core/content/document.h"

#include <QObject>
#include <QString>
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
  // sets the selection. One undo step each.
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
  // Removes every text attribute over the selection.
  void clearFormatting();
  // Raises or lowers the indent of the selected lines by delta levels.
  void changeIndent(int delta);

  bool canUndo() const;
  bool canRedo() const;
  void undo();
  void redo();

 signals:
  void contentChanged();
  void selectionChanged();
  // The format at the selection may have changed (toolbar state).
  void formatChanged();

 private:
  QTextDocument* document_;
  QTextCursor cursor_;
};

}  // namespace tallowmere::editor
