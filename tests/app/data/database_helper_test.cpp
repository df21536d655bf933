#include "app/async.h"
#include "app/data/database_helper.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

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
  EXPECT_FALSE(DatabaseHelper::instance().isOpenForTesting());

  ASSERT_TRUE(QFile::remove(blocker));
  auto second = outcomeOf(DatabaseHelper::instance().getAllJournals());
  EXPECT_TRUE(second.ok()) << second.error.toStdString();
  EXPECT_TRUE(DatabaseHelper::instance().isOpenForTesting());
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

}  // namespace
