#pragma once

#include "app/app_export.h"

#include <QLabel>

namespace tallowmere {

class StoreStatus;

// One line in the game panel while game saves keep failing:
// "Progress is not being saved: <reason>". Hidden otherwise.
class APP_EXPORT SaveProblemLine : public QLabel {
  Q_OBJECT
 public:
  static constexpr const char* kPrefix = "Progress is not being saved: ";

  explicit SaveProblemLine(StoreStatus& status, QWidget* parent = nullptr);

 private:
  void display(const QString& problem);
};

}  // namespace tallowmere
