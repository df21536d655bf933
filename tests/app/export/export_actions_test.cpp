/*
 * Takes journal exports from the options menu of the home screen all the way to files on disk,
 * with a scratch database and fake file dialogs. The fixture seeds one journal, waits until the
 * list shows rows and finds the export object below the screen. Each test queues a path in
 * nextSave, triggers a menu row and reads the outcome from the finished signal. The signal spy has
 * to exist before the row is chosen, since it records only what is emitted after its construction.
 * With nothing queued in nextSave, the save dialog counts as cancelled.
 */
#include "app/export/export_progress_dialog.h"
#include "app/export/journal_document_exports.h"
#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/options_menu.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class ExportActionsTest : public ::testing::Test {
 protected:
  // The journal is stored before the home screen is created, so its list has a row to load. A
  // fatal failure here keeps the test body from running, so the tests can use exports_ without
  // checking it again.
  void SetUp() override {
    dialogs_ = installFakeFileDialogs();
    db_.sync([](data::Database& d) {
      const int64_t id = data::insertJournal(d, {{"game_title", "Trip: Day 1"}, {"created_at", "2024-01-01T10:00:00.000"}});
      // These account for 300 of the 301 .md files that the Markdown test counts.
      for (int i = 0; i < 300; ++i) {
        data::insertEntry(d, {{"journal_id", id}, {"title", "Entry " + std::to_string(i)},
                              {"content", R"([{"insert":"Hello\n"}])"},
                              {"created_at", "2024-01-01T11:00:00.000"}});
      }
      data::insertTask(d, {{"journal_id", id}, {"description", "Pack"}, {"created_at", "2024-01-01T10:00:00.000"}});
      return id;
    });
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    // chooseOption() reads journal(0) from the model, which needs the row to be loaded.
    ASSERT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
    exports_ = home_->findChild<exporting::JournalDocumentExports*>();
    ASSERT_NE(exports_, nullptr);
  }

  // Chooses an options row of the first journal, as the user would, and
  // waits for the save dialog it opens.
  void chooseOption(const QString& row) {
    home_->_showJournalOptions(home_->journalModel()->journal(0), QPoint(100, 100));
    auto* menu = home_->findChild<OptionsMenu*>(QStringLiteral("journalOptions"));
    ASSERT_NE(menu, nullptr);
    // Counted before the trigger, so that a dialog of an earlier export cannot end the wait. On
    // the second export of a test the count is 1, and the wait lasts until it is 2.
    const qsizetype asked = dialogs_->saveTitles.size();
    for (QAction* action : menu->actions()) {
      if (action->text() == row) {
        action->trigger();
        menu->close();
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(waitUntil([&] { return dialogs_->saveTitles.size() > asked; }));
        QCoreApplication::processEvents();
        return;
      }
    }
    FAIL() << "no row " << row.toStdString();
  }
  // Takes the oldest message out of the spy, so one spy serves several exports in a row. The spy
  // is checked first because wait() looks for a further signal: if the message had already come,
  // it would sit out the full minute. A timeout gives an empty string, which matches none of the
  // expected texts.
  QString finishedWith(QSignalSpy& spy) {
    if (spy.isEmpty()) spy.wait(60000);
    return spy.isEmpty() ? QString() : spy.takeFirst()[0].toString();
  }

  // Declared before app_ and therefore destroyed after it, so the database outlasts the window
  // that uses it. app_ is the one owning pointer here; the fixture does not delete what the others
  // point to.
  ScratchDatabase db_;
  FakeFileDialogs* dialogs_ = nullptr;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
  exporting::JournalDocumentExports* exports_ = nullptr;
};

