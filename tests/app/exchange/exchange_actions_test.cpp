/*
 * Drives the home screen's export and import through its widgets, with scripted answers in place
 * of the system file dialogs. The fixture stores one journal before the screen opens; each screen
 * test then queues a dialog answer, starts an action and waits for the message bar's text, since
 * the result may arrive after the call returns. What happened is then checked in the file on disk,
 * the list model and the store. An answer has to be queued before the action that asks for it. The
 * first test needs no screen and covers only the suggested file names.
 */
#include "app/exchange_files.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/journal_list_model.h"
#include "app/shell/main.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Each replaced UTF-16 unit of a title becomes one underscore. In the second name é, the space and
// the emoji's two surrogates give four, and the separator before the number makes five. A null
// title falls back to "journal". Tags are treated more mildly: "Art club" keeps its space, but the
// slash in "a/b" goes.
TEST(ExchangeFileNames, ReplaceWhatIsNotSafeInUtf16Units) {
  const QString trip = QStringLiteral("My Trip: Day 1/2");
  EXPECT_EQ(singleExportFileName(&trip, 1700000000000), QStringLiteral("tallowmere_export_My_Trip__Day_1_2_1700000000000.json"));
  const QString emoji = QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80");  // Café 😀
  EXPECT_EQ(singleExportFileName(&emoji, 5), QStringLiteral("tallowmere_export_Caf_____5.json"));
  EXPECT_EQ(singleExportFileName(nullptr, 5), QStringLiteral("tallowmere_export_journal_5.json"));
  EXPECT_EQ(tagExportFileName(QStringLiteral("Art club"), 5), QStringLiteral("tallowmere_export_Art club_5.json"));
  EXPECT_EQ(tagExportFileName(QStringLiteral("a/b"), 5), QStringLiteral("tallowmere_export_a_b_5.json"));
}

class ExchangeActionsTest : public ::testing::Test {
 protected:
  // The journal goes into the store before the screen is built, so that the first load finds a
  // row. Waiting for the Rows state lets every test use journal(0) straight away.
  void SetUp() override {
    dialogs_ = installFakeFileDialogs();
    db_.sync([](data::Database& d) {
      data::Record j = data::Record::object();
      j["game_title"] = "My Trip: Day 1/2";
      j["created_at"] = "2024-01-01T10:00:00.000";
      j["tags"] = "party, travel";
      const int64_t id = data::insertJournal(d, j);
      data::Record e = data::Record::object();
      e["journal_id"] = id;
      e["title"] = "Überfahrt";
      // The raw string keeps its backslashes, so the store receives JSON escapes here, while the
      // title above holds its Ü as plain UTF-8.
      e["content"] = R"([{"insert":"Wind \u00fcber dem Meer\n"}])";
      e["created_at"] = "2024-01-01T11:00:00.000";
      data::insertEntry(d, e);
      return 0;
    });
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    ASSERT_TRUE(waitUntil([this] { return home_->listState() == HomeScreen::ListState::Rows; }));
  }

  QString message() { return app_->messageBar()->text(); }
  // Polls until the text matches. A message left from an earlier step would match at once, so
  // consecutive steps in a test must expect different texts.
  bool messageIs(const QString& text) {
    return waitUntil([&] { return message() == text; });
  }
  // Counts rows in the store itself, which can be ahead of what the list model shows.
  int journalCount() {
    return static_cast<int>(db_.sync([](data::Database& d) { return data::getAllJournals(d).size(); }));
  }

  // Declared first and so destroyed last: the window in app_ goes away while the store still
  // exists.
  ScratchDatabase db_;
  // Takes queued answers from nextSave and nextOpen, where nullopt means the user cancelled, and
  // records the titles, names and extensions it was asked with.
  FakeFileDialogs* dialogs_ = nullptr;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
};

