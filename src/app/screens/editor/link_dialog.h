/*
 * Declares a dialog that edits a link address and answers through one of two signals.
 */
#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLineEdit;
class QPushButton;

namespace tallowmere {

// Sets or removes the link of the selection.
class APP_EXPORT LinkDialog : public ModalDialog {
  Q_OBJECT
 public:
  // An empty currentLink stands for text without a link and hides the remove button.
  LinkDialog(const QString& currentLink, QWidget* parent);
  QLineEdit* field() const { return field_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* removeButton() const { return remove_; }

 signals:
  // The link is trimmed and not empty; an emptied field gives removed().
  void applied(const QString& link);
  void removed();

 private:
  QLineEdit* field_;
  QPushButton* apply_;
  QPushButton* remove_;
};

}  // namespace tallowmere
