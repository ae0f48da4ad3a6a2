#include "plugin_registry.h"

namespace orbelin::platform {

PluginRegistrar::PluginRegistrar(QString key, Publish publish)
    : m_key(std::move(key))
    , m_publish(std::move(publish))
{
}

void PluginRegistrar::publish()
{
    if (m_publish)
        m_publish(m_key);
}

PluginRegistry::~PluginRegistry() = default;

std::shared_ptr<PluginRegistrar> PluginRecord::registrarForPlugin(const QString &pluginKey)
{
    std::weak_ptr<QStringList> registered = m_registered;
    return std::make_shared<PluginRegistrar>(pluginKey, [registered](const QString &key) {
        if (auto list = registered.lock())
            list->append(key);
    });
}

// The native sides need no set-up beyond being linked in: each is made on
// first use, on the thread that uses it.

void AppDirectoriesPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish();
}

void PreferencesPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish();
}

void SqlitePlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish();
}

void UrlLauncherPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish();
}

} // namespace orbelin::platform
