/*
 * Adds experience to the stored profile in a database job, then passes the same amount to the game
 * session once the job has succeeded. A failure is logged and ends there, so the session never
 * gets experience whose write failed.
 */
#include "app/screens/journal/experience_award.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/idle_game/game_session.h"
#include "app/data/record_values.h"
#include "app/widgets/message_bar.h"
#include "core/data/journal_store.h"
#include "core/diagnostics.h"

namespace tallowmere {

namespace {

// False means there is no profile row, which is not an error: the caller looks only at whether the
// job failed.
bool addProfileXp(data::Database& db, qint64 amount) {
  const std::optional<data::Record> profile = data::getUserProfile(db);
  if (!profile) return false;
  data::Record update = data::Record::object();
  update["id"] = 1;
  // A missing xp value counts as 0, so an award of 50 then stores 50.
  update["xp"] = recordInt(*profile, "xp").value_or(0) + amount;
  data::updateUserProfile(db, update);
  return true;
}

}  // namespace

void awardExperience(QObject* context, qint64 amount, QPointer<GameSession> session,
                     QPointer<QWidget> messagesTo) {
  auto written = DatabaseHelper::instance().run(
      [amount](data::Database& db) { return addProfileXp(db, amount); });
  whenDone(context, written,
           [amount, session, messagesTo](const Outcome<bool>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error saving experience: ", outcome.error.toStdString());
               if (messagesTo) {
                 MessageBar::showFrom(
                     messagesTo, QStringLiteral("Could not save the experience: ") + outcome.error);
               }
               return;
             }
             // Without a profile row the game still gets its experience.
             if (session) session->award(amount);
           });
}

}  // namespace tallowmere
