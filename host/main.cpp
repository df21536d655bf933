#include "main_window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

#ifndef _WIN32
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
  // Only async-signal-safe work here: wake the event loop.
  [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}

// TERM, INT and HUP (logout, Ctrl+C) close the window like the user would,
// so queued writes are finished before the process ends.
void watchQuitSignals(QWidget* window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte;
    [[maybe_unused]] auto n = ::read(signalPipe[1], &byte, 1);
    window->close();
    QApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TallowMere"));
  QApplication::setOrganizationName(QStringLiteral("TallowMere"));
  // Closing the only window ends the program.
  app.setQuitOnLastWindowClosed(true);
#ifdef __APPLE__
  installAppDelegate();
#endif
  int result = 0;
  {
    auto window = std::make_unique<MainWindow>();
#ifndef _WIN32
    watchQuitSignals(window.get());
#endif
    result = QApplication::exec();
  }  // the window and its screens end here, and the store finishes its queue
  return result;
}
