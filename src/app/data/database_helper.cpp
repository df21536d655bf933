/*
 * Runs database operations on one worker thread and hands the results back through futures.
 * Callers queue work under mutex_ and wake workerLoop(), which takes queued jobs first, then a due
 * game save, then a slice of search index work, and sleeps when nothing is ready. connection()
 * opens the file on first use and creates the index on it; closeConnection() drops both, so the
 * next job opens them again. A failed job fails its future, while damage, lock waits and game save
 * outcomes also go to the status objects. On destruction the worker drains its queue before it
 * closes the connection.
 */
#include "app/data/database_helper.h"

#include "app/data/backup_service.h"
#include "app/platform/app_folders.h"
#include "core/data/backup_folder.h"
#include "core/data/database_copy.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "core/data/unpacked_backup.h"
#include "core/search/search_index.h"

#include <QDateTime>
#include <QDir>

#include <filesystem>
#include <future>

namespace tallowmere {

DatabaseHelper& DatabaseHelper::instance() {
  static DatabaseHelper helper;
  return helper;
}

QString DatabaseHelper::defaultDatabasePath() {
  const QString folder = AppFolders::dataFolder() + QStringLiteral("/databases");
  return folder + QStringLiteral("/Tallowmere.db");
}

DatabaseHelper::DatabaseHelper()
    : path_(defaultDatabasePath().toStdString()),
      status_(std::make_unique<StoreStatus>()),
      searchStatus_(std::make_unique<SearchStatus>()) {
  // Started in the body, when every member already exists, because the loop locks mutex_ and reads
  // the queue straight away.
  worker_ = std::thread([this] { workerLoop(); });
}

DatabaseHelper::~DatabaseHelper() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot miss it between its last check and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // The join lets queued jobs run while the members they use still exist.
  if (worker_.joinable()) worker_.join();
}

void DatabaseHelper::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// Needs mutex_ held. A save waiting for its first try counts as work, one put back after a lock
// does not.
bool DatabaseHelper::idleLocked() const {
  return jobs_.empty() && !busy_ && !(gameSave_ && !gameSave_->retry);
}

// mutex_ is held except while work runs or the loop sleeps. busy_ covers a job or save that has
// left the queue but has not finished, so that idleLocked() does not overlook it.
void DatabaseHelper::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      runJob(job);
      lock.lock();
      busy_ = false;
    } else if (gameSave_ &&
               (stopping_ || gameSave_->notBefore <= std::chrono::steady_clock::now())) {
      // A fresh save has a zero notBefore and is due at once. A retried one waits out its 250 ms,
      // unless the program is stopping, when it gets one last try now.
      GameSave save = std::move(*gameSave_);
      // Emptied before the lock is released, so that a save arriving during the write starts a new
      // entry with its own promise.
      gameSave_.reset();
      busy_ = true;
      lock.unlock();
      writeGameSave(std::move(save));
      lock.lock();
      busy_ = false;
    } else if (stopping_) {
      // Reached only with no job and no game save left. Unfinished index work does not keep the
      // thread alive.
      break;
    } else if (indexWork_ && indexNotBefore_ <= std::chrono::steady_clock::now()) {
      // Index work only ever runs when nothing else waits.
      lock.unlock();
      // busy_ stays false here, so waitForIdle() does not wait for index building.
      indexSlice();
      lock.lock();
      continue;
    } else if (gameSave_ || indexWork_) {
      using TimePoint = std::chrono::steady_clock::time_point;
      const TimePoint game = gameSave_ ? gameSave_->notBefore : TimePoint::max();
      const TimePoint index = indexWork_ ? indexNotBefore_ : TimePoint::max();
      // Sleeps until the earlier time, with max() standing for work that is not there: a save due
      // in 250 ms and index work due in 1000 ms wake it after 250. A new job or save wakes it
      // sooner.
      wake_.wait_until(lock, std::min(game, index));
      continue;
    } else {
      wake_.wait(lock);
      continue;
    }
    if (idleLocked()) idle_.notify_all();
  }
  lock.unlock();
  // The queue is empty: close the connection on the thread that owns it.
  closeConnection();
}

