#include "app/data/database_helper.h"
#include "app/async.h"
#include "core/data/fault_vfs.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

TEST(DatabaseHelperTest, OverlappingGameSavesLeaveNewestInRowOne) {
  ScratchDatabase db;
  auto& helper = DatabaseHelper::instance();
  QFuture<qint64> last;
  for (int i = 0; i < 200; ++i) {
    data::Record state = data::Record::object();
    state["game_state"] = "{\"souls\":" + std::to_string(i) + "}";
    last = helper.saveIdleGameState(state);
  }
  helper.waitForIdle();
  EXPECT_FALSE(outcomeOf(last).error.size()) << outcomeOf(last).error.toStdString();
  auto row = db.sync([](data::Database& d) { return data::getIdleGameState(d); });
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ((*row)["id"], 1);
  EXPECT_EQ((*row)["game_state"], "{\"souls\":199}");
}

TEST(DatabaseHelperTest, JobsRunInOrderIssued) {
  ScratchDatabase db;
  std::vector<int> order;
  std::mutex m;
  QList<QFuture<int>> futures;
  for (int i = 0; i < 50; ++i) {
    futures << DatabaseHelper::instance().run([i, &order, &m](data::Database&) {
      std::lock_guard lock(m);
      order.push_back(i);
      return i;
    });
  }
  DatabaseHelper::instance().waitForIdle();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(DatabaseHelperTest, FailedOpenLeavesNoConnectionAndNextCallRetries) {
  ScratchDatabase scratch;
  // The databases folder cannot be created while a file stands in its place.
  const QString blocker = scratch.folder() + QStringLiteral("/blocked");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  DatabaseHelper::instance().resetForTesting(blocker + QStringLiteral("/Tallowmere.db"));

  auto first = outcomeOf(DatabaseHelper::instance().getAllJournals());
  EXPECT_FALSE(first.ok());
  // A job chained with runThen never runs, and its continuation is told why.
  QString chainedError;
  DatabaseHelper::instance().runThen([](data::Database&) { return 1; },
                                     [&](QFuture<int> f) { chainedError = outcomeOf(f).error; });
  DatabaseHelper::instance().waitForIdle();
  EXPECT_FALSE(chainedError.isEmpty());
  EXPECT_FALSE(DatabaseHelper::instance().isOpenForTesting());

  ASSERT_TRUE(QFile::remove(blocker));
  auto second = outcomeOf(DatabaseHelper::instance().getAllJournals());
  EXPECT_TRUE(second.ok()) << second.error.toStdString();
  EXPECT_TRUE(DatabaseHelper::instance().isOpenForTesting());
}

// The continuation runs exactly once per job, whichever thread gets there
// first: many short jobs give the worker every chance to finish one while the
// next is being chained.
TEST(DatabaseHelperTest, RunThenContinuesOncePerJob) {
  ScratchDatabase db;
  std::atomic<int> continued{0};
  std::atomic<int> sum{0};
  for (int i = 0; i < 500; ++i) {
    DatabaseHelper::instance().runThen([i](data::Database&) { return i; },
                                       [&](QFuture<int> f) {
                                         ++continued;
                                         sum += f.result();
                                       });
  }
  DatabaseHelper::instance().waitForIdle();
  EXPECT_EQ(continued.load(), 500);
  EXPECT_EQ(sum.load(), 499 * 500 / 2);
}

data::Record gameSave(int souls) {
  return {{"game_state", "{\"souls\":" + std::to_string(souls) + "}"}};
}

// The grace of this test instead of five seconds, put back afterwards.
struct ShortGrace {
  explicit ShortGrace(std::chrono::milliseconds grace) {
    DatabaseHelper::instance().status().setSaveFailureGraceForTesting(grace);
  }
  ~ShortGrace() {
    DatabaseHelper::instance().status().setSaveFailureGraceForTesting(
        StoreStatus::kSaveFailureGrace);
  }
};

// Game saves run about once per frame and nobody waits for them: when they
// keep failing past the grace period the status says so with the store's
// reason, until one gets through. One failure that the next save repairs
// says nothing.
TEST(StoreStatusTest, GameSavesFailingPastTheGraceAreReportedUntilOneSucceeds) {
  data::testing::FaultVfs vfs;
  ScratchDatabase db;
  auto& helper = DatabaseHelper::instance();
  StoreStatus& status = helper.status();
  ShortGrace grace(std::chrono::milliseconds(400));
  QSignalSpy changes(&status, &StoreStatus::saveProblemChanged);
  auto saveFor = [&](int ms, int souls) {
    QFuture<qint64> last;
    for (QDeadlineTimer until(ms); !until.hasExpired(); QTest::qWait(30)) {
      last = helper.saveIdleGameState(gameSave(souls));
    }
    return last;
  };

  EXPECT_TRUE(outcomeOf(helper.saveIdleGameState(gameSave(1))).ok());
  vfs.failWrites(SQLITE_FULL);
  EXPECT_EQ(outcomeOf(helper.saveIdleGameState(gameSave(2))).error.toStdString(),
            "database or disk is full");
  vfs.heal();
  EXPECT_TRUE(outcomeOf(helper.saveIdleGameState(gameSave(3))).ok());
  QTest::qWait(600);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(status.saveProblem().toStdString(), "");

  vfs.failWrites(SQLITE_FULL);
  saveFor(200, 4);
  EXPECT_EQ(status.saveProblem().toStdString(), "") << "within the grace";
  // Past the grace; the worker may lag behind on a loaded machine.
  auto saveUntil = [&](const char* problem, int souls) {
    for (QDeadlineTimer until(5000); !until.hasExpired(); saveFor(50, souls)) {
      if (status.saveProblem() == QString::fromLatin1(problem)) return true;
    }
    return false;
  };
  saveFor(300, 5);
  EXPECT_TRUE(saveUntil("database or disk is full", 5)) << status.saveProblem().toStdString();
  vfs.failWrites(SQLITE_IOERR_WRITE);
  EXPECT_TRUE(saveUntil("disk I/O error", 6)) << status.saveProblem().toStdString();

  vfs.heal();
  EXPECT_TRUE(outcomeOf(helper.saveIdleGameState(gameSave(7))).ok());
  ASSERT_TRUE(waitUntil([&] { return status.saveProblem().isEmpty(); }));
  ASSERT_EQ(changes.count(), 3);  // shown, new reason, gone
  EXPECT_EQ(changes.last().at(0).toString(), QString());

  auto row = db.sync([](data::Database& d) {
    data::Statement check = d.prepare("PRAGMA integrity_check");
    EXPECT_TRUE(check.step());
    EXPECT_EQ(check.columnText(0), "ok");
    return data::getIdleGameState(d);
  });
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ((*row)["game_state"], "{\"souls\":7}");
}

// A database that cannot be written is known with the first result: the
// journals still load, and writes fail at once with the one reason.
TEST(StoreStatusTest, ReadOnlyDatabaseIsKnownAtOpen) {
  ScratchDatabase db;
  db.sync([](data::Database& d) {
    data::insertJournal(d, {{"game_title", "Mine"}, {"created_at", "1"}});
  });
  DatabaseHelper::instance().resetForTesting(db.path());  // closes the connection
  data::testing::FaultVfs vfs;
  vfs.openReadOnly(SQLITE_OPEN_MAIN_DB);
  // The connection opened through the VFS closes before the VFS goes.
  struct CloseFirst {
    QString path;
    ~CloseFirst() { DatabaseHelper::instance().resetForTesting(path); }
  } closeFirst{db.path()};
  StoreStatus& status = DatabaseHelper::instance().status();
  ShortGrace grace(std::chrono::milliseconds(200));
  QSignalSpy readOnly(&status, &StoreStatus::readOnlyReasonChanged);
  const QString reason = QStringLiteral("The database is read-only: ") + db.path() +
                         QStringLiteral("; changes cannot be saved");

  auto journals = outcomeOf(DatabaseHelper::instance().getAllJournals());
  ASSERT_TRUE(journals.ok()) << journals.error.toStdString();
  EXPECT_EQ(journals.value->size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(status.readOnlyReason().toStdString(), reason.toStdString());
  ASSERT_EQ(readOnly.count(), 1);
  EXPECT_EQ(readOnly.first().at(0).toString(), reason);

  EXPECT_EQ(outcomeOf(DatabaseHelper::instance().insertJournal(
                          {{"game_title", "New"}, {"created_at", "2"}}))
                .error.toStdString(),
            reason.toStdString());
  EXPECT_EQ(outcomeOf(DatabaseHelper::instance().run([](data::Database& d) {
              return data::renameJournal(d, 1, "Renamed");
            })).error.toStdString(),
            reason.toStdString());
  DatabaseHelper::instance().saveIdleGameState(gameSave(1));
  ASSERT_TRUE(waitUntil([&] { return status.saveProblem() == reason; }));

  DatabaseHelper::instance().resetForTesting(db.path());
  QCoreApplication::processEvents();
  EXPECT_EQ(status.readOnlyReason().toStdString(), "");
  EXPECT_EQ(status.saveProblem().toStdString(), "");
}

TEST(DatabaseHelperTest, ContinuationSkippedWhenContextIsGone) {
  ScratchDatabase db;
  bool ran = false;
  auto* context = new QObject();
  whenDone(context, DatabaseHelper::instance().getAllJournals(), [&](const auto&) { ran = true; });
  delete context;
  DatabaseHelper::instance().waitForIdle();
  QTest::qWait(20);
  EXPECT_FALSE(ran);
}

// Game saves come once a frame and only the newest matters: behind a long
// job they do not pile up, the newest replaces those waiting (their futures
// get its outcome), and the user's own writes go first. A read of the game
// sees the newest save.
TEST(DatabaseHelperTest, WaitingGameSavesAreReplacedAndGoAfterTheUsersWrites) {
  ScratchDatabase db;
  auto& helper = DatabaseHelper::instance();
  db.sync([](data::Database& d) {
    d.exec("CREATE TABLE WriteLog (what TEXT)");
    d.exec("CREATE TRIGGER logGame AFTER INSERT ON IdleGame BEGIN "
           "INSERT INTO WriteLog VALUES ('game'); END");
    d.exec("CREATE TRIGGER logGameUpdate AFTER UPDATE ON IdleGame BEGIN "
           "INSERT INTO WriteLog VALUES ('game'); END");
    d.exec("CREATE TRIGGER logJournal AFTER INSERT ON Journals BEGIN "
           "INSERT INTO WriteLog VALUES ('journal'); END");
  });
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  helper.run([opened](data::Database&) {
    opened.wait();
    return 0;
  });
  QList<QFuture<qint64>> saves;
  for (int souls = 0; souls < 100; ++souls) saves << helper.saveIdleGameState(gameSave(souls));
  auto journal = helper.insertJournal({{"game_title", "Mine"}, {"created_at", "1"}});
  auto game = helper.getIdleGameState();
  gate->set_value();
  ASSERT_TRUE(outcomeOf(journal).ok());
  const Outcome<std::optional<data::Record>> read = outcomeOf(game);
  ASSERT_TRUE(read.ok() && read.value->has_value());
  EXPECT_EQ((**read.value)["game_state"], gameSave(99)["game_state"]);
  for (const QFuture<qint64>& save : saves) EXPECT_EQ(outcomeOf(save).value, qint64{1});
  helper.waitForIdle();
  const auto log = db.sync([](data::Database& d) {
    std::vector<std::string> out;
    data::Statement rows = d.prepare("SELECT what FROM WriteLog ORDER BY rowid");
    while (rows.step()) out.push_back(rows.columnText(0));
    return out;
  });
  EXPECT_EQ(log, (std::vector<std::string>{"journal", "game"}));
}

// Another program holds the write lock: the user's write is told to be
// waiting and goes through when the lock goes; a game save gives up quickly
// and is tried again, so it never holds the user's write back.
TEST(StoreStatusTest, AWriteWaitingForAnotherProgramsLockIsTold) {
  ScratchDatabase db;
  auto& helper = DatabaseHelper::instance();
  StoreStatus& status = helper.status();
  ASSERT_TRUE(outcomeOf(helper.getAllJournals()).ok());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  QSignalSpy waits(&status, &StoreStatus::lockWaitChanged);
  auto save = helper.saveIdleGameState(gameSave(3));
  ASSERT_TRUE(waitUntil([&] { return save.isFinished(); }, 1000));
  EXPECT_NE(outcomeOf(save).error.toStdString().find("locked"), std::string::npos)
      << outcomeOf(save).error.toStdString();
  EXPECT_FALSE(status.isWaitingForLock());
  auto journal = helper.insertJournal({{"game_title", "Mine"}, {"created_at", "1"}});
  ASSERT_TRUE(waitUntil([&] { return status.isWaitingForLock(); }));
  EXPECT_FALSE(journal.isFinished());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(waitUntil([&] { return journal.isFinished(); }));
  EXPECT_TRUE(outcomeOf(journal).ok()) << outcomeOf(journal).error.toStdString();
  ASSERT_TRUE(waitUntil([&] { return !status.isWaitingForLock(); }));
  ASSERT_EQ(waits.size(), 2);
  EXPECT_TRUE(waits[0][0].toBool());
  EXPECT_FALSE(waits[1][0].toBool());
  // The game save that met the lock is tried again by itself.
  EXPECT_TRUE(waitUntil([&] {
    auto row = db.sync([](data::Database& d) { return data::getIdleGameState(d); });
    return row && (*row)["game_state"] == gameSave(3)["game_state"];
  }));
}

}  // namespace
