#include <filesystem>
#include <fstream>
#include <random>

#include "core/data/backup_folder.h"
#include "core/data/database_snapshot.h"
#include "core/data/journal_store.h"
#include "core/data/unpacked_backup.h"
#include "core/data/zstd_file.h"
#include "fault_vfs.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

namespace fs = std::filesystem;
using testing::FaultVfs;
using testing::scalar;

LocalTime at(int y, int mo, int d, int h = 9, int mi = 0, int s = 0) { return {y, mo, d, h, mi, s}; }

TEST(BackupNames, ParseOnlyWhatIsWritten) {
  const LocalTime t = at(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(backupFileName(t), "Tallowmere_2024-03-05_14-07-09.db.zst");
  EXPECT_EQ(backupFileName(t, 3), "Tallowmere_2024-03-05_14-07-09_3.db.zst");
  // Plain copies of older versions.
  EXPECT_EQ(backupFileName(t, 3, false), "Tallowmere_2024-03-05_14-07-09_3.db");
  for (bool compressed : {true, false}) {
    for (int sequence : {1, 2, 12}) {
      auto parsed = parseBackupFileName(backupFileName(t, sequence, compressed));
      ASSERT_TRUE(parsed) << sequence;
      EXPECT_EQ(parsed->time, t);
      EXPECT_EQ(parsed->sequence, sequence);
      EXPECT_EQ(parsed->compressed, compressed);
    }
  }
  for (const char* other : {"Tallowmere.db", "Tallowmere_2024-03-05_14-07-09.db.part",
                            "Tallowmere_2024-03-05_14-07-09.db.zst.part",
                            "Tallowmere_2024-03-05_14-07-09.zst", "Tallowmere_2024-03-05_14-07-09.db.zst.check.part",
                            "Tallowmere_2024-02-30_14-07-09.db", "Tallowmere_2024-03-05_24-00-00.db",
                            "Tallowmere_2024-03-05_14-07-09_1.db", "Tallowmere_2024-03-05_14-07-09_x.db",
                            "tallowmere_2024-03-05_14-07-09.db", "Tallowmere_2024-3-05_14-07-09.db"}) {
    EXPECT_FALSE(parseBackupFileName(other)) << other;
  }
}

std::vector<BackupName> named(const std::vector<LocalTime>& times) {
  std::vector<BackupName> out;
  for (const LocalTime& t : times) out.push_back(parseBackupFileName(backupFileName(t)).value());
  return out;
}

std::vector<LocalTime> timesOf(const std::vector<BackupName>& names) {
  std::vector<LocalTime> out;
  for (const BackupName& n : names) out.push_back(n.time);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BackupKeepRule, RecentDayAndNewestAreNeverDeleted) {
  // Four backups this morning (before journal deletions) and two yesterday:
  // all of today's stay; of yesterday's older than a day only the newest.
  const LocalTime now = at(2024, 6, 12, 12);
  auto doomed = backupsToDelete(named({at(2024, 6, 12, 8), at(2024, 6, 12, 9), at(2024, 6, 12, 10),
                                       at(2024, 6, 12, 11), at(2024, 6, 11, 7), at(2024, 6, 11, 10)}),
                                now);
  EXPECT_EQ(timesOf(doomed), std::vector<LocalTime>{at(2024, 6, 11, 7)});

  // Nothing kept by any period: the newest one still stays.
  doomed = backupsToDelete(named({at(2020, 1, 1), at(2021, 1, 1)}), at(2024, 1, 1), {0, 0, 0});
  EXPECT_EQ(timesOf(doomed), std::vector<LocalTime>{at(2020, 1, 1)});

  // The clock was set back: the backup "from the future" is the newest.
  doomed = backupsToDelete(named({at(2030, 1, 1), at(2024, 1, 1)}), at(2024, 1, 2), {1, 0, 0});
  EXPECT_EQ(timesOf(doomed), std::vector<LocalTime>{at(2024, 1, 1)});
}

TEST(BackupKeepRule, EachPeriodKeepsExactlyItsCount) {
  // One backup in each of count + 2 periods, long ago: the newest `count`
  // periods keep theirs, the two oldest go.
  struct Case {
    const char* period;
    KeepRule rule;
    std::vector<LocalTime> times;  // oldest first
  } cases[] = {
      {"daily", {7, 0, 0}, {}},
      {"weekly",  // Wednesdays
       {0, 4, 0},
       {at(2024, 3, 6), at(2024, 3, 13), at(2024, 3, 20), at(2024, 3, 27), at(2024, 4, 3),
        at(2024, 4, 10)}},
      {"monthly", {0, 0, 12}, {}},
  };
  for (int day = 1; day <= 9; ++day) cases[0].times.push_back(at(2024, 3, day, 20));
  for (int month = 0; month < 14; ++month)
    cases[2].times.push_back(at(2023 + month / 12, 1 + month % 12, 15));
  for (const Case& c : cases) {
    EXPECT_EQ(timesOf(backupsToDelete(named(c.times), at(2030, 1, 1), c.rule)),
              (std::vector<LocalTime>{c.times[0], c.times[1]}))
        << c.period;
  }
}

TEST(BackupKeepRule, WeeksRunFromMondayToSunday) {
  // 2024-06-08 is a Saturday: it shares its week with Sunday the 9th, while
  // Monday the 10th starts the next one.
  auto doomed = backupsToDelete(named({at(2024, 6, 8), at(2024, 6, 9), at(2024, 6, 10)}),
                                at(2024, 7, 1), {0, 2, 0});
  EXPECT_EQ(timesOf(doomed), std::vector<LocalTime>{at(2024, 6, 8)});
}

TEST(BackupKeepRule, DueAtStartWhenTheNewestIsADayOld) {
  const LocalTime now = at(2024, 6, 12, 12);
  EXPECT_TRUE(backupIsDue({}, now));
  EXPECT_FALSE(backupIsDue(named({at(2024, 6, 11, 12, 0, 1)}), now));
  EXPECT_TRUE(backupIsDue(named({at(2024, 6, 11, 12, 0, 0)}), now));
  // A backup dated after now (the clock was set back, a file copied from a
  // computer ahead in time) does not count: one is due, and once taken, the
  // next start finds it and takes none.
  EXPECT_TRUE(backupIsDue(named({at(2024, 6, 13, 12)}), now));
  EXPECT_FALSE(backupIsDue(named({at(2024, 6, 13, 12), at(2024, 6, 12, 11)}), now));
}

class BackupFolderTest : public testing::TempFolder {
 protected:
  Database& db() {
    if (!db_) db_.emplace(Database::open(path()));
    return *db_;
  }
  int64_t addJournal(const std::string& title) {
    int64_t id = insertJournal(db(), {{"game_title", title}, {"created_at", "2024-01-01T00:00:00.000"}});
    insertEntry(db(), {{"journal_id", id}, {"title", "e"}, {"content", std::string(3000, 'x')},
                       {"created_at", "2024-01-01T00:00:00.000"}});
    return id;
  }
  std::vector<std::string> titles(Database& d) {
    std::vector<std::string> out;
    for (const Record& j : getAllJournals(d)) out.push_back(j["game_title"]);
    std::sort(out.begin(), out.end());
    return out;
  }
  BackupFile backupNow(const LocalTime& t = at(2024, 3, 5, 14, 7, 9)) {
    DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
    return backups().write(snapshot.handle(), t);
  }
  std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // A backup decompressed, for SQLite to open directly.
  std::string plainCopy(const BackupFile& backup) {
    const std::string plain = (folder_ / ("plain_" + backup.name.fileName + ".db")).string();
    decompressFile(backup.path, plain);
    return plain;
  }

  BackupFolder& backups() {
    if (!backups_) backups_.emplace((folder_ / "backups").string());
    return *backups_;
  }

  std::optional<Database> db_;
  std::optional<BackupFolder> backups_;
};

TEST_F(BackupFolderTest, BackupIsACheckedCopyUnderItsNameAndRestoresRoundTrip) {
  addJournal("Kept");
  addJournal("Deleted by mistake");
  BackupFile first = backupNow();
  BackupFile second = backupNow();  // the same second
  BackupFile third = backupNow();
  EXPECT_EQ(filesIn(backups().path()),
            (std::vector<std::string>{"Tallowmere_2024-03-05_14-07-09.db.zst",
                                      "Tallowmere_2024-03-05_14-07-09_2.db.zst",
                                      "Tallowmere_2024-03-05_14-07-09_3.db.zst"}));
  DatabaseCounts counts = backups().check(first);
  EXPECT_EQ(counts.journals, 2);
  EXPECT_EQ(counts.entries, 2);
  ASSERT_EQ(backups().list().size(), 3u);
  EXPECT_EQ(backups().list()[0].name.fileName, third.name.fileName);
  EXPECT_EQ(backups().list()[1].name.fileName, second.name.fileName);

  // The copy reads without a log beside it: rollback-journal format in its
  // header (bytes 18 and 19), not the store's write-ahead log.
  const std::string plain = plainCopy(first);
  {
    std::ifstream header(plain, std::ios::binary);
    char bytes[20];
    header.read(bytes, 20);
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[19], 1);
  }
  {
    Database copy = Database::open(plain);
    EXPECT_EQ(titles(copy), (std::vector<std::string>{"Deleted by mistake", "Kept"}));
  }

  const Records journals = getAllJournals(db());
  ASSERT_EQ(journals.size(), 2u);
  deleteJournal(db(), journals[0]["id"]);
  addJournal("Written later");
  restoreDatabase(db(), second.path);
  EXPECT_EQ(titles(db()), (std::vector<std::string>{"Deleted by mistake", "Kept"}));
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Entries"), 2);
  // The connection goes on writing into the restored database.
  addJournal("After");
  EXPECT_EQ(titles(db()).size(), 3u);
}

