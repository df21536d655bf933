#include "app/async.h"
#include "app/data/backup_service.h"
#include "core/data/backup_folder.h"
#include "core/data/journal_store.h"
#include "core/data/zstd_file.h"
#include "app/platform/app_folders.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <set>

using namespace tallowmere;
using namespace tallowmere::testing;
using namespace std::chrono;

namespace {

template <typename T>
Outcome<T> await(const QFuture<T>& future, int timeoutMs = 60000) {
  waitUntil([&] { return future.isFinished(); }, timeoutMs);
  return outcomeOf(future);
}

class BackupServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.sync([](data::Database& d) {
      return data::insertJournal(d, {{"game_title", "Kept"}, {"created_at", "2024-01-01T00:00:00.000"}});
    });
    service().resetFailureReportForTesting();
  }
  void TearDown() override {
    service().waitForIdle();
    service().setClockForTesting([] { return system_clock::now(); });
    service().setPagesPerStepForTesting(256);
  }
  static BackupService& service() { return BackupService::instance(); }
  QString backupsFolder() const { return BackupService::folderFor(db_.path()); }
  std::vector<data::BackupFile> backups() const {
    return data::BackupFolder(backupsFolder().toStdString()).list();
  }

  ScratchDatabase db_;
};

TEST_F(BackupServiceTest, RotationOverAYearOfDailyStarts) {
  // Starts at changing hours, some days twice, some days not at all.
  const sys_days first = sys_days{2023y / January / 2};
  system_clock::time_point now;
  service().setClockForTesting([&now] { return now; });
  std::vector<data::LocalTime> made;
  for (int day = 0; day < 365; ++day) {
    if (day % 17 == 5) continue;  // away
    for (int start = 0; start < (day % 9 == 0 ? 2 : 1); ++start) {
      now = first + days(day) + hours(8 + (day * 5) % 13) + minutes(start * 90);
      const Outcome<QString> outcome = await(service().backupIfDue());
      ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
      if (!outcome.value->isEmpty()) {
        made.push_back(data::LocalTime::from(now));
        EXPECT_TRUE(QFile::exists(*outcome.value));
      }
    }
  }
  // Never two within a day.
  EXPECT_GT(made.size(), 150u);
  for (std::size_t i = 1; i < made.size(); ++i) {
    EXPECT_GE(made[i].wallSeconds() - made[i - 1].wallSeconds(), 24 * 3600);
  }

  // Expected, on the calendar: the newest backup of each of the last 7 days,
  // 4 weeks (Monday to Sunday) and 12 months that have one.
  const auto dateOf = [](const data::LocalTime& t) {
    return sys_days{year{t.year} / month{unsigned(t.month)} / day{unsigned(t.day)}};
  };
  const auto mondayOf = [&](const data::LocalTime& t) {
    const sys_days d = dateOf(t);
    return d - (weekday{d} - Monday);
  };
  const auto monthOf = [](const data::LocalTime& t) { return t.year * 12 + t.month; };
  std::set<std::string> expected;
  const auto keepNewest = [&](auto periodOf, int count) {
    std::set<decltype(periodOf(made[0]))> seen;
    for (auto it = made.rbegin(); it != made.rend() && int(seen.size()) < count; ++it) {
      if (seen.insert(periodOf(*it)).second) expected.insert(data::backupFileName(*it));
    }
  };
  keepNewest(dateOf, 7);
  keepNewest(mondayOf, 4);
  keepNewest(monthOf, 12);
  std::set<std::string> kept;
  for (const data::BackupFile& file : backups()) kept.insert(file.name.fileName);
  EXPECT_EQ(kept, expected);
  EXPECT_GE(kept.size(), 7u + 3u + 9u);
  // Nothing but backups is left in the folder.
  EXPECT_EQ(QDir(backupsFolder()).entryList(QDir::Files).size(), qsizetype(kept.size()));
}

TEST_F(BackupServiceTest, ABackupWhileTheBattleSavesLosesNoSave) {
  // Enough pages that the copy takes many steps.
  db_.sync([](data::Database& d) {
    data::Transaction t(d);
    for (int i = 0; i < 1500; ++i) {
      data::insertEntry(d, {{"journal_id", 1}, {"title", "e"}, {"content", std::string(4000, 'a' + i % 26)},
                            {"created_at", "2024-01-01T00:00:00.000"}});
    }
    t.commit();
    return 0;
  });
  service().setPagesPerStepForTesting(4);
  int issued = 0;
  int failed = 0;
  QList<QFuture<qint64>> saves;
  QTimer battle;
  battle.setInterval(33);
  QObject::connect(&battle, &QTimer::timeout, [&] {
    saves << DatabaseHelper::instance().saveIdleGameState({{"game_state", std::to_string(++issued)}});
  });
  battle.start();
  waitUntil([&] { return issued >= 3; });
  QFuture<QString> backup = service().backupNow();
  const int before = issued;
  waitUntil([&] { return backup.isFinished(); }, 120000);
  waitUntil([&] { return issued >= before + 5; });
  battle.stop();
  DatabaseHelper::instance().waitForIdle();
  const Outcome<QString> outcome = outcomeOf(backup);
  ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
  for (const QFuture<qint64>& save : saves) failed += outcomeOf(save).ok() ? 0 : 1;
  EXPECT_EQ(failed, 0);
  auto row = db_.sync([](data::Database& d) { return data::getIdleGameState(d); });
  EXPECT_EQ((*row)["game_state"], std::to_string(issued));
  // The copy holds one whole save, the newest when the copy was taken: a
  // save waiting then is written first (only the newest of them matters), so
  // none issued before the backup is missing from it.
  const std::string plain = (db_.folder() + QStringLiteral("/copy.db")).toStdString();
  data::decompressFile(outcome.value->toStdString(), plain);
  data::Database copy = data::Database::open(plain);
  const int saved = std::stoi(data::getIdleGameState(copy).value()["game_state"].get<std::string>());
  EXPECT_GE(saved, before);
  EXPECT_LE(saved, issued);
  EXPECT_EQ(data::getEntriesForJournal(copy, 1).size(), 1500u);
}

