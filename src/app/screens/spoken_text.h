#pragma once

#include "app/app_export.h"

#include <QString>
#include <QStringList>

namespace tallowmere {

// What screen readers say for the rows of the journal lists. Dates are read in
// words ("2 December 2026"); the screen keeps showing the stored text.

// A creation-time text as a date in words; text that is not a date stays as it is.
APP_EXPORT QString spokenDate(const QString& createdAt);
// "Trip, created 2 December 2026, tags: work, home"
APP_EXPORT QString journalRowSpokenText(const QString& title, const QString& createdAt,
                                        const QStringList& tags);
// "Day one, created 2 December 2026, We walked to the lake"
APP_EXPORT QString entryRowSpokenText(const QString& title, const QString& createdAt,
                                      const QString& preview);
// "Buy milk, created 2 December 2026, completed"
APP_EXPORT QString taskRowSpokenText(const QString& description, const QString& createdAt,
                                     bool completed);

}  // namespace tallowmere
