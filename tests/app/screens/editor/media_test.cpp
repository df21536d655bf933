/*
 * Checks how images get into an entry, from the media bar's button or from the clipboard: a copy
 * is stored in the media folder under a generated name, and the document gets an image that points
 * to that copy. addImage() queues the answer of the fake file dialog, clicks the button and waits
 * for an insertion or a message. The tests then compare the files on disk with the serialized
 * document, for success, failure and cancelling alike.
 */
#include "editor_fixture.h"

#include "app/platform/media_files.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class MediaBarTest : public EditorFixture {
 protected:
  // The default bytes are no decodable image; the tests that add files compare bytes and never
  // need the picture itself.
  QString makeFile(const QString& name,
                   const QByteArray& bytes = QByteArrayLiteral("\x89PNG fake")) {
    const QString path = sources_.path() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Hidden files are listed as well, so a leftover with a leading dot would be noticed. A missing
  // folder gives an empty list.
  QStringList mediaFiles() const {
    return QDir(mediaFolder()).entryList(QDir::Files | QDir::Hidden);
  }

  // Clicks the media bar's "Image" and waits until it has finished.
  void addImage(EntryEditorScreen* page, std::optional<QString> chosen) {
    // The answer has to be queued before the click opens the dialog; nullopt stands for
    // cancelling.
    dialogs_->nextOpen.push_back(chosen);
    bool inserted = false;
    QObject::connect(page, &EntryEditorScreen::mediaInserted, page,
                     [&inserted] { inserted = true; });
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("mediaImageButton")),
                      Qt::LeftButton);
    // Cancelling gives neither an insertion nor a message, so that case waits for the whole time
    // limit. A message still visible from an earlier call would end the wait at once, so it has to
    // be hidden between calls.
    waitUntil([&] { return inserted || !message().isEmpty(); }, 3000);
  }

  QTemporaryDir sources_;
};

TEST_F(MediaBarTest, CopiesUnderAUuidNameKeepingTheExtension) {
  // Matches a random (version 4) UUID in lowercase. The pattern is open at the end because the
  // extension follows.
  const QRegularExpression uuid(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  // The extension keeps its case and is only the part after the last dot. A name with no dot, or
  // with just a leading one as in ".hidden", gets ".png".
  struct Case {
    const char* source;
    const char* extension;
  };
  for (const Case& c : {Case{"Photo.JPG", ".JPG"}, Case{"scan", ".png"}, Case{".hidden", ".png"},
                        Case{"a.b.webp", ".webp"}}) {
    SCOPED_TRACE(c.source);
    // Copies from the case before would break the check for exactly one file.
    QDir(mediaFolder()).removeRecursively();
    EntryEditorScreen* page = open();
    const QString source = makeFile(QString::fromLatin1(c.source));
    addImage(page, source);
    const QStringList files = mediaFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(uuid.match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QString::fromLatin1(c.extension)));
    // A UUID with hyphens has 36 characters, so "Photo.JPG" gives a name of 36 + 4 = 40.
    EXPECT_EQ(files[0].size(), 36 + static_cast<int>(strlen(c.extension)));
    EXPECT_TRUE(QFile::exists(source));  // copied, not moved
    QFile copy(mediaFolder() + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArrayLiteral("\x89PNG fake"));
  }
}

TEST_F(MediaBarTest, InsertsAtTheCursorWithALineBreakAfter) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"abcd\n"}])"), QStringLiteral("T"));
  page->controller()->setSelection(2, 2);
  addImage(page, makeFile(QStringLiteral("p.png")));
  const QString target = mediaFolder() + QLatin1Char('/') + mediaFiles().value(0);
  const std::string expected = R"([{"insert":"ab"},{"insert":{"image":")" + target.toStdString() +
                               R"("}},{"insert":"\ncd\n"}])";
  EXPECT_EQ(page->controller()->serialize(), expected);
  // The image counts as one character: placed at offset 2, it is followed by the line break at 3,
  // which leaves the cursor at 4, just before "cd".
  EXPECT_EQ(page->controller()->baseOffset(), 4);
  EXPECT_EQ(page->controller()->extentOffset(), 4);
}

