#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLineEdit;
class QPushButton;

namespace tallowmere {

// "Rename Topic": one field pre-filled with the current title.
class APP_EXPORT RenameJournalDialog : public ModalDialog {
  Q_OBJECT
 public:
  RenameJournalDialog(QWidget* parent, const QString& currentTitle);

  QLineEdit* titleField() const { return field_; }
  QPushButton* saveButton() const { return save_; }

 signals:
  // Save with the field's text trimmed.
  void saveRequested(const QString& title);

 private:
  QLineEdit* field_;
  QPushButton* save_;
};

}  // namespace tallowmere
