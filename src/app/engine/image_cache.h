#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

#include "app/app_export.h"

namespace tallowmere::engine {

// Decoded images by path, kept for the cache's whole life. Paths are relative
// to a prefix. A relative prefix names the program's resources: "assets/images/"
// reads ":/assets/images/...". A prefix starting with ':' or '/' is used as it is
// (tests point it at a folder of their own).
class APP_EXPORT ImageCache {
 public:
  using Callback = std::function<void(const QImage&)>;

  explicit ImageCache(QString prefix = QStringLiteral("assets/images/"));
  ~ImageCache();

  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  QString prefix() const { return _prefix; }
  void setPrefix(const QString& prefix) { _prefix = prefix; }

  // How many screen pixels an image pixel will be drawn at. Above 1, images
  // are read from their more detailed drawings where there are some beside
  // them ("name@2x.png", "name@4x.png" next to "name.png"): the least
  // detailed one that is detailed enough, else the most detailed. Such an
  // image has that device pixel ratio. Set before the first load.
  void setDetailWanted(qreal scale) { _detail = scale; }

  // The file or resource path that a path is read from.
  QString resolve(const QString& path) const;

  // Answers later, from the event loop, never inside this call: the image, or
  // a null image when it is missing or cannot be decoded. Failures are not
  // remembered, so a later load tries again. No answer comes once the cache
  // is destroyed.
  void load(const QString& path, Callback done);

  // The image if it has been loaded already, else a null image.
  QImage cached(const QString& path) const;
  void clear() { _images.clear(); }

 private:
  QImage loadNow(const QString& resolved);
  // The file read for a resolved path, with its device pixel ratio.
  std::pair<QString, int> source(const QString& resolved) const;

  QString _prefix;
  qreal _detail = 1;
  QHash<QString, QImage> _images;  // by resolved path
  QObject _context;                // queued answers die with it
};

}  // namespace tallowmere::engine
