#include "app/editor/editor_view.h"

#include "app/editor/editor_controller.h"

namespace tallowmere::editor {

EditorView::EditorView(EditorController* controller, QWidget* parent)
    : QTextEdit(parent), controller_(controller) {
  setDocument(controller->document());
  setTextCursor(controller->cursor());
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor c = textCursor();
    if (c.anchor() != controller_->baseOffset() || c.position() != controller_->extentOffset()) {
      controller_->setSelection(c.anchor(), c.position());
    }
  });
  connect(controller, &EditorController::selectionChanged, this, [this] {
    QTextCursor c = textCursor();
    if (c.anchor() != controller_->baseOffset() || c.position() != controller_->extentOffset()) {
      c.setPosition(controller_->baseOffset());
      c.setPosition(controller_->extentOffset(), QTextCursor::KeepAnchor);
      setTextCursor(c);
    }
  });
}

}  // namespace tallowmere::editor
