// Pictures named by web links: nothing is requested until the user says so,
// the local network is refused unless allowed, redirects are bounded, and the
// fetched bytes count against the cache until decoded.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/editor/image_store.h"
#include "app/editor/remote_image_fetch.h"
#include "app/shell/main.h"
#include "app/platform/app_folders.h"
#include "app/screens/editor/remote_images_bar.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::editor {
namespace {

using testing::waitUntil;

// An HTTP server on 127.0.0.1 that logs the path of every request and answers
// each with what the handler gives for it (nothing: holds the connection).
class LoggingServer {
 public:
  using Handler = std::function<std::string(const std::string& path)>;
  // The port is left at zero, so the system picks a free one and getsockname() reads it back. The
  // thread starts in the constructor's body, once the members that serve() and answer() use are
  // all built.
  explicit LoggingServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // The port comes back in network byte order and has to be swapped before it can go into a URL.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters. stop_ goes first, so that answers held open leave their loops; shutdown()
  // then wakes the blocked accept() on Linux, which ends serve(). The accepting thread must be
  // joined before connections_ is walked, because it is the one that appends to it.
  ~LoggingServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    for (std::thread& connection : connections_) connection.join();
  }
  // The path is filled in last, so a percent sign in it is not taken for a placeholder.
  QString url(const std::string& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromStdString(path));
  }
  // Returns a copy made under the lock, since connection threads may append while a test compares.
  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  void serve() {
    while (!stop_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      // One thread a connection: a connection held open stops no other.
      connections_.emplace_back([this, client] { answer(client); });
    }
  }

  // Takes the path from between the first two spaces of the request line. For "GET /a.png
  // HTTP/1.1", from is 4 and the next space is at 10, which leaves the six characters "/a.png".
  void answer(int client) {
    // Zeroed, and one byte longer than recv() may fill, so strcspn() finds an end whatever
    // arrives.
    char request[4096] = {};
    (void)::recv(client, request, sizeof request - 1, 0);
    const std::string line(request, std::strcspn(request, "\r\n"));
    // With no space in the line, npos + 1 wraps to 0 and the path comes out empty. A client that
    // connects and hangs up without a word is therefore logged too.
    const std::size_t from = line.find(' ') + 1;
    const std::string path = line.substr(from, line.find(' ', from) - from);
    {
      // Logged before the handler runs: a client that has its answer is sure to be in the log. The
      // lock is released first, so a slow handler holds up no other connection.
      std::lock_guard lock(mutex_);
      log_.push_back(path);
    }
    const std::string response = handler_(path);
    std::size_t sent = 0;
    while (sent < response.size() && !stop_) {
      // send() may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that hangs
      // up early, as one over its size limit may, into an error return instead of a SIGPIPE that
      // would end the test program.
      const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += std::size_t(n);
    }
    if (response.empty()) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(client);
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  // Set by the test's thread and read by the accepting and answering threads, so it has to be
  // atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;  // touched by the accepting thread only
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
};

// A real encoded picture, so that tests can follow it through decoding and check its natural size.
QByteArray png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::string ok(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body.toStdString();
}

// The targets passed in are bare paths, so the client has to resolve them against the address it
// asked.
std::string redirect(const std::string& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Answers /a.png with a picture, /hop<n> with a redirect to /hop<n-1> (the
// last to /a.png), /big with 100 KB and /silent with nothing.
std::string answer(const std::string& path) {
  if (path == "/a.png") return ok(png(64, 48));
  if (path.starts_with("/hop")) {
    // For /hop3 the number is 3, and the chain runs /hop2, /hop1, /a.png: n redirects, n + 1
    // requests.
    const int n = std::stoi(path.substr(4));
    return redirect(n <= 1 ? "/a.png" : "/hop" + std::to_string(n - 1));
  }
  if (path == "/big") return ok(QByteArray(100000, 'x'));
  return {};
}

// The image store is one object for the whole process, so consent, switches and limits set by one
// test would reach the next. They are put back before and after each test.
class RemoteImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    store.setFetchLimits(ImageStore::kMaxDownloadBytes, ImageStore::kFetchTimeoutMs);
  }
  void reset() {
    store.forgetRemoteConsent();
    store.setAlwaysLoadRemote(false);
    store.setAllowLocalNetwork(false);
  }
  // Waits for the end of loading, not for success: Blocked and Unreadable count as settled as
  // well, so callers check the status afterwards.
  bool settles(const QString& url) {
    return waitUntil([&] {
      const auto s = store.status(url);
      return s != ImageStore::Status::Loading;
    });
  }
  ImageStore& store = ImageStore::instance();
  LoggingServer server{answer};
};

