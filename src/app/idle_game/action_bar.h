#pragma once

#include "app/app_export.h"
#include "app/widgets/outlined_text.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>

class QPainter;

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
  void changeEvent(QEvent* event) override;

 private:
  void renderBase();
  // The bar within rect: the drawn slots, and the covers of those cooling down.
  void paintCells(QPainter& p, const QRect& rect);

  std::array<Slot, kSlots> cells_;
  // Slots without their cooldown covers, and one cover: drawn once, blitted
  // on every repaint (cooldowns change ten times a second).
  QPixmap base_;
  QPixmap cover_;
  // Made with the base: the fonts and the names as they fit a slot.
  QFont nameFont_;
  QFont coolFont_;
  std::array<OutlinedText, kSlots> names_;
  // Each cooldown text once ("2.0", "1.9", ...): they come round again.
  QHash<QString, OutlinedText> cooldowns_;
};

}  // namespace tallowmere