TEST_F(ExportActionsTest, MarkdownAndPdfFromTheOptionsMenuWithProgress) {
  QSignalSpy finished(exports_, &exporting::JournalDocumentExports::finished);
  const QString folder = db_.folder() + QStringLiteral("/Trip");
  dialogs_->nextSave.push_back(folder);
  chooseOption(QStringLiteral("Export as Markdown"));
  EXPECT_EQ(dialogs_->saveTitles.last(), QStringLiteral("Export Journal as Markdown"));
  // The colon of "Trip: Day 1" becomes an underscore in the suggested file name.
  EXPECT_EQ(dialogs_->suggestedNames.last(), QStringLiteral("Trip_ Day 1"));
  EXPECT_TRUE(waitUntil(
      [] { return findDialog<exporting::ExportProgressDialog>(QStringLiteral("exportProgress")); }));
  EXPECT_EQ(finishedWith(finished), QStringLiteral("Exported to ") + folder);
  EXPECT_EQ(app_->messageBar()->text(), QStringLiteral("Exported to ") + folder);
  EXPECT_EQ(QDir(folder).entryList(QStringList{QStringLiteral("*.md")}).size(), 301);
  // The dialog may still be open when the finished signal arrives, so its going is waited for.
  EXPECT_TRUE(waitUntil([] { return !findDialog<exporting::ExportProgressDialog>(QStringLiteral("exportProgress")); }));

  const QString pdf = db_.folder() + QStringLiteral("/trip.pdf");
  dialogs_->nextSave.push_back(pdf);
  chooseOption(QStringLiteral("Export as PDF"));
  // A PDF is a single file and gets a suffix; the Markdown export above suggests a bare folder
  // name.
  EXPECT_EQ(dialogs_->suggestedNames.last(), QStringLiteral("Trip_ Day 1.pdf"));
  EXPECT_EQ(finishedWith(finished), QStringLiteral("Exported to ") + pdf);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");

  // Cancelling the save dialog.
  chooseOption(QStringLiteral("Export as PDF"));
  // Both queued paths have been used up by now, so this dialog returns no file name.
  EXPECT_EQ(finishedWith(finished), QStringLiteral("Export cancelled."));
}

TEST_F(ExportActionsTest, CancelStopsTheExportAndLeavesNothing) {
  QSignalSpy finished(exports_, &exporting::JournalDocumentExports::finished);
  for (const char* row : {"Export as PDF", "Export as Markdown"}) {
    const QString target = db_.folder() + QStringLiteral("/cancelled");
    dialogs_->nextSave.push_back(target);
    chooseOption(QString::fromLatin1(row));
    exporting::ExportProgressDialog* progress = nullptr;
    // The result of the wait is ignored because the null check after it covers a timeout and also
    // names the row. The export has to be still running when the dialog is found, or there is
    // nothing left to cancel.
    waitUntil([&] {
      return (progress = findDialog<exporting::ExportProgressDialog>(QStringLiteral("exportProgress")));
    });
    ASSERT_NE(progress, nullptr) << row;
    QTest::keyClick(progress, Qt::Key_Escape);  // as the Cancel button
    // The request is taken at once and the button disabled, while the export itself ends later
    // with the finished signal.
    EXPECT_FALSE(progress->cancelButton()->isEnabled());
    EXPECT_EQ(finishedWith(finished), QStringLiteral("Export cancelled.")) << row;
    EXPECT_FALSE(QFileInfo::exists(target)) << row;
    // Hidden entries are listed as well, so a temporary file under a dotted name would show up.
    // What remains is the folder of the scratch database.
    EXPECT_EQ(QDir(db_.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("databases")}))
        << row;
  }
}

TEST_F(ExportActionsTest, AFolderThatCannotBeWrittenIsReported) {
  QSignalSpy finished(exports_, &exporting::JournalDocumentExports::finished);
  // The parent folders do not exist. Only the start of the message is compared, which leaves the
  // reason after the colon open.
  dialogs_->nextSave.push_back(db_.folder() + QStringLiteral("/no/such/folder/out"));
  chooseOption(QStringLiteral("Export as Markdown"));
  EXPECT_TRUE(finishedWith(finished).startsWith(QStringLiteral("Export failed: ")));
}

