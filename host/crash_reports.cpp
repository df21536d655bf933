#include "crash_reports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kMentionedKey = QStringLiteral("crashReports/lastMentioned");
constexpr int kKeptReports = 10;

#ifndef _WIN32

struct FatalSignal {
  int number;
  const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV, segmentation fault"},
    {SIGABRT, "SIGABRT, aborted"},
    {SIGBUS, "SIGBUS, bus error"},
    {SIGFPE, "SIGFPE, arithmetic error"},
    {SIGILL, "SIGILL, illegal instruction"},
};

// Prepared at install; the handler only reads them.
char folderPath[4096];
char headline[256];     // "TallowMere 1.2.3 quit unexpectedly: signal "
char processLine[256];  // "Process 1234, started 2024-05-01 10:20:00.\n"
long utcOffsetSeconds = 0;
std::atomic_flag handling = ATOMIC_FLAG_INIT;  // lock-free, so safe in a handler
alignas(16) char alternateStack[64 * 1024];

const char kSafeLine[] =
    "Your journals are safe: the database commits every change as it is made, and a "
    "crash of the program cannot undo a committed change.\n";

// Async-signal-safe text building: a fixed buffer and digits by hand.
struct Text {
  char data[4352];  // room for the longest folder path and a file name
  size_t size = 0;
  void add(const char* text) {
    while (*text && size + 1 < sizeof data) data[size++] = *text++;
    data[size] = '\0';
  }
  void number(long value, int width = 0) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : value;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v && n < 20);
    while (n < width) digits[n++] = '0';
    if (negative) digits[n++] = '-';
    while (n > 0 && size + 1 < sizeof data) data[size++] = digits[--n];
    data[size] = '\0';
  }
};

void writeAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written <= 0) return;
    text += written;
    size -= static_cast<size_t>(written);
  }
}
void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// The local date and time of a moment as "YYYYMMDD-HHMMSS" or "YYYY-MM-DD
// HH:MM:SS": plain arithmetic on days (the civil calendar), as no time
// library call is async-signal-safe.
void addTime(Text& text, time_t moment, bool forFileName) {
  const long long local = static_cast<long long>(moment) + utcOffsetSeconds;
  long long days = local / 86400;
  long long seconds = local % 86400;
  if (seconds < 0) {
    seconds += 86400;
    days -= 1;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long day = static_cast<long>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const long month = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  const long year = static_cast<long>(yearOfEra + era * 400 + (month <= 2));
  text.number(year, 4);
  if (!forFileName) text.add("-");
  text.number(month, 2);
  if (!forFileName) text.add("-");
  text.number(day, 2);
  text.add(forFileName ? "-" : " ");
  text.number(static_cast<long>(seconds / 3600), 2);
  if (!forFileName) text.add(":");
  text.number(static_cast<long>(seconds / 60 % 60), 2);
  if (!forFileName) text.add(":");
  text.number(static_cast<long>(seconds % 60), 2);
}

void onFatalSignal(int signal) {
  if (handling.test_and_set()) {
    // Another thread is writing the report; the process ends when it is done.
    for (;;) ::pause();
  }
  const time_t now = ::time(nullptr);
  const char* name = "unknown";
  for (const FatalSignal& fatal : kFatalSignals) {
    if (fatal.number == signal) name = fatal.name;
  }

  Text path;
  path.add(folderPath);
  ::mkdir(folderPath, 0700);
  path.add("/crash-");
  addTime(path, now, true);
  path.add("-");
  path.number(static_cast<long>(::getpid()));
  path.add(".txt");

  Text first;
  first.add(headline);
  first.number(signal);
  first.add(" (");
  first.add(name);
  first.add(").\nTime: ");
  addTime(first, now, false);
  first.add("\n");

  const int fd = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    writeText(fd, first.data);
    writeText(fd, processLine);
    writeText(fd, kSafeLine);
    writeText(fd, "\nBacktrace:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
  }
  writeText(STDERR_FILENO, first.data);
  if (fd >= 0) {
    writeText(STDERR_FILENO, "Crash report: ");
    writeText(STDERR_FILENO, path.data);
    writeText(STDERR_FILENO, "\n");
  }
  // The handler was reset to the default action on entry: the signal, sent
  // again, ends the process as it would have without us (core dump and all).
  ::raise(signal);
}

void copyInto(char* buffer, size_t size, const QByteArray& text) {
  std::strncpy(buffer, text.constData(), size - 1);
  buffer[size - 1] = '\0';
}

#endif

}  // namespace

QString CrashReports::folderIn(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/crash-reports");
}

void CrashReports::install(const QString& folder, const QString& version) {
#ifndef _WIN32
  copyInto(folderPath, sizeof folderPath, QFile::encodeName(QDir::cleanPath(folder)));
  copyInto(headline, sizeof headline,
           (QStringLiteral("TallowMere ") + version + QStringLiteral(" quit unexpectedly: signal "))
               .toUtf8());
  const QDateTime started = QDateTime::currentDateTime();
  utcOffsetSeconds = started.offsetFromUtc();
  copyInto(processLine, sizeof processLine,
           (QStringLiteral("Process %1, started %2.\n")
                .arg(QCoreApplication::applicationPid())
                .arg(started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
               .toUtf8());
  // The first backtrace() loads the unwinder, which allocates: done now,
  // not in the handler.
  void* frames[4];
  ::backtrace(frames, 4);

  // A crash from a stack overflow needs a stack of its own to report on.
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  for (const FatalSignal& fatal : kFatalSignals) sigaddset(&action.sa_mask, fatal.number);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (const FatalSignal& fatal : kFatalSignals) ::sigaction(fatal.number, &action, nullptr);
#else
  Q_UNUSED(folder);
  Q_UNUSED(version);
#endif
}

QString CrashReports::unmentioned(const QString& folder, QSettings& settings) {
  QDir dir(folder);
  // Names sort by the time of the crash.
  QStringList reports = dir.entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
  while (reports.size() > kKeptReports) dir.remove(reports.takeFirst());
  if (reports.isEmpty()) return {};
  const QString newest = reports.last();
  if (newest <= settings.value(kMentionedKey).toString()) return {};
  return dir.absoluteFilePath(newest);
}

void CrashReports::markMentioned(const QString& report, QSettings& settings) {
  settings.setValue(kMentionedKey, QFileInfo(report).fileName());
}

QString CrashReports::message(const QString& report) {
  return QStringLiteral("TallowMere quit unexpectedly last time. The crash report is in ") +
         QDir::toNativeSeparators(report);
}
