#include "app/engine/image_cache.h"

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

QImage ImageCache::cached(const QString& path) const { return _images.value(resolve(path)); }

QImage ImageCache::loadNow(const QString& resolved) {
  auto it = _images.constFind(resolved);
  if (it != _images.constEnd()) return *it;
  QImage image(resolved);
  if (!image.isNull()) _images.insert(resolved, image);
  return image;
}

}  // namespace tallowmere::engine
