#include "main_window.h"

#include "register_generated_plugins.h"

#include "app/view_controller.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow() {
  // The initial frame, centred on the screen when it fits there.
  QRect frame = kInitialFrame;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveCenter(available.center());
  }
  setGeometry(frame);
  setMinimumSize(900, 600);
  awakeFromNib();
}

MainWindow::~MainWindow() {
  // The view goes first: its screens queue their last writes and it waits
  // for the store to finish them.
  delete takeCentralWidget();
}

void MainWindow::awakeFromNib() {
  viewController_ = new tallowmere::AppViewController();  // starts the engine
  const QRect frame = geometry();
  setCentralWidget(viewController_);
  setGeometry(frame);
  RegisterGeneratedPlugins(viewController_);
}

void MainWindow::bringToFront() {
  if (!isVisible()) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
}
