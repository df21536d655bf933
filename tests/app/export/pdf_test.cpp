/*
 * Writes journals with writeJournalPdf() and inspects the files with poppler's command line tools,
 * next to the counts of pages and missing images that the call returns. runTool() is the base for
 * reading text, page count and image list, and turns a failed tool into a test failure with empty
 * output. Each test works in a temporary folder of its own. The cases cover order of content,
 * pictures that must not be read, paging and image size, and the state of the target after a
 * cancelled or failed export.
 */
#include "app/export/pdf_export.h"
#include "support/app_test_support.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace tallowmere;
using namespace tallowmere::exporting;

namespace {

// Output of one of poppler's tools (scripts/deps.sh test installs them).
QString runTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  // waitForFinished() is false after a minute without an end, and also when the tool could not be
  // started.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The "-" sends the text to standard output, where runTool() collects it.
QString pdfText(const QString& path) { return runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}); }

int pdfPages(const QString& path) {
  const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                         .match(runTool(QStringLiteral("pdfinfo"), {path}));
  // No real page count is -1, so a missing "Pages:" line fails the comparison.
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Builds stored operations with one numbered line each: a count of 2 with "w" gives [{"insert":"w
// 1\n"},{"insert":"w 2\n"}]. The last comma is replaced by the closing bracket, so count must be
// at least 1; with 0 the opening bracket would be overwritten.
std::string lines(int count, const char* word) {
  std::string ops = "[";
  for (int i = 1; i <= count; ++i) {
    ops += R"({"insert":")" + std::string(word) + " " + std::to_string(i) + R"(\n"},)";
  }
  ops.back() = ']';
  return ops;
}

class PdfExportTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.path() + u'/' + name; }
  QTemporaryDir dir_;
};

TEST_F(PdfExportTest, SmallJournalHasItsTextOnOnePage) {
  JournalForExport journal;
  journal.title = "Summer Trip";
  journal.tags = "travel, sea";
  journal.tasks = {{"Pack the tent", false}, {"Book the ferry", true}};
  // The first entry holds stored operations, the second plain text that is no JSON; both have to
  // be printed.
  journal.entries = {
      {"Arrival", "2024-07-01T09:30:00.000",
       R"([{"insert":"We reached the "},{"insert":"island","attributes":{"bold":true}},{"insert":" at noon.\n"},)"
       R"({"insert":"Swim"},{"insert":"\n","attributes":{"list":"bullet"}},)"
       R"({"insert":{"image":"/no/such/photo.jpg"}},{"insert":"\n"}])"},
      {"Plain", "2024-07-02T10:00:00.000", "Written before the editor\nhad formatting."},
  };
  const QString file = path(QStringLiteral("trip.pdf"));
  const PdfResult result = writeJournalPdf(journal, file);
  EXPECT_EQ(result.pages, 1);
  // A picture that cannot be found does not stop the export: it is counted, and its path is
  // printed in its place.
  EXPECT_EQ(result.missingImages, 1);
  EXPECT_EQ(pdfPages(file), 1);
  // simplified() turns line breaks and runs of blanks into one blank, so a phrase is found
  // wherever the page wraps it.
  const QString text = pdfText(file).simplified();
  for (const char* expected :
       {"Summer Trip", "Tags: travel, sea", "Tasks", "Pack the tent", "Book the ferry", "Arrival",
        "2024-07-01 09:30", "We reached the island at noon.", "Swim", "Image not found: /no/such/photo.jpg",
        "Plain", "Written before the editor had formatting.", "Page 1 of 1"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  // The journal's order: title, tasks, then the entries oldest first.
  EXPECT_LT(text.indexOf(QStringLiteral("Book the ferry")), text.indexOf(QStringLiteral("Arrival")));
  EXPECT_LT(text.indexOf(QStringLiteral("Arrival")), text.indexOf(QStringLiteral("Plain")));
}

TEST_F(PdfExportTest, PicturesThatWouldHangOrExhaustAreNamedNotRead) {
  const QString pipe = path(QStringLiteral("pipe.png"));
  // Opening a named pipe for reading blocks until someone writes to it, and here nobody does. An
  // exporter that opened it would hang the test.
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  const QString huge = path(QStringLiteral("huge.bmp"));
  QFile hugeFile(huge);
  ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
  // At 30000 by 30000 pixels and four bytes each, decoding would take 3.6 GB.
  hugeFile.write(tallowmere::testing::bmpHeader(30000, 30000));
  hugeFile.close();
  // A sparse file past the size cap that starts like a picture.
  const QString sparse = path(QStringLiteral("sparse.png"));
  QFile sparseFile(sparse);
  ASSERT_TRUE(sparseFile.open(QIODevice::WriteOnly));
  sparseFile.write("\x89PNG");
  // Grows the file to 1 GiB without writing the data.
  ASSERT_TRUE(sparseFile.resize(1LL << 30));
  sparseFile.close();

  std::string content = "[";
  // /dev/zero joins the list as a source that never ends.
  for (const QString& source : {pipe, huge, sparse, QStringLiteral("/dev/zero")}) {
    content += R"({"insert":{"image":")" + source.toStdString() + R"("}},{"insert":"\n"},)";
  }
  content.back() = ']';
  JournalForExport journal;
  journal.title = "From a stranger";
  journal.entries = {{"Pictures", "2024-07-01T09:30:00.000", content}};
  const PdfResult result = writeJournalPdf(journal, path(QStringLiteral("stranger.pdf")));
  EXPECT_EQ(result.missingImages, 4);
  // Below 200 KiB there is no room for picture data of any size.
  EXPECT_LT(QFileInfo(path(QStringLiteral("stranger.pdf"))).size(), 200 * 1024);
}

TEST_F(PdfExportTest, LongJournalIsPagedWithNumbersAndImagesAtPrintSize) {
  const QString photo = path(QStringLiteral("photo.png"));
  QImage big(4000, 3000, QImage::Format_RGB32);
  big.fill(QColor(0x33, 0x66, 0x99));
  ASSERT_TRUE(big.save(photo));
  JournalForExport journal;
  journal.title = "Long";
  journal.entries = {{"First", "2024-01-01T00:00:00.000", lines(120, "line")},
                     {"Photo", "2024-01-02T00:00:00.000",
                      R"([{"insert":{"image":")" + photo.toStdString() + R"("}},{"insert":"\n"}])"}};
  const QString file = path(QStringLiteral("long.pdf"));
  const PdfResult result = writeJournalPdf(journal, file);
  ASSERT_GE(result.pages, 3);
  EXPECT_EQ(pdfPages(file), result.pages);
  // pdftotext ends each page with a form feed, so the last split part is empty and is dropped.
  const QStringList pages = pdfText(file).split(QChar(u'\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), result.pages);
  for (int i = 0; i < result.pages; ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(result.pages))) << i;
  }
  // Every line once, none cut between pages.
  const QString text = pages.join(QString());
  for (int i = 1; i <= 120; ++i) {
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\bline %1\\b").arg(i))), 1) << i;
  }
  // One image, put in at print resolution rather than whole.
  const QStringList images =
      runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(images.size(), 3);  // two header lines
  const QStringList columns = images[2].simplified().split(u' ');
  // 170 mm / 25.4 * 150 is about 1004 pixels, well below the 4000 of the source. The lower limit
  // shows that the picture is not shrunk further than that.
  EXPECT_LE(columns[3].toInt(), 1100);  // width: 170 mm at 150 dpi
  EXPECT_GT(columns[3].toInt(), 800);
}

TEST_F(PdfExportTest, NothingIsLeftUnderTheNameWhenCancelledOrFailing) {
  JournalForExport journal;
  journal.title = "J";
  journal.entries = {{"E", "2024-01-01T00:00:00.000", lines(200, "w")}};
  const QString file = path(QStringLiteral("out.pdf"));
  QFile existing(file);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("an older export");
  existing.close();
  // The callback answers whether to go on; once its first number reaches 500 it returns false, and
  // the export ends with an exception.
  EXPECT_THROW(writeJournalPdf(journal, file, [](int done, int) { return done < 500; }), ExportCancelled);
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("an older export"));
  existing.close();
  // Hidden files are listed too, so a partial file left beside the target would be noticed.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.pdf")});
  EXPECT_THROW(writeJournalPdf(journal, path(QStringLiteral("missing/folder/out.pdf"))), ExportError);
}

}  // namespace
