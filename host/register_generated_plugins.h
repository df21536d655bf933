#pragma once

namespace tallowmere {
class PluginRegistry;
}

// Registers the native plug-ins that the application library uses, in a
// fixed order. (The audio player and the updater are not registered: nothing
// in the application calls them.)
void RegisterGeneratedPlugins(tallowmere::PluginRegistry* registry);
