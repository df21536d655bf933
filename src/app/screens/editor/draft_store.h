#pragma once

#include "app/app_export.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace tallowmere {

// Unsaved work of an editor page, kept on disk so that a crash or a power
// loss does not take it: one small JSON file per entry in the data folder's
// `drafts` folder. Writes and removals run off the UI thread, one at a time
// in the order asked, so a removal is never undone by an earlier write.
class APP_EXPORT DraftStore {
 public:
  struct Draft {
    QString title;
    QString content;  // the serialised document
    QDateTime savedAt;
  };

  static QString folder();
  // Keys are letters, digits and hyphens ("entry-12"); others are refused.
  static bool isValidKey(const QString& key);
  static std::optional<Draft> read(const QString& key);
  static QFuture<void> write(const QString& key, const Draft& draft);
  static QFuture<void> remove(const QString& key);
  // Blocks until every queued write and removal has run (tests, exit).
  static void waitForIdle();
};

}  // namespace tallowmere
