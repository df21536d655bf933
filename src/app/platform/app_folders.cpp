#include "app/platform/app_folders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tallowmere {

namespace {

QString& customFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void AppFolders::useDataFolder(const QString& folder) {
  customFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
  // Every user-scope settings file goes there too, Qt's own (the file
  // dialog's recent places) included.
  const QString settingsFolder =
      customFolder().isEmpty()
          ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
          : customFolder() + QStringLiteral("/settings");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
}

QString AppFolders::dataFolder() {
  if (!customFolder().isEmpty()) return customFolder();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppFolders::documentsFolder() {
  if (!customFolder().isEmpty()) return customFolder();
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::unique_ptr<QSettings> AppFolders::settings() {
  // A chosen folder gets a plain file on every system (the native format
  // is not a file on every one).
  const auto format = customFolder().isEmpty() ? QSettings::NativeFormat : QSettings::IniFormat;
  return std::make_unique<QSettings>(format, QSettings::UserScope, QStringLiteral("TallowMere"),
                                     QStringLiteral("TallowMere"));
}

}  // namespace tallowmere
