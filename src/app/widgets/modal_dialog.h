#pragma once

#include "app/app_export.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tallowmere {

// A window-modal dialog with a title, a content area and a row of buttons.
// "Closable" means Escape and the title bar's close button close it; a dialog
// that is not closable ignores both.
class APP_EXPORT ModalDialog : public QDialog {
  Q_OBJECT
 public:
  ModalDialog(QWidget* parent, const QString& title, bool closable);

  QVBoxLayout* content() const { return content_; }
  // An icon before the title.
  void setTitleIcon(const QPixmap& pixmap);
  QPushButton* addButton(const QString& text, bool primary = false);
  bool isClosable() const { return closable_; }
  // Opens the dialog window-modally without a nested event loop.
  void openModal();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* titleIcon_;
  QVBoxLayout* content_;
  QDialogButtonBox* buttons_;
  bool closable_;
  bool closingByCode_ = false;

  friend void closeDialog(ModalDialog*);
};

// Closes a dialog from code, closable or not.
APP_EXPORT void closeDialog(ModalDialog* dialog);

// Style for a red (destructive) button.
APP_EXPORT void makeDestructive(QPushButton* button);

}  // namespace tallowmere