TEST_F(BackupFolderTest, TheCopyIsTheSnapshotWhileSavesGoOn) {
  addJournal("Before");
  saveIdleGameState(db(), {{"game_state", "save 0"}});
  DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
  int saves = 0;
  // Saves between every step of the copy (a few pages each) never wait.
  BackupFile file = backups().write(
      snapshot.handle(), at(2024, 3, 5),
      [&](int, int) {
        saveIdleGameState(db(), {{"game_state", "save " + std::to_string(++saves)}});
        return true;
      },
      1);
  EXPECT_GT(saves, 2);
  EXPECT_EQ(getIdleGameState(db()).value()["game_state"], "save " + std::to_string(saves));
  Database copy = Database::open(plainCopy(file));
  EXPECT_EQ(getIdleGameState(copy).value()["game_state"], "save 0");
}

TEST_F(BackupFolderTest, AFailedOrStoppedBackupLeavesNothing) {
  addJournal("J");
  {
    FaultVfs vfs;
    DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
    vfs.failWrites(SQLITE_FULL);
    EXPECT_THROW(backups().write(snapshot.handle(), at(2024, 1, 1)), StoreError);
  }
  EXPECT_TRUE(filesIn(backups().path()).empty());
  {
    DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
    EXPECT_THROW(backups().write(snapshot.handle(), at(2024, 1, 1), [](int, int) { return false; }, 1),
                 CopyCancelled);
  }
  EXPECT_TRUE(filesIn(backups().path()).empty());
  // A file where the folder should be.
  BackupFolder blocked((folder_ / "blocked").string());
  std::ofstream(folder_ / "blocked") << "x";
  DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
  EXPECT_THROW(blocked.write(snapshot.handle(), at(2024, 1, 1)), StoreError);
  // A part file that an interrupted run left is cleared by the next backup.
  std::ofstream(fs::path(backups().path()) / "Tallowmere_2024-01-01_09-00-00.db.part") << "half";
  backupNow();
  EXPECT_EQ(filesIn(backups().path()), std::vector<std::string>{"Tallowmere_2024-03-05_14-07-09.db.zst"});
}

