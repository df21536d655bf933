/*
 * Reads the command line in two passes over one shared option set. The early pass works on the raw
 * arguments and settles only help and version, leaving everything it cannot parse undecided. The
 * later pass works on the arguments that remain once the application object exists, and there an
 * unknown option is an error. Both return an exit code to stop with, or nullopt to go on starting.
 * Only the later pass records a data folder, after it has been made and found readable.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kDataDir = QStringLiteral("data-dir");

// Each pass makes its own instance, since the parser keeps the results of its last parse.
struct Parser {
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and quit.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the program's version and quit.")};
  QCommandLineOption dataDir{
      kDataDir,
      QStringLiteral("Keep every file of this run (journals, media, settings, crash reports) in "
                     "<folder> instead of the standard folders. The folder is created if need "
                     "be."),
      QStringLiteral("folder")};

  Parser() {
    parser.setApplicationDescription(
        QStringLiteral("A desktop journal with an idle battle game beside it."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(dataDir);
  }
};

void print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

// Name and version are static application properties, so this works before an application object
// exists, provided main has set them first.
QString versionLine() {
  return QCoreApplication::applicationName() + QLatin1Char(' ') +
         QCoreApplication::applicationVersion() + QLatin1Char('\n');
}

}  // namespace

std::optional<int> CommandLine::answerEarly(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  Parser p;
  // A parse failure is no error yet: with `--help -platform offscreen` the unknown option makes
  // this pass give up, and parse() answers the help later.
  if (!p.parser.parse(arguments)) return std::nullopt;
  if (p.parser.isSet(p.help)) {
    // The help text names the program as it was started.
    QCoreApplication core(argc, argv);
    print(stdout, p.parser.helpText());
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    print(stdout, versionLine());
    return 0;
  }
  return std::nullopt;
}

std::optional<int> CommandLine::parse(const QStringList& arguments) {
  Parser p;
  const QString program = QFileInfo(arguments.value(0)).fileName();
  // Exit code 2 marks a wrong use; a folder that cannot be used ends with 1 instead.
  auto usageError = [&](const QString& message) {
    print(stderr, program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + program +
                      QStringLiteral(" --help' for the options.\n"));
    return 2;
  };
  if (!p.parser.parse(arguments)) return usageError(p.parser.errorText());
  // Tested before the stray-argument and folder checks, so `--help extra` still prints the help
  // and ends with 0.
  if (p.parser.isSet(p.help)) {
    print(stdout, p.parser.helpText());
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    print(stdout, versionLine());
    return 0;
  }
  if (!p.parser.positionalArguments().isEmpty()) {
    return usageError(QStringLiteral("unexpected argument '") +
                      p.parser.positionalArguments().first() + QLatin1Char('\''));
  }
  if (p.parser.isSet(p.dataDir)) {
    const QString folder = p.parser.value(p.dataDir);
    // Reached by `--data-dir=`; leaving out the value altogether already fails in the parse above.
    // An empty folder must not pass, as dataFolder() uses empty for "not given".
    if (folder.isEmpty()) return usageError(QStringLiteral("--data-dir needs a folder"));
    // Relative folders are resolved against the working directory: from /srv/app, `../data/`
    // becomes /srv/data.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    // A folder that cannot be written (a read-only copy, a read-only mount)
    // still opens: the journals are shown, and the program says that changes
    // cannot be saved.
    if (!QDir().mkpath(absolute) || !QFileInfo(absolute).isReadable()) {
      print(stderr, program + QStringLiteral(": cannot use '") +
                        QDir::toNativeSeparators(absolute) +
                        QStringLiteral("' as the data folder: it cannot be created or read\n"));
      return 1;
    }
    // Stored last, so a run that fails any check leaves the folder empty.
    dataFolder_ = absolute;
  }
  return std::nullopt;
}
