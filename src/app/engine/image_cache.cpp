/*
 * Turns image paths into files, picks the variant that suits the wanted detail and keeps each
 * decoded image under the name of the file actually read. Requests are resolved at once but
 * decoded in a queued call, and the answer is given there. Looking up a cached image goes through
 * the same choice of variant, so both sides arrive at the same key.
 */
#include "app/engine/image_cache.h"

#include <QFile>
#include <QMetaObject>

#include <utility>

namespace tallowmere::engine {

ImageCache::ImageCache(QString prefix) : _prefix(std::move(prefix)) {}

ImageCache::~ImageCache() = default;

QString ImageCache::resolve(const QString& path) const {
  if (_prefix.startsWith(QLatin1Char(':')) || _prefix.startsWith(QLatin1Char('/'))) {
    return _prefix + path;
  }
  return QStringLiteral(":/") + _prefix + path;
}

void ImageCache::load(const QString& path, Callback done) {
  QMetaObject::invokeMethod(
      &_context,
      [this, resolved = resolve(path), done = std::move(done)]() {
        const QImage image = loadNow(resolved);
        if (done) done(image);
      },
      Qt::QueuedConnection);
}

QImage ImageCache::cached(const QString& path) const {
  return _images.value(source(resolve(path)).first);
}

std::pair<QString, int> ImageCache::source(const QString& resolved) const {
  if (_detail <= 1) return {resolved, 1};
  const qsizetype dot = resolved.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a folder name, so the file has no extension to put the
  // suffix in front of.
  if (dot <= resolved.lastIndexOf(QLatin1Char('/'))) return {resolved, 1};
  std::pair<QString, int> best{resolved, 1};
  for (int ratio : {2, 3, 4}) {
    const QString variant =
        resolved.left(dot) + QStringLiteral("@%1x").arg(ratio) + resolved.mid(dot);
    if (!QFile::exists(variant)) continue;
    best = {variant, ratio};
    // Ratios rise, so the first one that suffices wins. For a detail of 3 with only @2x and @4x
    // present, @2x is noted, @3x is missing and @4x is returned.
    if (ratio >= _detail) break;
  }
  return best;
}

QImage ImageCache::loadNow(const QString& resolved) {
  const auto [file, ratio] = source(resolved);
  auto it = _images.constFind(file);
  if (it != _images.constEnd()) return *it;
  QImage image(file);
  if (image.isNull()) return image;
  // Makes a 200 pixel wide @2x image count as 100 wide when drawn, the same as its plain version.
  image.setDevicePixelRatio(ratio);
  _images.insert(file, image);
  return image;
}

}  // namespace tallowmere::engine
