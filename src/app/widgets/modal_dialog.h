#pragma once

#include "app/app_export.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tallowmere {

class FittingScrollArea;

// A modal dialog with a title, a content area and a row of buttons. It
// blocks the input of its window (see ModalBarrier), which can still be
// closed; dismissAll() then closes the dialog without an answer.
// "Closable" means Escape and the title bar's close button close it; a dialog
// that is not closable ignores both.
//
// Keys: Enter and Space press the focused button; Enter anywhere else presses
// the primary button. The primary button is filled; the focused one has a
// ring.
class APP_EXPORT ModalDialog : public QDialog {
  Q_OBJECT
 public:
  ModalDialog(QWidget* parent, const QString& title, bool closable);

  QVBoxLayout* content() const { return content_; }
  // Puts body in the content area in a scroll area: the dialog grows with the
  // body up to the height of the window it belongs to and scrolls beyond it,
  // vertically only.
  FittingScrollArea* setScrollingContent(QWidget* body);
  FittingScrollArea* scrollingContent() const { return scroll_; }
  // An icon before the title.
  void setTitleIcon(const QPixmap& pixmap);
  QPushButton* addButton(const QString& text, bool primary = false);
  bool isClosable() const { return closable_; }
  // Opens the dialog modally without a nested event loop.
  void openModal();
  // Sizes the dialog to its content, within the height of its window.
  void fitToContent();

  // Closes every dialog open over `window` as if it had never been answered:
  // no button acts. Used when the window itself is closing.
  static void dismissAll(QWidget* window);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Where the dialog may lie: its window's part of the screen's free area.
  QRect availableArea() const;
  QRect screenArea() const;
  int heightLimit() const;

  QLabel* titleIcon_;
  QVBoxLayout* content_;
  QDialogButtonBox* buttons_;
  FittingScrollArea* scroll_ = nullptr;
  bool closable_;
  bool closingByCode_ = false;

  friend void closeDialog(ModalDialog*);
};

// Closes a dialog from code, closable or not.
APP_EXPORT void closeDialog(ModalDialog* dialog);

// Style for a red (destructive) button.
APP_EXPORT void makeDestructive(QPushButton* button);

}  // namespace tallowmere
