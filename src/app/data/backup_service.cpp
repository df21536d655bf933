#include "app/data/backup_service.h"

#include "app/data/database_helper.h"
#include "app/platform/app_folders.h"
#include "core/data/backup_folder.h"
#include "core/data/database_snapshot.h"
#include "core/diagnostics.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPromise>
#include <QSettings>

#include <memory>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tallowmere {

namespace {

// Copies are background work: a lower CPU priority for the calling thread
// (Linux gives each thread its own nice value).
void lowerThreadPriority() {
#ifdef __linux__
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

bool isDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QDateTime dateTimeOf(const data::LocalTime& t) {
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

}  // namespace

BackupService& BackupService::instance() {
  // The store exists first, so it outlives this service.
  DatabaseHelper::instance();
  static BackupService service;
  return service;
}

BackupService::BackupService() : clock_([] { return std::chrono::system_clock::now(); }) {
  worker_ = std::thread([this] { workerLoop(); });
}

BackupService::~BackupService() {
  // Store jobs that hand work to this service finish first; a copy under way
  // stops at its next step and leaves nothing behind.
  DatabaseHelper::instance().waitForIdle();
  stopping_ = true;
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

QString BackupService::folderFor(const QString& databasePath) {
  QDir dataFolder = QFileInfo(databasePath).dir();
  dataFolder.cdUp();
  return dataFolder.absoluteFilePath(QStringLiteral("backups"));
}

QString BackupService::folder() const {
  return folderFor(fromStd(DatabaseHelper::instance().databasePath()));
}

qint64 BackupService::maxFolderBytes() {
  bool ok = false;
  const qint64 bytes = AppFolders::settings()
                           ->value(QString::fromLatin1(kMaxFolderBytesKey), kDefaultMaxFolderBytes)
                           .toLongLong(&ok);
  return ok && bytes >= 0 ? bytes : kDefaultMaxFolderBytes;
}

void BackupService::setClockForTesting(Clock clock) { clock_ = std::move(clock); }

void BackupService::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BackupService::workerLoop() {
  lowerThreadPriority();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  folder_.reset();
}

void BackupService::waitForIdle() {
  DatabaseHelper::instance().waitForIdle();
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  DatabaseHelper::instance().waitForIdle();
}

data::BackupFolder& BackupService::folderAt(const std::string& path) {
  if (!folder_ || folder_->path() != path) folder_ = std::make_unique<data::BackupFolder>(path);
  return *folder_;
}

void BackupService::reportFailure(const QString& reason) {
  logDiagnostic("Error writing backup: ", reason.toStdString());
  QMetaObject::invokeMethod(
      this,
      [this, reason] {
        if (reported_) return;
        reported_ = true;
        emit backupFailed(QStringLiteral("Backup failed: ") + reason);
      },
      Qt::QueuedConnection);
}

void BackupService::bound(data::BackupFolder& backups, uint64_t maxBytes,
                          const std::string& keepPath) {
  const uint64_t limit = data::backupFolderLimit(maxBytes, backups.freeSpace());
  const std::vector<data::BackupFile> deleted = backups.bound(limit, keepPath);
  if (deleted.empty()) return;
  for (const data::BackupFile& file : deleted) {
    logDiagnostic("Deleted backup to keep the backups folder within its limit: ",
                  file.name.fileName + " (limit " + std::to_string(limit) + " bytes)");
  }
  const QString size = QLocale(QLocale::English).formattedDataSize(
      static_cast<qint64>(limit), 1, QLocale::DataSizeSIFormat);
  const QString message =
      deleted.size() == 1
          ? QStringLiteral("Deleted the oldest backup to keep the backups folder within %1.").arg(size)
          : QStringLiteral("Deleted the %1 oldest backups to keep the backups folder within %2.")
                .arg(deleted.size())
                .arg(size);
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        if (deletionReported_) return;
        deletionReported_ = true;
        emit backupsDeleted(message);
      },
      Qt::QueuedConnection);
}

QFuture<QString> BackupService::backupIfDue() { return backup(true, true, true); }

QFuture<QString> BackupService::backupNow(bool rotate) {
  // After an import or before a deletion: owed until written, even across
  // a crash.
  if (rotate) data::BackupFolder(folder().toStdString()).markBackupOwed();
  return backup(false, rotate, rotate);
}

QFuture<QString> BackupService::backup(bool onlyIfDue, bool rotate, bool report,
                                       std::function<void(QFuture<QString>)> done,
                                       const std::string& keepPath) {
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  if (done) future.then(QtFuture::Launch::Sync, std::move(done));
  // An unreadable database is told apart, so that a restore can go on.
  const auto fail = [this, promise, report](const std::exception& e) {
    const auto* store = dynamic_cast<const data::StoreError*>(&e);
    if (store && isDamage(store->code())) {
      // The journal file itself is damaged: the store's status says so, with
      // the way back; the backup is not to blame.
      logDiagnostic("Error writing backup: ", e.what());
      DatabaseHelper::instance().status().reportDamage(fromStd(e.what()));
    } else if (report) {
      reportFailure(fromStd(e.what()));
    }
    if (store && isDamage(store->code()) && !dynamic_cast<const data::DamagedDatabase*>(&e)) {
      promise->setException(std::make_exception_ptr(data::DamagedDatabase(e.what(), store->code())));
    } else {
      promise->setException(std::current_exception());
    }
    promise->finish();
  };
  const auto stopped = [promise] {
    promise->future().cancel();
    promise->finish();
  };
  const Clock clock = clock_;
  const int pagesPerStep = pagesPerStep_;
  const uint64_t maxBytes = static_cast<uint64_t>(maxFolderBytes());
  // The snapshot is taken in the store's order; opening the store first also
  // makes sure the file exists with its schema.
  // When the store cannot be opened, the job never runs and `whenRun` fails.
  const auto whenRun = [fail](QFuture<void> job) {
    try {
      job.waitForFinished();
    } catch (const std::exception& e) {
      fail(e);
    }
  };
  DatabaseHelper::instance().runThen([=, this](data::Database& db) {
    try {
      const std::string dbPath = sqlite3_db_filename(db.handle(), "main");
      const std::string folder = folderFor(fromStd(dbPath)).toStdString();
      const data::LocalTime now = data::LocalTime::from(clock());
      if (onlyIfDue && !db.readOnlyReason().empty()) {
        // Nothing can change in a file that cannot be written, and its
        // folder most likely takes no copies either.
        promise->addResult(QString());
        promise->finish();
        return;
      }
      if (onlyIfDue) {
        // Names only: listing is cheap, and only this service writes there.
        std::vector<data::BackupName> names;
        for (const data::BackupFile& file : data::BackupFolder(folder).list()) {
          names.push_back(file.name);
        }
        if (!data::backupIsDue(names, now) && !data::BackupFolder(folder).backupOwed()) {
          // Still, copies a killed run left half-written go.
          post([this, folder] { folderAt(folder).clearUnfinished(); });
          promise->addResult(QString());
          promise->finish();
          return;
        }
      }
      auto snapshot =
          std::make_shared<data::DatabaseSnapshot>(data::DatabaseSnapshot::open(dbPath));
      if (stopping_) return stopped();
      post([=, this]() mutable {
        try {
          data::BackupFolder& backups = folderAt(folder);
          const data::BackupFile file = backups.write(
              snapshot->handle(), now, [this](int, int) { return !stopping_; }, pagesPerStep);
          snapshot.reset();  // the store's log may be checkpointed again
          if (rotate) backups.rotate(now);
          bound(backups, maxBytes, keepPath);
          promise->addResult(fromStd(file.path));
          promise->finish();
        } catch (const data::CopyCancelled&) {
          stopped();  // the program is ending
        } catch (const std::exception& e) {
          fail(e);
        }
      });
    } catch (const std::exception& e) {
      fail(e);
    }
  }, whenRun);
  return future;
}

QFuture<BackupRecord> BackupService::listBackups() {
  auto promise = std::make_shared<QPromise<BackupRecord>>();
  QFuture<BackupRecord> future = promise->future();
  promise->start();
  const std::string path = folder().toStdString();
  post([this, promise, path] {
    data::BackupFolder& backups = folderAt(path);
    for (const data::BackupFile& file : backups.list()) {
      if (promise->isCanceled() || stopping_) break;
      BackupRecord record;
      record.fileName = fromStd(file.name.fileName);
      record.path = fromStd(file.path);
      record.time = dateTimeOf(file.name.time);
      record.bytes = static_cast<qint64>(file.bytes);
      try {
        const data::DatabaseCounts counts = backups.check(file);
        record.journals = counts.journals;
        record.entries = counts.entries;
      } catch (const std::exception& e) {
        record.damaged = true;
        record.problem = fromStd(e.what());
        logDiagnostic("Damaged backup: ", e.what());
      }
      promise->addResult(record);
    }
    promise->finish();
  });
  return future;
}

QFuture<void> BackupService::restore(const QString& backupPath) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  const std::string source = backupPath.toStdString();
  // Both steps continue on the thread that finished the step before: no
  // waiting anywhere, and the user-interface thread is not involved.
  backup(false, false, false, [promise, source](QFuture<QString> before) {
    bool replaceFile = false;
    try {
      before.waitForFinished();  // finished: rethrows its error
    } catch (const data::DamagedDatabase&) {
      replaceFile = true;  // unreadable: kept beside the restored file instead
    } catch (const std::exception& e) {
      promise->setException(std::make_exception_ptr(data::StoreError(
          std::string("the current journals could not be backed up first: ") + e.what())));
      promise->finish();
      return;
    }
    DatabaseHelper::instance().restoreFrom(source, replaceFile, [promise](QFuture<void> done) {
      try {
        done.waitForFinished();
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
  }, source);
  return future;
}

}  // namespace tallowmere
