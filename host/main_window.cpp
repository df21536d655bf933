#include "main_window.h"

#include "register_generated_plugins.h"
#include "window_place.h"

#include "app/shell/main.h"
#include "app/platform/app_folders.h"
#include "app/shell/view_controller.h"
#include "app/widgets/message_bar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

QList<ScreenArea> connectedScreens() {
  QList<ScreenArea> screens;
  // The primary screen first: a forgotten place opens there.
  QList<QScreen*> all = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    all.removeAll(primary);
    all.prepend(primary);
  }
  for (const QScreen* screen : all) screens.append({screen->name(), screen->availableGeometry()});
  return screens;
}

}  // namespace

MainWindow::MainWindow() {
  const auto settings = tallowmere::AppFolders::settings();
  const WindowPlace place =
      placeWindow(WindowPlace::load(*settings), connectedScreens(), kInitialFrame.size());
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == place.screen) setScreen(screen);
  }
  setGeometry(place.frame);
  if (place.maximized) setWindowState(Qt::WindowMaximized);
  fitMinimumSize();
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

void MainWindow::fitMinimumSize() {
  QSize minimum = kMinimumSize;
  if (const QScreen* s = screen()) minimum = minimum.boundedTo(s->availableGeometry().size());
  setMinimumSize(minimum);
}

void MainWindow::bringToFront() {
  if (!isVisible()) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
}

void MainWindow::showMessageWhenShown(const QString& text, std::function<void()> shown) {
  pendingMessage_ = text;
  messageShown_ = std::move(shown);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (QWindow* handle = windowHandle(); handle && !screenWatched_) {
    screenWatched_ = true;
    connect(handle, &QWindow::screenChanged, this, &MainWindow::fitMinimumSize);
  }
  fitMinimumSize();
  // The window manager frames the window after it is shown; its title bar
  // and borders must fit on the screen as well.
  if (!std::exchange(frameFitted_, true)) {
    for (int ms : {0, 300}) QTimer::singleShot(ms, this, &MainWindow::fitFrameOnScreen);
  }
  if (pendingMessage_.isEmpty()) return;
  // After the first frame, so the message lies over the laid-out screen.
  QTimer::singleShot(0, this, [this] {
    auto* shell = qobject_cast<tallowmere::MyApp*>(viewController_->app());
    if (!shell || pendingMessage_.isEmpty()) return;
    shell->messageBar()->showMessage(pendingMessage_);
    pendingMessage_.clear();
    if (messageShown_) std::exchange(messageShown_, nullptr)();
  });
}

void MainWindow::fitFrameOnScreen() {
  if (!isVisible() || isMaximized() || isFullScreen() || !screen()) return;
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QRect fitted = fitFrame(inner, frame, screen()->availableGeometry());
  if (fitted != inner) setGeometry(fitted);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Only a close that goes ahead gets here: pages with unsaved work may have
  // held it back first.
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) rememberPlace();
}

void MainWindow::rememberPlace() {
  const bool maximized = isMaximized() || isFullScreen();
  WindowPlace place{maximized ? normalGeometry() : geometry(), maximized,
                    screen() ? screen()->name() : QString()};
  const auto settings = tallowmere::AppFolders::settings();
  place.save(*settings);
}
