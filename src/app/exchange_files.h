#pragma once

#include "app/app_export.h"

#include <QFuture>
#include <QString>

#include <string>

namespace tallowmere {

// Suggested names of exchange files.
APP_EXPORT QString singleExportFileName(const QString* title, qint64 millisecondsSinceEpoch);
APP_EXPORT QString tagExportFileName(const QString& tag, qint64 millisecondsSinceEpoch);

// Whole-file reading and writing off the UI thread. Writing replaces the file
// only once the new text is complete on disk.
APP_EXPORT QFuture<std::string> readFileText(const QString& path);
APP_EXPORT QFuture<void> writeFileText(const QString& path, std::string text);

}  // namespace tallowmere
