#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLineEdit;
class QPushButton;

namespace tallowmere {

// "Add Task" or "Edit Task": one description field. Save (or Enter) with
// an empty field does nothing; blanks count as text and are kept.
class APP_EXPORT TaskDialog : public ModalDialog {
  Q_OBJECT
 public:
  TaskDialog(QWidget* parent, bool editing, const QString& description);

  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }

 signals:
  void saveRequested(const QString& description);

 private:
  QLineEdit* field_;
  QPushButton* save_;
};

}  // namespace tallowmere