// userJob_ lets the busy listener tell queued jobs from index slices and from game saves the loop
// writes itself.
void DatabaseHelper::runJob(std::function<void()>& job) {
  userJob_ = true;
  job();
  userJob_ = false;
  if (std::exchange(lockWaitReported_, false)) status_->reportLockWait(false);
  // The job may have written something, or opened or closed the connection, so whether index work
  // remains is asked afresh.
  indexWork_ = index_ && index_->hasWork();
  reportSearch();
}

void DatabaseHelper::writeGameSave(GameSave save) {
  try {
    data::Database& db = connection();
    // Shortened for this write alone and put back on both paths, because later jobs share the
    // connection.
    db.setBusyTimeout(kGameSaveBusyMs);
    const qint64 id = data::saveIdleGameState(db, save.state);
    db.setBusyTimeout(data::Database::kBusyTimeoutMs);
    status_->reportGameSave(std::nullopt);
    for (auto& promise : save.promises) {
      promise->addResult(id);
      promise->finish();
    }
  } catch (const std::exception& e) {
    // connection() itself may have thrown, which leaves no connection to set back.
    if (db_) db_->setBusyTimeout(data::Database::kBusyTimeoutMs);
    noteFailure(e);
    status_->reportGameSave(QString::fromUtf8(e.what()));
    for (auto& promise : save.promises) {
      promise->setException(std::current_exception());
      promise->finish();
    }
    // Locked by another program: tried again in a while, unless a newer
    // save comes first or the program is ending.
    const auto* store = dynamic_cast<const data::StoreError*>(&e);
    // SQLite keeps the primary code in the low byte of an extended one: SQLITE_BUSY_RECOVERY, 261,
    // masked with 0xFF gives 5, which is SQLITE_BUSY.
    if (store && (store->code() & 0xFF) == SQLITE_BUSY) {
      std::lock_guard lock(mutex_);
      if (!gameSave_ && !stopping_) {
        // The promises have already finished with the error, so the retry starts with none.
        gameSave_ = GameSave{std::move(save.state), {},
                             std::chrono::steady_clock::now() + kGameSaveRetry, true};
      }
    }
  }
  indexWork_ = index_ && index_->hasWork();
  reportSearch();
}

// Takes the waiting save whatever its notBefore, so a retry may be tried early. It is swapped out
// under the lock but written without it, since writeGameSave() may lock mutex_ itself and a
// std::mutex cannot be locked twice by one thread.
void DatabaseHelper::writePendingGameSave() {
  std::optional<GameSave> save;
  {
    std::lock_guard lock(mutex_);
    save.swap(gameSave_);
  }
  if (save) writeGameSave(std::move(*save));
}

// Only a corrupt file or one that is not a database counts as damage; other store errors, such as
// a lock, just fail their job.
void DatabaseHelper::noteFailure(const std::exception& e) {
  const auto* store = dynamic_cast<const data::StoreError*>(&e);
  if (!store) return;
  const int primary = store->code() & 0xFF;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    status_->reportDamage(QString::fromUtf8(e.what()));
  }
}

// Runs before each open. It refuses a missing or empty file when at least one backup passes its
// check, and lets the open go ahead when there is none or when a new database was allowed.
void DatabaseHelper::checkDatabaseFile() {
  {
    std::lock_guard lock(mutex_);
    if (allowNewDatabase_) return;
  }
  // A database in its log mode may hold everything in its log while the
  // file itself is still empty.
  namespace fs = std::filesystem;
  std::error_code error;
  const auto sizeOf = [&error](const std::string& file) -> std::uintmax_t {
    // A file that cannot be measured counts as 0 bytes, so an absent log is the same as an empty
    // one.
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
  };
  const bool missing = !fs::exists(path_, error);
  if (sizeOf(path_) > 0 || sizeOf(path_ + "-wal") > 0) return;
  // A first start has no backups. A store that had journals has some: an
  // empty file then means the journals were lost, not that none were kept.
  if (knownLost_ != path_) {
    const std::string folder = BackupService::folderFor(QString::fromStdString(path_)).toStdString();
    bool goodBackup = false;
    for (const data::BackupFile& file : data::BackupFolder(folder).list()) {
      try {
        // One good backup settles it; a backup that throws is passed over and the next one is
        // tried.
        data::UnpackedBackup(file.path, path_ + ".unpacked").check();
        goodBackup = true;
        break;
      } catch (const std::exception&) {
      }
    }
    if (!goodBackup) return;
    // Remembered so that later jobs fail without unpacking backups again. A successful restore or
    // a reset clears it.
    knownLost_ = path_;
  }
  throw data::DamagedDatabase(
      (missing ? "the journal file is missing: " : "the journal file is empty: ") + path_,
      SQLITE_NOTADB);
}

