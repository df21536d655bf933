/*
 * Gives each plug-in class its own registrar, fetched from the registry under a text key, in one
 * straight run of calls with no state kept here.
 */
#include "register_generated_plugins.h"

#include "app/platform/plugins.h"

using namespace tallowmere;

// The registry is used at once, so it must not be null.
void RegisterGeneratedPlugins(PluginRegistry* registry) {
  // The compiler checks the class but not the key, so a misspelt key still builds.
  FilePickerPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("FilePickerPlugin")));
  FileSelectorPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
  PathProviderPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PathProviderPlugin")));
  RichTextEditorPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("RichTextEditorPlugin")));
  ScreenInfoPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("ScreenInfoPlugin")));
  SqlitePlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("SqlitePlugin")));
  UrlLauncherPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
  VideoPlayerPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("VideoPlayerPlugin")));
  WindowManagerPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("WindowManagerPlugin")));
}
