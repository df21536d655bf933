/*
 * Turns what the worker meets in the store into values and signals on this object's thread, where
 * each report is queued. Game save failures take a longer path: reportGameSave() filters repeats
 * under mutex_, failing() holds a new problem back for a grace period, and saved() clears it.
 */
#include "app/data/store_status.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace tallowmere {

StoreStatus::StoreStatus(QObject* parent) : QObject(parent) {
  // Signals and the timer belong to the user interface, whoever made us.
  if (parent == nullptr && QCoreApplication::instance() != nullptr) {
    moveToThread(QCoreApplication::instance()->thread());
  }
  grace_.setSingleShot(true);
  grace_.setInterval(kSaveFailureGrace);
  connect(&grace_, &QTimer::timeout, this, [this] {
    saveProblem_ = pendingProblem_;
    emit saveProblemChanged(saveProblem_);
  });
}

void StoreStatus::reportOpened(const QString& readOnlyReason) {
  QMetaObject::invokeMethod(
      this,
      [this, readOnlyReason] {
        if (readOnlyReason == readOnlyReason_) return;
        readOnlyReason_ = readOnlyReason;
        emit readOnlyReasonChanged(readOnlyReason_);
      },
      Qt::QueuedConnection);
}

void StoreStatus::reportGameSave(const std::optional<QString>& failure) {
  // Held while the call is queued too, so that failing() and saved() arrive in the order in which
  // failing_ changed.
  std::lock_guard lock(mutex_);
  if (failure) {
    if (failing_ && *failure == lastFailure_) return;
    failing_ = true;
    lastFailure_ = *failure;
    QMetaObject::invokeMethod(
        this, [this, reason = *failure] { failing(reason); }, Qt::QueuedConnection);
  } else if (failing_) {
    failing_ = false;
    lastFailure_.clear();
    QMetaObject::invokeMethod(
        this, [this] { saved(); }, Qt::QueuedConnection);
  }
}

void StoreStatus::reportLockWait(bool waiting) {
  QMetaObject::invokeMethod(
      this,
      [this, waiting] {
        if (waiting == waitingForLock_) return;
        waitingForLock_ = waiting;
        emit lockWaitChanged(waiting);
      },
      Qt::QueuedConnection);
}

void StoreStatus::reportDamage(const QString& reason) {
  QMetaObject::invokeMethod(
      this,
      [this, reason] {
        // The first reason stands until clearDamage(); later ones are ignored.
        if (!damage_.isEmpty() || reason.isEmpty()) return;
        damage_ = reason;
        emit damageChanged(damage_);
      },
      Qt::QueuedConnection);
}

void StoreStatus::clearDamage() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (damage_.isEmpty()) return;
        damage_.clear();
        emit damageChanged(damage_);
      },
      Qt::QueuedConnection);
}

void StoreStatus::failing(const QString& reason) {
  pendingProblem_ = reason;
  if (!saveProblem_.isEmpty()) {
    // Already shown: keep the newest reason.
    saveProblem_ = reason;
    emit saveProblemChanged(saveProblem_);
  } else if (!grace_.isActive()) {
    // A running timer is not started again, or failures with changing reasons could put the notice
    // off for ever. When it fires, it shows the newest pending reason.
    grace_.start();
  }
}

void StoreStatus::saved() {
  // A success within the grace period means the problem is never shown, and no signal is sent.
  grace_.stop();
  pendingProblem_.clear();
  if (saveProblem_.isEmpty()) return;
  saveProblem_.clear();
  emit saveProblemChanged(saveProblem_);
}

void StoreStatus::setSaveFailureGraceForTesting(std::chrono::milliseconds grace) {
  grace_.setInterval(grace);
}

}  // namespace tallowmere
