/*
 * Builds a tool button whose click opens its menu at once, and the menu's action runs the callback
 * given by the creator.
 */
#include "app/screens/backups/home_menu_button.h"

#include <QMenu>
#include <QPainter>

namespace tallowmere {

namespace {

// Three dots one above the other.
QIcon moreIcon(int size, const QColor& color) {
  // Twice the pixels at a ratio of 2, so the drawing below works in logical units.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // The radius: at size 26 it is about 2.2, with centres at 6.5, 13 and 19.5, so the dots stay
  // apart.
  const qreal r = size / 12.0;
  for (int i = -1; i <= 1; ++i) painter.drawEllipse(QPointF(size / 2.0, size / 2.0 + i * size / 4.0), r, r);
  return QIcon(pixmap);
}

}  // namespace

HomeMenuButton::HomeMenuButton(QWidget* parent, std::function<void()> showBackups)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("homeMenuButton"));
  setToolTip(QStringLiteral("More"));
  setAccessibleName(QStringLiteral("More"));
  setIcon(moreIcon(26, Qt::white));
  setIconSize(QSize(26, 26));
  setAutoRaise(true);
  setPopupMode(QToolButton::InstantPopup);
  setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("homeMenu"));
  backups_ = menu->addAction(QStringLiteral("Backups…"));
  // Called unchecked, so the callback must hold a function.
  connect(backups_, &QAction::triggered, this, [showBackups = std::move(showBackups)] { showBackups(); });
  setMenu(menu);
}

}  // namespace tallowmere
