#pragma once

#include "app/app_export.h"

#include <QFuture>
#include <QPromise>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

class MessageBar;

// The library's entry point: prepares the window service, arranges for the
// window to be shown and focused once it is ready, and starts MyApp.
APP_EXPORT void main();

// Applies the application theme: dark, primary blue #2196F3, English only.
APP_EXPORT void applyTheme();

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

// The one stack of pages. Pushing returns a future of the page's result; a
// popped page is deleted.
class APP_EXPORT Navigator : public QStackedWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;
  QFuture<QVariant> push(QWidget* page);
  // Pops the top page (never the root) and completes its future.
  void pop(const QVariant& result = {});
  QWidget* top() const;
  int depth() const { return static_cast<int>(pages_.size()); }
  // The pages, root first.
  QList<QWidget*> pages() const;

 private:
  struct Entry {
    QWidget* page;
    std::shared_ptr<QPromise<QVariant>> promise;
  };
  std::vector<Entry> pages_;
};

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
