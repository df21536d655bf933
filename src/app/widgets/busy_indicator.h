#pragma once

#include "app/app_export.h"

#include <QTimer>
#include <QWidget>

namespace tallowmere {

// A centred spinning arc, animated only while visible.
class APP_EXPORT BusyIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit BusyIndicator(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace tallowmere
