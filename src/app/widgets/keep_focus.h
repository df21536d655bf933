#pragma once

#include "app/app_export.h"

#include <QPointer>
#include <QWidget>

namespace tallowmere {

// Keeps the keyboard focus on the control that has it while a layout moves
// widgets between arrangements: made before the move, it gives the focus
// back afterwards (bringing forward the tab that now holds the control),
// unless the control went away.
class APP_EXPORT KeepFocus {
 public:
  // Only a focus inside scope is kept.
  explicit KeepFocus(QWidget* scope);
  ~KeepFocus();
  KeepFocus(const KeepFocus&) = delete;
  KeepFocus& operator=(const KeepFocus&) = delete;

  // The control that had the focus (null when none inside scope).
  QWidget* focused() const { return focused_; }
  // Gives the focus to this control instead (the other arrangement's own
  // copy of it).
  void setReplacement(QWidget* widget) { replacement_ = widget; }
  // Someone else puts the focus back.
  void release() { focused_ = nullptr; }

 private:
  QPointer<QWidget> focused_;
  QPointer<QWidget> replacement_;
};

// Brings forward every tab page on the way from widget up to its window.
APP_EXPORT void revealTabsOf(QWidget* widget);

}  // namespace tallowmere