void DatabaseHelper::allowNewDatabase(bool allow) {
  std::lock_guard lock(mutex_);
  allowNewDatabase_ = allow;
}

void DatabaseHelper::closeConnection() {
  // The index watches the connection: it goes first.
  index_.reset();
  indexWork_ = false;
  db_.reset();
}

void DatabaseHelper::indexSlice() {
  if (index_) {
    // Background work: a lock held by another program is not waited out.
    db_->setBusyTimeout(kGameSaveBusyMs);
    try {
      index_->buildStep(kIndexSlice);
    } catch (const data::StoreError&) {
      // Without this delay the loop would try again at once, as indexWork_ can stay true after a
      // failed slice.
      indexNotBefore_ = std::chrono::steady_clock::now() + kIndexRetry;
    }
    db_->setBusyTimeout(data::Database::kBusyTimeoutMs);
  }
  indexWork_ = index_ && index_->hasWork();
  reportSearch();
}

void DatabaseHelper::reportSearch() {
  if (!index_) return;
  using State = SearchStatus::State;
  State state = State::Ready;
  switch (index_->state()) {
    case search::IndexState::Ready:
      state = State::Ready;
      break;
    case search::IndexState::Unavailable:
      state = State::Unavailable;
      break;
    // Every other index state is shown as still building.
    default:
      state = State::Building;
  }
  searchStatus_->report(state, index_->progress(), QString::fromStdString(index_->problem()));
}

data::Database& DatabaseHelper::connection() {
  if (!db_) {
    checkDatabaseFile();
    db_.emplace(data::Database::open(path_));
    // Only the user's own jobs are worth a word while they wait.
    db_->setBusyWaitListener([this] {
      // However often the listener is called, the flag lets one report through per job; runJob()
      // clears it and reports the end of the wait.
      if (userJob_ && !lockWaitReported_) {
        lockWaitReported_ = true;
        status_->reportLockWait(true);
      }
    });
    status_->reportOpened(QString::fromStdString(db_->readOnlyReason()));
    index_ = std::make_unique<search::SearchIndex>(*db_);
  }
  return *db_;
}

// Must not be called on the worker: busy_ is true while a job runs there, so the wait would never
// end.
void DatabaseHelper::waitForIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return idleLocked(); });
}

void DatabaseHelper::resetForTesting(const QString& databasePath) {
  std::string path = databasePath.toStdString();
  auto done = std::make_shared<std::promise<void>>();
  post([this, path, done] {
    // A waiting game save belongs to the file it was made for.
    writePendingGameSave();
    closeConnection();
    {
      std::lock_guard lock(mutex_);
      // Locked because databasePath() reads path_ from other threads; the worker's own reads need
      // no lock.
      path_ = path;
      // The save just tried may have been put back after a lock. It is dropped here so that it
      // cannot reach the new file.
      gameSave_.reset();
      allowNewDatabase_ = false;
    }
    knownLost_.clear();
    status_->reportOpened(QString());
    status_->reportGameSave(std::nullopt);
    status_->reportLockWait(false);
    status_->clearDamage();
    searchStatus_->report(SearchStatus::State::Unknown, 0, QString());
    done->set_value();
  });
  done->get_future().wait();
}

std::string DatabaseHelper::databasePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

