#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLineEdit;
class QPushButton;

namespace tallowmere {

// Asks where an image or a video comes from: a file from the picture or
// video library, or a typed link. The camera is offered but not available on
// this computer. Emits chosen() with the path or the link, unchanged.
class APP_EXPORT InsertMediaDialog : public ModalDialog {
  Q_OBJECT
 public:
  enum class Kind { Image, Video };

  InsertMediaDialog(Kind kind, QWidget* parent);

  QPushButton* libraryButton() const { return library_; }
  QPushButton* cameraButton() const { return camera_; }
  QLineEdit* linkField() const { return link_; }
  QPushButton* insertLinkButton() const { return insertLink_; }

 signals:
  void chosen(const QString& source);

 private:
  void chooseFile();

  Kind kind_;
  QPushButton* library_;
  QPushButton* camera_;
  QLineEdit* link_;
  QPushButton* insertLink_;
};

}  // namespace tallowmere
