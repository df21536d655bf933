/*
 * Builds a flat tool button, owned by the given parent, with a painted white arrow; the caller
 * connects its click to whatever closes the page.
 */
#include "app/widgets/back_button.h"

#include "app/widgets/drawn_icons.h"

#include <QToolButton>

namespace tallowmere {

QToolButton* backButton(QWidget* parent) {
  auto* back = new QToolButton(parent);
  back->setObjectName(QStringLiteral("backButton"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAccessibleName(QStringLiteral("Back"));
  back->setIcon(drawnIcons::backArrow(24, Qt::white));
  back->setIconSize(QSize(24, 24));
  back->setAutoRaise(true);
  return back;
}

}  // namespace tallowmere
