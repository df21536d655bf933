#pragma once

#include "app/app_export.h"
#include "app/widgets/leave_guard.h"
#include "app/widgets/navigator.h"

#include <QWidget>

#include <functional>

namespace tallowmere {

class MessageBar;

// The library's entry point: prepares the window service, arranges for the
// window to be shown and focused once it is ready, and starts MyApp.
APP_EXPORT void main();

// Applies the application theme: dark, primary blue #2196F3, English only.
APP_EXPORT void applyTheme();

// The application shell: title, theme, the navigator with the home screen as
// its root, and the message bar.
class APP_EXPORT MyApp : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "TallowMere";

  // rootScreen defaults to a new HomeScreen.
  explicit MyApp(QWidget* rootScreen = nullptr, QWidget* parent = nullptr);
  ~MyApp() override;

  // The shell that holds the given widget (through its parents), or null.
  static MyApp* of(const QWidget* widget);
  // Shows a transient message in the shell that holds the widget.
  static void showMessage(const QWidget* from, const QString& text);

  Navigator* navigator() const { return navigator_; }
  // Asks the pages that hold unsaved work, top first. True when the window
  // may close now; otherwise proceed() runs once every page has agreed.
  bool confirmClose(std::function<void()> proceed);
  // Every page keeps its unsaved work for the next start (see LeaveGuard).
  void keepUnsavedWork();
  MessageBar* messageBar() const { return messageBar_; }

 private:
  Navigator* navigator_;
  MessageBar* messageBar_;
};

}  // namespace tallowmere
