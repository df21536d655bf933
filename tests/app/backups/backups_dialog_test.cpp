/*
 * Drives the whole window through backup, damage and restore: the list in the dialog, the
 * messages, the banner, and what the journals and the game look like afterwards. Backups are made
 * through BackupService, files are then altered on disk, and the restore is started by the clicks
 * and keys a user would use. Each check of the outcome reads the database or the home screen
 * again, not values kept from before. Work runs asynchronously, so a test waits for a state, a
 * message or an idle store before it reads a result.
 */
#include "app/async.h"
#include "app/data/backup_service.h"
#include "app/shell/main.h"
#include "app/screens/backups/backups_dialog.h"
#include "app/screens/backups/damage_banner.h"
#include "app/screens/backups/home_menu_button.h"
#include "app/screens/home/home_screen.h"
#include "app/widgets/message_bar.h"
#include "core/data/backup_folder.h"
#include "core/data/journal_store.h"
#include "core/data/zstd_file.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <fstream>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Fixture with a real window over a scratch database holding one journal, "Kept". The tests use
// journal id 1 for it, which holds because it is the first row inserted.
class BackupsDialogTest : public ::testing::Test {
 protected:
  // The journal goes in before the home screen is made, so that the first load already finds a
  // row; the wait at the end depends on it.
  void SetUp() override {
    opener_ = installFakeLinkOpener();
    db_.sync([](data::Database& d) {
      return data::insertJournal(d, {{"game_title", "Kept"}, {"created_at", "2024-01-01T00:00:00.000"}});
    });
    home_ = new HomeScreen();
    app_ = std::make_unique<MyApp>(home_);
    app_->resize(1280, 800);
    app_->show();
    // Loading is asynchronous, and the tests use gameState() without a null check. A failure here
    // is fatal in SetUp, so gtest then skips the test body.
    ASSERT_TRUE(waitUntil([this] {
      return home_->gameState() && home_->listState() == HomeScreen::ListState::Rows;
    }));
  }
  // The window goes first, so that nothing in it can ask for more work, and then the service
  // finishes what is still running while the scratch database exists.
  void TearDown() override {
    app_.reset();
    BackupService::instance().waitForIdle();
  }

  // Returns the path of the new backup, or an empty string when it failed, so callers assert that
  // it is not empty before they use it.
  QString backupNow() {
    QFuture<QString> future = BackupService::instance().backupNow();
    waitUntil([&] { return future.isFinished(); });
    return outcomeOf(future).value.value_or(QString());
  }
  // Opens the dialog from the home menu and waits up to 10 seconds for its list, since the rows
  // are read only after that. Returns null if no dialog appeared.
  BackupsDialog* openDialog() {
    auto* menu = home_->findChild<HomeMenuButton*>();
    menu->backupsAction()->trigger();
    auto* dialog = findDialog<BackupsDialog>(QStringLiteral("backupsDialog"));
    if (dialog) {
      QSignalSpy listed(dialog, &BackupsDialog::listed);
      listed.wait(10000);
    }
    return dialog;
  }
  QStringList titles() {
    QStringList out;
    for (const auto& j : db_.sync([](data::Database& d) { return data::getAllJournals(d); })) {
      out << QString::fromStdString(j["game_title"].get<std::string>());
    }
    return out;
  }
  // Reads the experience from the saved row, not from the game in memory. Saves are queued, so
  // call DatabaseHelper's waitForIdle() first or an older value may come back.
  int64_t savedXp() {
    auto row = db_.sync([](data::Database& d) { return data::getIdleGameState(d); });
    return nlohmann::json::parse((*row)["game_state"].get<std::string>())["player"]["xp"];
  }
  QString message() { return app_->messageBar()->text(); }

  // Declared first and so destroyed last: the database outlives the window that reads it.
  ScratchDatabase db_;
  FakeLinkOpener* opener_ = nullptr;
  HomeScreen* home_ = nullptr;
  std::unique_ptr<MyApp> app_;
};

