// A data folder copied elsewhere: entries still name the old place of their
// pictures, and each is found by its name in today's media folder, wherever
// a picture is read (the editor, the PDF export), without the text changing.
#include "app/editor/image_store.h"
#include "app/export/pdf_export.h"
#include "app/platform/media_folder.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

namespace tallowmere {
namespace {

using editor::ImageStore;
using testing::installFakeStandardFolders;
using testing::waitUntil;

TEST(MovedMediaTest, PicturesOfAMovedDataFolderAreFoundByName) {
  QTemporaryDir scratch;
  const QString before = scratch.filePath(QStringLiteral("before"));
  const QString after = scratch.filePath(QStringLiteral("after"));
  ASSERT_TRUE(QDir().mkpath(before + QStringLiteral("/media")));
  const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
  const QString stored = before + QStringLiteral("/media/") + name;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(stored, "PNG"));
  // Another picture of the old folder whose name is not the media form.
  ASSERT_TRUE(picture.save(before + QStringLiteral("/media/holiday.png"), "PNG"));
  ASSERT_TRUE(QDir().rename(before, after));
  installFakeStandardFolders(after);

  EXPECT_EQ(MediaFolder::locate(stored, MediaFolder::path()),
            after + QStringLiteral("/media/") + name);
  EXPECT_EQ(MediaFolder::locate(before + QStringLiteral("/media/holiday.png"), MediaFolder::path()),
            before + QStringLiteral("/media/holiday.png"));

  ImageStore& store = ImageStore::instance();
  ASSERT_TRUE(waitUntil([&] { return store.status(stored) != ImageStore::Status::Loading; }));
  EXPECT_EQ(store.status(stored), ImageStore::Status::Ready);
  EXPECT_EQ(store.naturalSize(stored), QSize(40, 30));

  exporting::JournalForExport journal;
  journal.title = "Moved";
  journal.mediaFolder = MediaFolder::path().toStdString();
  journal.entries = {{"Pictures", "2024-03-05T14:07:09.123",
                      R"([{"insert":{"image":")" + stored.toStdString() +
                          R"("}},{"insert":"\n"}])"}};
  const exporting::PdfResult pdf =
      exporting::writeJournalPdf(journal, scratch.filePath(QStringLiteral("moved.pdf")));
  EXPECT_EQ(pdf.missingImages, 0);
}

}  // namespace
}  // namespace tallowmere