TEST_F(MediaBarTest, CursorAtTheEndGoesBeforeTheFinalLineBreak) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"ab\n"}])"), QStringLiteral("T"));
  // 999 lies far past the end of "ab\n". The image must still go before the last line break, so
  // the result ends in two: the one added after the image and the document's own.
  page->controller()->setSelection(999, 999);
  addImage(page, makeFile(QStringLiteral("p.png")));
  const QString target = mediaFolder() + QLatin1Char('/') + mediaFiles().value(0);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"ab"},{"insert":{"image":")" +
                                                 target.toStdString() +
                                                 R"("}},{"insert":"\n\n"}])");
}

TEST_F(MediaBarTest, FailuresInsertNothingAndLeaveNoFile) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"ab\n"}])"), QStringLiteral("T"));
  const std::string before = page->controller()->serialize();

  // The chosen file has gone by the time it is copied.
  const QString gone = makeFile(QStringLiteral("gone.png"));
  QFile::remove(gone);
  addImage(page, gone);
  EXPECT_EQ(message(), QStringLiteral("Failed to add media"));
  EXPECT_EQ(page->controller()->serialize(), before);
  EXPECT_TRUE(mediaFiles().isEmpty());

  // The media folder cannot be created: a file stands where it should be.
  app_->messageBar()->hide();
  QDir(mediaFolder()).removeRecursively();
  QFile blocker(mediaFolder());
  // Opening for writing creates an empty file at the folder's path, which keeps a folder from
  // being made there.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  addImage(page, makeFile(QStringLiteral("ok.png")));
  EXPECT_EQ(message(), QStringLiteral("Failed to add media"));
  EXPECT_EQ(page->controller()->serialize(), before);
}

TEST_F(MediaBarTest, CancellingTheDialogDoesNothing) {
  EntryEditorScreen* page = open();
  addImage(page, std::nullopt);
  EXPECT_TRUE(message().isEmpty());
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"\n"}])");
  // The media folder is created only once there is something to store, so cancelling must not
  // leave an empty one behind.
  EXPECT_FALSE(QDir(mediaFolder()).exists());
}

TEST_F(MediaBarTest, APastedImageIsStoredAsPngAndInserted) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"ab\n"}])"), QStringLiteral("T"));
  QImage image(20, 10, QImage::Format_ARGB32);
  // The half-transparent colour shows that the alpha channel survives storing.
  image.fill(QColor(200, 30, 30, 128));
  QApplication::clipboard()->setImage(image);
  page->controller()->setSelection(1, 1);
  bool inserted = false;
  QObject::connect(page, &EntryEditorScreen::mediaInserted, page, [&inserted] { inserted = true; });
  page->editorView()->paste();
  ASSERT_TRUE(waitUntil([&inserted] { return inserted; }));
  const QStringList files = mediaFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].endsWith(QStringLiteral(".png")));
  EXPECT_EQ(files[0].size(), 40);
  const QString path = mediaFolder() + QLatin1Char('/') + files[0];
  // A loaded PNG may come in another pixel format, so it is converted before the comparison. PNG
  // is lossless, so the pixels must be equal.
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), image);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"a"},{"insert":{"image":")" +
                                                 path.toStdString() + R"("}},{"insert":"\nb\n"}])");
}

TEST_F(MediaBarTest, LargeFilesAreCopiedWhole) {
  // The extra 17 bytes give a size that is no multiple of a power-of-two block, so copying in such
  // blocks ends with a short one that must not be dropped.
  QByteArray big(5 * 1024 * 1024 + 17, Qt::Uninitialized);
  // As 31 is odd, the bytes run through all 256 values before repeating, which makes misplaced
  // data likely to show.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  EntryEditorScreen* page = open();
  addImage(page, makeFile(QStringLiteral("big.jpeg"), big));
  const QStringList files = mediaFiles();
  ASSERT_EQ(files.size(), 1);
  QFile copy(mediaFolder() + QLatin1Char('/') + files[0]);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), big);
}

}  // namespace
