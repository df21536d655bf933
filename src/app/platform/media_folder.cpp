/*
 * Builds the media folder's path and maps a stored path to a file that exists today, falling back
 * on the stored path.
 */
#include "app/platform/media_folder.h"

#include "app/platform/platform_services.h"
#include "core/content/media_file.h"

#include <QFileInfo>

namespace tallowmere {

QString MediaFolder::path() {
  return PlatformServices::instance().standardFolders().documentsFolder() +
         QStringLiteral("/media");
}

QString MediaFolder::locate(const QString& stored, const QString& folder) {
  if (stored.isEmpty() || folder.isEmpty() || QFileInfo::exists(stored)) return stored;
  const std::string name = content::mediaNameOf(stored.toStdString());
  if (name.empty()) return stored;
  const QString moved = folder + u'/' + QString::fromStdString(name);
  // Callers must still check the result, as the fallback may name no file.
  return QFileInfo::exists(moved) ? moved : stored;
}

}  // namespace tallowmere
