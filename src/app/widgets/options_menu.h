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
  // Text of a destructive row and the highlight behind it when it is the
  // current row: red, and readable on the menu and on that highlight.
  static const QColor kDestructiveText;
  static const QColor kDestructiveHighlight;

  explicit OptionsMenu(QWidget* parent);

  QAction* addRow(const QString& text, std::function<void()> action);
  // A row drawn in red with a bin icon, for actions that delete.
  QAction* addDestructiveRow(const QString& text, std::function<void()> action);

  // Opens the menu where it fits inside the parent's window. A button's
  // rect (global): right edges aligned, below the button, or above it when
  // there is no room below. A point (a 1 x 1 rect): its top left corner at
  // the point, flipped to the left or upwards where there is no room.
  // From the keyboard, the first row starts highlighted.
  void openAt(const QRect& anchor, bool fromKeyboard);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

}  // namespace tallowmere