QFuture<void> DatabaseHelper::restoreFrom(const std::string& backupPath, bool replaceFile,
                                          std::function<void(QFuture<void>)> done) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  // Attached before the job is posted, so that the future cannot finish while the continuation is
  // being added.
  if (done) future.then(QtFuture::Launch::Sync, std::move(done));
  post([this, promise, backupPath, replaceFile] {
    // Game saves issued before the restore land before it, as any other job.
    writePendingGameSave();
    try {
      if (replaceFile) {
        closeConnection();
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        data::replaceDatabaseFile(path_, backupPath, path_ + ".damaged-" + stamp.toStdString());
      } else {
        data::restoreDatabase(connection(), backupPath);
      }
      // Opened afresh on next use: schema steps, read-only check, statements.
      closeConnection();
      // Reached only on success: an exception skips both lines, and a damage notice stays up after
      // a failed restore.
      knownLost_.clear();
      status_->clearDamage();
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

// db_ belongs to the worker, so the question is asked there, after the jobs already queued. It
// uses post() because run() would open the connection and so change the answer.
bool DatabaseHelper::isOpenForTesting() {
  auto open = std::make_shared<std::promise<bool>>();
  post([this, open] { open->set_value(db_.has_value()); });
  return open->get_future().get();
}

QFuture<data::Records> DatabaseHelper::getAllJournals() {
  return run([](data::Database& db) { return data::getAllJournals(db); });
}

QFuture<data::JournalList> DatabaseHelper::getJournalList() {
  return run([](data::Database& db) { return data::getJournalList(db); });
}

// The record is copied into the job, which may run after the caller's own has gone. The written
// return type fixes the future's type whatever integer the data function returns.
QFuture<qint64> DatabaseHelper::insertJournal(const data::Record& journal) {
  return run([journal](data::Database& db) -> qint64 { return data::insertJournal(db, journal); });
}

QFuture<qint64> DatabaseHelper::deleteJournal(qint64 id) {
  return run([id](data::Database& db) -> qint64 { return data::deleteJournal(db, id); });
}

QFuture<std::vector<std::string>> DatabaseHelper::getAllTags() {
  return run([](data::Database& db) { return data::getAllTags(db); });
}

QFuture<data::Records> DatabaseHelper::getEntriesForJournal(qint64 journalId) {
  return run([journalId](data::Database& db) { return data::getEntriesForJournal(db, journalId); });
}

QFuture<qint64> DatabaseHelper::deleteEntry(qint64 id) {
  return run([id](data::Database& db) -> qint64 { return data::deleteEntry(db, id); });
}

QFuture<qint64> DatabaseHelper::updateTask(const data::Record& task) {
  return run([task](data::Database& db) -> qint64 { return data::updateTask(db, task); });
}

QFuture<qint64> DatabaseHelper::deleteTask(qint64 id) {
  return run([id](data::Database& db) -> qint64 { return data::deleteTask(db, id); });
}

// A waiting save stands behind queued jobs, so a plain run() could read the game as it was before
// that save.
QFuture<std::optional<data::Record>> DatabaseHelper::getIdleGameState() {
  return runAfterGameSave([](data::Database& db) { return data::getIdleGameState(db); });
}

QFuture<qint64> DatabaseHelper::saveIdleGameState(const data::Record& state) {
  // Nobody waits for a game save: its outcome goes to the status, so that
  // saves that keep failing are seen.
  auto promise = std::make_shared<QPromise<qint64>>();
  QFuture<qint64> future = promise->future();
  promise->start();
  {
    std::lock_guard lock(mutex_);
    if (gameSave_) {
      // A save tried again after a lock keeps its time.
      gameSave_->state = state;
      // Three saves issued during one long job become a single write of the third, and all three
      // futures get its outcome.
      gameSave_->promises.push_back(promise);
    } else {
      gameSave_ = GameSave{state, {promise}, {}, false};
    }
  }
  wake_.notify_one();
  return future;
}

QFuture<std::string> DatabaseHelper::exportJournalsByTag(const std::string& tag) {
  return run([tag](data::Database& db) { return data::exportJournalsByTag(db, tag); });
}

QFuture<std::vector<search::SearchHit>> DatabaseHelper::search(search::SearchRequest request,
                                                              std::function<bool()> cancelled) {
  // The database argument goes unused, but jobFor() calls connection() to supply it, and that
  // creates index_ before this body runs.
  return run([this, request = std::move(request), cancelled = std::move(cancelled)](
                 data::Database&) { return index_->search(request, cancelled); });
}

QFuture<void> DatabaseHelper::rebuildSearchIndex() {
  return run([this](data::Database&) { index_->rebuild(); });
}

QFuture<void> DatabaseHelper::importJournalsFromJson(std::string text) {
  // std::function may copy its callable; sharing the text keeps such a copy from duplicating a
  // large import.
  auto shared = std::make_shared<std::string>(std::move(text));
  return run([shared](data::Database& db) { data::importJournalsFromJson(db, *shared); });
}

}  // namespace tallowmere