TEST_F(ExchangeActionsTest, SingleExportWritesTheFileAndImportReadsItBack) {
  const QString path = db_.folder() + QStringLiteral("/one.json");
  dialogs_->nextSave.push_back(path);
  home_->_exportSingleJournal(home_->journalModel()->journal(0));
  ASSERT_TRUE(messageIs(QStringLiteral("Exported to ") + path)) << message().toStdString();
  EXPECT_EQ(dialogs_->saveTitles.last(), QStringLiteral("Save Exported Journal"));
  // The number at the end changes from run to run, so only its digits are matched.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^tallowmere_export_My_Trip__Day_1_2_\\d+\\.json$"))
                  .match(dialogs_->suggestedNames.last())
                  .hasMatch());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The id is 1 because the fixture's journal is the first row of a fresh database.
  EXPECT_TRUE(text.startsWith("[{\"journal\":{\"id\":1,"));
  // The literal is split because b and e are hex digits and would otherwise be read as part of the
  // \x9C escape.
  EXPECT_TRUE(text.contains("\xC3\x9C" "berfahrt"));  // written as UTF-8, not escaped

  dialogs_->nextOpen.push_back(path);
  home_->_importJournalsDialog();
  ASSERT_TRUE(messageIs(QStringLiteral("Import successful from ") + path));
  EXPECT_EQ(dialogs_->openExtensions, (QStringList{QStringLiteral("json"), QStringLiteral("tallowmere")}));
  // Import adds a copy even though the same journal is already there, so one row becomes two. The
  // list is waited for separately from the message.
  ASSERT_TRUE(waitUntil([&] { return home_->journalModel()->rowCount() == 2; }));
  EXPECT_EQ(journalCount(), 2);
}

TEST_F(ExchangeActionsTest, CancelledDialogsChangeNothing) {
  dialogs_->nextSave.push_back(std::nullopt);
  home_->_exportSingleJournal(home_->journalModel()->journal(0));
  ASSERT_TRUE(messageIs(QStringLiteral("Export cancelled.")));
  dialogs_->nextOpen.push_back(std::nullopt);
  home_->_importJournalsDialog();
  ASSERT_TRUE(messageIs(QStringLiteral("Import cancelled.")));
  EXPECT_EQ(journalCount(), 1);
}

TEST_F(ExchangeActionsTest, ExportByTagDialog) {
  home_->findChild<QToolButton*>(QStringLiteral("exportByTagButton"))->click();
  ModalDialog* dialog = nullptr;
  // The lambda stores the pointer as it polls, so dialog is set once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("exportByTagDialog"))); }));
  auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("tagChoice"));
  EXPECT_EQ(choice->currentIndex(), -1);
  EXPECT_EQ(choice->placeholderText(), QStringLiteral("Select a tag"));
  auto* exportButton = dialog->findChild<QPushButton*>(QStringLiteral("exportButton"));
  // Nothing chosen: nothing happens.
  exportButton->click();
  // Gives the event loop a moment, so that an export started by mistake would show up in the two
  // checks below.
  QTest::qWait(30);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialogs_->saveTitles.isEmpty());

  const QString path = db_.folder() + QStringLiteral("/party.json");
  dialogs_->nextSave.push_back(path);
  choice->setCurrentIndex(choice->findText(QStringLiteral("party")));
  exportButton->click();
  ASSERT_TRUE(messageIs(QStringLiteral("Exported to ") + path));
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("exportByTagDialog")), nullptr);
  EXPECT_EQ(dialogs_->saveTitles.last(), QStringLiteral("Save Exported Journals"));
  EXPECT_TRUE(dialogs_->suggestedNames.last().startsWith(QStringLiteral("tallowmere_export_party_")));
  EXPECT_TRUE(QFile::exists(path));

  // The journal is gone by the time the export runs.
  home_->_exportJournalsByTagDialog();
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("exportByTagDialog"))); }));
  // Deletes the journal behind the open dialog, whose tag list was filled earlier. The export then
  // finds nothing under a tag it still offers.
  db_.sync([](data::Database& d) { return data::deleteJournal(d, 1); });
  // This is a second dialog, so its combo box has to be looked up again.
  choice = dialog->findChild<QComboBox*>(QStringLiteral("tagChoice"));
  // Either tag will do here, since party and travel both belonged only to the deleted journal.
  choice->setCurrentIndex(0);
  dialog->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
  ASSERT_TRUE(messageIs(QStringLiteral("No journals found for that tag.")));
}

