/*
 * Brings a package into the store in two phases with a hidden staging folder between them.
 * stagePackage() unpacks into that folder, settles the final file names and rewrites the document
 * to match; commitPackage() then moves the files out while the journals' transaction is open. A
 * manifest in the folder lists the new files, so recoverUnfinishedImports() can undo a commit that
 * a crash cut off. A set guarded by a mutex holds the folders of this run's imports, which
 * recovery must leave alone.
 */
#include "app/package/package_import.h"

#include "app/platform/media_files.h"
#include "core/data/exchange.h"
#include "core/data/package_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <map>

namespace tallowmere::package {

namespace {

// Also the pattern recoverUnfinishedImports() searches for, so folders left under another prefix
// would not be found.
constexpr auto kStagingPrefix = ".importing-";
constexpr auto kManifest = "new-files.txt";
// Room kept free beyond what the package unpacks to.
constexpr qint64 kSpareBytes = 64LL * 1024 * 1024;

[[noreturn]] void refuse(const QString& why) { throw PackageError(why.toStdString()); }

// The staging folders of imports under way in this run.
QMutex& stagingMutex() {
  static QMutex mutex;
  return mutex;
}
// Touch the set only while holding stagingMutex(): staging runs on pool threads, commit and
// recovery on the store's worker.
QSet<QString>& stagingInUse() {
  static QSet<QString> folders;
  return folders;
}

void markInUse(const QString& folder, bool inUse) {
  QMutexLocker lock(&stagingMutex());
  if (inUse) {
    stagingInUse().insert(folder);
  } else {
    stagingInUse().remove(folder);
  }
}

// Whether two files hold the same bytes, read side by side.
bool sameBytes(const QString& a, const QString& b) {
  QFile first(a);
  QFile second(b);
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) return false;
  // With equal sizes both files run out in the same round, so an empty chunk that matches means
  // all bytes were equal. Two empty files count as the same.
  if (first.size() != second.size()) return false;
  constexpr qint64 kChunk = 1024 * 1024;
  for (;;) {
    const QByteArray x = first.read(kChunk);
    const QByteArray y = second.read(kChunk);
    if (x != y) return false;
    if (x.isEmpty()) return true;
  }
}

// The name a file's content gives it: its CRC-32 and size, laid out in the
// media folder's UUID form (the bits the form fixes are left out of them).
// Files with the same bytes meet under one name; two different files that
// happen to meet are told apart by comparing their bytes.
QString nameFromContent(quint32 crc, qint64 size, const QString& member) {
  const auto s = quint64(size);
  // The size is spread around the two fixed bytes 0x40 and 0x80. A size of 70,000 is 0x11170: 0x11
  // and 0x70 follow the CRC, 0x01 follows 0x40, and the higher size bytes are 0. The order decides
  // which name a file gets, so changing it would stop new imports from meeting files stored
  // earlier.
  const std::array<unsigned char, 16> bytes = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8),  static_cast<unsigned char>(crc),
      static_cast<unsigned char>(s >> 8),    static_cast<unsigned char>(s),
      0x40,                                  static_cast<unsigned char>(s >> 16),
      0x80,                                  static_cast<unsigned char>(s >> 24),
      static_cast<unsigned char>(s >> 32),   static_cast<unsigned char>(s >> 40),
      static_cast<unsigned char>(s >> 48),   static_cast<unsigned char>(s >> 56),
      't',                                   'm'};
  return QString::fromStdString(data::uuidTextFromBytes(bytes) +
                                data::plainExtension(member.toStdString()));
}

bool moveFile(const QString& from, const QString& to) {
  // A rename does not copy between file systems, which is why the staging folder lies inside the
  // media folder. On POSIX systems it replaces an existing target, so callers settle beforehand
  // that the name is free.
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A staged package removed unless handed on.
class Staging {
 public:
  explicit Staging(const QString& mediaFolder) {
    if (!QDir().mkpath(mediaFolder)) refuse(QStringLiteral("cannot make the media folder ") + mediaFolder);
    QTemporaryDir dir(mediaFolder + u'/' + QLatin1String(kStagingPrefix) + QStringLiteral("XXXXXX"));
    if (!dir.isValid()) refuse(QStringLiteral("cannot write in the media folder ") + mediaFolder);
    // The temporary object ends with this constructor; the folder has to outlast it and belongs to
    // Staging from here on.
    dir.setAutoRemove(false);
    folder_ = dir.path();
    markInUse(folder_, true);
  }
  ~Staging() {
    if (folder_.isEmpty()) return;
    // Unmarked only after it is gone, so recovery cannot take a folder still being removed for a
    // leftover.
    QDir(folder_).removeRecursively();
    markInUse(folder_, false);
  }
  const QString& folder() const { return folder_; }
  // Leaves folder_ empty, which makes the destructor do nothing. The folder stays marked as in use
  // until discardStaged().
  QString release() { return std::exchange(folder_, QString()); }

 private:
  QString folder_;
};

}  // namespace

