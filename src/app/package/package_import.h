#pragma once

#include "app/app_export.h"
#include "app/package/package_reader.h"
#include "core/data/database.h"
#include "core/data/records.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tallowmere::package {

// A package unpacked into a hidden folder inside the media folder, checked
// and ready to go into the store.
struct StagedPackage {
  data::Record document;  // the journals, their embeds renamed to the files' new places
  QString folder;         // the hidden folder holding the new files
  QStringList newFiles;   // names of files the media folder does not have yet
  int files = 0;          // pictures and videos the entries now find
};

// Called with kilobytes unpacked so far and in all; false stops the import.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads and checks a package, then unpacks the pictures and videos its
// entries embed beside the media folder under names made from their content
// (a file the media folder already holds with the same bytes is shared, not
// copied again), each picture checked to be one. Any thread. Throws
// PackageError (PackageCancelled when stopped) and leaves nothing behind.
APP_EXPORT StagedPackage stagePackage(const QString& path, const QString& mediaFolder,
                                      const ImportProgress& progress,
                                      const PackageLimits& limits = {});

// On the store's worker: the journals go in and the new files into the
// media folder, all or nothing, in one transaction (the files are moved
// before it commits and taken back when anything fails). The staged folder
// is gone afterwards either way. afterFilesMoved runs between the two (for
// tests that stop the program there). Throws data::ImportError or
// PackageError.
APP_EXPORT void commitPackage(data::Database& db, const StagedPackage& staged,
                              const QString& mediaFolder,
                              const std::function<void()>& afterFilesMoved = {});

// Removes a staged package that will not go in.
APP_EXPORT void discardStaged(const StagedPackage& staged);

// On the store's worker at start: what an import stopped by a crash left in
// the media folder goes, unless its journals were committed (then only its
// hidden folder goes). Folders of imports under way in this run are kept.
APP_EXPORT void recoverUnfinishedImports(data::Database& db, const QString& mediaFolder);

}  // namespace tallowmere::package
