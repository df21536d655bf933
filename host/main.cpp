#include "command_line.h"
#include "crash_reports.h"
#include "main_window.h"
#include "single_instance.h"

#include "app/platform/app_folders.h"
#include "app/platform/private_files.h"
#include "app/shell/view_controller.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Once the window exists, a quit signal closes it, so queued writes are
// finished before the process ends. Nobody is there to answer a question:
// unsaved pages are kept as drafts instead.
void watchQuitSignals(MainWindow* window) {
  if (signalPipe[1] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte;
    while (::read(signalPipe[1], &byte, 1) > 0) {
    }
    window->viewController()->endSession();
    window->close();
    QApplication::quit();
  });
}
#endif

QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1/tallowmere.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // Everything this program writes is its user's alone, whatever the mask
  // it was started with: the store and its journal files, drafts, media,
  // backups, settings, crash reports and the folders that hold them.
  ::umask(077);
  installQuitSignals();
#endif
#ifdef __GLIBC__
  // Large buffers (fetched and decoded pictures) go back to the system when
  // freed: with glibc's sliding threshold they would come from the heap
  // after the first one is freed and stay resident.
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  QApplication::setApplicationName(QStringLiteral("TallowMere"));
  QApplication::setOrganizationName(QStringLiteral("TallowMere"));
  QApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));
  if (const auto exitCode = CommandLine::answerEarly(argc, argv)) return *exitCode;

  QApplication app(argc, argv);
  // Ties the windows to the installed menu entry (and its icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("app.tallowmere.TallowMere"));
  QApplication::setWindowIcon(programIcon());
  // Closing the only window ends the program.
  app.setQuitOnLastWindowClosed(true);
  CommandLine options;
  if (const auto exitCode = options.parse(QApplication::arguments())) return *exitCode;
  if (!options.dataFolder().isEmpty()) tallowmere::AppFolders::useDataFolder(options.dataFolder());
#ifndef _WIN32
  // Asked to quit while the toolkit started: nothing to finish yet.
  if (quitSignalled()) return 0;
#endif
  const QString dataFolder = tallowmere::AppFolders::dataFolder();
  // Files left readable to others by earlier versions are made private.
  tallowmere::PrivateFiles::secureFolder(dataFolder);
  tallowmere::PrivateFiles::secureFile(tallowmere::AppFolders::settings()->fileName());
  const QString crashReports = CrashReports::folderIn(dataFolder);
  CrashReports::install(crashReports, QApplication::applicationVersion());
  // A second start on the same data folder brings the first window forward.
  SingleInstance instance(dataFolder);
  if (instance.claim() == SingleInstance::Role::second) return 0;
#ifdef __APPLE__
  installAppDelegate();
#endif
  int result = 0;
  {
    auto window = std::make_unique<MainWindow>();
    QObject::connect(&instance, &SingleInstance::activationRequested, window.get(),
                     &MainWindow::bringToFront);
    // The last run crashed: said once, when the window is up.
    const QString report =
        CrashReports::unmentioned(crashReports, *tallowmere::AppFolders::settings());
    if (!report.isEmpty()) {
      window->showMessageWhenShown(CrashReports::message(report), [report] {
        CrashReports::markMentioned(report, *tallowmere::AppFolders::settings());
      });
    }
#ifndef _WIN32
    watchQuitSignals(window.get());
#endif
#ifndef QT_NO_SESSIONMANAGER
    // The desktop's logout: the work is kept before the session goes on.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [view = window->viewController()](QSessionManager&) { view->endSession(); });
#endif
    result = QApplication::exec();
  }  // the window and its screens end here, and the store finishes its queue
  return result;
}
