#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QString>

#include <optional>

namespace tallowmere {

// A text column of a record; empty when absent or not text.
APP_EXPORT QString recordText(const data::Record& record, const char* key);
// An integer column of a record; nothing when absent or not an integer.
APP_EXPORT std::optional<qint64> recordInt(const data::Record& record, const char* key);
// The record's `id`, or 0 when it has none (ids start at 1).
APP_EXPORT qint64 recordId(const data::Record& record);

}  // namespace tallowmere
