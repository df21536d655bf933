#pragma once

// Runs the real program as a separate process, with a scratch home.

#include "support/app_test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace tallowmere::testing {

// Starts the real program with a scratch home (or a home shared with another
// run) and ends it with a signal.
class ProgramRun {
 public:
  explicit ProgramRun(const QString& home = QString())
      : home_(home.isEmpty() ? own_.path() : home) {
    env_.insert(QStringLiteral("HOME"), home_);
    env_.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/data"));
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/config"));
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A crash under test leaves its report, not a core file.
    process_.setChildProcessModifier([] {
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
    });
  }
  // The program's environment, until it starts.
  QProcessEnvironment& env() { return env_; }
  QString home() const { return home_; }
  // The data folder the program uses under this home.
  QString dataFolder() const { return home_ + QStringLiteral("/data/TallowMere/TallowMere"); }
  QString databasePath() const { return dataFolder() + QStringLiteral("/databases/Tallowmere.db"); }
  bool start(const QStringList& arguments = {}) {
    process_.setProcessEnvironment(env_);
    process_.start(QStringLiteral(TALLOWMERE_BINARY), arguments);
    return process_.waitForStarted(10000);
  }
  // Starts the program, reading what it prints, and waits for its end.
  bool runToEnd(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    return start(arguments) && finishes(20000);
  }
  QString output() { return QString::fromLocal8Bit(process_.readAllStandardOutput()); }
  QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
  bool endWith(int signal) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return process_.waitForFinished(20000);
  }
  // Spins the event loop meanwhile, so this process can answer the program.
  bool finishes(int timeoutMs) {
    return waitUntil([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  }
  bool catches(int signal) const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("SigCgt:")) {
        return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
      }
    }
    return false;
  }
  QProcess& process() { return process_; }

 private:
  QTemporaryDir own_;
  QString home_;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
  QProcess process_;
};

}  // namespace tallowmere::testing
