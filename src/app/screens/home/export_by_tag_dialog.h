#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QComboBox;
class QPushButton;

namespace tallowmere {

// "Export Journals by Tag": a choice among the known tag names.
class APP_EXPORT ExportByTagDialog : public ModalDialog {
  Q_OBJECT
 public:
  ExportByTagDialog(QWidget* parent, const QStringList& tags);

  QComboBox* tagChoice() const { return choice_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* exportWithPicturesButton() const { return withPictures_; }

 signals:
  // Export with a tag chosen (nothing chosen asks nothing).
  void exportRequested(const QString& tag);
  // The same as a package with the journals' pictures.
  void exportWithPicturesRequested(const QString& tag);

 private:
  QComboBox* choice_;
  QPushButton* export_;
  QPushButton* withPictures_;
};

}  // namespace tallowmere
