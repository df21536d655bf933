#pragma once

#include "app/app_export.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tallowmere {

// Keeps the user's input away from a window while a dialog is open over it,
// as the toolkit's window modality does, with one difference: the window can
// still be closed. The toolkit drops every close request of a window that a
// modal dialog blocks, so a window with a dialog open could not be closed
// at all; closing it is always honoured here (its owner then dismisses the
// dialogs).
//
// Blocked: mouse, wheel, keys and shortcuts, context menus, touch, drops.
// A blocked window that becomes active hands the activation to its dialog.
class APP_EXPORT ModalBarrier : public QObject {
  Q_OBJECT
 public:
  // Shows the dialog over the window of its parent and blocks that window
  // until the dialog is hidden or gone.
  static void show(QWidget* dialog);
  // Whether a dialog shown with show() blocks this window now.
  static bool blocks(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ModalBarrier(QObject* parent);
  static ModalBarrier* instance();
  void add(QWidget* dialog);
  void prune();
  // The topmost dialog open over `window`, or null.
  QWidget* dialogOver(const QWidget* window) const;

  QList<QPointer<QWidget>> dialogs_;  // in the order opened
};

}  // namespace tallowmere
