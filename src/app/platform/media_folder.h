#pragma once

#include "app/app_export.h"

#include <QString>

namespace tallowmere {

// The folder where the editor keeps the pictures and videos it copies in,
// and how a stored path finds its file there after the data folder moved
// (copied to another place or computer, or restored from a backup there).
class APP_EXPORT MediaFolder {
 public:
  // Today's media folder, inside the data folder.
  static QString path();

  // The file a stored path stands for: the path itself when something is
  // there; else, when it names a file of some media folder, the file of the
  // same name in `folder` if that exists; else the path as it is. The
  // stored text is never changed.
  static QString locate(const QString& stored, const QString& folder);
};

}  // namespace tallowmere
