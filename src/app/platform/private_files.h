#pragma once

#include "app/app_export.h"

#include <QString>

namespace tallowmere {

// The program's own files are for its user alone: journals, drafts, media
// and backups are private writing. New files get that from the process's
// file mode mask, set at start; files made by older versions are put right
// once at start by these.
class APP_EXPORT PrivateFiles {
 public:
  // Takes group and other permissions off the folder and everything below
  // it that belongs to this user: folders end 0700 and files 0600 when they
  // had the usual modes. Symbolic links inside the folder are never
  // followed, so nothing outside it changes. Nothing happens to a folder
  // that does not exist.
  static void secureFolder(const QString& folder);
  // The same for one regular file (not followed when it is a link).
  static void secureFile(const QString& path);
};

}  // namespace tallowmere