TEST_F(BackupFolderTest, DamagedBackupsAreRefusedAndTheDatabaseStaysAsItWas) {
  addJournal("Current");
  for (int i = 0; i < 20; ++i) addJournal("More " + std::to_string(i));
  BackupFile good = backupNow();
  const std::string plain = plainCopy(good);
  // Garbage over the middle of the file (in a plain copy, the entries'
  // pages), and a file cut in half: each as a plain and a compressed copy.
  const auto spoilt = [&](const std::string& from, const std::string& name) {
    const std::string path = (folder_ / name).string();
    fs::copy_file(from, path);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
    const std::string garbage(3000, '\x5a');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    return path;
  };
  const auto cut = [&](const std::string& from, const std::string& name) {
    const std::string path = (folder_ / name).string();
    fs::copy_file(from, path);
    fs::resize_file(path, fs::file_size(path) / 2);
    return path;
  };
  const std::string damaged = spoilt(plain, "damaged.db");
  const std::string truncated = cut(plain, "truncated.db");
  const std::string damagedZst = spoilt(good.path, "damaged.db.zst");
  const std::string truncatedZst = cut(good.path, "truncated.db.zst");
  const std::string text = (folder_ / "text.db").string();
  std::ofstream(text) << "not a database at all, but long enough to look like a header......";
  const std::string foreign = (folder_ / "foreign.db").string();
  testing::rawExec(foreign, "CREATE TABLE Other (x)");
  // A single finding: an index whose definition no longer matches its one
  // entry.
  const std::string oneFinding = (folder_ / "one_finding.db").string();
  fs::copy_file(plain, oneFinding);
  testing::rawExec(oneFinding,
                   "CREATE INDEX Current ON Journals(id) WHERE game_title = 'Current';"
                   "PRAGMA writable_schema = ON;"
                   "UPDATE sqlite_master SET sql = 'CREATE INDEX Current ON Journals(id) WHERE "
                   "game_title = ''More 0''' WHERE name = 'Current';");
  {
    DatabaseSnapshot copy = DatabaseSnapshot::open(oneFinding);
    int findings = 0;
    sqlite3_exec(
        copy.handle(), "PRAGMA integrity_check",
        [](void* n, int, char**, char**) { return ++*static_cast<int*>(n), 0; }, &findings,
        nullptr);
    ASSERT_EQ(findings, 1);
  }
  // An intact compressed stream of a damaged database: found by the check
  // after decompressing.
  const std::string oneFindingZst = (folder_ / "one_finding.db.zst").string();
  compressFile(oneFinding, oneFindingZst);

  addJournal("Written after the backup");
  const auto before = titles(db());
  for (const std::string& bad :
       {damaged, truncated, text, foreign, oneFinding, damagedZst, truncatedZst, oneFindingZst}) {
    EXPECT_THROW(UnpackedBackup(bad, (folder_ / "scratch").string()).check(), DamagedDatabase) << bad;
    EXPECT_THROW(restoreDatabase(db(), bad), DamagedDatabase) << bad;
    EXPECT_EQ(titles(db()), before) << bad;
    // The decompressed copies are gone.
    EXPECT_FALSE(fs::exists(folder_ / "scratch")) << bad;
    EXPECT_FALSE(fs::exists(path() + ".unpacked")) << bad;
  }
}

