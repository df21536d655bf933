#pragma once

#include "app/app_export.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace tallowmere {

// Experience bar: a rounded track with a light blue fill and the text
// "XP: x / y" over it.
class APP_EXPORT XpBar : public QWidget {
  Q_OBJECT
 public:
  explicit XpBar(QWidget* parent = nullptr);
  void setValues(std::int64_t xp, std::int64_t xpToLevel);
  double progress() const { return progress_; }
  QString text() const { return text_; }
  std::int64_t xp() const { return xp_; }
  std::int64_t xpToLevel() const { return xpToLevel_; }
  QSize sizeHint() const override { return {200, 18}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double progress_ = 0;
  QString text_;
  std::int64_t xp_ = 0;
  std::int64_t xpToLevel_ = 0;
};

}  // namespace tallowmere
