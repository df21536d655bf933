/*
 * Writes a journal and its media into one ZIP archive that takes its final name only once
 * complete. The media list is settled first, so the gate's answers and the progress total are
 * known before the archive is created. One archive object then takes the members in turn, each
 * through a callback that writes its bytes, and is closed, synced and renamed. Failures travel as
 * exceptions: unwinding closes the archive first and then removes the temporary file, so the order
 * of those two lifetimes matters.
 */
#include "app/package/package_writer.h"

#include "app/export/unfinished_exports.h"
#include "app/platform/media_folder.h"
#include "core/data/exchange.h"
#include "core/data/package_media.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace tallowmere::package {

namespace {

constexpr qint64 kChunk = 1024 * 1024;

struct PlannedFile {
  QString member;
  QString source;
  qint64 size = 0;
};

[[noreturn]] void fail(const QString& why) { throw exporting::ExportError(why.toStdString()); }

// The members to write, found and let in before a byte is written.
std::vector<PlannedFile> plan(const std::string& document, const QString& mediaFolder,
                              const exporting::ImageGate& gate, PackageSummary& summary) {
  data::Record parsed;
  try {
    parsed = data::parseExchange(document);
  } catch (const std::exception& e) {
    fail(QStringLiteral("the journal could not be read: ") + QString::fromUtf8(e.what()));
  }
  std::vector<PlannedFile> files;
  QSet<QString> members;
  for (const data::EmbeddedMedia& media : data::embeddedMedia(parsed)) {
    const QString member = QString::fromStdString(data::packageMemberFor(media.path));
    // The same member can come up twice, as when two entries embed one picture: the first admitted
    // file wins, and later ones are neither put to the gate nor counted. A refused file is not
    // recorded, so its name may be asked about again.
    if (members.contains(member)) continue;
    const QString source =
        MediaFolder::locate(QString::fromStdString(media.path), mediaFolder);
    switch (gate(source.toStdString())) {
      case exporting::ImageAdmission::Include: break;
      case exporting::ImageAdmission::LeaveOut: ++summary.leftOut; continue;
      case exporting::ImageAdmission::Unreadable: ++summary.missing; continue;
    }
    members.insert(member);
    // The size only feeds the progress total; the copy reads to the end of the file whatever it
    // says.
    files.push_back({member, source, QFileInfo(source).size()});
  }
  return files;
}

class PackageFile {
 public:
  explicit PackageFile(const QString& path) : zip_(path) {
    // Lets the archive pass the classic ZIP limits of 4 GB and 65,535 members.
    zip_.setZip64Enabled(true);
    if (!zip_.open(QuaZip::mdCreate)) fail(QStringLiteral("cannot create ") + path);
  }
  ~PackageFile() {
    if (zip_.isOpen()) zip_.close();
  }

  // One member; stored (method 0) or deflated. `fill` writes its bytes.
  template <typename Fill>
  void add(const QString& member, bool deflate, Fill fill) {
    QuaZipFile out(&zip_);
    QuaZipNewInfo info(member);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Files are kept as they are, in deflate's stored blocks (level 0): the
    // same bytes as the ZIP "stored" method, but moved by zlib's block copy
    // rather than the archive library's byte-by-byte one (twice as fast).
    if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED,
                  deflate ? Z_DEFAULT_COMPRESSION : Z_NO_COMPRESSION)) {
      fail(QStringLiteral("cannot add ") + member);
    }
    fill(out);
    out.close();
    // Deflate holds data back until the member is closed, so a full disk may show up only here.
    if (out.getZipError() != ZIP_OK) fail(QStringLiteral("cannot write ") + member);
  }

  void finish(const QString& path) {
    zip_.close();
    if (zip_.getZipError() != ZIP_OK) fail(QStringLiteral("cannot finish ") + path);
  }

 private:
  QuaZip zip_;
};

void writeAll(QIODevice& out, const char* data, qint64 size, const QString& what) {
  qint64 done = 0;
  while (done < size) {
    const qint64 n = out.write(data + done, size - done);
    // A write may take fewer bytes than offered, and the loop goes on from there; zero counts as
    // failure, or it could spin for ever.
    if (n <= 0) fail(QStringLiteral("cannot write ") + what + QStringLiteral(" (disk full?)"));
    done += n;
  }
}

void syncFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0) {
    fail(QStringLiteral("cannot save ") + path);
  }
}

// The temporary file beside the target, removed unless kept.
class TemporaryTarget {
 public:
  explicit TemporaryTarget(const QString& target) {
    const QFileInfo info(target);
    // Made in the target's own folder, so that the rename stays within one file system. For
    // "trip.zip" the name is ".trip.zip.part-" and six random characters.
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".part-XXXXXX"));
    // The object ends with this constructor; the empty file must stay behind to hold the name.
    reserve.setAutoRemove(false);
    if (!reserve.open()) fail(QStringLiteral("cannot write in ") + info.absolutePath());
    path_ = reserve.fileName();
  }
  ~TemporaryTarget() {
    if (!kept_) QFile::remove(path_);
  }
  const QString& path() const { return path_; }
  void renameTo(const QString& target) {
    // Replaces an existing target in one step on POSIX systems, where QFile::rename would refuse.
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0) {
      fail(QStringLiteral("cannot rename the package to ") + target);
    }
    // Set only after success, so a failed rename still removes the temporary file.
    kept_ = true;
  }

 private:
  QString path_;
  bool kept_ = false;
};

}  // namespace

PackageSummary writeJournalPackage(const QString& path, const std::string& document,
                                   const QString& mediaFolder, const exporting::ImageGate& gate,
                                   const exporting::ExportProgress& progress) {
  PackageSummary summary;
  summary.path = path;
  const std::vector<PlannedFile> files = plan(document, mediaFolder, gate, summary);
  qint64 total = qint64(document.size());
  for (const PlannedFile& file : files) total += file.size;
  // Progress counts kilobytes, so that the int total holds a large package.
  const auto report = [&](qint64 done) {
    // 20 GB is 20,971,520 KB and fits an int, as its byte count would not. A total under 1 KB is
    // raised to 1, so a caller can divide by it.
    if (!progress(int(done / 1024), int(std::max<qint64>(1, total / 1024)))) {
      throw exporting::ExportCancelled();
    }
  };

  const exporting::UnfinishedExports noted(path);
  TemporaryTarget temporary(path);
  {
    // The inner scope ends the archive's life before the file is synced and renamed.
    PackageFile zip(temporary.path());
    qint64 done = 0;
    zip.add(QString::fromUtf8(data::kPackageDocument.data(), qsizetype(data::kPackageDocument.size())),
            true, [&](QIODevice& out) {
              writeAll(out, document.data(), qint64(document.size()), QStringLiteral("the journal"));
            });
    done += qint64(document.size());
    report(done);
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (const PlannedFile& file : files) {
      QFile in(file.source);
      if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + file.source);
      zip.add(file.member, false, [&](QIODevice& out) {
        for (;;) {
          const qint64 n = in.read(buffer.data(), kChunk);
          if (n < 0) fail(QStringLiteral("cannot read ") + file.source);
          if (n == 0) break;
          writeAll(out, buffer.constData(), n, file.member);
          done += n;
          report(done);
        }
      });
      ++summary.files;
    }
    zip.finish(path);
  }
  // Synced before the rename, or a crash could leave the final name on a file whose data never
  // reached the disk.
  syncFile(temporary.path());
  temporary.renameTo(path);
  return summary;
}

}  // namespace tallowmere::package
