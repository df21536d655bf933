#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tallowmere {

class IdleGameState;

// Awards experience for journaling: first the profile row's xp, read and
// written in one store job (two awards in a row never read the same old
// value; without a profile row nothing is written), then the game model's
// addXp. A failed write awards nothing and tells the user, through
// messagesTo while it exists. The continuation is tied to context, so an
// award started by a screen runs on after that screen has closed; model is
// asked for the model only then (it may answer null).
APP_EXPORT void awardExperience(QObject* context, qint64 amount,
                                std::function<IdleGameState*()> model,
                                QPointer<QWidget> messagesTo);

}  // namespace tallowmere
