#pragma once

#include "app/app_export.h"

#include <QMenu>

#include <functional>

namespace tallowmere {

// The options of one item, opened at its "more" button or at a right click.
// Each row closes the menu first and then starts its action, so an action
// that opens a dialog never runs inside the menu's own event handling.
class APP_EXPORT OptionsMenu : public QMenu {
  Q_OBJECT
 public:
  explicit OptionsMenu(QWidget* parent);

  QAction* addRow(const QString& text, std::function<void()> action);
  // A row drawn in red with a bin icon, for actions that delete.
  QAction* addDestructiveRow(const QString& text, std::function<void()> action);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

}  // namespace tallowmere
