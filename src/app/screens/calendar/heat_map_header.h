#pragma once

#include "app/app_export.h"

#include <QHeaderView>

namespace tallowmere {

// The calendar's headers as plain grey text: above, each month's short name
// from the week its first day is in (wider than one week's column, so it
// runs on over the next ones); at the side, the weekday initials.
class APP_EXPORT HeatMapHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit HeatMapHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallowmere
