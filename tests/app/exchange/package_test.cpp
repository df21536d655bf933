// Journal packages: a journal with its pictures and videos in one ZIP file,
// and the import that takes it in whole or not at all.
#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/export/export_images.h"
#include "app/package/journal_package_exports.h"
#include "app/package/journal_package_imports.h"
#include "app/package/package_import.h"
#include "app/package/package_writer.h"
#include "app/shell/main.h"
#include "app/platform/media_folder.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/options_menu.h"
#include "core/content/stored_content.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <iostream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace tallowmere {
namespace {

using namespace tallowmere::testing;
using package::PackageLimits;

// An unreadable file gives the same empty array as an empty one, so a comparison with expected
// bytes fails instead of stopping the test.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The extension is passed with its dot. The random UUID keeps names from clashing within a test.
QString mediaName(const QString& extension) {
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

// Every file under a folder, hidden ones included, with its bytes.
QMap<QString, QByteArray> contentsOf(const QString& folder) {
  // Keyed by relative path, so two snapshots are equal only if names, bytes and subfolders all
  // agree.
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Folders are recorded too, with a marker for content, so that an empty staging folder left
    // behind changes the snapshot.
    files.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? "dir" : readAll(path));
  }
  return files;
}

// A member for a hand-made package: its bytes, or raw bytes with the sizes
// and CRC the table is to claim.
struct Member {
  QString name;
  QByteArray bytes;
  // Raw bytes go in as they are, so the claimed size and CRC can contradict them. For other
  // members the ZIP library works out both values itself.
  bool raw = false;
  quint64 claimedSize = 0;
  quint32 claimedCrc = 0;
  bool link = false;
};

// A failed ASSERT returns from this helper only. A caller that must not go on has to check
// HasFatalFailure itself.
void makeZip(const QString& path, const QList<Member>& members) {
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const Member& m : members) {
    QuaZipFile out(&zip);
    QuaZipNewInfo info(m.name);
    // The upper 16 bits of the external attributes carry the Unix mode. S_IFLNK marks the member
    // as a symbolic link, and its bytes are then the link's target.
    if (m.link) info.externalAttr = quint32(S_IFLNK | 0777) << 16;
    if (m.raw) info.uncompressedSize = m.claimedSize;
    // Method 0 stores without compressing, so the packed size is exactly the number of bytes
    // given. The size and ratio cases depend on that.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly, info, nullptr, m.claimedCrc, 0, 0, m.raw));
    out.write(m.bytes);
    out.close();
  }
  zip.close();
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake folders must be in place before MediaFolder::path() is asked, so that media_ lies
    // inside the scratch folder.
    folders_ = installFakeStandardFolders(db_.folder() + QStringLiteral("/here"));
    media_ = MediaFolder::path();
    ASSERT_TRUE(QDir().mkpath(media_));
  }

  // A journal with three pictures (one named by a file URI), a video, a web
  // picture and a picture from outside the media folder.
  void addJournalWithPictures() {
    // Makes a one-colour image in the media folder and returns its path. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const auto picture = [this](QColor colour, const char* format, const QString& extension) {
      const QString path = media_ + u'/' + mediaName(extension);
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(colour);
      EXPECT_TRUE(image.save(path, format));
      return path;
    };
    const QString red = picture(Qt::red, "PNG", QStringLiteral(".png"));
    const QString green = picture(Qt::green, "JPEG", QStringLiteral(".jpg"));
    // The upper-case extension is deliberate: the import has to bring this file back as well.
    const QString blue = picture(Qt::blue, "PNG", QStringLiteral(".PNG"));
    const QString video = media_ + u'/' + mediaName(QStringLiteral(".mp4"));
    QFile clip(video);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    // Filler bytes, not a playable clip. At 300,000 bytes it is larger than the 100,000-byte file
    // limit that the full-disk test sets.
    clip.write(QByteArray(300'000, 'v'));
    clip.close();
    outside_ = db_.folder() + QStringLiteral("/elsewhere/private.png");
    QDir().mkpath(QFileInfo(outside_).path());
    QImage(8, 8, QImage::Format_RGB32).save(outside_, "PNG");
    // Only the four media folder files are kept for comparison; the outside picture is not among
    // them.
    originals_ = {readAll(red), readAll(green), readAll(blue), readAll(video)};
    const auto embed = [](const char* key, const QString& path) {
      return QStringLiteral(R"({"insert":{"%1":"%2"}})").arg(QLatin1String(key), path).toStdString();
    };
    // The red picture is used in the first and the third entry, so five embeds point at four
    // different media files. The third entry also names a web address and the outside file,
    // neither of which lies in the media folder.
    contents_ = {
        "[" + embed("image", red) + R"(,{"insert":"Red and green\n"},)" + embed("image", green) + "]",
        "[" + embed("image", QStringLiteral("file://") + blue) + R"(,{"insert":"\n"},)" +
            embed("video", video) + R"(,{"insert":"\n"}])",
        "[" + embed("image", QStringLiteral("https://example.net/web.png")) + "," +
            embed("image", outside_) + "," + embed("image", red) + R"(,{"insert":"Again\n"}])",
    };
    db_.sync([this](data::Database& d) {
      const int64_t id = data::insertJournal(
          d, {{"game_title", "Holiday"}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", "trips"}});
      // The titles run from Day 0 to Day 2, which lets the round-trip test sort imported entries
      // back into the order of contents_.
      for (std::size_t i = 0; i < contents_.size(); ++i) {
        data::insertEntry(d, {{"journal_id", id}, {"title", "Day " + std::to_string(i)},
                              {"content", contents_[i]},
                              {"created_at", "2024-01-0" + std::to_string(i + 1) + "T11:00:00.000"}});
      }
      return id;
    });
  }

  package::PackageSummary writePackage(const QString& path, bool includeOutside = false) {
    // Takes the first journal in the store, so there must be at least one. The document is read in
    // the store call, and the package is written after it from that text.
    const std::string document = db_.sync([](data::Database& d) {
      return data::exportJournal(d, data::getAllJournals(d).front());
    });
    return package::writeJournalPackage(
        path, document, media_,
        exporting::ExportImages(media_, includeOutside).fileGate(PackageLimits{}.maxMemberBytes),
        [](int, int) { return true; });
  }

  // Imports as the program does: unpacked off the store, then committed on it.
  QString importPackage(const QString& path, const PackageLimits& limits = {}) {
    // Returns an empty string on success and the reason otherwise. Staging reports a failure by
    // throwing, the commit through its outcome, and both end up as the same kind of text. The
    // lambda holds its own copy of staged, so it does not depend on this frame's variable.
    try {
      const package::StagedPackage staged =
          package::stagePackage(path, media_, [](qint64, qint64) { return true; }, limits);
      auto done = DatabaseHelper::instance().run([staged, this](data::Database& d) {
        package::commitPackage(d, staged, media_);
      });
      const Outcome<void> outcome = outcomeOf(done);
      return outcome.ok() ? QString() : outcome.error;
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
  }

  // Gathers the entries of all journals into one list. Callers that care about order sort it
  // themselves.
  data::Records entries() {
    return db_.sync([](data::Database& d) {
      data::Records all;
      for (const data::Record& j : data::getAllJournals(d)) {
        for (data::Record& e : data::getEntriesForJournal(d, j["id"].get<int64_t>())) all.push_back(e);
      }
      return all;
    });
  }
  std::size_t journalCount() {
    return db_.sync([](data::Database& d) { return data::getAllJournals(d).size(); });
  }

  ScratchDatabase db_;
  FakeStandardFolders* folders_ = nullptr;
  QString media_;
  QString outside_;
  QList<QByteArray> originals_;
  std::vector<std::string> contents_;
};

TEST_F(PackageTest, ARoundTripKeepsEveryPictureAndEveryEntrysTextAndSharesRepeatedFiles) {
  addJournalWithPictures();
  const QString path = db_.folder() + QStringLiteral("/Holiday.tallowmere");
  const package::PackageSummary summary = writePackage(path);
  // Red counts once although two entries use it: red, green, blue and the video make 4. The web
  // picture appears in none of the three counts.
  EXPECT_EQ(summary.files, 4);
  EXPECT_EQ(summary.leftOut, 1);  // the picture from elsewhere, not agreed to
  EXPECT_EQ(summary.missing, 0);
  // Temporary files have names starting with a dot, so the Hidden filter is needed to see them at
  // all.
  EXPECT_TRUE(QDir(db_.folder()).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden).isEmpty());
  {
    // journal.json is today's exchange document, byte for byte.
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    ASSERT_TRUE(zip.setCurrentFile(QStringLiteral("journal.json")));
    QuaZipFile document(&zip);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const std::string expected = db_.sync([](data::Database& d) {
      return data::exportJournal(d, data::getAllJournals(d).front());
    });
    EXPECT_EQ(document.readAll().toStdString(), expected);
    // journal.json and the four media files.
    EXPECT_EQ(zip.getEntriesCount(), 5);
  }

  // On another computer: a fresh store and media folder.
  ScratchDatabase other;
  // Importing follows the new location only because media_ is fetched again after the switch. The
  // helpers pass media_ along and do not ask for the folder themselves.
  folders_->documents = other.folder() + QStringLiteral("/there");
  media_ = MediaFolder::path();
  ASSERT_EQ(importPackage(path), QString());
  data::Records imported = entries();
  // The three entries are the imported ones alone. The helpers still go through db_, but they now
  // see the fresh store; with the original journal included there would be six.
  ASSERT_EQ(imported.size(), 3u);
  // Sorted by title so that imported[i] lines up with contents_[i], whatever order the store
  // returns.
  std::sort(imported.begin(), imported.end(),
            [](const data::Record& a, const data::Record& b) { return a["title"] < b["title"]; });
  QList<QByteArray> found;
  for (std::size_t i = 0; i < imported.size(); ++i) {
    const std::string content = imported[i]["content"].get<std::string>();
    // The same text, with the embeds pointing into this media folder.
    EXPECT_EQ(content::plainTextFromContent(content), content::plainTextFromContent(contents_[i]));
    const content::Document document = content::loadDocument(content).document;
    for (const content::Operation& op : document.operations()) {
      if (!op.isEmbed()) continue;
      // An embed is an object with a single key, image or video, and its value is the path or
      // address.
      const std::string where = op.embed().begin().value().get<std::string>();
      // Web addresses stay as they were, and so does the path of the outside picture, which was
      // left out of the package.
      if (where.starts_with("https:") || where == outside_.toStdString()) continue;
      // This also covers the blue picture: it was written as a file URI and has to come back as a
      // plain path in the new folder.
      ASSERT_TRUE(where.starts_with(media_.toStdString() + "/")) << where;
      found << readAll(QString::fromStdString(where));
    }
  }
  // Compares bytes and not names, so the import may name its files as it likes.
  for (const QByteArray& original : originals_) EXPECT_TRUE(found.contains(original));
  EXPECT_TRUE(imported[2]["content"].get<std::string>().find("https://example.net/web.png") !=
              std::string::npos);

  // Twice: two journals, the same four files.
  const QMap<QString, QByteArray> once = contentsOf(media_);
  // Exactly four also means that no staging folder or temporary file is left in the media folder.
  EXPECT_EQ(once.size(), 4);
  ASSERT_EQ(importPackage(path), QString());
  EXPECT_EQ(journalCount(), 2u);
  // The same names and bytes as after the first import: the second journal refers to the files
  // already there.
  EXPECT_EQ(contentsOf(media_), once);
}

TEST_F(PackageTest, EveryBadPackageIsRefusedWithItsReasonAndNothingChanges) {
  const QString picture = QStringLiteral("media/") + mediaName(QStringLiteral(".png"));
  // The entry names the picture by a path from another computer, /old/media/..., whose ending
  // matches the member's name in the package.
  const QString journal = QStringLiteral(
      R"([{"journal":{"game_title":"J","created_at":"2024-01-01T10:00:00.000"},"entries":[{"title":"e","created_at":"2024-01-01T10:00:00.000","content":"[{\"insert\":{\"image\":\"/old/%1\"}}]"}],"tasks":[]}])")
                              .arg(picture);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
  }
  const Member document{QStringLiteral("journal.json"), journal.toUtf8()};
  const Member goodPicture{picture, png};
  // 2 MB is 2,097,152 bytes. Stored uncompressed, it gives the size cases below a known packed
  // size.
  const QByteArray junk(2 * 1024 * 1024, 'z');
  QList<Member> many;
  // Counts from 0 to 10,000 inclusive, which is 10,001 members and one too many. There is no
  // journal.json among them either, yet the expected reason is the number of members.
  for (int i = 0; i <= 10'000; ++i) many << Member{QStringLiteral("media/%1.png").arg(i), QByteArray()};

  // Every case changes one thing in a package that would otherwise import. A claim of exactly 1 GB
  // is within the member cap but is 512 times the 2 MB packed, so it is refused for its ratio. One
  // byte more is refused for the cap itself.
  const struct {
    const char* what;
    QList<Member> members;
    // Only a part of the message, enough to show that the package was refused for this cause and
    // not for another.
    const char* reason;
  } cases[] = {
      {"climbs out", {document, {QStringLiteral("../../etc/x"), "x"}}, "a name a package may not use"},
      {"absolute name", {document, {QStringLiteral("/etc/x"), "x"}}, "a name a package may not use"},
      {"link", {document, {picture, "/etc/passwd", false, 0, 0, true}}, "a link"},
      {"duplicate", {document, goodPicture, goodPicture}, "the same file twice"},
      {"no document", {goodPicture}, "no journal.json"},
      {"too many members", many, "at most 10000"},
      // 2 MB packed, claiming 1 KB unpacked: a stored file that says less
      // than it holds.
      {"claims less than it holds", {document, {picture, junk, true, 1024, 0}}, "packed size"},
      // 2 MB packed that claims to unpack to 1 GB: a ZIP bomb's ratio.
      {"bomb", {document, {picture, junk, true, 1ULL << 30, 0}}, "far more than it takes"},
      {"over the member cap", {document, {picture, junk, true, (1ULL << 30) + 1, 0}}, "larger than 1 GB"},
      {"wrong CRC", {document, {picture, png, true, quint64(png.size()), 12345}}, "checksum"},
      {"bad journal", {{QStringLiteral("journal.json"), R"([{"journal":5,"entries":[],"tasks":[]}])"}, goodPicture},
       "element 1"},
      {"not JSON", {{QStringLiteral("journal.json"), "{oops"}, goodPicture}, "journal.json: not valid JSON"},
      {"not a picture", {document, {picture, "hello, I am no picture"}}, "is not a picture"},
  };
  for (const auto& c : cases) {
    const QString path = db_.folder() + QStringLiteral("/bad.tallowmere");
    QFile::remove(path);
    makeZip(path, c.members);
    // Without this, a package that could not be built would go on to be imported and give a
    // misleading failure.
    if (::testing::Test::HasFatalFailure()) return;
    const QMap<QString, QByteArray> before = contentsOf(media_);
    const QString error = importPackage(path);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
    // This test never adds a journal of its own, so a refused import must leave the store empty.
    EXPECT_EQ(journalCount(), 0u) << c.what;
    EXPECT_EQ(contentsOf(media_), before) << c.what;
  }

  // Cut short: the table of contents at the end is missing.
  const QString path = db_.folder() + QStringLiteral("/cut.tallowmere");
  makeZip(path, {document, goodPicture});
  QFile cut(path);
  // A ZIP file keeps its central directory at the end, so dropping the second half removes it.
  ASSERT_TRUE(cut.resize(cut.size() / 2));
  EXPECT_TRUE(importPackage(path).contains(QStringLiteral("damaged or cut short")));
  // The same package whole goes in.
  makeZip(path, {document, goodPicture});
  // The control for all the cases above: the unchanged document and picture import, so the
  // refusals come from what each case altered.
  EXPECT_EQ(importPackage(path), QString());
  EXPECT_EQ(journalCount(), 1u);
}

