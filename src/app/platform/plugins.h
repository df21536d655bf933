#pragma once

// Native plug-ins and the registry the host hands them to. Each plug-in asks
// the registry for its registrar (by key) and installs its service.

#include "app/app_export.h"

#include <QString>

class QWidget;

namespace tallowmere {

class PlatformServices;

class APP_EXPORT PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual QString key() const = 0;
  // The top-level window that hosts the application.
  virtual QWidget* window() const = 0;
  virtual PlatformServices& services() const = 0;
};

class APP_EXPORT PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  virtual PluginRegistrar* registrarForPlugin(const QString& pluginKey) = 0;
};

// Plug-ins that the host registers, each with the Qt implementation of its
// service. Plug-ins whose facility Qt already gives the application register
// nothing but their key.
struct APP_EXPORT FilePickerPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT FileSelectorPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT PathProviderPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT RichTextEditorPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT ScreenInfoPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT SqlitePlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT UrlLauncherPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT VideoPlayerPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};
struct APP_EXPORT WindowManagerPlugin {
  static void registerWithRegistrar(PluginRegistrar* registrar);
};

}  // namespace tallowmere
