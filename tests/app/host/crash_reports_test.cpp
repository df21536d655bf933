/*
 * Covers crash reports at three levels: the real program killed and started again, the choice and
 * pruning of report files, and the text in the message bar. The first test links two processes
 * through one data folder, where the crashing run leaves a report and the next run records its
 * name in the settings file. The other two call CrashReports directly, on files the test makes and
 * for a window in this process.
 */
#include "crash_reports.h"
#include "main_window.h"
#include "program_run.h"

#include "app/shell/main.h"
#include "app/shell/view_controller.h"
#include "app/widgets/message_bar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Returns bare file names, oldest first, because the date comes right after the prefix and the
// list is sorted by name.
QStringList reportsIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
}

// The real program on a scratch data folder, killed by a fatal signal: a
// report is left, the process still dies of that signal, and the next start
// says where the report is, once.
TEST(CrashReportsTest, FatalSignalLeavesAReportThatTheNextStartMentionsOnce) {
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before both runs, so the folder outlives them. Each run has a scratch home of its
    // own; this folder is what carries the report and the settings from one to the other.
    QTemporaryDir data;
    const QStringList dataDir{QStringLiteral("--data-dir"), data.path()};
    const QString folder = CrashReports::folderIn(data.path());
    ProgramRun crashing;
    ASSERT_TRUE(crashing.start(dataDir));
    ASSERT_TRUE(waitUntil(
        [&] { return QFile::exists(data.path() + QStringLiteral("/databases/Tallowmere.db")); },
        20000));
    ASSERT_TRUE(crashing.endWith(c.signal));
    EXPECT_EQ(crashing.process().exitStatus(), QProcess::CrashExit);
    // On Unix QProcess gives the signal number as the exit code after a crash, so this tells the
    // signal sent from a different one that ended the process.
    EXPECT_EQ(crashing.process().exitCode(), c.signal);

    const QStringList reports = reportsIn(folder);
    ASSERT_EQ(reports.size(), 1);
    QFile file(folder + QLatin1Char('/') + reports.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(report.startsWith(
        QStringLiteral("TallowMere " TALLOWMERE_VERSION " quit unexpectedly: signal %1 (%2")
            .arg(c.signal)
            .arg(QLatin1String(c.name))))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Your journals are safe")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nBacktrace:\n")));
    // One line per frame, the program's own among them.
    EXPECT_GT(report.section(QStringLiteral("Backtrace:\n"), 1).count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(report.contains(QStringLiteral("tallowmere"))) << report.toStdString();

    // The next start shows the message and notes that it did, so that later
    // starts keep quiet.
    ProgramRun next;
    ASSERT_TRUE(next.start(dataDir));
    QSettings settings(data.path() + QStringLiteral("/settings/TallowMere/TallowMere.ini"),
                       QSettings::IniFormat);
    EXPECT_TRUE(waitUntil(
        [&] {
          // Another process writes this value, and sync() makes this object pick up the changed
          // file.
          settings.sync();
          return settings.value(QStringLiteral("crashReports/lastMentioned")).toString() ==
                 reports.first();
        },
        20000));
    ASSERT_TRUE(next.endWith(SIGTERM));
    EXPECT_EQ(next.process().exitCode(), 0);
  }
}

// Which report is news, and how the old ones are kept to ten.
TEST(CrashReportsTest, OnlyTheNewestUnmentionedReportIsNewsAndTenAreKept) {
  QTemporaryDir folder;
  QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  EXPECT_EQ(CrashReports::unmentioned(folder.path(), settings), QString());
  auto add = [&](const QString& name) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  // Days 10 to 21 make twelve reports. The unmentioned() call below names the newest and also
  // removes the two oldest, so day 12 comes first among the ten left.
  for (int day = 10; day < 22; ++day) add(QStringLiteral("crash-202601%1-080000-42.txt").arg(day));
  const QString newest = folder.filePath(QStringLiteral("crash-20260121-080000-42.txt"));
  EXPECT_EQ(CrashReports::unmentioned(folder.path(), settings), newest);
  EXPECT_EQ(reportsIn(folder.path()).size(), 10);
  EXPECT_EQ(reportsIn(folder.path()).first(), QStringLiteral("crash-20260112-080000-42.txt"));
  CrashReports::markMentioned(newest, settings);
  EXPECT_EQ(CrashReports::unmentioned(folder.path(), settings), QString());
  // A report newer than the marked one is news again, so marking one does not silence later
  // crashes.
  add(QStringLiteral("crash-20260122-091500-7.txt"));
  EXPECT_EQ(CrashReports::unmentioned(folder.path(), settings),
            folder.filePath(QStringLiteral("crash-20260122-091500-7.txt")));
}

TEST(CrashReportsTest, TheMessageBarSaysWhereTheReportIs) {
  ScratchDatabase db;
  MainWindow window;
  bool shown = false;
  window.showMessageWhenShown(CrashReports::message(QStringLiteral("/data/crash-reports/c.txt")),
                              [&] { shown = true; });
  // The bar's text is read only after the callback has reported the message as shown.
  ASSERT_TRUE(waitUntil([&] { return shown; }));
  auto* shell = qobject_cast<MyApp*>(window.viewController()->app());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->messageBar()->text(),
            QStringLiteral("TallowMere quit unexpectedly last time. The crash report is in "
                           "/data/crash-reports/c.txt"));
}

}  // namespace
