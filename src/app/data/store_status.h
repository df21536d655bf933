#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <optional>

namespace tallowmere {

// What the user needs to know about the store as a whole: whether the
// database can be written at all, whether game saves keep failing, whether
// a write waits for a lock another program holds, and whether the file is
// damaged. The store's worker reports; the state and the signals live on the
// thread of the user interface.
class APP_EXPORT StoreStatus : public QObject {
  Q_OBJECT
 public:
  // One failed save that the next one repairs is not worth a word; saves
  // failing for longer than this are.
  static constexpr std::chrono::milliseconds kSaveFailureGrace{5000};

  explicit StoreStatus(QObject* parent = nullptr);

  // "The database is read-only: <path>; changes cannot be saved" when the
  // open connection cannot write; empty otherwise (or before the first open).
  QString readOnlyReason() const { return readOnlyReason_; }
  // The store's reason while game saves have been failing for longer than
  // the grace period; empty otherwise.
  QString saveProblem() const { return saveProblem_; }

  // Whether one of the user's writes is waiting for a lock on the file.
  bool isWaitingForLock() const { return waitingForLock_; }
  // SQLite's words for the damage last found in the database file (or that
  // it is missing while backups of it exist); empty while none was found.
  QString damage() const { return damage_; }

  // Called by the store's worker thread.
  void reportOpened(const QString& readOnlyReason);
  // nullopt: the save reached the file.
  void reportGameSave(const std::optional<QString>& failure);
  void reportLockWait(bool waiting);
  // Any thread. Told once: later reports of damage keep the first words.
  void reportDamage(const QString& reason);
  // After a restore replaced the file.
  void clearDamage();

  void setSaveFailureGraceForTesting(std::chrono::milliseconds grace);

 signals:
  void readOnlyReasonChanged(const QString& reason);
  // Empty: saves work again.
  void saveProblemChanged(const QString& problem);
  void lockWaitChanged(bool waiting);
  // Empty: the damaged file was replaced.
  void damageChanged(const QString& damage);

 private:
  void failing(const QString& reason);
  void saved();

  // Worker side: only transitions are posted, not every save.
  std::mutex mutex_;
  bool failing_ = false;
  QString lastFailure_;

  // User-interface side.
  QTimer grace_{this};
  QString pendingProblem_;
  QString saveProblem_;
  QString readOnlyReason_;
  bool waitingForLock_ = false;
  QString damage_;
};

}  // namespace tallowmere
