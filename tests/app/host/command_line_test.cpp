/*
 * Checks the command line from outside: the real program runs as a child process through
 * ProgramRun, and its exit code, printed text and files left behind are judged. The first test
 * runs a table of argument lists to their end, each in a fresh scratch home. The second starts the
 * program with --data-dir, waits for its database, ends it with SIGTERM and looks for stray files.
 * A run's environment must be changed before it starts, as start() hands it to the process.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace tallowmere::testing;

namespace {

// Every file under a folder, relative to it.
QStringList filesUnder(const QString& folder) {
  QStringList files;
  // Hidden and System bring in dot files, sockets and broken links, so strays of those kinds also
  // show up.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

TEST(CommandLineTest, OptionsAnswersAndWrongUse) {
  struct Case {
    QStringList arguments;
    bool display;  // --help and --version must work without one
    int exitCode;
    QString output;  // the whole standard output, or a part of it (help)
    QString error;   // a part of standard error
  };
  const QString version = QStringLiteral("TallowMere " TALLOWMERE_VERSION "\n");
  const Case cases[] = {
      {{QStringLiteral("--version")}, false, 0, version, {}},
      {{QStringLiteral("-v")}, false, 0, version, {}},
      {{QStringLiteral("--help")}, false, 0, QStringLiteral("--data-dir <folder>"), {}},
      {{QStringLiteral("--bogus")}, true, 2, {}, QStringLiteral("Unknown option 'bogus'")},
      {{QStringLiteral("--data-dir")},
       true,
       2,
       {},
       QStringLiteral("Missing value after '--data-dir'")},
      {{QStringLiteral("--data-dir"), QString()},
       true,
       2,
       {},
       QStringLiteral("--data-dir needs a folder")},
      {{QStringLiteral("journal.db")},
       true,
       2,
       {},
       QStringLiteral("unexpected argument 'journal.db'")},
      {{QStringLiteral("--data-dir"), QStringLiteral("/proc/no-such-folder")},
       true,
       1,
       {},
       QStringLiteral("cannot use '/proc/no-such-folder' as the data folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    ProgramRun run;
    // With xcb chosen and both display variables gone, a program that set up its window system
    // first would fail, so exit code 0 shows that the option is answered earlier.
    if (!c.display) {
      run.env().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      run.env().remove(QStringLiteral("DISPLAY"));
      run.env().remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    ASSERT_TRUE(run.runToEnd(c.arguments));
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), c.exitCode);
    const QString output = run.output();
    const QString errors = run.errors();
    if (c.output == version) {
      EXPECT_EQ(output, version);
    } else {
      EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    }
    // An empty expectation is contained in any text, so a case that leaves it out does not check
    // that stream.
    EXPECT_TRUE(errors.contains(c.error)) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(run.dataFolder())) << "the program went on and made its folder";
  }
}

// A run on a chosen data folder: the store, the settings and the window's
// place are there, and nothing is written in the home folder or the
// temporary folder, before or after the end.
TEST(CommandLineTest, DataDirKeepsEveryFileOfTheRunInside) {
  ProgramRun run;
  QTemporaryDir outside;
  const QString home = outside.path() + QStringLiteral("/home");
  const QString temp = outside.path() + QStringLiteral("/tmp");
  const QString data = outside.path() + QStringLiteral("/portable/data");
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(temp));
  run.env().insert(QStringLiteral("HOME"), home);
  run.env().insert(QStringLiteral("TMPDIR"), temp);
  // ProgramRun's constructor points two of these into its own scratch home. Without them the
  // standard folders fall back to places under HOME, where the checks below would find a stray
  // file.
  for (const char* name :
       {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    run.env().remove(QString::fromLatin1(name));
  }
  ASSERT_TRUE(run.start({QStringLiteral("--data-dir"), data}));
  const QString database = data + QStringLiteral("/databases/Tallowmere.db");
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(database); }, 20000));
  // The database file may exist before the other startup writes are done; the pause gives those
  // time to land before the home folder is looked at.
  QTest::qWait(800);
  EXPECT_EQ(filesUnder(home), QStringList());
  ASSERT_TRUE(run.endWith(SIGTERM));
  EXPECT_EQ(run.process().exitCode(), 0);

  EXPECT_EQ(filesUnder(home), QStringList());
  EXPECT_EQ(filesUnder(temp), QStringList());
  const QStringList files = filesUnder(data);
  EXPECT_TRUE(files.contains(QStringLiteral("databases/Tallowmere.db")));
  EXPECT_TRUE(files.contains(QStringLiteral("settings/TallowMere/TallowMere.ini")))
      << files.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