TEST_F(RemoteImageTest, NothingIsRequestedUntilTheUserSaysSoAndLoopbackOnlyWhenAllowed) {
  const QString url = server.url("/a.png");
  EXPECT_EQ(store.status(url), ImageStore::Status::Blocked);
  // Gives a stray request time to reach the server before the log is found empty.
  QTest::qWait(300);
  EXPECT_TRUE(server.log().empty());

  // "Load remote images" for this entry: a loopback address is still refused.
  store.loadRemote({url});
  ASSERT_TRUE(settles(url));
  EXPECT_EQ(store.status(url), ImageStore::Status::Unreadable);
  EXPECT_TRUE(server.log().empty());

  // With the local network allowed it is fetched, once, and decoded.
  reset();
  store.setAllowLocalNetwork(true);
  EXPECT_EQ(store.status(url), ImageStore::Status::Blocked);
  // Decodes still running would change cachedBytes() after the baseline is taken.
  store.waitForDecodes();
  const qint64 before = store.cachedBytes();
  store.loadRemote({url});
  ASSERT_TRUE(settles(url));
  EXPECT_EQ(store.status(url), ImageStore::Status::Ready);
  EXPECT_EQ(store.naturalSize(url), QSize(64, 48));
  // One entry, although settles() may ask for the status many times.
  EXPECT_EQ(server.log(), std::vector<std::string>{"/a.png"});
  // Fetched but not drawn yet: the bytes are counted, and go when the entry
  // that showed them closes.
  EXPECT_GT(store.cachedBytes(), before);
  // Drops the undecoded bytes, so the total is back at the baseline before the picture is asked
  // for at a drawn size.
  store.releaseFetchedBytes({url});
  EXPECT_EQ(store.cachedBytes(), before);
  QImage image;
  EXPECT_TRUE(waitUntil([&] {
    image = store.image(url, QSize(32, 24));
    return !image.isNull();
  }));
  EXPECT_EQ(image.size(), QSize(32, 24));
  // The fetched bytes went once decoded: the cache holds the picture only.
  EXPECT_EQ(store.cachedBytes() - before, image.sizeInBytes());

  // "Always load remote images" fetches what no entry agreed to.
  const QString other = server.url("/hop1");
  EXPECT_EQ(store.status(other), ImageStore::Status::Blocked);
  // The switch also frees an address that was already reported as Blocked.
  store.setAlwaysLoadRemote(true);
  ASSERT_TRUE(settles(other));
  EXPECT_EQ(store.status(other), ImageStore::Status::Ready);
}

