#pragma once

namespace orbelin::platform {
class PluginRegistry;
}

namespace orbelin::shell {

// Registers the four platform plug-ins with the registry, in a fixed order:
// application directories, preferences, SQLite database, URL launcher.
void registerPlugins(platform::PluginRegistry *registry);

// For programs that run the App library without the shell's window (the
// build tools, the tests, the benchmarks): registers the same plug-ins, the
// same way, with a registry of their own that lasts for the process.
void registerPluginsWithoutShell();

} // namespace orbelin::shell
