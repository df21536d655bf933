#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <vector>

namespace tallowmere {

// One entry as the journal screen shows it: the row as read and its
// plain-text preview, computed once per reload.
struct DisplayableEntry {
  data::Record record;
  QString previewText;
};

using DisplayableEntries = std::vector<DisplayableEntry>;

// The preview of an entry's stored content (never fails).
APP_EXPORT QString plainTextPreview(const QString& content);
APP_EXPORT QString plainTextPreview(const std::string& content);

// Builds the entries with their previews, in the order given. An entry whose
// id and content are those of an entry in previous (the last reload's) keeps
// that preview; only the others are previewed. A little content to preview
// is done at once on the calling thread; more goes to the thread pool, split
// over its threads, so the screen never waits on it.
APP_EXPORT QFuture<std::shared_ptr<DisplayableEntries>> buildDisplayableEntries(
    std::shared_ptr<data::Records> records,
    std::shared_ptr<const DisplayableEntries> previous = {});

// Up to this much stored content is previewed on the calling thread.
inline constexpr std::size_t kInlinePreviewBytes = 64 * 1024;

}  // namespace tallowmere
