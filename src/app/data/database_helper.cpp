#include "app/data/database_helper.h"

#include "app/platform/app_folders.h"
#include "core/data/database_copy.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "core/search/search_index.h"

#include <QDateTime>
#include <QDir>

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
  worker_ = std::thread([this] { workerLoop(); });
}

DatabaseHelper::~DatabaseHelper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void DatabaseHelper::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void DatabaseHelper::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty() || indexWork_; });
    if (jobs_.empty()) {
      if (stopping_) break;
      // Index work only ever runs when no job is waiting.
      lock.unlock();
      indexSlice();
      lock.lock();
      continue;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job();
    indexWork_ = index_ && index_->hasWork();
    reportSearch();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  // The queue is empty: close the connection on the thread that owns it.
  closeConnection();
}

void DatabaseHelper::closeConnection() {
  // The index watches the connection: it goes first.
  index_.reset();
  indexWork_ = false;
  db_.reset();
}

void DatabaseHelper::indexSlice() {
  if (index_) index_->buildStep(kIndexSlice);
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
    default:
      state = State::Building;
  }
  searchStatus_->report(state, index_->progress(), QString::fromStdString(index_->problem()));
}

data::Database& DatabaseHelper::connection() {
  if (!db_) {
    db_.emplace(data::Database::open(path_));
    status_->reportOpened(QString::fromStdString(db_->readOnlyReason()));
    index_ = std::make_unique<search::SearchIndex>(*db_);
  }
  return *db_;
}

void DatabaseHelper::waitForIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void DatabaseHelper::resetForTesting(const QString& databasePath) {
  std::string path = databasePath.toStdString();
  auto done = std::make_shared<std::promise<void>>();
  post([this, path, done] {
    closeConnection();
    {
      std::lock_guard lock(mutex_);
      path_ = path;
    }
    status_->reportOpened(QString());
    status_->reportGameSave(std::nullopt);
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
  if (done) future.then(QtFuture::Launch::Sync, std::move(done));
  post([this, promise, backupPath, replaceFile] {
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
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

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

QFuture<qint64> DatabaseHelper::insertEntry(const data::Record& entry) {
  return run([entry](data::Database& db) -> qint64 { return data::insertEntry(db, entry); });
}

QFuture<qint64> DatabaseHelper::updateEntry(const data::Record& entry) {
  return run([entry](data::Database& db) -> qint64 { return data::updateEntry(db, entry); });
}

QFuture<qint64> DatabaseHelper::deleteEntry(qint64 id) {
  return run([id](data::Database& db) -> qint64 { return data::deleteEntry(db, id); });
}

QFuture<data::Records> DatabaseHelper::getTasksForJournal(qint64 journalId) {
  return run([journalId](data::Database& db) { return data::getTasksForJournal(db, journalId); });
}

QFuture<qint64> DatabaseHelper::insertTask(const data::Record& task) {
  return run([task](data::Database& db) -> qint64 { return data::insertTask(db, task); });
}

QFuture<qint64> DatabaseHelper::updateTask(const data::Record& task) {
  return run([task](data::Database& db) -> qint64 { return data::updateTask(db, task); });
}

QFuture<qint64> DatabaseHelper::deleteTask(qint64 id) {
  return run([id](data::Database& db) -> qint64 { return data::deleteTask(db, id); });
}

QFuture<std::optional<data::Record>> DatabaseHelper::getUserProfile() {
  return run([](data::Database& db) { return data::getUserProfile(db); });
}

QFuture<qint64> DatabaseHelper::updateUserProfile(const data::Record& profile) {
  return run(
      [profile](data::Database& db) -> qint64 { return data::updateUserProfile(db, profile); });
}

QFuture<std::optional<data::Record>> DatabaseHelper::getIdleGameState() {
  return run([](data::Database& db) { return data::getIdleGameState(db); });
}

QFuture<qint64> DatabaseHelper::saveIdleGameState(const data::Record& state) {
  // Nobody waits for a game save: its outcome goes to the status, so that
  // saves that keep failing are seen.
  auto promise = std::make_shared<QPromise<qint64>>();
  QFuture<qint64> future = promise->future();
  promise->start();
  post([this, promise, state] {
    try {
      promise->addResult(data::saveIdleGameState(connection(), state));
      status_->reportGameSave(std::nullopt);
    } catch (const std::exception& e) {
      status_->reportGameSave(QString::fromUtf8(e.what()));
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

QFuture<std::string> DatabaseHelper::exportJournalsByTag(const std::string& tag) {
  return run([tag](data::Database& db) { return data::exportJournalsByTag(db, tag); });
}

QFuture<std::vector<search::SearchHit>> DatabaseHelper::search(search::SearchRequest request,
                                                              std::function<bool()> cancelled) {
  return run([this, request = std::move(request), cancelled = std::move(cancelled)](
                 data::Database&) { return index_->search(request, cancelled); });
}

QFuture<void> DatabaseHelper::rebuildSearchIndex() {
  return run([this](data::Database&) { index_->rebuild(); });
}

QFuture<void> DatabaseHelper::importJournalsFromJson(std::string text) {
  auto shared = std::make_shared<std::string>(std::move(text));
  return run([shared](data::Database& db) { data::importJournalsFromJson(db, *shared); });
}

}  // namespace tallowmere
