#pragma once

#include "app/app_export.h"

#include <QFrame>
#include <QTimer>

class QLabel;

namespace tallowmere {

// A transient message at the bottom of its parent, shown for four seconds and
// for as long as the pointer is over it or it has the focus; a new message
// replaces the one shown. Screen readers are told at once (an alert).
class APP_EXPORT MessageBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 4000;
  // While held, how often the bar looks whether it may go.
  static constexpr int kRecheckMs = 1000;

  explicit MessageBar(QWidget* parent);
  void showMessage(const QString& text);
  // Shows text in the message bar of the window `from` is in (the bar of
  // the nearest ancestor that has one); nothing when there is none. Screens,
  // dialogs and widgets report through this, not through the shell.
  static void showFrom(const QWidget* from, const QString& text);
  QString text() const;
  // Under the pointer or holding the focus: it stays.
  bool isHeld() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QLabel* label_;
  QTimer timer_;
};

}  // namespace tallowmere
