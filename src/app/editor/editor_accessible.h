#pragma once

#include "app/app_export.h"

#include <QAccessibleWidget>

namespace tallowmere::editor {

class EditorView;

// What a screen reader finds in the entry's text: the text, the caret and
// selection, editing, and for each run of text its attributes. Besides the
// character formats these tell what the text alone does not: the heading
// level ("heading-level:2"), the list a line is in ("list-style:check",
// "checked:true", "list-number:3"), a link ("link:https://..."), and for an
// image or a video its file name or link ("image:garden.jpg").
class APP_EXPORT EditorAccessible : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
 public:
  explicit EditorAccessible(EditorView* view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  EditorView* view() const;
};

}  // namespace tallowmere::editor
