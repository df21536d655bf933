#pragma once

#include "app/app_export.h"
#include "app/data/search_status.h"
#include "app/data/store_status.h"
#include "core/data/database.h"
#include "core/data/journal_list.h"
#include "core/data/records.h"
#include "core/search/search_hit.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tallowmere {

namespace search {
class SearchIndex;
}

// The one data-access object. Every operation runs on a single worker thread
// that owns the SQLite connection, strictly in the order issued, and returns
// a future. The connection is opened lazily by the first job; if opening
// fails, that job fails and the next one tries again.
class APP_EXPORT DatabaseHelper {
 public:
  static DatabaseHelper& instance();

  // The database file: "Tallowmere.db" in the per-user databases folder.
  static QString defaultDatabasePath();

  ~DatabaseHelper();
  DatabaseHelper(const DatabaseHelper&) = delete;
  DatabaseHelper& operator=(const DatabaseHelper&) = delete;

  // Runs fn(Database&) on the worker with the open connection ("a statement
  // on the open connection"). Errors thrown by fn, or by the open, fail the
  // future.
  template <typename F>
  auto run(F fn) -> QFuture<std::invoke_result_t<F, data::Database&>>;
  // As run(), and done(future) runs once, on the worker, as the job finishes.
  // Use this instead of run(fn).then(...): with this Qt, a continuation
  // attached while another thread finishes the future can be run twice.
  template <typename F, typename Done>
  void runThen(F fn, Done done);

  QFuture<data::Records> getAllJournals();
  // The same journals in the home list's compact form.
  QFuture<data::JournalList> getJournalList();
  QFuture<qint64> insertJournal(const data::Record& journal);
  QFuture<qint64> deleteJournal(qint64 id);
  QFuture<std::vector<std::string>> getAllTags();
  QFuture<data::Records> getEntriesForJournal(qint64 journalId);
  QFuture<qint64> insertEntry(const data::Record& entry);
  QFuture<qint64> updateEntry(const data::Record& entry);
  QFuture<qint64> deleteEntry(qint64 id);
  QFuture<data::Records> getTasksForJournal(qint64 journalId);
  QFuture<qint64> insertTask(const data::Record& task);
  QFuture<qint64> updateTask(const data::Record& task);
  QFuture<qint64> deleteTask(qint64 id);
  QFuture<std::optional<data::Record>> getUserProfile();
  QFuture<qint64> updateUserProfile(const data::Record& profile);
  QFuture<std::optional<data::Record>> getIdleGameState();
  QFuture<qint64> saveIdleGameState(const data::Record& state);
  QFuture<std::string> exportJournalsByTag(const std::string& tag);
  QFuture<void> importJournalsFromJson(std::string text);

  // The search index of the store follows every write; when the worker has
  // nothing else to do it builds or tidies the index in short slices.
  static constexpr std::chrono::milliseconds kIndexSlice{100};
  // The best matches. Fails with search::SearchCancelled as soon as
  // cancelled() answers true (it is asked on the worker).
  QFuture<std::vector<search::SearchHit>> search(search::SearchRequest request,
                                                 std::function<bool()> cancelled = {});
  // Builds the search index again from nothing (after it could not be built).
  QFuture<void> rebuildSearchIndex();
  // Read and connect on the user-interface thread.
  SearchStatus& searchStatus() { return *searchStatus_; }

  // Whether the database is read-only, and whether game saves keep failing.
  // Read and connect on the user-interface thread.
  StoreStatus& status() { return *status_; }

  // Replaces the database with a backup file, in the order issued. Normally
  // through SQLite's backup API on the open connection, in one transaction;
  // with replaceFile (the current file cannot be read), the file itself is
  // swapped and the old one kept beside it. Either way the connection is
  // opened afresh by the next job, and a failure leaves the database as it was.
  // done(future), when given, runs once on the worker as the restore finishes.
  QFuture<void> restoreFrom(const std::string& backupPath, bool replaceFile,
                            std::function<void(QFuture<void>)> done = {});

  // The database file's path (any thread).
  std::string databasePath() const;

  // Blocks until every job issued so far has run. Used when the program
  // ends, so that queued writes (the final game save above all) reach the file.
  void waitForIdle();

  // Tests: drains the queue, closes the connection and uses another file.
  void resetForTesting(const QString& databasePath);

  bool isOpenForTesting();

 private:
  DatabaseHelper();
  void post(std::function<void()> job);
  template <typename R, typename F>
  std::function<void()> jobFor(std::shared_ptr<QPromise<R>> promise, F fn);
  void workerLoop();
  data::Database& connection();  // worker thread only
  // Worker thread only: one slice of index work, and what to tell the
  // interface afterwards.
  void indexSlice();
  void reportSearch();
  void closeConnection();

  std::string path_;  // written on the worker under mutex_
  std::optional<data::Database> db_;  // worker thread only
  std::unique_ptr<search::SearchIndex> index_;  // worker thread only
  bool indexWork_ = false;                      // worker thread only
  std::unique_ptr<StoreStatus> status_;
  std::unique_ptr<SearchStatus> searchStatus_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

template <typename F>
auto DatabaseHelper::run(F fn) -> QFuture<std::invoke_result_t<F, data::Database&>> {
  using R = std::invoke_result_t<F, data::Database&>;
  auto promise = std::make_shared<QPromise<R>>();
  QFuture<R> future = promise->future();
  promise->start();
  post(jobFor(promise, std::move(fn)));
  return future;
}

template <typename F, typename Done>
void DatabaseHelper::runThen(F fn, Done done) {
  using R = std::invoke_result_t<F, data::Database&>;
  auto promise = std::make_shared<QPromise<R>>();
  promise->start();
  // Attached while nothing can finish the future yet.
  promise->future().then(QtFuture::Launch::Sync, std::move(done));
  post(jobFor(promise, std::move(fn)));
}

template <typename R, typename F>
std::function<void()> DatabaseHelper::jobFor(std::shared_ptr<QPromise<R>> promise, F fn) {
  return [this, promise, fn = std::move(fn)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        fn(connection());
      } else {
        promise->addResult(fn(connection()));
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  };
}

}  // namespace tallowmere
