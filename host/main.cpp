#include "main_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef __APPLE__
#include "app_delegate.h"
#endif

namespace {

#ifndef _WIN32
int signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: leave a byte for the event loop.
  [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}

// TERM, INT and HUP (logout, Ctrl+C). Installed before anything else, so a
// signal at any moment of the start is kept in the pipe instead of killing
// the program half-way.
void installQuitSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  for (int fd : signalPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool quitSignalled() {
  if (signalPipe[1] < 0) return false;
  pollfd readable{signalPipe[1], POLLIN, 0};
  return ::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN) != 0;
}

// Once the window exists, a quit signal closes it like the user would, so
// queued writes are finished before the process ends.
void watchQuitSignals(QWidget* window) {
  if (signalPipe[1] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte;
    while (::read(signalPipe[1], &byte, 1) > 0) {
    }
    window->close();
    QApplication::quit();
  });
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  installQuitSignals();
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TallowMere"));
  QApplication::setOrganizationName(QStringLiteral("TallowMere"));
  // Closing the only window ends the program.
  app.setQuitOnLastWindowClosed(true);
#ifndef _WIN32
  // Asked to quit while the toolkit started: nothing to finish yet.
  if (quitSignalled()) return 0;
#endif
  // A second start on the same data folder brings the first window forward.
  SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  if (instance.claim() == SingleInstance::Role::second) return 0;
#ifdef __APPLE__
  installAppDelegate();
#endif
  int result = 0;
  {
    auto window = std::make_unique<MainWindow>();
    QObject::connect(&instance, &SingleInstance::activationRequested, window.get(),
                     &MainWindow::bringToFront);
#ifndef _WIN32
    watchQuitSignals(window.get());
#endif
    result = QApplication::exec();
  }  // the window and its screens end here, and the store finishes its queue
  return result;
}
