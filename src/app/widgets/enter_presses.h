#pragma once

#include "app/app_export.h"

#include <QObject>

class QAbstractButton;

namespace tallowmere {

// Makes Enter (and Return) press a focused button, as Space does. Buttons
// outside dialogs ignore Enter otherwise.
class APP_EXPORT EnterPresses : public QObject {
  Q_OBJECT
 public:
  static void install(QAbstractButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit EnterPresses(QAbstractButton* button);
};

}  // namespace tallowmere
