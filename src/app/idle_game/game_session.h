#pragma once

#include "app/app_export.h"
#include "core/change_notifier.h"
#include "core/idle_game/game_state.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tallowmere {

// The one hero of a run, and the only owner of it. Loads the hero from the
// store, saves it after every change it notifies (the store keeps only the
// newest of saves that wait), stops saving while a backup is restored and
// loads the restored hero afterwards. Screens hold the session, never the
// hero: an award that lands after the hero was replaced goes to the hero of
// that moment, and one that lands while the hero is being loaded waits for
// it.
class APP_EXPORT GameSession : public QObject {
  Q_OBJECT
 public:
  explicit GameSession(QObject* parent = nullptr);
  // The last state is saved (queued on the store, not waited for).
  ~GameSession() override;

  // The hero, once loaded; null while loading, after a failed load and
  // while a restore replaces it.
  IdleGameState* hero() const { return hero_.get(); }

  // Reads the hero from the store: loaded() or loadFailed() follows. An
  // unreadable save starts a new game (the next save replaces it).
  void load();
  // A session whose hero is given rather than loaded (a screen opened on
  // its own, tests): never saved.
  void adopt(std::unique_ptr<IdleGameState> hero);

  // Experience for the hero: now, or once the hero being loaded is there.
  void award(qint64 amount);

  // Around a restore of the store: saves stop when it starts; afterwards the
  // restored hero replaces this one, or, when nothing was restored, saving
  // goes on from where the hero is.
  void pauseSaves();
  void restoreFinished(bool restored);

 signals:
  void loaded();
  void loadFailed(const QString& error);
  // The hero is about to be deleted: whatever shows it lets go now.
  void heroGoing();

 private:
  void save();
  void listen();
  void setHero(std::unique_ptr<IdleGameState> hero, bool saved);

  std::unique_ptr<IdleGameState> hero_;
  ListenerToken saveListener_ = 0;
  bool saved_ = false;  // a hero of the store, saved on change
  bool loading_ = false;
  qint64 pendingXp_ = 0;
  quint64 loadSerial_ = 0;
};

}  // namespace tallowmere