TEST_F(RemoteImageTest, TheBarAboveTheEntryNamesTheHostAndLoadsOnlyWhenAsked) {
  // Written before the bar is built. The test does not call setAllowLocalNetwork() itself, so the
  // load from loopback further down depends on this setting.
  AppFolders::settings()->setValue(QString::fromLatin1(RemoteImagesBar::kLocalNetworkKey), true);
  const std::string picture = server.url("/a.png").toStdString();
  // The same picture twice: the bar speaks of one picture, and one request is expected for both.
  const std::string stored = R"([{"insert":"Look: "},{"insert":{"image":")" + picture +
                             R"("}},{"insert":{"image":")" + picture + R"("}},{"insert":"\n"}])";
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  auto* controller =
      new EditorController(content::Document::fromJson(content::readJson(stored)), page);
  auto* view = new EditorView(controller, page);
  auto* bar = new RemoteImagesBar(view, page);
  layout->addWidget(bar);
  layout->addWidget(view);
  MyApp app(page);
  app.resize(800, 600);
  app.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->findChild<QLabel*>()->text(),
            QStringLiteral("A picture in this entry is on 127.0.0.1 and is not loaded."));
  // The host name comes from the entry's content, so it must not be read as markup.
  EXPECT_EQ(bar->findChild<QLabel*>()->textFormat(), Qt::PlainText);
  QTest::qWait(300);
  EXPECT_TRUE(server.log().empty());

  // At the keyboard: the button takes the focus and Space presses it.
  bar->loadButton()->setFocus();
  QTest::keyClick(bar->loadButton(), Qt::Key_Space);
  ASSERT_TRUE(settles(server.url("/a.png")));
  EXPECT_EQ(store.status(server.url("/a.png")), ImageStore::Status::Ready);
  EXPECT_EQ(server.log(), std::vector<std::string>{"/a.png"});
  EXPECT_FALSE(bar->isVisible());
  // Loading once must not turn into a lasting choice.
  EXPECT_FALSE(AppFolders::settings()->value(QString::fromLatin1(RemoteImagesBar::kAlwaysLoadKey)).toBool());

  // "Always load remote images" is remembered.
  bar->alwaysBox()->setChecked(true);
  EXPECT_TRUE(AppFolders::settings()->value(QString::fromLatin1(RemoteImagesBar::kAlwaysLoadKey)).toBool());
  EXPECT_TRUE(store.alwaysLoadRemote());
  // TearDown() resets the store but not the saved settings, so the keys are removed here.
  AppFolders::settings()->remove(QString::fromLatin1(RemoteImagesBar::kAlwaysLoadKey));
  AppFolders::settings()->remove(QString::fromLatin1(RemoteImagesBar::kLocalNetworkKey));
}

TEST_F(RemoteImageTest, RedirectsAreBoundedAndSizeAndTimeAreCapped) {
  store.setAllowLocalNetwork(true);
  store.setAlwaysLoadRemote(true);
  // At most 4096 bytes and 300 ms, so that /big with 100000 bytes and /silent fail quickly.
  store.setFetchLimits(4096, 300);
  const QString three = server.url("/hop3");
  const QString four = server.url("/hop4");
  const QString big = server.url("/big");
  const QString silent = server.url("/silent");
  // With loading switched on, asking for the status starts the fetch. All four start before the
  // first wait, so their time limits run side by side.
  for (const QString& url : {three, four, big, silent}) store.status(url);
  for (const QString& url : {three, four, big, silent}) ASSERT_TRUE(settles(url));
  // Three redirects pass and four do not, which pins the bound from both sides.
  EXPECT_EQ(store.status(three), ImageStore::Status::Ready);
  EXPECT_EQ(store.status(four), ImageStore::Status::Unreadable);
  EXPECT_EQ(store.status(big), ImageStore::Status::Unreadable);
  EXPECT_EQ(store.status(silent), ImageStore::Status::Unreadable);
}

TEST_F(RemoteImageTest, LocalNetworkAddressesAreKnown) {
  for (const char* address : {"127.0.0.1", "127.8.9.10", "10.1.2.3", "172.16.0.1", "172.31.255.1",
                              "192.168.1.1", "169.254.169.254", "100.64.0.1", "0.0.0.0",
                              "::1", "::", "fe80::1", "fc00::1", "fd12:3456::1",
                              "::ffff:127.0.0.1", "::ffff:192.168.0.1", "224.0.0.1"}) {
    EXPECT_TRUE(RemoteImageFetch::isLocalNetwork(QHostAddress(QString::fromLatin1(address))))
        << address;
  }
  for (const char* address : {"93.184.216.34", "172.32.0.1", "8.8.8.8", "2606:4700::1111",
                              "::ffff:93.184.216.34"}) {
    EXPECT_FALSE(RemoteImageFetch::isLocalNetwork(QHostAddress(QString::fromLatin1(address))))
        << address;
  }
}

TEST_F(RemoteImageTest, OtherSchemesAreNeverFetched) {
  // Even with consent given for everything, these answer NotFetched, not Blocked: no choice of the
  // user applies to them.
  store.setAlwaysLoadRemote(true);
  for (const char* source :
       {"ftp://127.0.0.1/a.png", "file://server/a.png", "data:image/png;base64,AAAA",
        "javascript:alert(1)", "smb://host/share/a.png"}) {
    EXPECT_EQ(store.status(QString::fromLatin1(source)), ImageStore::Status::NotFetched) << source;
  }
}

}  // namespace
}  // namespace tallowmere::editor