TEST_F(BackupFolderTest, ABackupChangedInPlaceIsCheckedAgain) {
  addJournal("Current");
  BackupFile file = backupNow();
  // Written an hour ago, checked since.
  fs::last_write_time(file.path, fs::last_write_time(file.path) - std::chrono::hours(1));
  EXPECT_EQ(backups().check(file).journals, 1);
  {
    // Zeros over the first page's schema: same size, now unreadable.
    std::fstream f(file.path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string zeros(3000, '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  EXPECT_THROW(backups().check(file), DamagedDatabase);
}

TEST_F(BackupFolderTest, ARestoreThatFailsWritingChangesNothing) {
  addJournal("In the backup");
  BackupFile file = backupNow();
  db_.reset();
  FaultVfs vfs;  // the store's connection goes through it from here on
  addJournal("Only current");
  const auto before = titles(db());
  vfs.failWrites(SQLITE_IOERR_WRITE);
  EXPECT_THROW(restoreDatabase(db(), file.path), StoreError);
  vfs.heal();
  EXPECT_EQ(titles(db()), before);
  db_.reset();
  Database reopened = Database::open(path());
  EXPECT_EQ(titles(reopened), before);
  Statement check = reopened.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check.step());
  EXPECT_EQ(check.columnText(0), "ok");
}

TEST_F(BackupFolderTest, AnUnreadableDatabaseFileIsReplacedAndKeptAside) {
  addJournal("Saved");
  BackupFile file = backupNow();
  db_.reset();
  std::ofstream(path(), std::ios::trunc) << std::string(8192, 'Z');
  EXPECT_THROW(Database::open(path()), StoreError);

  replaceDatabaseFile(path(), file.path, path() + ".damaged");
  EXPECT_EQ(titles(db()), std::vector<std::string>{"Saved"});
  std::ifstream aside(path() + ".damaged");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, std::string(8192, 'Z'));

  // A damaged backup changes nothing.
  db_.reset();
  std::ofstream(path() + ".bad") << "bad";
  EXPECT_THROW(replaceDatabaseFile(path(), path() + ".bad", path() + ".aside2"), StoreError);
  EXPECT_FALSE(fs::exists(path() + ".aside2"));
  EXPECT_EQ(titles(db()), std::vector<std::string>{"Saved"});
}


// Every row of every table, as text: equal dumps mean the same rows.
std::string dump(sqlite3* db) {
  std::string out;
  std::vector<std::string> tables;
  sqlite3_exec(
      db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
      [](void* names, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(names)->push_back(values[0]);
        return 0;
      },
      &tables, nullptr);
  for (const std::string& table : tables) {
    out += "[" + table + "]\n";
    sqlite3_exec(
        db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(),
        [](void* text, int columns, char** values, char**) {
          for (int i = 0; i < columns; ++i) {
            *static_cast<std::string*>(text) += (values[i] ? values[i] : "NULL") + std::string("|");
          }
          *static_cast<std::string*>(text) += "\n";
          return 0;
        },
        &out, nullptr);
  }
  return out;
}

TEST_F(BackupFolderTest, CompressedAndOlderPlainBackupsRestoreTheSameRows) {
  // Content that compresses poorly, over many compression blocks.
  std::mt19937 random(7);
  for (int j = 0; j < 3; ++j) {
    const int64_t id = insertJournal(db(), {{"game_title", "Journal " + std::to_string(j) + " — é"},
                                            {"created_at", "2024-01-01T00:00:00.000"}});
    for (int e = 0; e < 20; ++e) {
      std::string content(20000, ' ');
      for (char& c : content) c = static_cast<char>('!' + random() % 90);
      insertEntry(db(), {{"journal_id", id}, {"title", "e" + std::to_string(e)}, {"content", content},
                         {"created_at", "2024-01-0" + std::to_string(1 + e % 9) + "T00:00:00.000"}});
    }
  }
  const std::string rows = dump(db().handle());
  const BackupFile compressed = backupNow(at(2024, 3, 5));
  // A copy as an older version left it: plain, under the plain name.
  const std::string olderName = backupFileName(at(2024, 3, 4), 1, false);
  {
    DatabaseSnapshot snapshot = DatabaseSnapshot::open(path());
    copyDatabase(snapshot.handle(), (fs::path(backups().path()) / olderName).string());
  }
  const std::vector<BackupFile> listed = backups().list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name.fileName, compressed.name.fileName);
  EXPECT_TRUE(listed[0].name.compressed);
  EXPECT_EQ(listed[1].name.fileName, olderName);
  EXPECT_FALSE(listed[1].name.compressed);
  for (const BackupFile& file : listed) EXPECT_EQ(file.bytes, fs::file_size(file.path));
  EXPECT_LT(listed[0].bytes, listed[1].bytes);
  EXPECT_EQ(backups().check(listed[1]).entries, 60);
  // Checked by decompressing it afresh, with nothing left behind.
  BackupFolder again(backups().path());
  EXPECT_EQ(again.check(listed[0]).entries, 60);
  EXPECT_EQ(filesIn(backups().path()).size(), 2u);

  for (const BackupFile& file : listed) {
    deleteJournal(db(), getAllJournals(db())[0]["id"]);
    addJournal("Later");
    ASSERT_NE(dump(db().handle()), rows);
    restoreDatabase(db(), file.path);
    EXPECT_EQ(dump(db().handle()), rows) << file.name.fileName;
    EXPECT_FALSE(fs::exists(path() + ".unpacked"));
  }
}

