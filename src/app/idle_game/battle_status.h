#pragma once

#include "app/app_export.h"

#include <QString>

namespace tallowmere {

class IdleGameState;

// The fight in one sentence, for screen readers:
// "Hero 87 of 100 health, fighting Shadow, 40 of 60".
APP_EXPORT QString battleStatusText(const IdleGameState& gameState);

}  // namespace tallowmere