StagedPackage stagePackage(const QString& path, const QString& mediaFolder,
                           const ImportProgress& progress, const PackageLimits& limits) {
  // Opening checks the whole table of contents, so a bad package is refused before anything is
  // written.
  PackageReader reader(path, limits);
  const qint64 needed = reader.mediaBytes();
  QDir().mkpath(mediaFolder);
  const QStorageInfo disk(mediaFolder);
  // Counts all media in the package, embedded or not. 10 MB of pictures need 74 MB free with the
  // spare room.
  if (disk.isValid() && disk.bytesAvailable() < needed + kSpareBytes) {
    refuse(QStringLiteral("there is not enough free space for its pictures (%1 MB needed)")
               .arg((needed + kSpareBytes) >> 20));
  }
  StagedPackage staged;
  const QByteArray text = reader.readDocument();
  try {
    staged.document = data::parseExchange(std::string_view(text.constData(), size_t(text.size())));
  } catch (const std::exception& e) {
    refuse(QStringLiteral("journal.json: ") + QString::fromUtf8(e.what()));
  }

  const std::vector<data::EmbeddedMedia> embedded = data::embeddedMedia(staged.document);
  qint64 total = 0;
  {
    // Each member counts once towards the total, as the loop below unpacks it once however many
    // entries embed it.
    QSet<QString> counted;
    for (const data::EmbeddedMedia& media : embedded) {
      const QString member = QString::fromStdString(data::packageMemberFor(media.path));
      if (reader.has(member) && !counted.contains(member)) {
        counted.insert(member);
        total += reader.size(member);
      }
    }
  }

  // From here on, an exception removes the folder with all that was unpacked.
  Staging staging(mediaFolder);
  std::map<QString, QString> placed;  // member -> name in the media folder
  // Keyed by the path as the entry has it, while placed is keyed by member: paths that lead to the
  // same member each need a line here.
  std::map<std::string, std::string> renamed;
  qint64 before = 0;
  int serial = 0;
  for (const data::EmbeddedMedia& media : embedded) {
    const QString member = QString::fromStdString(data::packageMemberFor(media.path));
    if (!reader.has(member)) continue;  // not packed: the entry keeps its path
    auto known = placed.find(member);
    if (known == placed.end()) {
      // The running number keeps these names apart, as extract() refuses a target that exists.
      const QString unpacked = staging.folder() + QStringLiteral("/%1.part").arg(++serial);
      reader.extract(member, unpacked, [&](qint64 done) {
        // With 3 MB of earlier members and 1 MB of this one out of 8 MB, this reports 4096 of
        // 8192.
        return !progress || progress((before + done) / 1024, total / 1024);
      });
      before += reader.size(member);
      if (!media.video) {
        QImageReader image(unpacked);
        if (!image.canRead()) refuse(member + QStringLiteral(" is not a picture"));
      }
      // Uses the checksum and size from the table; extract() has just held the unpacked bytes
      // against both.
      QString name = nameFromContent(reader.crc(member), reader.size(member), member);
      // A file of this name already here, from the media folder or from
      // this package.
      const QString earlier = staged.newFiles.contains(name) ? staging.folder() + u'/' + name
                              : QFileInfo::exists(mediaFolder + u'/' + name)
                                  ? mediaFolder + u'/' + name
                                  : QString();
      bool shared = false;
      if (!earlier.isEmpty()) {
        shared = sameBytes(earlier, unpacked);
        // The same name with other bytes: this file gets a name of its own.
        if (!shared) {
          name = QUuid::createUuid().toString(QUuid::WithoutBraces) +
                 QString::fromStdString(data::plainExtension(member.toStdString()));
        }
      }
      if (shared) {
        // The earlier copy serves this member too. It is not added to newFiles, so taking back a
        // failed import does not touch a file the media folder already had.
        QFile::remove(unpacked);
      } else {
        if (!moveFile(unpacked, staging.folder() + u'/' + name)) {
          refuse(QStringLiteral("cannot write in the media folder ") + mediaFolder);
        }
        staged.newFiles << name;
      }
      known = placed.emplace(member, name).first;
    }
    ++staged.files;
    renamed[media.path] = (mediaFolder + u'/' + known->second).toStdString();
  }
  data::renameEmbeddedMedia(staged.document, renamed);
  try {
    // Has to be in place before the folder is handed on: once files move, it is the only record of
    // which ones an interrupted import brought.
    media::writeFileAtomically(staging.folder() + u'/' + QLatin1String(kManifest),
                               staged.newFiles.join(u'\n').toUtf8());
  } catch (const std::exception& e) {
    refuse(QString::fromUtf8(e.what()));
  }
  staged.folder = staging.release();
  return staged;
}