// The experience shows which state is live: 7 goes into the backup, 50 more makes 57 on disk, the
// restore brings back 7, and one more point saved afterwards gives 8.
TEST_F(BackupsDialogTest, RestoreRoundTripBringsBackTheJournalsAndTheGame) {
  home_->gameState()->addXp(7);
  const QString backup = backupNow();
  ASSERT_FALSE(backup.isEmpty());
  // Later: the journal is gone, more experience was earned.
  db_.sync([](data::Database& d) { return data::deleteJournal(d, 1); });
  home_->gameState()->addXp(50);
  DatabaseHelper::instance().waitForIdle();
  ASSERT_EQ(savedXp(), 57);

  // The same backup as an older version kept it: plain, and older.
  const QString plain =
      BackupService::folderFor(db_.path()) + QStringLiteral("/Tallowmere_2001-01-01_00-00-00.db");
  // The 2001 date in the name puts this copy below the compressed one, so it is row 1 and Down
  // reaches it from the chosen newest.
  data::decompressFile(backup.toStdString(), plain.toStdString());

  BackupsDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->list()->topLevelItemCount(), 2);
  // Column 1 is the number of journals: both backups were taken from the same data, before the
  // journal was deleted, so both show 1.
  EXPECT_EQ(dialog->list()->topLevelItem(0)->text(1), QStringLiteral("1"));
  EXPECT_EQ(dialog->list()->topLevelItem(1)->text(1), QStringLiteral("1"));
  const qint64 sizes[] = {QFileInfo(backup).size(), QFileInfo(plain).size()};
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_EQ(dialog->list()->topLevelItem(0)->text(3), backupSizeText(sizes[0]));
  EXPECT_EQ(dialog->list()->topLevelItem(1)->text(3), backupSizeText(sizes[1]));
  EXPECT_EQ(dialog->totalText(),
            QStringLiteral("2 backups, %1 in all").arg(backupSizeText(sizes[0] + sizes[1])));
  EXPECT_TRUE(dialog->restoreButton()->isEnabled());  // the newest is chosen
  dialog->openFolderButton()->click();
  EXPECT_EQ(opener_->openedFolders, QStringList{BackupService::folderFor(db_.path())});

  // The older, plain one: Down, then Enter on it.
  QTest::keyClick(dialog->list(), Qt::Key_Down);
  QTest::keyClick(dialog->list(), Qt::Key_Return);
  auto* confirm = findDialog<ModalDialog>(QStringLiteral("restoreConfirm"));
  ASSERT_NE(confirm, nullptr);
  confirm->findChild<QPushButton*>(QStringLiteral("confirmRestoreButton"))->click();
  ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Restored the backup of ")); }, 20000))
      << message().toStdString();
  EXPECT_EQ(message(), QStringLiteral("Restored the backup of Mon 1 Jan 2001, 00:00."));
  EXPECT_TRUE(waitUntil([&] { return findDialog<BackupsDialog>(QStringLiteral("backupsDialog")) == nullptr; }));

  EXPECT_EQ(titles(), QStringList{QStringLiteral("Kept")});
  // The screen loads again after the restore, so the list, the game and its panel must all be back
  // before the experience is read.
  ASSERT_TRUE(waitUntil([&] {
    return home_->listState() == HomeScreen::ListState::Rows && home_->gameState() &&
           home_->gamePanel();
  }));
  EXPECT_EQ(home_->gameState()->player().xp, 7);
  // The game saves again, into the restored database.
  home_->gameState()->addXp(1);
  DatabaseHelper::instance().waitForIdle();
  EXPECT_EQ(savedXp(), 8);

  // The database as it was before the restore was backed up first.
  auto files = data::BackupFolder(BackupService::folderFor(db_.path()).toStdString()).list();
  // The compressed backup, the plain copy and the one the restore made. The last is the newest, so
  // it is files[0], and it holds 0 journals because "Kept" had been deleted by then.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(data::BackupFolder(BackupService::folderFor(db_.path()).toStdString()).check(files[0]).journals, 0);
}

