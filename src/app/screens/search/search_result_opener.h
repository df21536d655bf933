#pragma once

#include "app/app_export.h"
#include "core/search/search_hit.h"

#include <QString>

namespace tallowmere {

class HomeScreen;

// Opens what a search found from the home screen: the journal's screen, and
// for an entry the editor on it above that, with the first match selected.
// An entry that no longer exists opens its journal and says so.
APP_EXPORT void openSearchResult(HomeScreen* home, const search::SearchHit& hit,
                                 const QString& text);

}  // namespace tallowmere
