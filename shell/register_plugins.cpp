/*
 * Hands each plug-in type a registrar obtained under its own key, from either the caller's
 * registry or one made here on first use.
 */
#include "register_plugins.h"

#include "plugin_registry.h"

namespace orbelin::shell {

namespace {
template<typename Plugin>
void registerOne(platform::PluginRegistry *registry)
{
    const auto registrar = registry->registrarForPlugin(Plugin::key());
    Plugin::registerWithRegistrar(registrar.get());
}
} // namespace

void registerPlugins(platform::PluginRegistry *registry)
{
    registerOne<platform::AppDirectoriesPlugin>(registry);
    registerOne<platform::PreferencesPlugin>(registry);
    registerOne<platform::SqlitePlugin>(registry);
    registerOne<platform::UrlLauncherPlugin>(registry);
}

void registerPluginsWithoutShell()
{
    // The static's initializer runs once, even when first calls come from several threads, so
    // later calls register nothing again.
    static platform::PluginRecord *registry = [] {
        auto *record = new platform::PluginRecord; // lasts for the process
        registerPlugins(record);
        return record;
    }();
    (void)registry;
}

} // namespace orbelin::shell
