/*
 * Decides for each picture path whether an export takes it, leaves it out or counts it as
 * unreadable, and lists the pictures that lie outside the media folder. The folder is made
 * canonical once, in the constructor, and files are then compared with it by path prefix. The
 * gates wrap the same decision as functions that a writer can call for each picture.
 */
#include "app/export/export_images.h"

#include "app/editor/image_limits.h"
#include "app/platform/media_folder.h"

#include <QDir>
#include <QImageReader>
#include <QSet>

namespace tallowmere::exporting {

namespace {

// Resolves links and "..", and gives an empty string when the folder does not exist.
QString canonicalFolder(const QString& folder) { return QDir(folder).canonicalPath(); }

}  // namespace

ExportImages::ExportImages(const QString& mediaFolder, bool includeOutside)
    : mediaFolder_(canonicalFolder(mediaFolder)), includeOutside_(includeOutside) {}

bool ExportImages::inFolder(const QString& file, const QString& folder) {
  // The slash keeps "/media2/a.png" out of "/media". Without the check for empty, a missing folder
  // would give the prefix "/" and every absolute path would count as inside.
  return !folder.isEmpty() && file.startsWith(folder + u'/');
}

QStringList ExportImages::outsideMediaFolder(const JournalForExport& journal,
                                             const QString& mediaFolder) {
  QStringList paths;
  for (const ExportEntry& entry : journal.entries) {
    const content::Document document = entryDocument(entry.content);
    for (const content::Operation& op : document.operations()) {
      // Text and embeds without a string under "image" name no picture file.
      if (!op.isEmbed()) continue;
      const auto image = op.embed().find("image");
      if (image == op.embed().end() || !image->is_string()) continue;
      paths << QString::fromStdString(image->get<std::string>());
    }
  }
  return outsideMediaFolder(paths, mediaFolder, editor::ImageLimits::kMaxFileBytes);
}

QStringList ExportImages::outsideMediaFolder(const QStringList& paths, const QString& mediaFolder,
                                             qint64 maxBytes) {
  const QString media = canonicalFolder(mediaFolder);
  QStringList outside;
  QSet<QString> seen;
  for (const QString& path : paths) {
    // Only absolute paths are looked at. Repeats are matched as written and skipped before the
    // file is looked up, so two spellings of one file are both listed.
    if (!path.startsWith(u'/') || seen.contains(path)) continue;
    seen.insert(path);
    const QString file = editor::ImageLimits::regularFile(MediaFolder::locate(path, mediaFolder), maxBytes);
    if (!file.isEmpty() && !inFolder(file, media)) outside << path;
  }
  return outside;
}

// The order decides the answer: a file that fails the first check is Unreadable even when it lies
// outside, and a picture left out never has its header read.
ImageAdmission ExportImages::admit(const std::string& path) const {
  const QString file = editor::ImageLimits::regularFile(QString::fromStdString(path));
  if (file.isEmpty()) return ImageAdmission::Unreadable;
  if (!includeOutside_ && !inFolder(file, mediaFolder_)) return ImageAdmission::LeaveOut;
  QImageReader reader(file);
  editor::ImageLimits::prepare(reader);
  // The size is asked of the reader without decoding the picture into memory.
  return editor::ImageLimits::fits(reader.size()) ? ImageAdmission::Include
                                                  : ImageAdmission::Unreadable;
}

ImageGate ExportImages::fileGate(qint64 maxBytes) const {
  // The gate holds its own copy of this object, so it can outlive it and be called from a worker
  // thread. gate() does the same.
  return [images = *this, maxBytes](const std::string& path) {
    const QString file = editor::ImageLimits::regularFile(QString::fromStdString(path), maxBytes);
    if (file.isEmpty()) return ImageAdmission::Unreadable;
    if (!images.includeOutside_ && !inFolder(file, images.mediaFolder_)) return ImageAdmission::LeaveOut;
    return ImageAdmission::Include;
  };
}

ImageGate ExportImages::gate() const {
  return [images = *this](const std::string& path) { return images.admit(path); };
}

}  // namespace tallowmere::exporting
