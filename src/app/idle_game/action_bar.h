#pragma once

#include "app/app_export.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>

namespace tallowmere {

// The five ability slots, painted in one widget.
class APP_EXPORT ActionBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlots = 5;
  struct Slot {
    bool filled = false;
    QString name;
    QString cooldownText;  // empty when ready
    bool operator==(const Slot&) const = default;
  };

  explicit ActionBar(QWidget* parent = nullptr);
  void setSlots(const std::array<Slot, kSlots>& cells);
  const std::array<Slot, kSlots>& cells() const { return cells_; }
  QSize sizeHint() const override;

  // Seconds left shown with one decimal, halves rounded up (1.25 -> 1.3).
  static QString cooldownText(double seconds);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void renderBase();

  std::array<Slot, kSlots> cells_;
  // Slots without their cooldown covers, and one cover: drawn once, blitted
  // on every repaint (cooldowns change ten times a second).
  QPixmap base_;
  QPixmap cover_;
};

}  // namespace tallowmere
