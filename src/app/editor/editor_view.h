#pragma once

#include "app/app_export.h"

#include <QImage>
#include <QTextEdit>

namespace tallowmere::editor {

class EditorController;

// The editing view of a controller's document: images and videos inline,
// links opened with Ctrl+click.
class APP_EXPORT EditorView : public QTextEdit {
  Q_OBJECT
 public:
  explicit EditorView(EditorController* controller, QWidget* parent = nullptr);
  EditorController* controller() const { return controller_; }

 signals:
  // An image pasted from the clipboard; the owner stores it and inserts it.
  void imagePasted(const QImage& image);

 private:
  EditorController* controller_;
};

}  // namespace tallowmere::editor