// As the user does it: the journal's options menu, the question about the
// picture from elsewhere answered at the keyboard, then Import.
TEST_F(PackageTest, ExportWithPicturesFromTheMenuAndImportItBack) {
  addJournalWithPictures();
  // This fixture does not install fake file dialogs itself, so it happens here, before the screen
  // can ask for one.
  FakeFileDialogs* dialogs = installFakeFileDialogs();
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(1280, 800);
  app.show();
  ASSERT_TRUE(waitUntil([home] { return home->listState() == HomeScreen::ListState::Rows; }));
  auto* exports = home->findChild<package::JournalPackageExports*>();
  ASSERT_NE(exports, nullptr);
  // The spy must be connected before the export starts, or the finished signal could be missed.
  QSignalSpy exported(exports, &package::JournalPackageExports::finished);

  const QString path = db_.folder() + QStringLiteral("/Holiday.tallowmere");
  dialogs->nextSave.push_back(path);
  home->_showJournalOptions(home->journalModel()->journal(0), QPoint(100, 100));
  auto* menu = home->findChild<OptionsMenu*>(QStringLiteral("journalOptions"));
  ASSERT_NE(menu, nullptr);
  QStringList rows;
  for (QAction* action : menu->actions()) rows << action->text();
  // At least 1 rules out both a missing row, which gives -1, and a first row, which would have
  // nothing before it to compare with.
  ASSERT_GE(rows.indexOf(QStringLiteral("Export with Pictures")), 1);
  EXPECT_EQ(rows[rows.indexOf(QStringLiteral("Export with Pictures")) - 1], QStringLiteral("Export Topic"));
  menu->actions()[rows.indexOf(QStringLiteral("Export with Pictures"))]->trigger();
  menu->close();
  ModalDialog* question = nullptr;
  // The question appears because the journal uses a picture outside the media folder. The save
  // dialog has already been answered by then, as the next two checks show.
  ASSERT_TRUE(waitUntil([&] { return (question = findDialog<ModalDialog>(QStringLiteral("outsidePicturesDialog"))); }));
  EXPECT_EQ(dialogs->saveTitles.last(), QStringLiteral("Export Journal with Pictures"));
  EXPECT_EQ(dialogs->suggestedNames.last(), QStringLiteral("Holiday.tallowmere"));
  auto* include = question->findChild<QPushButton*>(QStringLiteral("includeOutsidePictures"));
  include->setFocus();
  // Space presses the focused button, which agrees to take the outside picture along.
  QTest::keyClick(include, Qt::Key_Space);
  ASSERT_TRUE(exported.wait(30000));
  EXPECT_EQ(exported.takeFirst()[0].toString(), QStringLiteral("Exported to ") + path);
  {
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    EXPECT_EQ(zip.getEntriesCount(), 6);  // the document, 4 files and the one from elsewhere
  }

  auto* imports = home->findChild<package::JournalPackageImports*>();
  ASSERT_NE(imports, nullptr);
  QSignalSpy imported(imports, &package::JournalPackageImports::finished);
  dialogs->nextOpen.push_back(path);
  home->_importJournalsDialog();
  ASSERT_TRUE(imported.wait(30000));
  EXPECT_EQ(imported.takeFirst()[0].toString(), QStringLiteral("Import successful from ") + path);
  EXPECT_EQ(app.messageBar()->text(), QStringLiteral("Import successful from ") + path);
  // The original journal and its imported copy.
  ASSERT_TRUE(waitUntil([home] { return home->journalModel()->rowCount() == 2; }));
}

