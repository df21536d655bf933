#include "app/editor/editor_controller.h"

#include <QTextBlock>
#include <QTextDocument>

// Interim implementation: plain text only. Formatting arrives with the
// document bridge.

namespace tallowmere::editor {

EditorController::EditorController(const content::Document& document, QObject* parent)
    : QObject(parent), document_(new QTextDocument(this)), cursor_(document_) {
  std::string text = document.plainText();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  document_->setPlainText(QString::fromStdString(text));
  document_->clearUndoRedoStacks();
  cursor_.setPosition(0);
  connect(document_, &QTextDocument::contentsChanged, this, &EditorController::contentChanged);
}

EditorController::~EditorController() = default;

namespace {
constexpr int kEmbedProperty = QTextFormat::UserProperty + 1;
}

content::Document EditorController::operations() const {
  content::DocumentBuilder builder;
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString embed = fragment.charFormat().property(kEmbedProperty).toString();
      if (!embed.isEmpty()) {
        for (int i = 0; i < fragment.length(); ++i) builder.embed(Json::parse(embed.toStdString()));
      } else {
        builder.text(
            fragment.text().replace(QChar::ObjectReplacementCharacter, QString()).toStdString());
      }
    }
    builder.text("\n");
  }
  return builder.build();
}

std::string EditorController::serialize() const { return operations().serialize(); }

int EditorController::length() const { return document_->characterCount(); }

int EditorController::baseOffset() const { return cursor_.anchor(); }
int EditorController::extentOffset() const { return cursor_.position(); }

void EditorController::setSelection(int base, int extent) {
  const int last = document_->characterCount() - 1;
  cursor_.setPosition(std::clamp(base, 0, last));
  cursor_.setPosition(std::clamp(extent, 0, last), QTextCursor::KeepAnchor);
  emit selectionChanged();
}

void EditorController::replaceText(int index, int length, const QString& text, int newBase,
                                   int newExtent) {
  QTextCursor c(document_);
  c.setPosition(index);
  c.setPosition(index + length, QTextCursor::KeepAnchor);
  c.insertText(text, QTextCharFormat());
  setSelection(newBase, newExtent);
}

void EditorController::replaceWithEmbed(int index, int length, const Json& embed, int newBase,
                                        int newExtent) {
  QTextCursor c(document_);
  c.setPosition(index);
  c.setPosition(index + length, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setProperty(kEmbedProperty, QString::fromStdString(embed.dump()));
  c.insertText(QString(QChar::ObjectReplacementCharacter), format);
  setSelection(newBase, newExtent);
}

Json EditorController::selectionAttributes() const { return Json::object(); }
void EditorController::format(const std::string&, const Json&) {}
void EditorController::clearFormatting() {}
void EditorController::changeIndent(int) {}

bool EditorController::canUndo() const { return document_->isUndoAvailable(); }
bool EditorController::canRedo() const { return document_->isRedoAvailable(); }
void EditorController::undo() { document_->undo(&cursor_); }
void EditorController::redo() { document_->redo(&cursor_); }

}  // namespace tallowmere::editor
