#pragma once

#include "app/app_export.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QHostAddress;
class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;

namespace tallowmere::editor {

// Fetches one remote picture the user has agreed to load: the host's every
// address is looked up and checked before each request (loopback, private,
// link-local and unique-local addresses are refused unless allowed), at most
// three redirects are followed, each checked in the same way, and the bytes
// are capped in size and time. Emits finished once and deletes itself.
class APP_EXPORT RemoteImageFetch : public QObject {
  Q_OBJECT
 public:
  struct Limits {
    qint64 maxBytes = 0;
    int timeoutMs = 0;
    bool allowLocalNetwork = false;
  };
  static constexpr int kMaxRedirects = 3;

  RemoteImageFetch(QNetworkAccessManager* network, const QUrl& url, const Limits& limits,
                   QObject* parent = nullptr);
  void start();

  // Whether an address is one a picture from someone else may never reach
  // unless the user allows the local network: loopback, private, shared,
  // link-local, unique-local, multicast or unspecified.
  static bool isLocalNetwork(const QHostAddress& address);

 signals:
  // bytes is empty when the fetch failed or was refused.
  void finished(const QByteArray& bytes);

 private:
  void request(const QUrl& url);
  void resolved(const QUrl& url, const QHostInfo& info);
  void get(const QUrl& url);
  void replyFinished(QNetworkReply* reply);
  void fail();
  void done(const QByteArray& bytes);

  QPointer<QNetworkAccessManager> network_;
  QUrl url_;
  Limits limits_;
  int redirects_ = 0;
  QByteArray bytes_;
  bool ended_ = false;
};

}  // namespace tallowmere::editor
