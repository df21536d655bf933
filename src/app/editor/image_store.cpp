/*
 * Keeps pictures by source and answers drawing code at once with whatever is there. The first
 * question about a source creates its entry and starts a header decode on the pool or, for an
 * agreed web link, a fetch whose bytes are then decoded. Workers get copies and send their result
 * back as a queued call to finished(), so entries are changed on the store's thread. cachedBytes_
 * has to equal the sum of the entries' footprints, so each change of an image or its bytes adjusts
 * it, and trim() empties the entries drawn longest ago.
 */
#include "app/editor/image_store.h"

#include "app/editor/image_limits.h"
#include "app/editor/remote_image_fetch.h"
#include "app/platform/media_folder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace tallowmere::editor {

// An early return from a decode means failure, since the status starts as Unreadable; requested
// lets finished() tell which decode has landed.
struct ImageStore::Decoded {
  Status status = Status::Unreadable;
  QSize natural;
  QImage image;
  QSize requested;
};

namespace {

// The size to decode for a drawn size: never larger than the image itself.
QSize decodeSizeFor(const QSize& natural, const QSize& pixelSize) {
  // A 4000x3000 photo drawn at 800x600 is decoded at 800x600; drawn at 5000x3750 it is decoded at
  // 4000x3000 and scaled up when painted.
  if (pixelSize.width() >= natural.width() && pixelSize.height() >= natural.height()) {
    return natural;
  }
  return pixelSize;
}

// An empty pixelSize asks for the header alone: the result is Ready with its natural size and no
// image.
ImageStore::Decoded readImage(QImageReader& reader, const QSize& pixelSize) {
  ImageStore::Decoded d;
  d.requested = pixelSize;
  ImageLimits::prepare(reader);
  QSize size = reader.size();
  // The header's word is checked before a single pixel is decoded.
  if (!ImageLimits::fits(size)) return d;
  // This bit is set in every transformation with a quarter turn. The reader's size and scaled size
  // are both in unturned coordinates: a 4000x3000 file that turns has natural size 3000x4000, and
  // a drawn 300x400 goes to the reader as 400x300.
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
    // A good header can precede broken pixels, so Ready is taken back here.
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
  // The application owns the store; when it is destroyed the QPointer turns null, and a later call
  // makes a new store.
  if (!store) store = new ImageStore(QCoreApplication::instance());
  return *store;
}

ImageStore::ImageStore(QObject* parent) : QObject(parent) {
  // Decoding competes with the UI for two cores at most.
  pool_.setMaxThreadCount(2);
}

ImageStore::~ImageStore() {
  // Drops the decodes not yet begun, then waits for the running ones, which still post to this
  // object.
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

bool ImageStore::mayFetch(const QString& source) const {
  return alwaysLoadRemote_ || consented_.contains(source);
}

// An entry whose decode or fetch begins here keeps the status Loading until finished() or
// fetched() changes it.
void ImageStore::start(const QString& source, Entry& e) {
  if (isRemote(source)) {
    if (mayFetch(source)) {
      fetch(source);
    } else {
      e.status = Status::Blocked;
    }
  } else if (hasOtherScheme(source) || source.isEmpty()) {
    e.status = Status::NotFetched;
  } else {
    decode(source, QSize());
  }
}

ImageStore::Status ImageStore::status(const QString& source) { return entry(source).status; }

QSize ImageStore::naturalSize(const QString& source) { return entry(source).natural; }

// Never waits: it returns the image at hand and starts a decode or fetch if needed, whose arrival
// imageReady announces.
QImage ImageStore::image(const QString& source, const QSize& pixelSize) {
  Entry& e = entry(source);
  if (e.status != Status::Ready || pixelSize.isEmpty()) return {};
  touch(source, e);
  const QSize wanted = decodeSizeFor(e.natural, pixelSize);
  if (isRemote(source) && e.data.isEmpty()) {
    // The bytes went once decoded: the picture is drawn scaled from now on,
    // and fetched again only when it left the cache.
    if (e.image.isNull() && !e.fetching) {
      // fetched() picks this size up when the bytes are back and decodes straight for it.
      e.decodingSize = pixelSize;
      fetch(source);
    }
    return e.image;
  }
  // The decodingSize test keeps repeated paints at one size from queueing the same decode again.
  if ((e.image.isNull() || e.image.size() != wanted) && e.decodingSize != pixelSize) {
    decode(source, pixelSize);
  }
  return e.image;
}

// Unlike status() or image(), asking here creates no entry and starts nothing.
QSize ImageStore::decodedSize(const QString& source) const {
  const auto it = entries_.find(source);
  return it == entries_.end() ? QSize() : it->image.size();
}

void ImageStore::decode(const QString& source, const QSize& pixelSize) {
  Entry& e = entries_[source];
  if (!pixelSize.isEmpty()) e.decodingSize = pixelSize;
  // The shared copy keeps the bytes alive for the worker even if the entry lets go of them.
  const QByteArray data = e.data;
  const bool remote = isRemote(source);
  const QString mediaFolder = remote ? QString() : MediaFolder::path();
  QPointer<ImageStore> self(this);
  pool_.start([self, source, data, remote, pixelSize, mediaFolder] {
    Decoded d;
    d.requested = pixelSize;
    if (remote) {
      QBuffer buffer;
      buffer.setData(data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer);
      d = readImage(reader, pixelSize);
    } else if (const QString located = MediaFolder::locate(source, mediaFolder);
               !QFileInfo::exists(located)) {
      // Only an absent path is Missing; one that exists but is no regular file within the size cap
      // stays Unreadable.
      d.status = Status::Missing;
    } else if (const QString file = ImageLimits::regularFile(located); !file.isEmpty()) {
      QImageReader reader(file);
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
  // The entry may have been forgotten while the decode ran.
  if (it == entries_.end()) return;
  Entry& e = *it;
  // If 400x300 was asked for while 800x600 was decoding, the 800x600 result leaves the newer mark
  // in place.
  if (result.requested == e.decodingSize) e.decodingSize = QSize();
  const bool changed = result.status != e.status || result.natural != e.natural;
  e.status = result.status;
  e.natural = result.natural;
  if (result.status != Status::Ready && !e.data.isEmpty()) {
    cachedBytes_ -= e.data.size();
    e.data = QByteArray();
  }
  if (!result.image.isNull()) {
    // Counts the difference: a 32-bit 800x600 image (1,920,000 bytes) replacing a 400x300 one
    // (480,000) adds 1,440,000.
    cachedBytes_ += result.image.sizeInBytes() - e.image.sizeInBytes();
    e.image = result.image;
    cachedBytes_ -= e.data.size();
    e.data = QByteArray();
    touch(source, e);
    trim();
  }
  // Signals come last, once entry and byte count agree, because a slot may call the store again at
  // once.
  if (changed) emit sourceChanged(source);
  if (!result.image.isNull()) emit imageReady(source);
}

void ImageStore::touch(const QString& source, Entry& e) {
  if (e.inRecent) {
    // splice moves the node without invalidating the iterator kept in the entry.
    recent_.splice(recent_.begin(), recent_, e.recent);
  } else {
    recent_.push_front(source);
    e.recent = recent_.begin();
    e.inRecent = true;
  }
}

// Status and natural size survive, so the layout holds and only the pixels must be made again.
void ImageStore::trim() {
  while (cachedBytes_ > cacheLimit_ && !recent_.empty()) {
    const QString source = recent_.back();
    recent_.pop_back();
    Entry& e = entries_[source];
    e.inRecent = false;
    cachedBytes_ -= footprint(e);
    e.image = QImage();
    e.data = QByteArray();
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

// An idle pool means the results are queued; finished() runs when the event loop next does.
void ImageStore::waitForDecodes() { pool_.waitForDone(); }

void ImageStore::loadRemote(const QStringList& sources) {
  for (const QString& source : sources) {
    if (!isRemote(source)) continue;
    // Consent is kept even for a source without an entry, which is then fetched when first asked
    // about.
    consented_.insert(source);
    auto it = entries_.find(source);
    if (it != entries_.end() && it->status == Status::Blocked) {
      it->status = Status::Loading;
      fetch(source);
      emit sourceChanged(source);
    }
  }
}

void ImageStore::setAlwaysLoadRemote(bool always) {
  alwaysLoadRemote_ = always;
  if (!always) return;
  // Names are gathered first, since loadRemote() emits signals whose slots may add entries during
  // the walk. It also records consent for each, which outlasts switching this off.
  QStringList blocked;
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
    if (it->status == Status::Blocked) blocked << it.key();
  }
  loadRemote(blocked);
}

void ImageStore::releaseFetchedBytes(const QStringList& sources) {
  for (const QString& source : sources) {
    auto it = entries_.find(source);
    if (it == entries_.end() || it->data.isEmpty()) continue;
    cachedBytes_ -= it->data.size();
    it->data = QByteArray();
  }
}

void ImageStore::forgetRemoteConsent() {
  consented_.clear();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (isRemote(it.key())) {
      // A name left in recent_ would make trim() create an empty entry for it.
      if (it->inRecent) recent_.erase(it->recent);
      cachedBytes_ -= footprint(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void ImageStore::fetch(const QString& source) {
  // Marked before queueing, because startFetches() skips sources not marked.
  entries_[source].fetching = true;
  fetchQueue_.push_back(source);
  startFetches();
}

void ImageStore::startFetches() {
  if (!network_) network_ = new QNetworkAccessManager(this);
  while (runningFetches_ < kParallelFetches && !fetchQueue_.empty()) {
    const QString source = fetchQueue_.front();
    fetchQueue_.pop_front();
    const auto it = entries_.constFind(source);
    if (it == entries_.cend() || !it->fetching) continue;  // forgotten meanwhile
    // Counted and connected before start(), since a refused link can finish inside that call.
    ++runningFetches_;
    auto* job = new RemoteImageFetch(
        network_, QUrl(source), {maxDownloadBytes_, fetchTimeoutMs_, allowLocalNetwork_}, this);
    connect(job, &RemoteImageFetch::finished, this, [this, source](const QByteArray& bytes) {
      --runningFetches_;
      fetched(source, bytes);
      startFetches();
    });
    job->start();
  }
}

// A first fetch decodes just the header; one for a picture already Ready but without an image
// decodes at the size drawn.
void ImageStore::fetched(const QString& source, const QByteArray& bytes) {
  auto it = entries_.find(source);
  if (it == entries_.end()) return;
  it->fetching = false;
  if (bytes.isEmpty()) {
    it->status = Status::Unreadable;
    emit sourceChanged(source);
    return;
  }
  cachedBytes_ += bytes.size() - it->data.size();
  it->data = bytes;
  touch(source, *it);
  // The decoded picture needs these bytes: keep the newest whatever the limit.
  decode(source, it->image.isNull() && it->status == Status::Ready ? it->decodingSize : QSize());
  // The decode just queued holds its own share of the bytes, so trimming them here does not stop
  // it.
  trim();
}

}  // namespace tallowmere::editor
