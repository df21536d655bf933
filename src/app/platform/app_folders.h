#pragma once

#include "app/app_export.h"

#include <QString>

#include <memory>

class QSettings;

namespace tallowmere {

// Where the program keeps its files. Normally the per-user standard folders;
// a data folder chosen at start (portable use, trying things out, tests)
// holds every file of the run instead: the store, drafts, media, settings and
// crash reports.
class APP_EXPORT AppFolders {
 public:
  // Must be called before anything reads a folder (the store opens its file
  // at the path it finds first). An empty folder returns to the standard ones.
  static void useDataFolder(const QString& folder);

  // The store, drafts, the single-instance lock and crash reports live here.
  static QString dataFolder();
  // The media folder is made inside this one.
  static QString documentsFolder();
  // The program's preferences (window place, ...).
  static std::unique_ptr<QSettings> settings();
};

}  // namespace tallowmere
