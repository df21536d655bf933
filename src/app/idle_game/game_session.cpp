/*
 * Keeps a single hero alive between the store and the code that awards experience to it. A load
 * reads a record asynchronously and passes through setHero(), which swaps the hero, attaches the
 * save listener and pays out experience that arrived meanwhile. From then on a change notification
 * leads to save(), unless the hero was adopted. Around a restore, pauseSaves() must come first and
 * restoreFinished() last.
 */
#include "app/idle_game/game_session.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "core/diagnostics.h"
#include "core/idle_game/save_format.h"

namespace tallowmere {

GameSession::GameSession(QObject* parent) : QObject(parent) {}

GameSession::~GameSession() {
  if (!hero_) return;
  hero_->removeListener(saveListener_);
  if (saved_) save();
}

void GameSession::load() {
  loading_ = true;
  // With two loads under way, the first result carries 1 while loadSerial_ is 2, so it is dropped
  // and loading_ stays true for the second.
  const quint64 serial = ++loadSerial_;
  whenDone(this, DatabaseHelper::instance().getIdleGameState(),
           [this, serial](const Outcome<std::optional<data::Record>>& outcome) {
             if (serial != loadSerial_) return;  // a later load took over
             loading_ = false;
             // A failure leaves pendingXp_ untouched, so a later successful load still pays it
             // out.
             if (!outcome.ok()) {
               logDiagnostic("Error loading game: ", outcome.error.toStdString());
               emit loadFailed(outcome.error);
               return;
             }
             const std::optional<data::Record>& row = *outcome.value;
             std::unique_ptr<IdleGameState> hero;
             if (row && row->contains("game_state") && (*row)["game_state"].is_string()) {
               hero = loadSavedGame((*row)["game_state"].get<std::string>());
             }
             if (!hero) hero = std::make_unique<IdleGameState>();
             setHero(std::move(hero), true);
           });
}

void GameSession::adopt(std::unique_ptr<IdleGameState> hero) { setHero(std::move(hero), false); }

void GameSession::setHero(std::unique_ptr<IdleGameState> hero, bool saved) {
  if (hero_) {
    emit heroGoing();
    hero_->removeListener(saveListener_);
  }
  hero_ = std::move(hero);
  saved_ = saved;
  // Listening starts before the waiting experience is added, so that a notification from addXp()
  // already reaches save().
  if (saved_) listen();
  if (pendingXp_ != 0) hero_->addXp(std::exchange(pendingXp_, 0));
  emit loaded();
}

void GameSession::listen() {
  saveListener_ = hero_->addListener([this] { save(); });
}

void GameSession::save() {
  if (!hero_ || !saved_) return;
  data::Record record = data::Record::object();
  record["game_state"] = hero_->toJsonText();
  DatabaseHelper::instance().saveIdleGameState(record);
}

void GameSession::award(qint64 amount) {
  if (hero_) {
    hero_->addXp(amount);
  } else if (loading_) {
    pendingXp_ += amount;
  }
}

void GameSession::pauseSaves() {
  // Saves already issued run before the restore; none may follow it.
  if (hero_) hero_->removeListener(saveListener_);
}

void GameSession::restoreFinished(bool restored) {
  if (!restored) {
    // The store is as it was: the game goes on saving from where it is.
    if (hero_ && saved_) {
      listen();
      save();
    }
    return;
  }
  // The restored hero replaces this one; whatever shows it lets go first.
  if (hero_) {
    emit heroGoing();
    hero_.reset();
  }
  load();
}

}  // namespace tallowmere
