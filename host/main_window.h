#pragma once

#include <QMainWindow>

#include <functional>

namespace tallowmere {
class AppViewController;
}

// The program's one window. Setting it up installs the application's view as
// its content without moving or resizing the window, and registers the
// native plug-ins. It opens where it was when it last closed (when that place
// is still on a connected screen) and remembers its place when it closes.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window's first frame, as the interface description gives it: the
  // size is kept (never larger than the screen), the frame is centred.
  static constexpr QRect kInitialFrame{QPoint(120, 80), QSize(1280, 800)};
  // Small enough for the narrow layouts (below 600 pixels), large enough for
  // every screen to work; never more than the screen's free area (a small
  // screen at 200 % has less).
  static constexpr QSize kMinimumSize{520, 480};

  MainWindow();
  ~MainWindow() override;

  tallowmere::AppViewController* viewController() const { return viewController_; }

  // Another start asked for this window: out of the minimized state, raised
  // and active. Before the window is first shown there is nothing to do; it
  // is about to come up.
  void bringToFront();

  // A message for the message bar once the application is on screen.
  void showMessageWhenShown(const QString& text, std::function<void()> shown = {});

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void awakeFromNib();
  void fitMinimumSize();
  // Keeps the window's frame on its screen's free area once it is known.
  void fitFrameOnScreen();
  void rememberPlace();

  tallowmere::AppViewController* viewController_ = nullptr;
  QString pendingMessage_;
  std::function<void()> messageShown_;
  bool screenWatched_ = false;
  bool frameFitted_ = false;
};
