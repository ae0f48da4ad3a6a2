#pragma once

namespace orbelin::platform {
class PluginRegistry;
}

namespace orbelin::shell {

// Registers the four platform plug-ins with the registry, in a fixed order:
// application directories, preferences, SQLite database, URL launcher.
void registerPlugins(platform::PluginRegistry *registry);

} // namespace orbelin::shell
