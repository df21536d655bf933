#pragma once

#include "app/app_export.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tallowmere {

namespace data {
class BackupFolder;
}

// One backup as the Backups dialog lists it.
struct APP_EXPORT BackupRecord {
  QString fileName;
  QString path;
  QDateTime time;  // local, from the name
  qint64 journals = 0;
  qint64 entries = 0;
  qint64 bytes = 0;  // the file's size
  // Found damaged when checked: shown, never restored.
  bool damaged = false;
  QString problem;
};

// Automatic backups of the database into "<data folder>/backups" and
// restoring them. A backup starts with a snapshot taken on the store's worker
// at its place in the store's order (what was issued before is in it, what
// comes after is not, but for the game's save, which is the newest one
// waiting); the copy is then written through SQLite's backup API
// on a thread of this service, from a read-only connection of its own, so the
// store and the battle's saves go on meanwhile. Each copy is checked before
// it counts and then compressed; old ones are deleted by the keep rule, and
// the oldest beyond that when the folder grows past its limit.
class APP_EXPORT BackupService : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The setting that caps the backups folder, in bytes.
  static constexpr const char* kMaxFolderBytesKey = "backups/maxFolderBytes";
  static constexpr qint64 kDefaultMaxFolderBytes = 5'000'000'000;

  static BackupService& instance();
  ~BackupService() override;

  // The backups folder of a database file: "backups" beside its databases
  // folder, in the data folder.
  static QString folderFor(const QString& databasePath);
  // The backups folder of the store's database.
  QString folder() const;
  // The most the folder may hold by the settings (a tenth of the free space
  // of its disk bounds it further).
  static qint64 maxFolderBytes();

  // At start: a backup when the newest one is a day old or older, or there is
  // none. The new backup's path, or an empty text when none was due.
  QFuture<QString> backupIfDue();
  // A backup of the database as it is at this point of the store's order;
  // its path. After an import, before a journal is deleted. With rotate
  // false, the keep rule deletes no old backup afterwards (the folder's
  // limit still may).
  QFuture<QString> backupNow(bool rotate = true);
  // Every backup, newest first, each checked (integrity_check) once per run
  // and unchanged file. One result per backup as it is checked.
  QFuture<BackupRecord> listBackups();
  // Backs up the current database first (when it cannot be read, it is kept
  // beside the restored one instead), then replaces it with the backup. Fails
  // without changing anything when the current database cannot be backed up
  // for any other reason, or the backup is damaged.
  QFuture<void> restore(const QString& backupPath);

  // Blocks until the queued backups have run (tests and benchmarks).
  void waitForIdle();
  void setClockForTesting(Clock clock);
  // Failures are reported again, as at the start of a run.
  void resetFailureReportForTesting() { reported_ = false; deletionReported_ = false; }
  // Pages copied per step of the backup API.
  void setPagesPerStepForTesting(int pages) { pagesPerStep_ = pages; }

 signals:
  // The first automatic backup that failed in this run: the text for the
  // message bar. Later failures only go to the console.
  void backupFailed(const QString& message);
  // The first time in this run that backups were deleted to keep the folder
  // within its limit: the text for the message bar.
  void backupsDeleted(const QString& message);

 private:
  BackupService();
  // done(future), when given, runs once as the backup finishes, on the
  // thread that finishes it.
  // The backup at keepPath (about to be restored) is not deleted to make
  // room.
  QFuture<QString> backup(bool onlyIfDue, bool rotate, bool report,
                          std::function<void(QFuture<QString>)> done = {},
                          const std::string& keepPath = {});
  void post(std::function<void()> job);
  void workerLoop();
  data::BackupFolder& folderAt(const std::string& path);  // worker thread only
  void reportFailure(const QString& reason);
  // Worker thread: deletes the oldest backups beyond the folder's limit.
  void bound(data::BackupFolder& backups, uint64_t maxBytes, const std::string& keepPath);

  Clock clock_;
  std::atomic<int> pagesPerStep_{256};
  std::atomic<bool> stopping_{false};
  bool reported_ = false;  // user-interface thread
  bool deletionReported_ = false;  // user-interface thread

  std::unique_ptr<data::BackupFolder> folder_;  // worker thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  std::thread worker_;
};

}  // namespace tallowmere
