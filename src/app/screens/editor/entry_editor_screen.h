#pragma once

#include "app/app_export.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;

namespace tallowmere {

class IdleGameState;
namespace editor {
class EditorController;
class EditorView;
}  // namespace editor

// The page on which one entry is written. Pushed on the navigator; its
// result is an invalid QVariant when the user leaves without saving, or a
// QVariantMap {"title": trimmed title, "content": serialised document}.
class APP_EXPORT EntryEditorScreen : public QWidget {
  Q_OBJECT
 public:
  // gameState may be null (no game panel).
  EntryEditorScreen(std::optional<QString> initialContent, std::optional<QString> initialTitle,
                    IdleGameState* gameState, QWidget* parent = nullptr);
  ~EntryEditorScreen() override;

  // Names the entry for its crash-safe draft: "entry-<id>" for a stored
  // entry, "journal-<id>-new" for a new one. Without it no draft is kept.
  void setDraftKey(const QString& key);

  QLineEdit* titleField() const { return titleField_; }
  // Null while the document is loading.
  editor::EditorView* editorView() const { return view_; }
  editor::EditorController* controller() const { return _editorController; }

  void _saveDocument();

 private:
  void _loadDocument();
  void leave();

  std::optional<QString> initialContent_;
  IdleGameState* gameState_;
  QString draftKey_;
  QLineEdit* titleField_ = nullptr;
  editor::EditorController* _editorController = nullptr;
  editor::EditorView* view_ = nullptr;
  bool _isLoading = true;
};

}  // namespace tallowmere
