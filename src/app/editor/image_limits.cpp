#include "app/editor/image_limits.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace tallowmere::editor {

bool ImageLimits::fits(const QSize& size) {
  return size.isValid() && !size.isEmpty() && size.width() <= kMaxSide &&
         size.height() <= kMaxSide && qint64(size.width()) * size.height() <= kMaxPixels;
}

QSizeF ImageLimits::clamped(const QSizeF& size) {
  return QSizeF(std::clamp<qreal>(size.width(), 0, kMaxSide),
                std::clamp<qreal>(size.height(), 0, kMaxSide));
}

QString ImageLimits::regularFile(const QString& path, qint64 maxBytes) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  // canonicalFilePath resolves every link; a dangling one gives nothing.
  const QString resolved = info.canonicalFilePath();
  if (resolved.isEmpty()) return {};
  const QFileInfo target(resolved);
  if (!target.isFile() || target.isSymLink() || (maxBytes >= 0 && target.size() > maxBytes)) return {};
  return resolved;
}

void ImageLimits::prepare(QImageReader& reader) {
  reader.setAutoTransform(true);
  // The limit is one for every reader of the process; set it once, before
  // the first reader on any thread reads.
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMb); });
}

}  // namespace tallowmere::editor