TEST_F(BackupsDialogTest, DamagedBackupsAreNeverOfferedAndAFailedRestoreChangesNothing) {
  const QString good = backupNow();
  ASSERT_FALSE(good.isEmpty());
  // A newer backup that is damaged.
  const QString damaged = BackupService::folderFor(db_.path()) + QStringLiteral("/Tallowmere_2999-01-01_00-00-00.db.zst");
  // The 2999 date makes the damaged copy the newest, so it takes row 0 and would be the default
  // choice if damage were ignored.
  ASSERT_TRUE(QFile::copy(good, damaged));
  {
    // Opening for both in and out keeps the file's length and its other bytes; out alone would
    // empty it. Bytes 100 to 399 are replaced.
    std::fstream f(damaged.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);  // the schema's page
    f << std::string(300, 'Z');
  }
  BackupsDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->list()->topLevelItemCount(), 2);
  EXPECT_TRUE(dialog->record(0).damaged);
  EXPECT_EQ(dialog->list()->topLevelItem(0)->text(1), QStringLiteral("Damaged"));
  EXPECT_FALSE(dialog->list()->topLevelItem(0)->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(dialog->status(), QStringLiteral("1 backup is damaged and cannot be restored."));
  // The good one is chosen; then it is damaged too before the restore.
  ASSERT_TRUE(dialog->restoreButton()->isEnabled());
  // The choice skips the damaged row and falls on the newest backup that can be restored.
  EXPECT_EQ(dialog->list()->currentItem(), dialog->list()->topLevelItem(1));
  {
    // Damaged only after the list was made, so the dialog still offers it and the restore itself
    // has to find the damage.
    std::fstream f(good.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);  // the schema's page
    f << std::string(300, 'Z');
  }
  // "New" is in no backup, so a restore that went through even in part would show in the titles.
  db_.sync([](data::Database& d) {
    return data::insertJournal(d, {{"game_title", "New"}, {"created_at", "2024-02-01T00:00:00.000"}});
  });
  const QStringList before = titles();
  dialog->confirmRestore();
  findDialog<ModalDialog>(QStringLiteral("restoreConfirm"))
      ->findChild<QPushButton*>(QStringLiteral("confirmRestoreButton"))
      ->click();
  ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Restore failed: ")); }, 20000))
      << message().toStdString();
  EXPECT_EQ(titles(), before);
  // The game saves again where it was.
  home_->gameState()->addXp(3);
  DatabaseHelper::instance().waitForIdle();
  // The game had no experience before this, so the 3 points just added are the whole amount.
  EXPECT_EQ(savedXp(), 3);
}

// Replaces bytes in place. The file must exist already, as this mode does not create one, and its
// length stays the same while the write ends within it.
void overwrite(const QString& file, std::streamoff offset, const std::string& bytes) {
  std::fstream f(file.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f << bytes;
}

// Enter acts on the current row, so the dialog must have its list by now. A failed ASSERT leaves
// only this helper; the caller runs on and fails at its own wait for the message.
void restoreNewest(BackupsDialog* dialog) {
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog->list(), Qt::Key_Return);
  auto* confirm = findDialog<ModalDialog>(QStringLiteral("restoreConfirm"));
  ASSERT_NE(confirm, nullptr);
  confirm->findChild<QPushButton*>(QStringLiteral("confirmRestoreButton"))->click();
}

// One damaged page: said once in plain words, with the newest backup that
// passes its check and the button that leads to it, never blamed on the
// backup; a restore brings the entries back and the words go.
TEST_F(BackupsDialogTest, ADamagedJournalFilePointsToTheNewestGoodBackup) {
  // 300 entries of 3000 bytes are 900,000 bytes, at least 219 pages of 4096, so the pages damaged
  // below lie inside the file.
  db_.sync([](data::Database& d) {
    for (int i = 0; i < 300; ++i) {
      data::insertEntry(d, {{"journal_id", 1}, {"title", "Day"}, {"content", std::string(3000, 'x')},
                            {"created_at", "2024-01-01T00:00:00.000"}});
    }
  });
  const QString good = backupNow();
  ASSERT_FALSE(good.isEmpty());
  auto* banner = home_->findChild<DamageBanner*>();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isHidden());
  DatabaseHelper::instance().resetForTesting(db_.path());  // all in the file, no log
  // Hits 20 pages, from 60 to 193 in steps of 7. The start of the file, with SQLite's header and
  // schema, stays whole, so the damage shows when entries are read.
  for (int page = 60; page < 200; page += 7) {
    overwrite(db_.path(), 4096 * page, std::string(4096, '\x5A'));
  }

  EXPECT_FALSE(outcomeOf(DatabaseHelper::instance().getEntriesForJournal(1)).ok());
  const QString said = QStringLiteral("Your journal file is damaged. A checked backup from ");
  ASSERT_TRUE(waitUntil([&] { return message().startsWith(said); }, 20000))
      << message().toStdString();
  EXPECT_TRUE(message().endsWith(QStringLiteral(" can be restored: Backups…")))
      << message().toStdString();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_TRUE(banner->text().endsWith(QStringLiteral(" can be restored:")));
  EXPECT_EQ(banner->backupsButton()->text(), QStringLiteral("Backups…"));
  // A backup now fails because of the damage, and says nothing of its own.
  BackupService::instance().resetFailureReportForTesting();
  // The report of failures was just reset, so silence here cannot come from an earlier report. The
  // short wait gives a late message time to arrive.
  backupNow();
  QTest::qWait(50);
  EXPECT_TRUE(message().startsWith(said));

  // The banner leads to the same dialog as the menu, but openDialog() goes through the menu, so
  // the wait for the list is repeated here.
  banner->backupsButton()->click();
  auto* dialog = findDialog<BackupsDialog>(QStringLiteral("backupsDialog"));
  ASSERT_NE(dialog, nullptr);
  QSignalSpy listed(dialog, &BackupsDialog::listed);
  listed.wait(10000);
  restoreNewest(dialog);
  ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Restored the backup of ")); }, 20000))
      << message().toStdString();
  EXPECT_TRUE(waitUntil([&] { return banner->isHidden(); }));
  auto entries = outcomeOf(DatabaseHelper::instance().getEntriesForJournal(1));
  ASSERT_TRUE(entries.ok()) << entries.error.toStdString();
  EXPECT_EQ(entries.value->size(), 300u);
}

