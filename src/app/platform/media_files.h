#pragma once

#include "app/app_export.h"

#include <QFuture>
#include <QImage>
#include <QString>

// The media folder: `media` in the user's documents folder, and the files the
// editor copies into it under a fresh UUID name.
namespace tallowmere::media {

// The media folder's path (not created).
APP_EXPORT QString mediaFolderPath();


// Copies the file at source into the media folder, file to file (never whole
// in memory), under "<uuid v4><extension of source>" (".png" when it has
// none). Written under a temporary name and renamed, so a failure (source
// gone, disk full, folder not writable) leaves no file behind. Runs off the
// UI thread; the future yields the new file's absolute path or fails with
// the reason.
APP_EXPORT QFuture<QString> copyIntoMediaFolder(const QString& source);

// Stores an image (pasted from the clipboard) as a PNG with a UUID name in
// the media folder, off the UI thread, the same way.
APP_EXPORT QFuture<QString> storeImageInMediaFolder(const QImage& image);

// Writes bytes to path atomically and durably: a temporary file in the same
// folder, synced, then renamed over path. Throws std::runtime_error.
APP_EXPORT void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace tallowmere::media
