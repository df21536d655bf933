#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLabel;

namespace tallowmere {

// "Cancel" or a red "Delete". Any way of closing it other than "Delete"
// answers no.
class APP_EXPORT ConfirmDeleteDialog : public ModalDialog {
  Q_OBJECT
 public:
  ConfirmDeleteDialog(QWidget* parent, const QString& title, const QString& message);

  QString message() const;

 signals:
  // After the dialog has closed.
  void confirmed();

 private:
  QLabel* text_;
};

// The quoted name of what is deleted, as every confirmation writes it:
// Are you sure you want to delete "<name>"<tail>
APP_EXPORT QString deleteQuestion(const QString& name, const QString& tail);

}  // namespace tallowmere
