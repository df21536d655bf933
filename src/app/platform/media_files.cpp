/*
 * Puts media into the media folder under fresh names, so that a file shows up there complete or
 * not at all. Both store functions look up the folder on the caller's thread and do the rest in a
 * worker, where a thrown error ends up in the returned future. Bytes go to a QSaveFile, are synced
 * and committed by a rename, and the folder is synced last; that order is what lets a finished
 * file survive a crash.
 */
#include "app/platform/media_files.h"

#include "app/platform/media_folder.h"
#include "app/platform/platform_services.h"
#include "core/content/media_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tallowmere::media {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

QString newFileName(const QString& sourcePath) {
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return QString::fromStdString(
      content::mediaFileName(uuid.toStdString(), sourcePath.toStdString()));
}

// Makes a rename inside folder durable.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  // A folder that cannot be opened or synced is not treated as an error: the file is already in
  // place under its name.
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(folder);
#endif
}

void syncFile(QFileDevice& file) {
  // Qt's own buffer must be emptied first, since fsync covers only what the system has been given.
  if (!file.flush()) fail(file.errorString());
#ifdef Q_OS_UNIX
  if (::fsync(file.handle()) != 0) fail(QString::fromLocal8Bit(strerror(errno)));
#endif
}

}  // namespace

QString mediaFolderPath() { return MediaFolder::path(); }

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(path + QStringLiteral(": ") + file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    fail(path + QStringLiteral(": ") + error);
  }
  // Synced before the rename, or a crash could leave the new name on a file without its data.
  syncFile(file);
  if (!file.commit()) fail(path + QStringLiteral(": ") + file.errorString());
  syncFolder(QFileInfo(path).absolutePath());
}

QFuture<QString> copyIntoMediaFolder(const QString& source) {
  // The folder is looked up on the calling thread: the platform services
  // are not shared with workers.
  const QString folder = mediaFolderPath();
  return QtConcurrent::run([source, folder]() -> QString {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create the folder ") + folder);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) fail(source + QStringLiteral(": ") + in.errorString());
    const QString target = folder + QLatin1Char('/') + newFileName(source);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) fail(target + QStringLiteral(": ") + out.errorString());
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
      const qint64 n = in.read(buffer.data(), buffer.size());
      // Negative is a read error, zero the end of the file; taking both as the end would commit a
      // cut-off copy.
      if (n < 0) {
        out.cancelWriting();
        fail(source + QStringLiteral(": ") + in.errorString());
      }
      if (n == 0) break;
      if (out.write(buffer.constData(), n) != n) {
        const QString error = out.errorString();
        out.cancelWriting();
        fail(target + QStringLiteral(": ") + error);
      }
    }
    syncFile(out);
    if (!out.commit()) fail(target + QStringLiteral(": ") + out.errorString());
    syncFolder(folder);
    return target;
  });
}

QFuture<QString> storeImageInMediaFolder(const QImage& image) {
  const QString folder = mediaFolderPath();
  return QtConcurrent::run([image, folder]() -> QString {
    // Checked in the worker, so a null image fails the future rather than throwing at the caller.
    if (image.isNull()) fail(QStringLiteral("The clipboard holds no image"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) fail(QStringLiteral("The image could not be encoded"));
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create the folder ") + folder);
    // The given name is there for its extension; the UUID keeps pasted images apart.
    const QString target = folder + QLatin1Char('/') + newFileName(QStringLiteral("pasted.png"));
    writeFileAtomically(target, png);
    return target;
  });
}

}  // namespace tallowmere::media