TEST_F(BackupFolderTest, TheFolderBoundDropsTheOldestAndKeepsTheNewestGood) {
  EXPECT_EQ(backupFolderLimit(5'000'000'000, 100'000'000'000), 5'000'000'000u);
  EXPECT_EQ(backupFolderLimit(5'000'000'000, 20'000'000'000), 2'000'000'000u);
  EXPECT_EQ(backupFolderLimit(5'000'000'000, 0), 0u);

  addJournal("J");
  std::vector<BackupFile> made;
  for (int day = 1; day <= 5; ++day) made.push_back(backupNow(at(2024, 3, day)));
  uintmax_t total = 0;
  for (const BackupFile& file : made) total += file.bytes;
  const auto left = [&] {
    std::vector<std::string> names;
    for (const BackupFile& file : backups().list()) names.push_back(file.name.fileName);
    return names;
  };

  // Within the bound: nothing goes.
  EXPECT_TRUE(backups().bound(total).empty());
  // One byte over: the oldest goes, and only it.
  std::vector<BackupFile> dropped = backups().bound(total - 1);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].name.fileName, made[0].name.fileName);

  // A newer backup that is damaged, and one about to be restored: with no
  // room at all, only the newest good backup and the one being restored stay.
  const fs::path damaged = fs::path(backups().path()) / backupFileName(at(2024, 3, 9));
  fs::copy_file(made[4].path, damaged);
  fs::resize_file(damaged, fs::file_size(damaged) / 2);
  dropped = backups().bound(0, made[2].path);
  EXPECT_EQ(dropped.size(), 3u);
  EXPECT_EQ(left(), (std::vector<std::string>{made[4].name.fileName, made[2].name.fileName}));
  // Still over, but nothing more may go.
  EXPECT_EQ(backups().bound(0).size(), 1u);
  EXPECT_EQ(left(), std::vector<std::string>{made[4].name.fileName});
  EXPECT_TRUE(backups().bound(0).empty());
}

}  // namespace
}  // namespace tallowmere::data
