// Images named by http links: fetched in the background with a size cap and
// a timeout, never through another scheme.
#include "app/editor/image_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace tallowmere::editor {
namespace {

using testing::waitUntil;

// A one-connection HTTP server on 127.0.0.1: answers the first request with
// the given bytes, or holds the connection open without a word.
class TinyServer {
 public:
  explicit TinyServer(std::string response, bool silent = false)
      : response_(std::move(response)), silent_(silent) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      if (!silent_) {
        std::size_t sent = 0;
        while (sent < response_.size() && !stop_) {
          const ssize_t n =
              ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += std::size_t(n);
        }
      }
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::close(client);
    });
  }
  ~TinyServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  QString url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(QString::fromLatin1(path));
  }

 private:
  std::string response_;
  bool silent_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string httpResponse(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body.toStdString();
}

QByteArray png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class RemoteImageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ImageStore::instance().setFetchLimits(ImageStore::kMaxDownloadBytes,
                                          ImageStore::kFetchTimeoutMs);
  }
  ImageStore& store = ImageStore::instance();
};

TEST_F(RemoteImageTest, FetchedAndDecodedInTheBackground) {
  TinyServer server(httpResponse(png(64, 48)));
  const QString url = server.url("a.png");
  EXPECT_EQ(store.status(url), ImageStore::Status::Loading);
  ASSERT_TRUE(waitUntil([&] { return store.status(url) != ImageStore::Status::Loading; }));
  EXPECT_EQ(store.status(url), ImageStore::Status::Ready);
  EXPECT_EQ(store.naturalSize(url), QSize(64, 48));
  QImage image;
  EXPECT_TRUE(waitUntil([&] {
    image = store.image(url, QSize(32, 24));
    return !image.isNull();
  }));
  EXPECT_EQ(image.size(), QSize(32, 24));
}

TEST_F(RemoteImageTest, TooLargeOrTooSlowIsGivenUp) {
  store.setFetchLimits(4096, 300);
  TinyServer large(httpResponse(QByteArray(100000, 'x')));
  TinyServer silent("", true);
  const QString big = large.url("big.png");
  const QString slow = silent.url("slow.png");
  store.status(big);
  store.status(slow);
  EXPECT_TRUE(waitUntil([&] { return store.status(big) == ImageStore::Status::Unreadable; }));
  EXPECT_TRUE(waitUntil([&] { return store.status(slow) == ImageStore::Status::Unreadable; }));
}

TEST_F(RemoteImageTest, OtherSchemesAreNeverFetched) {
  for (const char* source :
       {"ftp://127.0.0.1/a.png", "file://server/a.png", "data:image/png;base64,AAAA",
        "javascript:alert(1)", "smb://host/share/a.png"}) {
    EXPECT_EQ(store.status(QString::fromLatin1(source)), ImageStore::Status::NotFetched) << source;
  }
}

}  // namespace
}  // namespace tallowmere::editor
