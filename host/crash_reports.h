#pragma once

#include <QString>

class QSettings;

// A fatal signal (segmentation fault, abort, bus error, arithmetic error,
// illegal instruction) leaves a short report in the data folder's
// "crash-reports" folder: the program's version, the signal and a
// backtrace. The next start finds it and tells the user once where it is.
class CrashReports {
 public:
  // The folder of the reports for a data folder.
  static QString folderIn(const QString& dataFolder);

  // Installs the handlers. Everything the handler writes that can be known
  // beforehand is prepared here: in a signal handler only async-signal-safe
  // calls are allowed (no allocation, no locks, no stdio).
  static void install(const QString& folder, const QString& version);

  // The newest report that no start has mentioned yet, or empty. Keeps the
  // ten newest reports and removes older ones.
  static QString unmentioned(const QString& folder, QSettings& settings);
  static void markMentioned(const QString& report, QSettings& settings);

  // What the message bar says about a report.
  static QString message(const QString& report);
};