TEST_F(ExportActionsTest, PicturesFromOutsideTheMediaFolderGoInOnlyWhenTheUserSaysSo) {
  QSignalSpy finished(exports_, &exporting::JournalDocumentExports::finished);
  // Points the standard folders at the scratch folder, so that its media subfolder counts as
  // inside and Pictures as outside.
  installFakeStandardFolders(db_.folder());
  QDir(db_.folder()).mkpath(QStringLiteral("media"));
  QDir(db_.folder()).mkpath(QStringLiteral("Pictures"));
  const QString inside = db_.folder() + QStringLiteral("/media/3f1c.png");
  const QString outside = db_.folder() + QStringLiteral("/Pictures/private.png");
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(inside, "PNG"));
  ASSERT_TRUE(picture.save(outside, "PNG"));
  // Reached through a link from inside the media folder: still outside.
  ASSERT_TRUE(QFile::link(outside, db_.folder() + QStringLiteral("/media/link.png")));
  db_.sync([&](data::Database& d) {
    // The operations are put together as text and the paths go in unescaped, so they must hold no
    // quote or backslash. The id 1 is that of the journal from SetUp(), the first one in a fresh
    // database.
    const std::string embed = R"({"insert":{"image":")";
    data::insertEntry(
        d, {{"journal_id", int64_t(1)}, {"title", "Pictures"},
            {"content", "[" + embed + inside.toStdString() + R"("}},)" + embed +
                            outside.toStdString() + R"("}},)" + embed + db_.folder().toStdString() +
                            R"(/media/link.png"}},{"insert":"\n"}])"},
            {"created_at", "2024-01-02T11:00:00.000"}});
  });

  struct Case {
    const char* button;
    int copied;
    const char* note;
  };
  // Three pictures are embedded: one inside the media folder, one outside and one link that leads
  // outside. Leaving the outside ones out copies 1 and reports 2; including them copies all 3 and
  // adds no note.
  for (const Case& c : {Case{"leaveOutsidePicturesOut", 1,
                             " (2 pictures from outside the media folder left out)"},
                        Case{"includeOutsidePictures", 3, ""}}) {
    const QString folder = db_.folder() + QStringLiteral("/out-") + QString::fromLatin1(c.button);
    dialogs_->nextSave.push_back(folder);
    chooseOption(QStringLiteral("Export as Markdown"));
    ModalDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      return (question = findDialog<ModalDialog>(QStringLiteral("outsidePicturesDialog")));
    })) << app_->messageBar()->text().toStdString();
    const auto* paths = question->findChild<QLabel*>(QStringLiteral("outsidePicturePaths"));
    ASSERT_NE(paths, nullptr);
    // Plain text keeps a path that contains markup from being rendered as such.
    EXPECT_EQ(paths->textFormat(), Qt::PlainText);
    // The link is listed under its own path, not under that of its target.
    EXPECT_EQ(paths->text(),
              outside + QLatin1Char('\n') + db_.folder() + QStringLiteral("/media/link.png"));
    EXPECT_FALSE(QFileInfo::exists(folder));  // nothing written before the answer
    question->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    EXPECT_EQ(finishedWith(finished),
              QStringLiteral("Exported to ") + folder + QString::fromLatin1(c.note));
    // The export puts its copies in an images folder next to the Markdown files.
    EXPECT_EQ(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files).size(), c.copied)
        << c.button;
  }

  // Escape calls the export off.
  dialogs_->nextSave.push_back(db_.folder() + QStringLiteral("/out-escaped"));
  chooseOption(QStringLiteral("Export as PDF"));
  ModalDialog* question = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (question = findDialog<ModalDialog>(QStringLiteral("outsidePicturesDialog"))); }));
  QTest::keyClick(question, Qt::Key_Escape);
  EXPECT_EQ(finishedWith(finished), QStringLiteral("Export cancelled."));
  EXPECT_FALSE(QFileInfo::exists(db_.folder() + QStringLiteral("/out-escaped")));
}

}  // namespace
