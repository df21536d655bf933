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
//
// Game saves are the exception to the order: they come 25 times a second and
// only the newest matters, so at most one waits, replaced by each newer one,
// and it waits behind every other job. A game save gives up on a lock held
// by another program after kGameSaveBusyMs (and is tried again later unless
// a newer one came); the user's own jobs wait up to
// data::Database::kBusyTimeoutMs, and the status says they wait.
class APP_EXPORT DatabaseHelper {
 public:
  static constexpr int kGameSaveBusyMs = 100;
  static constexpr std::chrono::milliseconds kGameSaveRetry{250};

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
  // As run(), after the game save that is waiting (if any) is written: for
  // reads that must see the newest game (and tests).
  template <typename F>
  auto runAfterGameSave(F fn) -> QFuture<std::invoke_result_t<F, data::Database&>>;
  // As runAfterGameSave(), and done(future) runs once, on the worker, as the
  // job finishes.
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
  QFuture<qint64> deleteEntry(qint64 id);
  QFuture<qint64> updateTask(const data::Record& task);
  QFuture<qint64> deleteTask(qint64 id);
  QFuture<std::optional<data::Record>> getIdleGameState();
  // Replaces a game save that is still waiting: its future then completes
  // with this one's outcome.
  QFuture<qint64> saveIdleGameState(const data::Record& state);
  QFuture<std::string> exportJournalsByTag(const std::string& tag);
  QFuture<void> importJournalsFromJson(std::string text);

  // The search index of the store follows every write; when the worker has
  // nothing else to do it builds or tidies the index in short slices.
  static constexpr std::chrono::milliseconds kIndexSlice{100};
  // After the index met a lock held by another program.
  static constexpr std::chrono::milliseconds kIndexRetry{1000};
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
  // A game save waiting to be tried again after a lock is not waited for.
  void waitForIdle();

  // Whether a missing or empty database file may be created afresh although
  // backups of it exist (the user chose to start anew). Otherwise such a
  // file is reported as damaged, so that a backup is restored instead.
  void allowNewDatabase(bool allow);

  // Tests: drains the queue, closes the connection and uses another file.
  void resetForTesting(const QString& databasePath);

  bool isOpenForTesting();

 private:
  struct GameSave {
    data::Record state;
    std::vector<std::shared_ptr<QPromise<qint64>>> promises;
    std::chrono::steady_clock::time_point notBefore;
    bool retry = false;  // tried once and found the file locked
  };

  DatabaseHelper();
  void post(std::function<void()> job);
  // Worker thread only.
  void runJob(std::function<void()>& job);
  void writeGameSave(GameSave save);
  void writePendingGameSave();
  void noteFailure(const std::exception& e);
  void checkDatabaseFile();
  bool idleLocked() const;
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
  bool lockWaitReported_ = false;               // worker thread only
  std::chrono::steady_clock::time_point indexNotBefore_;  // worker thread only
  bool userJob_ = false;                        // worker thread only
  // The missing or empty database file found to have good backups.
  std::string knownLost_;                       // worker thread only
  std::unique_ptr<StoreStatus> status_;
  std::unique_ptr<SearchStatus> searchStatus_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  std::optional<GameSave> gameSave_;
  bool allowNewDatabase_ = false;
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

template <typename F>
auto DatabaseHelper::runAfterGameSave(F fn) -> QFuture<std::invoke_result_t<F, data::Database&>> {
  return run([this, fn = std::move(fn)](data::Database& db) mutable {
    writePendingGameSave();
    return fn(db);
  });
}

template <typename F, typename Done>
void DatabaseHelper::runThen(F fn, Done done) {
  using R = std::invoke_result_t<F, data::Database&>;
  auto promise = std::make_shared<QPromise<R>>();
  promise->start();
  // Attached while nothing can finish the future yet.
  promise->future().then(QtFuture::Launch::Sync, std::move(done));
  post(jobFor(promise, [this, fn = std::move(fn)](data::Database& db) mutable {
    writePendingGameSave();
    return fn(db);
  }));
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
    } catch (const std::exception& e) {
      noteFailure(e);
      promise->setException(std::current_exception());
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  };
}

}  // namespace tallowmere