// The child half of the test below: writes a package with a file size
// limit, as on a disk that fills, and says what went wrong.
TEST(PackageFullDiskChild, WriteWithLittleRoom) {
  // In an ordinary run the variable is not set and the test skips itself. Only the parent test
  // sets it, in the environment of the process it starts.
  const QString given = qEnvironmentVariable("TALLOWMERE_PACKAGE_FULL");
  if (given.isEmpty()) GTEST_SKIP() << "run by PackageTest";
  const QStringList parts = given.split(u'|');  // document file, media folder, target
  const std::string document = readAll(parts[0]).toStdString();
  // Passing the file size limit raises SIGXFSZ, which would end the process. Ignored, it lets the
  // write fail with an error that the package writer can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // The limit applies to each file, not to the total. It needs a process of its own because an
  // ordinary process cannot raise its hard limit again, and later tests would inherit it.
  const rlimit small{100'000, 100'000};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    package::writeJournalPackage(parts[2], document, parts[1],
                                 exporting::ExportImages(parts[1], false).fileGate(1 << 30),
                                 [](int, int) { return true; });
  } catch (const std::exception& e) {
    // The parent looks for this prefix in the output, so the two texts must change together.
    std::cout << "FAILED: " << e.what() << std::endl;
  }
}

// Writing fails half-way (the disk is full): nothing under the final name
// and no temporary file left beside it.
TEST_F(PackageTest, AFailedWriteLeavesNoPackage) {
  addJournalWithPictures();
  // The child gets the journal document as a file, so it needs no access to the store.
  const QString documentFile = db_.folder() + QStringLiteral("/document.json");
  QFile out(documentFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::fromStdString(db_.sync([](data::Database& d) {
    return data::exportJournal(d, data::getAllJournals(d).front());
  })));
  out.close();
  // A folder used for nothing else, so that anything found in it afterwards was left by the
  // writer.
  const QString folder = db_.folder() + QStringLiteral("/out");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/full.tallowmere");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The order must match the parts read in the child: document file, media folder, target.
  env.insert(QStringLiteral("TALLOWMERE_PACKAGE_FULL"), QStringList{documentFile, media_, path}.join(u'|'));
  child.setProcessEnvironment(env);
  // Starts this same test program again, limited by the filter to the child test.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PackageFullDiskChild.*")});
  ASSERT_TRUE(child.waitForFinished(60000));
  // Also guards against a child that skipped itself or wrote the package after all, since neither
  // prints this text.
  EXPECT_TRUE(child.readAllStandardOutput().contains("FAILED: cannot write"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The child half of the kill test below: imports a package into the store
// and media folder it is given and is killed once the files are in the
// media folder, before the journals are committed.
TEST(PackageKillChild, ImportUntilKilled) {
  const QString given = qEnvironmentVariable("TALLOWMERE_PACKAGE_CHILD");
  if (given.isEmpty()) GTEST_SKIP() << "run by PackageTest";
  // Here the parts are the database file, the package and the media folder, in that order.
  const QStringList parts = given.split(u'|');
  data::Database db = data::Database::open(parts[0].toStdString());
  const package::StagedPackage staged =
      package::stagePackage(parts[1], parts[2], [](qint64, qint64) { return true; });
  package::commitPackage(db, staged, parts[2], [] { ::raise(SIGKILL); });
  // Reached only if the callback did not run. The child then exits normally, and the parent's
  // check for a crash fails.
  FAIL() << "not killed";
}

TEST_F(PackageTest, AKilledImportLeavesTheStoreAndMediaFolderAsBefore) {
  addJournalWithPictures();
  const QString path = db_.folder() + QStringLiteral("/Holiday.tallowmere");
  // Written before the switch below, while media_ still points at the folder with the original
  // pictures.
  writePackage(path);
  ScratchDatabase other;
  folders_->documents = other.folder() + QStringLiteral("/there");
  media_ = MediaFolder::path();
  QDir().mkpath(media_);
  const QMap<QString, QByteArray> before = contentsOf(media_);

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child opens the second store by its file path, so the kill hits an import into the same
  // database that the parent checks later.
  env.insert(QStringLiteral("TALLOWMERE_PACKAGE_CHILD"), QStringList{other.path(), path, media_}.join(u'|'));
  child.setProcessEnvironment(env);
  // Nothing is parsed from this child, so its output goes straight to the parent's for whoever
  // reads the log.
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PackageKillChild.*")});
  ASSERT_TRUE(child.waitForFinished(60000));
  // Ending by a signal counts as CrashExit. A child that skipped or failed its test would exit
  // normally and be caught here.
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  // The files did get in before the kill.
  EXPECT_NE(contentsOf(media_), before);

  // The next start clears up.
  DatabaseHelper::instance().run([this](data::Database& d) {
    package::recoverUnfinishedImports(d, media_);
  }).waitForFinished();
  // The snapshot covers hidden files and folders, so a leftover record or staging folder of the
  // import would show here too.
  EXPECT_EQ(contentsOf(media_), before);
  // The kill came before the commit, so recovery must not bring in a journal whose files it has
  // just removed.
  EXPECT_EQ(journalCount(), 0u);
  // And an import then goes in as usual.
  EXPECT_EQ(importPackage(path), QString());
  EXPECT_EQ(journalCount(), 1u);
}

}  // namespace
}  // namespace tallowmere