// The same dialog's "Export with Pictures": one package of the tag's journals.
TEST_F(ExchangeActionsTest, ExportByTagWithPicturesWritesAPackage) {
  home_->_exportJournalsByTagDialog();
  ModalDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findDialog<ModalDialog>(QStringLiteral("exportByTagDialog"))); }));
  const QString path = db_.folder() + QStringLiteral("/party.tallowmere");
  dialogs_->nextSave.push_back(path);
  auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("tagChoice"));
  choice->setCurrentIndex(choice->findText(QStringLiteral("party")));
  auto* withPictures = dialog->findChild<QPushButton*>(QStringLiteral("exportWithPicturesButton"));
  ASSERT_NE(withPictures, nullptr);
  EXPECT_EQ(withPictures->text(), QStringLiteral("Export with Pictures"));
  withPictures->setFocus();
  QTest::keyClick(withPictures, Qt::Key_Return);
  ASSERT_TRUE(messageIs(QStringLiteral("Exported to ") + path)) << message().toStdString();
  EXPECT_EQ(dialogs_->saveTitles.last(), QStringLiteral("Export Journals with Pictures"));
  // Unlike the JSON export, the suggested package name is just the tag, without prefix or number.
  EXPECT_EQ(dialogs_->suggestedNames.last(), QStringLiteral("party.tallowmere"));
  EXPECT_EQ(findDialog<ModalDialog>(QStringLiteral("exportByTagDialog")), nullptr);

  dialogs_->nextOpen.push_back(path);
  home_->_importJournalsDialog();
  ASSERT_TRUE(messageIs(QStringLiteral("Import successful from ") + path));
  EXPECT_EQ(journalCount(), 2);
}

TEST_F(ExchangeActionsTest, FailedImportsSayWhyAndKeepEarlierRows) {
  // The rounds share one store, so journalsAfter is a running total that includes the fixture's
  // journal. The last file has two journals, the second without a tasks key: the import reports
  // failure, yet the count goes from 1 to 3, so both rows stay.
  struct Case {
    const char* file;
    const char* messageStart;
    int journalsAfter;
  } cases[] = {
      {"{\"journal\":{}}", "Import failed: ", 1},
      {"not json", "Import failed: ", 1},
      {R"([{"journal":{"game_title":"A","created_at":"x"},"entries":[],"tasks":[]},)"
       R"({"journal":{"game_title":"B","created_at":"y"},"entries":[{"title":"t","content":"c","created_at":"z"}]}])",
       "Import failed: ", 3},
  };
  for (const Case& c : cases) {
    const QString path = db_.folder() + QStringLiteral("/bad.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.file);
    file.close();
    dialogs_->nextOpen.push_back(path);
    home_->_importJournalsDialog();
    ASSERT_TRUE(waitUntil([&] { return message().startsWith(QString::fromLatin1(c.messageStart)); })) << c.file;
    // Longer than the prefix means that some reason follows it.
    EXPECT_GT(message().size(), QString::fromLatin1(c.messageStart).size()) << c.file;
    EXPECT_EQ(journalCount(), c.journalsAfter) << c.file;
    app_->messageBar()->hide();
  }
  // No file is ever created at this path, so the import fails on reading and not on parsing.
  const QString missing = db_.folder() + QStringLiteral("/missing.json");
  dialogs_->nextOpen.push_back(missing);
  home_->_importJournalsDialog();
  ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Import failed: cannot read")); }))
      << message().toStdString();
}

}  // namespace
