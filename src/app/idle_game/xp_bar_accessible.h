/*
 * Declares a read-only accessibility view of the experience bar, combining the standard widget
 * interface with a value interface whose range starts at zero.
 */
#pragma once

#include <QAccessibleWidget>

namespace tallowmere {

class XpBar;

// The experience bar as a progress bar: "40 of 150 experience".
class XpBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit XpBarAccessible(XpBar* bar);

  void* interface_cast(QAccessible::InterfaceType t) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  // Deliberately empty: assistive tools can read the experience but not change it.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override;
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  XpBar* bar() const;
};

}  // namespace tallowmere
