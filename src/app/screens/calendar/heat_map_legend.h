#pragma once

#include "app/app_export.h"

#include <QWidget>

namespace tallowmere {

// "Less", the five shades, "More".
class APP_EXPORT HeatMapLegend : public QWidget {
  Q_OBJECT
 public:
  explicit HeatMapLegend(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallowmere
