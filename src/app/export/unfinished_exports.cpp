/*
 * Keeps a small note on disk for as long as an export runs, so that a later start can find what a
 * killed run left behind. The constructor writes the target's absolute path into a note and the
 * destructor removes it, also when the export ends by an exception. clearLeftovers reads the notes
 * still there, deletes matching temporary entries beside each target and then the note itself.
 */
#include "app/export/unfinished_exports.h"

#include "app/platform/app_folders.h"
#include "app/platform/media_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallowmere::exporting {

namespace {

// The temporary folders the Markdown export makes and the temporary files
// of a package: ".<name>.part-XXXXXX".
bool isTemporaryFolderOf(const QString& candidate, const QString& targetName) {
  const QString prefix = QLatin1Char('.') + targetName + QStringLiteral(".part-");
  // The length check admits exactly six characters after the prefix: for the target "trip.pdf",
  // ".trip.pdf.part-a1B2c3" matches and ".trip.pdf.part-old" does not.
  return candidate.startsWith(prefix) && candidate.size() == prefix.size() + 6;
}

}  // namespace

QString UnfinishedExports::notesFolder() {
  return AppFolders::dataFolder() + QStringLiteral("/unfinished-exports");
}

UnfinishedExports::UnfinishedExports(const QString& target) {
  const QString absolute = QFileInfo(target).absoluteFilePath();
  // Hashing gives a file name of 32 hex digits whatever the path's length or characters, and the
  // same target gets the same note.
  const QByteArray key =
      QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  const QString folder = notesFolder();
  if (!QDir().mkpath(folder)) return;  // not noted: the export still runs
  note_ = folder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".txt");
  try {
    media::writeFileAtomically(note_, absolute.toUtf8());
  } catch (const std::exception&) {
    note_.clear();
  }
}

UnfinishedExports::~UnfinishedExports() {
  if (!note_.isEmpty()) QFile::remove(note_);
}

// A note of a running export looks just like an abandoned one, so this must not run beside an
// export.
void UnfinishedExports::clearLeftovers() {
  QDir notes(notesFolder());
  const QStringList files = notes.entryList({QStringLiteral("*.txt")}, QDir::Files);
  for (const QString& name : files) {
    QFile note(notes.filePath(name));
    QString target;
    if (note.open(QIODevice::ReadOnly)) target = QString::fromUtf8(note.read(64 * 1024));
    note.close();
    const QFileInfo info(target);
    // An empty or relative path could point into the working folder, so nothing is searched for
    // it; just the note goes.
    if (!target.isEmpty() && info.isAbsolute()) {
      QDir parent = info.dir();
      const QStringList entries =
          parent.entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot |
                           QDir::NoSymLinks);
      for (const QString& entry : entries) {
        if (!isTemporaryFolderOf(entry, info.fileName())) continue;
        const QString leftover = parent.filePath(entry);
        if (QFileInfo(leftover).isDir()) {
          QDir(leftover).removeRecursively();
        } else {
          QFile::remove(leftover);
        }
      }
    }
    // Removed even if a leftover could not be deleted, so each note is acted on once.
    QFile::remove(notes.filePath(name));
  }
}

}  // namespace tallowmere::exporting
