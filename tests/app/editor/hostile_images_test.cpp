// Pictures named by an entry from someone else: a header that claims a huge
// size, a size in the text that would make a line miles high, a FIFO or a
// device named as a picture. Each ends in a bounded outcome while the window
// keeps answering.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/editor/image_limits.h"
#include "app/editor/image_store.h"
#include "app/shell/main.h"
#include "support/app_test_support.h"
#include "support/image_fixtures.h"
#include "support/ui_watchdog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tallowmere::editor {
namespace {

using testing::bmpHeader;
using testing::UiWatchdog;
using testing::waitUntil;

class HostileImagesTest : public ::testing::Test {
 protected:
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString fifo(const char* name) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    EXPECT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    return path;
  }
  QString small(const char* name) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QTemporaryDir dir_;
  ImageStore& store_ = ImageStore::instance();
};

TEST_F(HostileImagesTest, EveryPictureThatWouldHangOrExhaustIsRefusedAtOnce) {
  const QString link = dir_.filePath(QStringLiteral("link-to-fifo.png"));
  const QString pipe = fifo("pipe.png");
  ASSERT_EQ(::symlink(pipe.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
  const struct {
    const char* what;
    QString source;
  } cases[] = {
      {"1 x 20,000,000 px header", write("tall.bmp", bmpHeader(1, 20'000'000))},
      {"30000 x 30000 px header", write("huge.bmp", bmpHeader(30000, 30000))},
      {"16385 px wide", write("wide.bmp", bmpHeader(16385, 1))},
      {"a FIFO", pipe},
      {"a link to a FIFO", link},
      {"a device", QStringLiteral("/dev/zero")},
      {"a folder", dir_.path()},
  };
  for (const auto& c : cases) {
    store_.status(c.source);
  }
  for (const auto& c : cases) {
    EXPECT_TRUE(waitUntil([&] { return store_.status(c.source) == ImageStore::Status::Unreadable; },
                          3000))
        << c.what;
  }
  // The bounds themselves: 16384 on a side and 50 megapixels.
  EXPECT_TRUE(ImageLimits::fits(QSize(16384, 3000)));
  EXPECT_FALSE(ImageLimits::fits(QSize(16384, 3100)));
  EXPECT_FALSE(ImageLimits::fits(QSize(0, 10)));
  // A picture of a fitting size still shows.
  const QString fine = small("fine.png");
  EXPECT_TRUE(waitUntil([&] { return store_.status(fine) == ImageStore::Status::Ready; }));
}

TEST_F(HostileImagesTest, AnEntryOfHostilePicturesOpensWithoutStallingTheWindow) {
  const QString tiny = small("tiny.png");
  const std::string entry =
      R"([{"insert":{"image":")" + write("tall.bmp", bmpHeader(1, 20'000'000)).toStdString() +
      R"("}},{"insert":{"image":")" + fifo("pipe.png").toStdString() +
      R"("}},{"insert":{"image":")" + tiny.toStdString() +
      R"("},"attributes":{"style":"width:4px;height:20000000px"}},{"insert":{"video":")" +
      tiny.toStdString() + R"("},"attributes":{"style":"width:20000000px;height:20000000px"}},)" +
      R"({"insert":"\n"}])";
  // The window is up with an empty entry first: what is measured is the
  // hostile entry alone, not the window's first showing.
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  auto* blank = new EditorView(
      new EditorController(content::Document::fromJson(content::readJson(R"([{"insert":"\n"}])")),
                           page),
      page);
  layout->addWidget(blank);
  MyApp app(page);
  app.resize(800, 600);
  app.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
  QTest::qWait(100);

  UiWatchdog watch;
  auto* controller = new EditorController(
      content::Document::fromJson(content::readJson(entry)), page);
  auto* view = new EditorView(controller, page);
  delete blank;
  layout->addWidget(view);
  ASSERT_TRUE(waitUntil([&] {
    view->viewport()->repaint();
    return store_.status(tiny) == ImageStore::Status::Ready && view->embedRect(2).height() > 8;
  }));
  QTest::qWait(200);  // the relayout after the sizes arrive
  view->viewport()->repaint();
  for (int position = 0; position < 4; ++position) {
    EXPECT_LE(view->embedRect(position).height(), ImageLimits::kMaxSide) << position;
  }
  EXPECT_LT(watch.largestGapMs(), 100);
  // The text keeps what it said.
  EXPECT_NE(controller->serialize().find("20000000"), std::string::npos);
}

}  // namespace
}  // namespace tallowmere::editor
