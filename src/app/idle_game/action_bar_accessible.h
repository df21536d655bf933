#pragma once

#include <QAccessibleWidget>

#include <array>

namespace tallowmere {

class ActionBar;

// The action bar as a list with one item per slot: the ability's name and
// "ready" or the seconds of its cooldown; "Empty slot" where there is none.
class ActionBarAccessible : public QAccessibleWidget {
 public:
  static constexpr int kSlots = 5;

  explicit ActionBarAccessible(ActionBar* bar);
  ~ActionBarAccessible() override;

  QString text(QAccessible::Text t) const override;
  int childCount() const override { return kSlots; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // What a slot reads as.
  static QString slotText(const ActionBar& bar, int index);

 private:
  mutable std::array<QAccessible::Id, kSlots> children_{};
};

}  // namespace tallowmere
