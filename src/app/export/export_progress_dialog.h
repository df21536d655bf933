#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tallowmere::exporting {

// The progress of an export running in the background. "Cancel" and Escape
// ask the export to stop; the dialog stays until it has (the owner closes it).
class APP_EXPORT ExportProgressDialog : public ModalDialog {
  Q_OBJECT
 public:
  ExportProgressDialog(QWidget* parent, const QString& title, const QString& what);

  // Per mille.
  void setProgress(int done, int total);
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }

 public slots:
  void reject() override;

 signals:
  void cancelRequested();

 private:
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace tallowmere::exporting
