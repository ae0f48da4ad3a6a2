#include "plugin_registry.h"

#include <QCoreApplication>
#include <QHash>
#include <cstdlib>
#include <mutex>

#include "app_dirs.h"
#include "preference_store.h"
#include "sqlite_host.h"
#include "url_launcher.h"

namespace orbelin::platform {

MissingPluginError::MissingPluginError(const QString &pluginKey)
    : std::logic_error("the " + pluginKey.toStdString()
                       + " plug-in is not registered: its service cannot be used before a host registers it")
{
}

namespace {

struct Published {
    void *service = nullptr;
    const std::type_info *type = nullptr;
    void (*deleter)(void *) = nullptr;
};

// Services are published on the event-loop thread while a host starts and
// read from any thread afterwards (the image loader asks for the cache
// directory on its own thread). The table lives as long as the process.
struct PublishedPlugins {
    std::mutex mutex;
    QHash<QString, Published> byKey;
    QStringList order;
};

PublishedPlugins &published()
{
    static auto *plugins = new PublishedPlugins;
    return *plugins;
}

} // namespace

// As the process exits, the services that need it are ended, in the reverse
// order of their registration; asking for one afterwards fails as for a
// plug-in never registered.
void endPlugins()
{
    PublishedPlugins &plugins = published();
    for (;;) {
        Published ending;
        {
            std::lock_guard lock(plugins.mutex);
            for (auto it = plugins.order.crbegin(); it != plugins.order.crend() && !ending.service; ++it) {
                const auto found = plugins.byKey.constFind(*it);
                if (found != plugins.byKey.constEnd() && found->deleter) {
                    ending = *found;
                    plugins.byKey.remove(*it);
                }
            }
        }
        if (!ending.service)
            return;
        ending.deleter(ending.service);
    }
}

namespace detail {

void *publishedPlugin(const QString &key, const std::type_info &type)
{
    PublishedPlugins &plugins = published();
    std::lock_guard lock(plugins.mutex);
    const auto it = plugins.byKey.constFind(key);
    if (it == plugins.byKey.constEnd())
        return nullptr;
    if (*it->type != type)
        throw std::logic_error("the " + key.toStdString() + " plug-in published another service than asked for");
    return it->service;
}

void publishPlugin(const QString &key, void *service, const std::type_info &type, void (*deleter)(void *))
{
    PublishedPlugins &plugins = published();
    std::lock_guard lock(plugins.mutex);
    if (plugins.byKey.contains(key))
        return;
    plugins.byKey.insert(key, {service, &type, deleter});
    plugins.order.append(key);
    static const bool endsAtExit = [] {
        std::atexit(&endPlugins);
        return true;
    }();
    (void)endsAtExit;
}

} // namespace detail

PluginRegistrar::PluginRegistrar(QString key, Record record)
    : m_key(std::move(key))
    , m_record(std::move(record))
{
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

void AppDirectoriesPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish<AppDirectories>([] { return new AppDirectories; });
}

void PreferencesPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    // The store reads its file when it is first asked for. It is never
    // deleted; ending it writes what is still pending. Once the application
    // object is gone its timer is too: the store's own exit handler writes
    // then.
    registrar->publish<PreferenceStore>([] { return new PreferenceStore(QString()); }, [](void *store) {
        if (QCoreApplication::instance())
            static_cast<PreferenceStore *>(store)->flush();
    });
}

void SqlitePlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    // Its thread starts now and is stopped as the process exits.
    registrar->publish<SqliteHost>([] { return new SqliteHost; },
                                   [](void *host) { delete static_cast<SqliteHost *>(host); });
}

void UrlLauncherPlugin::registerWithRegistrar(PluginRegistrar *registrar)
{
    registrar->publish<UrlLauncher>([] { return new UrlLauncher; },
                                    [](void *launcher) { delete static_cast<UrlLauncher *>(launcher); });
}

} // namespace orbelin::platform
