// The program's files are its user's alone: a fresh data folder whatever the
// mask it was started with, an older install once it starts, and the socket
// by which a later start finds the first.
#include "program_run.h"
#include "single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace tallowmere::testing;

namespace {

mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode;
}

QString octal(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, u'0'); }

// Every folder and file under a folder (itself included), links not
// followed, with its mode: "0700 databases/".
QStringList modesUnder(const QString& folder) {
  QStringList lines{octal(modeOf(folder)) + QStringLiteral(" ./")};
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const mode_t mode = modeOf(path);
    lines << octal(mode) + u' ' + QDir(folder).relativeFilePath(path) +
                 (S_ISDIR(mode) ? QStringLiteral("/") : QString());
  }
  lines.sort();
  return lines;
}

// Runs the program on the data folder until its store is written, then
// ends it as the desktop would, under the given file mode mask. What the
// folder held while the program ran (the store's journal files and the lock
// among it) goes to `running`.
void runOnce(const QString& dataFolder, mode_t mask, QStringList* running = nullptr) {
  const mode_t before = ::umask(mask);
  ProgramRun run;
  const bool started = run.start({QStringLiteral("--data-dir"), dataFolder});
  ::umask(before);
  ASSERT_TRUE(started);
  const QString database = dataFolder + QStringLiteral("/databases/Tallowmere.db");
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(database + QStringLiteral("-wal")); }, 30000));
  QTest::qWait(800);
  if (running) *running = modesUnder(dataFolder);
  ASSERT_TRUE(run.endWith(SIGTERM));
  EXPECT_EQ(run.process().exitCode(), 0);
}

TEST(PrivateFilesTest, AFreshDataFolderIsPrivateWhateverTheMask) {
  QTemporaryDir parent;
  const QString data = parent.filePath(QStringLiteral("fresh"));
  QStringList running;
  runOnce(data, 022, &running);
  const QStringList modes = running + modesUnder(data);
  // The figures, for whoever reads the log.
  for (const QString& line : running) std::printf("  while running: %s\n", qPrintable(line));
  for (const QString& line : modesUnder(data)) std::printf("  after: %s\n", qPrintable(line));
  EXPECT_TRUE(running.contains(QStringLiteral("0600 databases/Tallowmere.db-wal")));
  for (const QString& line : modes) {
    const bool folder = line.endsWith(u'/');
    EXPECT_TRUE(line.startsWith(folder ? QStringLiteral("0700 ") : QStringLiteral("0600 ")))
        << line.toStdString();
  }
}

TEST(PrivateFilesTest, AnOlderInstallIsMadePrivateAtStartAndLinksLeadNowhere) {
  QTemporaryDir parent;
  const QString data = parent.filePath(QStringLiteral("old"));
  const QString outside = parent.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/drafts")));
  ASSERT_TRUE(QDir().mkpath(outside));
  const auto write = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
  };
  ASSERT_TRUE(write(data + QStringLiteral("/drafts/entry-1.json")));
  ASSERT_TRUE(write(outside + QStringLiteral("/mine.txt")));
  for (const QString& path : {data, data + QStringLiteral("/drafts"), outside}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
  }
  for (const QString& path :
       {data + QStringLiteral("/drafts/entry-1.json"), outside + QStringLiteral("/mine.txt")}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  }
  ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/folder-link")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/mine.txt"), data + QStringLiteral("/file-link")));

  runOnce(data, 022);
  EXPECT_EQ(octal(modeOf(data)), QStringLiteral("0700"));
  EXPECT_EQ(octal(modeOf(data + QStringLiteral("/drafts"))), QStringLiteral("0700"));
  EXPECT_EQ(octal(modeOf(data + QStringLiteral("/drafts/entry-1.json"))), QStringLiteral("0600"));
  // What the links lead to is not the program's.
  EXPECT_EQ(octal(modeOf(outside)), QStringLiteral("0755"));
  EXPECT_EQ(octal(modeOf(outside + QStringLiteral("/mine.txt"))), QStringLiteral("0644"));
}

TEST(PrivateFilesTest, TheSocketLivesInAFolderOnlyItsUserCanEnter) {
  QTemporaryDir temp;
  const QString own = temp.path() + QStringLiteral("/tallowmere-%1").arg(::geteuid());
  struct Case {
    const char* name;
    QString runtime;
    QString expected;
  } cases[] = {
      {"a private runtime folder", temp.path(), temp.path()},
      {"no runtime folder", QString(), own},
      {"a runtime folder others can enter", QStringLiteral("/tmp"), own},
      {"a relative runtime folder", QStringLiteral("run"), own},
  };
  ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0700), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SingleInstance::socketFolder(c.runtime, temp.path()), c.expected);
  }
  EXPECT_EQ(octal(modeOf(own)), QStringLiteral("0700"));
  // Loosened meanwhile: made private again.
  ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
  EXPECT_EQ(SingleInstance::socketFolder(QString(), temp.path()), own);
  EXPECT_EQ(octal(modeOf(own)), QStringLiteral("0700"));

  // Someone put a link where the folder goes: it is not used.
  QTemporaryDir other;
  QTemporaryDir elsewhere;
  const QString planted = other.path() + QStringLiteral("/tallowmere-%1").arg(::geteuid());
  ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
  EXPECT_EQ(SingleInstance::socketFolder(QString(), other.path()), QString());

  // The name the program listens on.
  const QString name = SingleInstance::serverName(temp.path());
  EXPECT_TRUE(name.startsWith(
      SingleInstance::socketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath()) +
      QStringLiteral("/tallowmere-")))
      << name.toStdString();
}

}  // namespace
