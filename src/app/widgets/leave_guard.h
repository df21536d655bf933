#pragma once

#include "app/app_export.h"

#include <functional>

namespace tallowmere {

// A page that may hold unsaved work: asked before the window closes.
class APP_EXPORT LeaveGuard {
 public:
  virtual ~LeaveGuard() = default;
  // True when the page may go at once. Otherwise the page asks the user and
  // calls proceed() if they agree to leave.
  virtual bool confirmLeave(std::function<void()> proceed) = 0;
  // The session ends (a logout, a TERM): nobody is there to answer. Keeps
  // the unsaved work where the next start offers it, and lets the page go
  // without asking.
  virtual void keepUnsavedWork() {}
};

}  // namespace tallowmere
