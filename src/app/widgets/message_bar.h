#pragma once

#include "app/app_export.h"

#include <QFrame>
#include <QTimer>

class QLabel;

namespace tallowmere {

// A transient message at the bottom of its parent, shown for four seconds; a
// new message replaces the one shown.
class APP_EXPORT MessageBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 4000;

  explicit MessageBar(QWidget* parent);
  void showMessage(const QString& text);
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QLabel* label_;
  QTimer timer_;
};

}  // namespace tallowmere