void discardStaged(const StagedPackage& staged) {
  // An empty path would make QDir mean the working directory, and removeRecursively() would empty
  // that.
  if (staged.folder.isEmpty()) return;
  QDir(staged.folder).removeRecursively();
  markInUse(staged.folder, false);
}

void commitPackage(data::Database& db, const StagedPackage& staged, const QString& mediaFolder,
                   const std::function<void()>& afterFilesMoved) {
  // Only files this call moved itself are listed. A target that existed already is skipped below
  // and so survives takeBack().
  QStringList moved;
  const auto takeBack = [&] {
    for (const QString& name : moved) QFile::remove(mediaFolder + u'/' + name);
  };
  try {
    // The callback runs inside the transaction. An exception from a move rolls the journals back,
    // and a failure after the moves still reaches the catch block.
    data::importJournalsWhole(db, staged.document, [&] {
      for (const QString& name : staged.newFiles) {
        const QString target = mediaFolder + u'/' + name;
        // Another import may have brought the same bytes meanwhile.
        if (QFileInfo::exists(target)) continue;
        if (!moveFile(staged.folder + u'/' + name, target)) {
          refuse(QStringLiteral("cannot move a picture into the media folder ") + mediaFolder);
        }
        moved << name;
      }
      if (afterFilesMoved) afterFilesMoved();
    });
  } catch (...) {
    // Files first, folder second: if the program stops in between, the manifest is still there for
    // recovery.
    takeBack();
    discardStaged(staged);
    throw;
  }
  discardStaged(staged);
}

void recoverUnfinishedImports(data::Database& db, const QString& mediaFolder) {
  QDir media(mediaFolder);
  const QStringList folders =
      media.entryList({QLatin1String(kStagingPrefix) + u'*'},
                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : folders) {
    const QString folder = media.filePath(name);
    {
      QMutexLocker lock(&stagingMutex());
      // Compared as text, so the media folder must be given here in the same form as to
      // stagePackage().
      if (stagingInUse().contains(folder)) continue;
    }
    QFile manifest(folder + u'/' + QLatin1String(kManifest));
    QStringList newFiles;
    // Without a manifest the list stays empty and only the folder goes. It is written as staging
    // ends, so no file had been moved yet.
    if (manifest.open(QIODevice::ReadOnly)) {
      newFiles = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    manifest.close();
    // Committed journals name their files; then the files stay.
    bool committed = false;
    // Embeds were renamed to paths that contain these names. As the journals go in all or nothing,
    // a single hit proves the commit.
    for (const QString& file : newFiles) {
      data::Statement named =
          db.cached("SELECT 1 FROM Entries WHERE instr(content, ?) > 0 LIMIT 1");
      named.bind(1, file.toStdString());
      if (named.step()) {
        committed = true;
        break;
      }
    }
    if (!committed) {
      for (const QString& file : newFiles) {
        // Only a plain name, and only a file the staging folder no longer
        // holds (it was moved out).
        if (file.contains(u'/') || file.startsWith(u'.')) continue;
        // commitPackage() leaves a file in staging when its target exists, so the one in the media
        // folder under that name came from elsewhere and must stay.
        if (QFileInfo::exists(folder + u'/' + file)) continue;
        QFile::remove(media.filePath(file));
      }
    }
    QDir(folder).removeRecursively();
  }
}

}  // namespace tallowmere::package
