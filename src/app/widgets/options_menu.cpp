#include "app/widgets/options_menu.h"

#include "app/widgets/drawn_icons.h"

#include <QPointer>
#include <QStyleOptionMenuItem>

namespace tallowmere {

namespace {
const QColor kRed(0xEF, 0x53, 0x50);
}  // namespace

OptionsMenu::OptionsMenu(QWidget* parent) : QMenu(parent) { setAttribute(Qt::WA_DeleteOnClose); }

QAction* OptionsMenu::addRow(const QString& text, std::function<void()> action) {
  QAction* row = addAction(text);
  QPointer<QWidget> owner(parentWidget());
  connect(row, &QAction::triggered, this, [owner, action = std::move(action)] {
    if (!owner) return;
    QMetaObject::invokeMethod(owner, action, Qt::QueuedConnection);
  });
  return row;
}

QAction* OptionsMenu::addDestructiveRow(const QString& text, std::function<void()> action) {
  QAction* row = addRow(text, std::move(action));
  row->setProperty("destructive", true);
  row->setIcon(drawnIcons::trash(kRed));
  return row;
}

void OptionsMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  if (action->property("destructive").toBool()) {
    option->palette.setColor(QPalette::Text, kRed);
    option->palette.setColor(QPalette::WindowText, kRed);
    option->palette.setColor(QPalette::ButtonText, kRed);
    option->palette.setColor(QPalette::HighlightedText, kRed.lighter(130));
  }
}

}  // namespace tallowmere
