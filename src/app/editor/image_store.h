#pragma once

#include "app/app_export.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <list>

class QNetworkAccessManager;
class QNetworkReply;

namespace tallowmere::editor {

// Images shown in documents, decoded off the UI thread at the size they are
// drawn (QImageReader::setScaledSize), so a photo never sits in memory whole.
// One decoded image per source is kept, the least recently drawn going first
// past the byte limit. Sources are absolute file paths (regular files only)
// or http(s) links. A link is fetched only once the user has said so, for
// its entry or for every entry; its bytes count against the same limit and
// go once the picture is decoded. Every picture is held to ImageLimits.
class APP_EXPORT ImageStore : public QObject {
  Q_OBJECT
 public:
  enum class Status {
    Loading,     // being looked at or fetched
    Ready,       // its size is known and it can be decoded
    Missing,     // no file at the path
    Unreadable,  // not an image, too large, or the fetch failed
    NotFetched,  // a link of a scheme that is never fetched
    Blocked,     // a web link the user has not agreed to load yet
  };

  static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
  static constexpr int kFetchTimeoutMs = 15000;
  static constexpr qint64 kDefaultCacheBytes = 160 * 1024 * 1024;

  // The one store of the application.
  static ImageStore& instance();

  explicit ImageStore(QObject* parent = nullptr);
  ~ImageStore() override;

  // Starts finding out about the source when it is new.
  Status status(const QString& source);
  // The image's own size (orientation applied), invalid until known.
  QSize naturalSize(const QString& source);
  // The image decoded for pixelSize, or the one decoded last for another
  // size while that decode runs; null while there is none.
  QImage image(const QString& source, const QSize& pixelSize);

  // The size of the decoded image kept for the source, invalid when none.
  QSize decodedSize(const QString& source) const;

  static bool isRemote(const QString& source);

  // Web links load once the user agrees: these sources from now on (and
  // those among them waiting are fetched now), or every source.
  void loadRemote(const QStringList& sources);
  void setAlwaysLoadRemote(bool always);
  bool alwaysLoadRemote() const { return alwaysLoadRemote_; }
  // Whether links may reach loopback, private and link-local addresses.
  void setAllowLocalNetwork(bool allow) { allowLocalNetwork_ = allow; }
  bool allowLocalNetwork() const { return allowLocalNetwork_; }
  // Lets go of fetched bytes still waiting to be decoded for drawing (the
  // entry that showed them closed); a source drawn again is fetched again.
  void releaseFetchedBytes(const QStringList& sources);
  // Forgets what the user agreed to for single sources (tests).
  void forgetRemoteConsent();

  // What one decode on a worker thread found.
  struct Decoded;

  void setCacheLimit(qint64 bytes);
  void setFetchLimits(qint64 maxBytes, int timeoutMs);
  qint64 cachedBytes() const { return cachedBytes_; }
  // Waits for the running decodes (tests and benchmarks).
  void waitForDecodes();

 signals:
  // The status or the natural size of the source changed: layout again.
  void sourceChanged(const QString& source);
  // A decoded image arrived: draw again.
  void imageReady(const QString& source);

 private:
  struct Entry {
    Status status = Status::Loading;
    QSize natural;
    QByteArray data;     // a fetched image's bytes, until decoded for drawing
    QImage image;        // decoded for imageSize
    QSize decodingSize;  // the decode under way, if any
    std::list<QString>::iterator recent;
    bool inRecent = false;
    bool fetching = false;
  };
  Entry& entry(const QString& source);
  void start(const QString& source, Entry& e);
  // Queues the fetch; a few run at once, so that a page of web pictures
  // never holds all their bytes in flight together.
  void fetch(const QString& source);
  void startFetches();
  void fetched(const QString& source, const QByteArray& bytes);
  void decode(const QString& source, const QSize& pixelSize);
  void finished(const QString& source, const Decoded& result);
  void touch(const QString& source, Entry& e);
  void trim();
  qint64 footprint(const Entry& e) const { return e.image.sizeInBytes() + e.data.size(); }
  bool mayFetch(const QString& source) const;

  QHash<QString, Entry> entries_;
  std::list<QString> recent_;  // front: drawn most recently
  qint64 cachedBytes_ = 0;
  qint64 cacheLimit_ = kDefaultCacheBytes;
  qint64 maxDownloadBytes_ = kMaxDownloadBytes;
  int fetchTimeoutMs_ = kFetchTimeoutMs;
  static constexpr int kParallelFetches = 3;
  std::deque<QString> fetchQueue_;
  int runningFetches_ = 0;
  bool alwaysLoadRemote_ = false;
  bool allowLocalNetwork_ = false;
  QSet<QString> consented_;
  QThreadPool pool_;
  QNetworkAccessManager* network_ = nullptr;
};

}  // namespace tallowmere::editor