TEST_F(BackupServiceTest, AFailedBackupIsReportedOnceAndChangesNothingElse) {
  // A file where the backups folder should be.
  QFile blocker(backupsFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QSignalSpy reported(&service(), &BackupService::backupFailed);
  EXPECT_FALSE(await(service().backupIfDue()).ok());
  EXPECT_FALSE(await(service().backupNow()).ok());
  waitUntil([&] { return reported.size() > 0; });
  QTest::qWait(50);
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0][0].toString().startsWith(QStringLiteral("Backup failed: ")))
      << reported[0][0].toString().toStdString();
  // The store goes on as before.
  auto journals = db_.sync([](data::Database& d) { return data::getAllJournals(d); });
  EXPECT_EQ(journals.size(), 1u);
  // The next start tries again: due, since none was made.
  blocker.remove();
  const Outcome<QString> next = await(service().backupIfDue());
  ASSERT_TRUE(next.ok()) << next.error.toStdString();
  EXPECT_FALSE(next.value->isEmpty());
}

// What a killed run leaves: a half-written copy goes at the next start even
// when no backup is due, and a backup owed after an import (cut short by the
// kill) is taken at the next start although one was taken that day.
TEST_F(BackupServiceTest, AKilledBackupIsClearedAndAnOwedOneIsTakenAtTheNextStart) {
  ASSERT_TRUE(await(service().backupIfDue()).ok());
  ASSERT_EQ(backups().size(), 1u);
  const QString part = backupsFolder() + QStringLiteral("/Tallowmere_2024-01-01_09-00-00.db.part");
  {
    QFile file(part);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half a copy");
  }
  const Outcome<QString> notDue = await(service().backupIfDue());
  ASSERT_TRUE(notDue.ok());
  EXPECT_TRUE(notDue.value->isEmpty());
  service().waitForIdle();
  EXPECT_FALSE(QFile::exists(part));

  // An import's backup marks itself owed before it starts; a kill leaves the mark.
  data::BackupFolder(backupsFolder().toStdString()).markBackupOwed();
  const Outcome<QString> owed = await(service().backupIfDue());
  ASSERT_TRUE(owed.ok()) << owed.error.toStdString();
  EXPECT_FALSE(owed.value->isEmpty());
  EXPECT_FALSE(data::BackupFolder(backupsFolder().toStdString()).backupOwed());
  EXPECT_TRUE(await(service().backupIfDue()).value->isEmpty());
}


TEST_F(BackupServiceTest, TheFolderStaysWithinItsLimitAndSaysSoOnce) {
  // Text that compresses poorly, so that every backup has about its size.
  db_.sync([](data::Database& d) {
    std::string text(60000, ' ');
    uint32_t seed = 7;
    for (char& c : text) c = char('!' + (seed = seed * 1103515245 + 12345) % 90);
    return data::insertEntry(d, {{"journal_id", 1}, {"title", "e"}, {"content", text},
                                 {"created_at", "2024-01-01T00:00:00.000"}});
  });
  const sys_days first = sys_days{2024y / March / 4};
  system_clock::time_point now = first + hours(9);
  service().setClockForTesting([&now] { return now; });
  ASSERT_TRUE(await(service().backupIfDue()).ok());
  std::vector<std::string> made{backups().at(0).name.fileName};
  // Room for two and a half backups of this size.
  const qint64 limit = qint64(backups().at(0).bytes) * 5 / 2;
  AppFolders::settings()->setValue(QString::fromLatin1(BackupService::kMaxFolderBytesKey), limit);
  QSignalSpy deleted(&service(), &BackupService::backupsDeleted);
  for (int day = 1; day <= 4; ++day) {
    now = first + days(day) + hours(9);
    const Outcome<QString> outcome = await(service().backupIfDue());
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    ASSERT_FALSE(outcome.value->isEmpty());
    made.push_back(QFileInfo(*outcome.value).fileName().toStdString());
    // The newest ones stay (the oldest went first), within the limit unless
    // the newest alone is larger; the keep rule alone would have kept all.
    qint64 total = 0;
    std::vector<std::string> kept;
    for (const data::BackupFile& file : backups()) {
      total += qint64(file.bytes);
      kept.push_back(file.name.fileName);
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), made.rbegin())) << day;
    EXPECT_TRUE(total <= limit || kept.size() == 1) << day << ": " << total << " > " << limit;
  }
  EXPECT_LE(backups().size(), 3u);
  QTest::qWait(50);
  // Said once, though backups went several times.
  ASSERT_EQ(deleted.size(), 1);
  const QString said = deleted[0][0].toString();
  EXPECT_TRUE(said.startsWith(QStringLiteral("Deleted the ")) &&
              said.endsWith(QStringLiteral(" to keep the backups folder within %1.")
                                .arg(QLocale(QLocale::English)
                                         .formattedDataSize(limit, 1, QLocale::DataSizeSIFormat))))
      << said.toStdString();
  AppFolders::settings()->remove(QString::fromLatin1(BackupService::kMaxFolderBytesKey));
  EXPECT_EQ(BackupService::maxFolderBytes(), BackupService::kDefaultMaxFolderBytes);
}

}  // namespace
