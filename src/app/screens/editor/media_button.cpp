/*
 * Sets up a flat tool button with an icon beside its label and runs the given callback on each
 * click.
 */
#include "app/screens/editor/media_button.h"

#include "app/widgets/icons.h"

namespace tallowmere {

MediaButton::MediaButton(const char* icon, const QString& label, std::function<void()> onTap,
                         QWidget* parent)
    : QToolButton(parent) {
  const QColor secondary(0xB0, 0xB0, 0xB0);
  setIcon(icons::icon(icon, secondary));
  setIconSize(QSize(18, 18));
  setText(label);
  setAccessibleName(label);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  // The focus border takes 2px from the padding on each side (6 = 4 + 2, 10 = 8 + 2), so the
  // button keeps its size when focused.
  setStyleSheet(
      QStringLiteral("QToolButton { color: #B0B0B0; padding: 6px 10px; border-radius: 6px; }"
                     "QToolButton:hover { background: rgba(255, 255, 255, 0.08); }"
                     "QToolButton:pressed { background: rgba(255, 255, 255, 0.16); }"
                     "QToolButton:focus { border: 2px solid #BBDEFB; padding: 4px 8px; }"));
  connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
    // Calling an empty std::function throws, so a button without a callback does nothing.
    if (onTap) onTap();
  });
}

}  // namespace tallowmere
