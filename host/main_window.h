#pragma once

#include <QMainWindow>

namespace tallowmere {
class AppViewController;
}

// The program's one window. Setting it up installs the application's view as
// its content without moving or resizing the window, and registers the
// native plug-ins.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window's initial frame, as the interface description gives it.
  static constexpr QRect kInitialFrame{QPoint(120, 80), QSize(1280, 800)};

  MainWindow();
  ~MainWindow() override;

  tallowmere::AppViewController* viewController() const { return viewController_; }

  // Another start asked for this window: out of the minimized state, raised
  // and active. Before the window is first shown there is nothing to do; it
  // is about to come up.
  void bringToFront();

 private:
  void awakeFromNib();

  tallowmere::AppViewController* viewController_ = nullptr;
};
