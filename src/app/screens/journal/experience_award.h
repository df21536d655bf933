#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tallowmere {

class GameSession;

// Awards experience for journaling: first the profile row's xp, read and
// written in one store job (two awards in a row never read the same old
// value; without a profile row nothing is written), then the game session
// hands it to its hero of that moment. A failed write awards nothing and
// tells the user, through messagesTo while it exists. The continuation is
// tied to context, so an award started by a screen runs on after that
// screen has closed; a session gone by then gets nothing.
APP_EXPORT void awardExperience(QObject* context, qint64 amount, QPointer<GameSession> session,
                                QPointer<QWidget> messagesTo);

}  // namespace tallowmere