// A store that lost its file (emptied, or gone) while checked backups of it
// exist is damage, not a first start: nothing new is made in its place, and
// the backup brings the journals back. Without backups it is a first start.
TEST_F(BackupsDialogTest, AnEmptiedJournalFileIsNotReplacedByANewOne) {
  ASSERT_FALSE(backupNow().isEmpty());
  // Both rounds restore from backups in the same folder; the second starts from the database the
  // first one restored.
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "emptied");
    DatabaseHelper::instance().resetForTesting(db_.path());
    if (removed) {
      ASSERT_TRUE(QFile::remove(db_.path()));
    } else {
      QFile file(db_.path());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    auto journals = outcomeOf(DatabaseHelper::instance().getAllJournals());
    EXPECT_FALSE(journals.ok());
    EXPECT_TRUE(journals.error.startsWith(removed ? QStringLiteral("the journal file is missing: ")
                                                  : QStringLiteral("the journal file is empty: ")))
        << journals.error.toStdString();
    // Reading must not have created a file: the emptied one is still there with 0 bytes and the
    // removed one is still gone. QFileInfo gives size 0 for a missing file, so the next check fits
    // both rounds.
    EXPECT_EQ(QFileInfo(db_.path()).exists(), !removed);
    EXPECT_EQ(QFileInfo(db_.path()).size(), 0);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseHelper::instance().status().damage().isEmpty(); }));

    restoreNewest(openDialog());
    ASSERT_TRUE(waitUntil([&] { return message().startsWith(QStringLiteral("Restored the backup of ")); }, 20000))
        << message().toStdString();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Kept")});
  }
  // No backups: a first start.
  DatabaseHelper::instance().resetForTesting(db_.path());
  // The database is missing just as in the second round; only the absence of backups turns the
  // error into a new, empty store.
  ASSERT_TRUE(QDir(BackupService::folderFor(db_.path())).removeRecursively());
  ASSERT_TRUE(QFile::remove(db_.path()));
  auto journals = outcomeOf(DatabaseHelper::instance().getAllJournals());
  ASSERT_TRUE(journals.ok()) << journals.error.toStdString();
  EXPECT_TRUE(journals.value->empty());
}

// The game could not be read from the file: a restore reads it again.
TEST(BackupsRestoreTest, TheGameIsLoadedAgainAfterARestore) {
  // Does without the fixture because the game's table must be gone before the home screen is built
  // and loads it.
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    return data::saveIdleGameState(d, {{"game_state", IdleGameState().toJsonText()}});
  });
  QFuture<QString> backup = BackupService::instance().backupNow(false);
  ASSERT_TRUE(waitUntil([&] { return backup.isFinished(); }));
  ASSERT_TRUE(outcomeOf(backup).ok());
  // Dropped after the backup finished, so the backup still has the table that the live database
  // lacks.
  db.sync([](data::Database& d) { d.exec("DROP TABLE IdleGame"); });
  auto* home = new HomeScreen();
  MyApp app(home);
  app.resize(1280, 800);
  app.show();
  QLabel* error = nullptr;
  // The assignment inside the condition is meant: it looks the label up again on each try and ends
  // the wait once it is found.
  ASSERT_TRUE(waitUntil([&] { return (error = home->findChild<QLabel*>(QStringLiteral("gameLoadError"))); }));
  EXPECT_EQ(home->gameState(), nullptr);

  home->findChild<HomeMenuButton*>()->backupsAction()->trigger();
  auto* dialog = findDialog<BackupsDialog>(QStringLiteral("backupsDialog"));
  ASSERT_NE(dialog, nullptr);
  QSignalSpy listed(dialog, &BackupsDialog::listed);
  listed.wait(10000);
  restoreNewest(dialog);
  // The same home screen, which had no game until now, must load one without a restart, and the
  // error label must go.
  ASSERT_TRUE(waitUntil([&] { return home->gameState() && home->gamePanel(); }, 20000));
  EXPECT_EQ(home->findChild<QLabel*>(QStringLiteral("gameLoadError")), nullptr);
  BackupService::instance().waitForIdle();
}

}  // namespace
