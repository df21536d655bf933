/*
 * Answers accessibility queries for the experience bar by reading the widget's current numbers on
 * each call, so nothing is cached here.
 */
#include "app/idle_game/xp_bar_accessible.h"

#include "app/idle_game/idle_game_widget.h"

namespace tallowmere {

XpBarAccessible::XpBarAccessible(XpBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

XpBar* XpBarAccessible::bar() const { return static_cast<XpBar*>(widget()); }

void* XpBarAccessible::interface_cast(QAccessible::InterfaceType t) {
  // The cast must name the interface: with two base classes its address can differ from that of
  // this object.
  if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

QString XpBarAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
      return QStringLiteral("Experience");
    case QAccessible::Value:
      return QStringLiteral("%1 of %2 experience").arg(bar()->xp()).arg(bar()->xpToLevel());
    default:
      return QAccessibleWidget::text(t);
  }
}

QVariant XpBarAccessible::currentValue() const { return QVariant::fromValue<qint64>(bar()->xp()); }

QVariant XpBarAccessible::maximumValue() const {
  // A negative threshold is reported as 0, so the maximum never drops below the minimum.
  return QVariant::fromValue<qint64>(std::max<qint64>(bar()->xpToLevel(), 0));
}

}  // namespace tallowmere
