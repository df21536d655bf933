#include "app/editor/image_store.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace tallowmere::editor {

struct ImageStore::Decoded {
  Status status = Status::Unreadable;
  QSize natural;
  QImage image;
  QSize requested;
};

namespace {

// The size to decode for a drawn size: never larger than the image itself.
QSize decodeSizeFor(const QSize& natural, const QSize& pixelSize) {
  if (pixelSize.width() >= natural.width() && pixelSize.height() >= natural.height()) {
    return natural;
  }
  return pixelSize;
}

ImageStore::Decoded readImage(QImageReader& reader, const QSize& pixelSize) {
  ImageStore::Decoded d;
  d.requested = pixelSize;
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid()) return d;
  const bool turns = reader.transformation() & QImageIOHandler::TransformationRotate90;
  if (turns) size.transpose();
  d.natural = size;
  d.status = ImageStore::Status::Ready;
  if (pixelSize.isEmpty()) return d;
  QSize target = decodeSizeFor(size, pixelSize);
  if (target != size) {
    if (turns) target.transpose();
    reader.setScaledSize(target);
  }
  QImage image = reader.read();
  if (image.isNull()) {
    d.status = ImageStore::Status::Unreadable;
    return d;
  }
  if (image.hasAlphaChannel()) {
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  d.image = std::move(image);
  return d;
}

bool hasOtherScheme(const QString& source) {
  const QUrl url(source);
  // One letter is a drive, not a scheme.
  return url.scheme().size() > 1 && !source.startsWith(u'/');
}

}  // namespace

ImageStore& ImageStore::instance() {
  static QPointer<ImageStore> store;
  if (!store) store = new ImageStore(QCoreApplication::instance());
  return *store;
}

ImageStore::ImageStore(QObject* parent) : QObject(parent) {
  // Decoding competes with the UI for two cores at most.
  pool_.setMaxThreadCount(2);
}

ImageStore::~ImageStore() {
  pool_.clear();
  pool_.waitForDone();
}

bool ImageStore::isRemote(const QString& source) {
  return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

ImageStore::Entry& ImageStore::entry(const QString& source) {
  auto it = entries_.find(source);
  if (it != entries_.end()) return *it;
  it = entries_.insert(source, Entry{});
  start(source, *it);
  return *it;
}

void ImageStore::start(const QString& source, Entry& e) {
  if (isRemote(source)) {
    fetch(source);
  } else if (hasOtherScheme(source) || source.isEmpty()) {
    e.status = Status::NotFetched;
  } else {
    decode(source, QSize());
  }
}

ImageStore::Status ImageStore::status(const QString& source) { return entry(source).status; }

QSize ImageStore::naturalSize(const QString& source) { return entry(source).natural; }

QImage ImageStore::image(const QString& source, const QSize& pixelSize) {
  Entry& e = entry(source);
  if (e.status != Status::Ready || pixelSize.isEmpty()) return {};
  touch(source, e);
  const QSize wanted = decodeSizeFor(e.natural, pixelSize);
  if ((e.image.isNull() || e.image.size() != wanted) && e.decodingSize != pixelSize) {
    decode(source, pixelSize);
  }
  return e.image;
}

QSize ImageStore::decodedSize(const QString& source) const {
  const auto it = entries_.find(source);
  return it == entries_.end() ? QSize() : it->image.size();
}

void ImageStore::decode(const QString& source, const QSize& pixelSize) {
  Entry& e = entries_[source];
  if (!pixelSize.isEmpty()) e.decodingSize = pixelSize;
  const QByteArray data = e.data;
  const bool remote = isRemote(source);
  QPointer<ImageStore> self(this);
  pool_.start([self, source, data, remote, pixelSize] {
    Decoded d;
    d.requested = pixelSize;
    if (remote) {
      QBuffer buffer;
      buffer.setData(data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      d = readImage(reader, pixelSize);
    } else if (!QFileInfo::exists(source)) {
      d.status = Status::Missing;
    } else {
      QImageReader reader(source);
      d = readImage(reader, pixelSize);
    }
    QMetaObject::invokeMethod(
        self,
        [self, source, d] {
          if (self) self->finished(source, d);
        },
        Qt::QueuedConnection);
  });
}

void ImageStore::finished(const QString& source, const Decoded& result) {
  auto it = entries_.find(source);
  if (it == entries_.end()) return;
  Entry& e = *it;
  if (result.requested == e.decodingSize) e.decodingSize = QSize();
  const bool changed = result.status != e.status || result.natural != e.natural;
  e.status = result.status;
  e.natural = result.natural;
  if (!result.image.isNull()) {
    cachedBytes_ += result.image.sizeInBytes() - e.image.sizeInBytes();
    e.image = result.image;
    touch(source, e);
    trim();
  }
  if (changed) emit sourceChanged(source);
  if (!result.image.isNull()) emit imageReady(source);
}

void ImageStore::touch(const QString& source, Entry& e) {
  if (e.inRecent) {
    recent_.splice(recent_.begin(), recent_, e.recent);
  } else {
    recent_.push_front(source);
    e.recent = recent_.begin();
    e.inRecent = true;
  }
}

void ImageStore::trim() {
  while (cachedBytes_ > cacheLimit_ && !recent_.empty()) {
    const QString source = recent_.back();
    recent_.pop_back();
    Entry& e = entries_[source];
    e.inRecent = false;
    cachedBytes_ -= e.image.sizeInBytes();
    e.image = QImage();
  }
}

void ImageStore::setCacheLimit(qint64 bytes) {
  cacheLimit_ = bytes;
  trim();
}

void ImageStore::setFetchLimits(qint64 maxBytes, int timeoutMs) {
  maxDownloadBytes_ = maxBytes;
  fetchTimeoutMs_ = timeoutMs;
}

void ImageStore::waitForDecodes() { pool_.waitForDone(); }

void ImageStore::fetch(const QString& source) {
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request{QUrl(source)};
  request.setTransferTimeout(fetchTimeoutMs_);
  request.setMaximumRedirectsAllowed(5);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  auto bytes = std::make_shared<QByteArray>();
  const qint64 cap = maxDownloadBytes_;
  const auto tooLarge = [reply, bytes, cap] {
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return announced > cap || bytes->size() > cap;
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
    if (tooLarge()) reply->abort();
  });
  connect(reply, &QNetworkReply::readyRead, this, [reply, bytes, tooLarge, cap] {
    bytes->append(reply->read(cap + 1 - bytes->size()));
    if (tooLarge()) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, bytes, source, tooLarge, cap] {
    reply->deleteLater();
    Entry& e = entries_[source];
    if (reply->error() == QNetworkReply::NoError && !tooLarge()) {
      bytes->append(reply->read(cap + 1 - bytes->size()));
    }
    if (reply->error() != QNetworkReply::NoError || tooLarge() || bytes->isEmpty()) {
      e.status = Status::Unreadable;
      emit sourceChanged(source);
      return;
    }
    e.data = *bytes;
    decode(source, QSize());
  });
}

}  // namespace tallowmere::editor
