/*
 * Downloads one picture in checked steps: request() judges the scheme and host, resolved() judges
 * the addresses a name stands for, and get() makes the request and collects the body in bytes_.
 * replyFinished() sends a redirect back to request(), so it passes the same checks as the first
 * link. Every outcome ends in done(), with empty bytes for failure.
 */
#include "app/editor/remote_image_fetch.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tallowmere::editor {

namespace {

bool isWebScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

RemoteImageFetch::RemoteImageFetch(QNetworkAccessManager* network, const QUrl& url,
                                   const Limits& limits, QObject* parent)
    : QObject(parent), network_(network), url_(url), limits_(limits) {}

// Connect to finished before calling this: a refused link emits it from inside the call.
void RemoteImageFetch::start() { request(url_); }

bool RemoteImageFetch::isLocalNetwork(const QHostAddress& given) {
  QHostAddress address = given;
  bool mapped = false;
  const quint32 v4 = given.toIPv4Address(&mapped);
  // An IPv4 address wrapped in IPv6 is unwrapped, so that the IPv4 ranges below apply to it too.
  if (mapped) address = QHostAddress(v4);
  // A null address counts as local, so one that cannot be judged is refused.
  if (address.isNull() || address.isLoopback() || address.isLinkLocal() ||
      address.isSiteLocal() || address.isUniqueLocalUnicast() || address.isMulticast() ||
      address.isBroadcast() || address == QHostAddress::AnyIPv4 ||
      address == QHostAddress::AnyIPv6) {
    return true;
  }
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    static const std::pair<QHostAddress, int> kRanges[] = {
        QHostAddress::parseSubnet(QStringLiteral("0.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("100.64.0.0/10")),
        QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("198.18.0.0/15")),
        QHostAddress::parseSubnet(QStringLiteral("240.0.0.0/4")),
    };
    for (const auto& range : kRanges) {
      if (address.isInSubnet(range)) return true;
    }
  }
  return false;
}

void RemoteImageFetch::request(const QUrl& url) {
  if (!isWebScheme(url) || url.host().isEmpty()) return fail();
  if (limits_.allowLocalNetwork) return get(url);
  // A host written as an address needs no lookup and is judged directly.
  const QHostAddress literal(url.host());
  if (!literal.isNull()) {
    if (isLocalNetwork(literal)) return fail();
    return get(url);
  }
  QHostInfo::lookupHost(url.host(), this,
                        [this, url](const QHostInfo& info) { resolved(url, info); });
}

void RemoteImageFetch::resolved(const QUrl& url, const QHostInfo& info) {
  const QList<QHostAddress> addresses = info.addresses();
  if (info.error() != QHostInfo::NoError || addresses.isEmpty()) return fail();
  // Every address: the connection may be made to any of them.
  for (const QHostAddress& address : addresses) {
    if (isLocalNetwork(address)) return fail();
  }
  get(url);
}

void RemoteImageFetch::get(const QUrl& url) {
  // The manager may have been destroyed during the lookup.
  if (!network_) return fail();
  QNetworkRequest request(url);
  // Limits the time without progress; with 15000 ms the timer at the end of this method cuts the
  // reply off at 30000 ms whatever its progress.
  request.setTransferTimeout(limits_.timeoutMs);
  // Redirects are followed here, one checked step at a time.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  reply->setParent(this);
  // Keeps the body of a redirect out of the next reply's bytes.
  bytes_.clear();
  const qint64 cap = limits_.maxBytes;
  // Checks both the announced and the received size, since the length header may be absent, which
  // reads as 0, or wrong.
  const auto tooLarge = [this, reply, cap] {
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return announced > cap || bytes_.size() > cap;
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, tooLarge] {
    // abort() makes the reply emit finished, whose handler below then reports the failure.
    if (tooLarge()) return reply->abort();
    // One buffer of the announced size rather than a trail of larger ones.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0) bytes_.reserve(announced);
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply, tooLarge, cap] {
    // One byte beyond the cap is enough to detect excess: with a cap of 100 and 90 bytes held, at
    // most 11 are read, and 101 is too large.
    bytes_.append(reply->read(cap + 1 - bytes_.size()));
    if (tooLarge()) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, tooLarge, cap] {
    if (reply->error() == QNetworkReply::NoError && !tooLarge()) {
      // Takes what arrived since the last readyRead, before the size is checked once more.
      bytes_.append(reply->read(cap + 1 - bytes_.size()));
    }
    if (tooLarge()) {
      reply->deleteLater();
      return fail();
    }
    replyFinished(reply);
  });
  // A hard stop as well as the transfer timeout: a server that trickles a
  // byte at a time never lets the latter fire.
  QTimer::singleShot(limits_.timeoutMs * 2, reply, [reply] { reply->abort(); });
}

void RemoteImageFetch::replyFinished(QNetworkReply* reply) {
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (status >= 300 && status < 400 && target.isValid()) {
    // Three redirects are followed; the fourth raises the count to 4 and fails.
    if (++redirects_ > kMaxRedirects) return fail();
    // The target may be relative, so it is resolved against the address just fetched.
    return request(reply->url().resolved(target));
  }
  // An empty body has to fail too, because empty bytes are how listeners recognise failure.
  if (reply->error() != QNetworkReply::NoError || bytes_.isEmpty()) return fail();
  done(bytes_);
}

void RemoteImageFetch::fail() { done({}); }

void RemoteImageFetch::done(const QByteArray& bytes) {
  // Several paths can end the same job; the first one wins and finished is emitted once.
  if (ended_) return;
  ended_ = true;
  emit finished(bytes);
  // Deferred, because this can run inside start() or a slot of the job's own reply.
  deleteLater();
}

}  // namespace tallowmere::editor
