#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's options: --help, --version and --data-dir DIR.
class CommandLine {
 public:
  // Before the application object exists: answers --help and --version, so
  // they work without a display. The exit code when the program should end
  // now. Anything else (Qt's own options among them) waits for parse().
  static std::optional<int> answerEarly(int argc, char** argv);

  // With the application object, which has taken Qt's own options: reads
  // ours, answers --help and --version, reports a wrong use on standard
  // error. The exit code when the program should end now.
  std::optional<int> parse(const QStringList& arguments);

  // The folder given with --data-dir, absolute and created; empty when none.
  QString dataFolder() const { return dataFolder_; }

 private:
  QString dataFolder_;
};
