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
// database can be written at all, and whether game saves keep failing. The
// store's worker reports; the state and the signals live on the thread of
// the user interface.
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

  // Called by the store's worker thread.
  void reportOpened(const QString& readOnlyReason);
  // nullopt: the save reached the file.
  void reportGameSave(const std::optional<QString>& failure);

  void setSaveFailureGraceForTesting(std::chrono::milliseconds grace);

 signals:
  void readOnlyReasonChanged(const QString& reason);
  // Empty: saves work again.
  void saveProblemChanged(const QString& problem);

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
};

}  // namespace tallowmere
