#pragma once

// How a host hands out registrars, how the platform plug-ins register, and
// how the App library reaches what they registered.
//
// Each plug-in's registration makes its native side (application
// directories, the preference store, the SQLite host, the URL launcher) and
// publishes it under the plug-in's key. The App library finds each service
// under that key; a service whose plug-in no host registered cannot be had:
// the first call on it fails with MissingPluginError, which names the
// plug-in. One native side serves the whole process: the first registration
// of a key makes it, and a later host that registers the same plug-in (a
// second window, a test's next run of the app) shares it.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// A service was asked for whose plug-in was never registered.
class ORBELIN_PLATFORM_EXPORT MissingPluginError : public std::logic_error {
public:
    explicit MissingPluginError(const QString &pluginKey);
};

namespace detail {
// The service published under key, or null. Throws std::logic_error when it
// is not of the type asked for.
ORBELIN_PLATFORM_EXPORT void *publishedPlugin(const QString &key, const std::type_info &type);
// Keeps the service under key for the rest of the process; end, when given,
// ends it in endPlugins().
ORBELIN_PLATFORM_EXPORT void publishPlugin(const QString &key, void *service, const std::type_info &type,
                                           void (*end)(void *));
} // namespace detail

// The native side the plug-in under pluginKey published. Throws
// MissingPluginError when no host has registered that plug-in.
template<typename Service>
Service &registeredPlugin(const QString &pluginKey)
{
    void *service = detail::publishedPlugin(pluginKey, typeid(Service));
    if (!service)
        throw MissingPluginError(pluginKey);
    return *static_cast<Service *>(service);
}

// Ends the services that need ending, in the reverse order of their
// registration: writes the preferences still pending and stops the SQLite
// host's thread after the statement it runs. Runs by itself as the process
// exits; a program that ends its process otherwise calls it first. A service
// asked for afterwards fails as for a plug-in never registered.
ORBELIN_PLATFORM_EXPORT void endPlugins();

// Handed to one plug-in so it can register itself with a host.
class ORBELIN_PLATFORM_EXPORT PluginRegistrar {
public:
    using Record = std::function<void(const QString &key)>;
    PluginRegistrar(QString key, Record record);

    const QString &key() const { return m_key; }

    // Publishes the plug-in's native side under the registrar's key (make()
    // gives it, unless an earlier registration in this process already
    // did) and tells the host the plug-in is in place. end, when given,
    // ends the service (see endPlugins).
    template<typename Service, typename Make>
    Service &publish(Make make, void (*end)(void *) = nullptr)
    {
        auto *service = static_cast<Service *>(detail::publishedPlugin(m_key, typeid(Service)));
        if (!service) {
            service = make();
            detail::publishPlugin(m_key, service, typeid(Service), end);
        }
        if (m_record)
            m_record(m_key);
        return *service;
    }

private:
    QString m_key;
    Record m_record;
};

// Anything that gives out a registrar for a plug-in key.
class ORBELIN_PLATFORM_EXPORT PluginRegistry {
public:
    virtual ~PluginRegistry();
    virtual std::shared_ptr<PluginRegistrar> registrarForPlugin(const QString &pluginKey) = 0;
};

// Keeps what registered, in order; a host embeds one.
class ORBELIN_PLATFORM_EXPORT PluginRecord : public PluginRegistry {
public:
    std::shared_ptr<PluginRegistrar> registrarForPlugin(const QString &pluginKey) override;
    // Keys of every registration, in order; a key that registered twice
    // shows twice.
    const QStringList &registeredPlugins() const { return *m_registered; }

private:
    // Shared with the registrars weakly: one that outlives its host
    // records into nothing.
    std::shared_ptr<QStringList> m_registered = std::make_shared<QStringList>();
};

// The four plug-ins. Each key is the text of its class name.

// Application directories: where the databases and the caches go.
class ORBELIN_PLATFORM_EXPORT AppDirectoriesPlugin {
public:
    static QString key() { return QStringLiteral("AppDirectoriesPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

// The key-value preference store.
class ORBELIN_PLATFORM_EXPORT PreferencesPlugin {
public:
    static QString key() { return QStringLiteral("PreferencesPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

// The SQLite host and its thread.
class ORBELIN_PLATFORM_EXPORT SqlitePlugin {
public:
    static QString key() { return QStringLiteral("SqlitePlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

// The URL launcher.
class ORBELIN_PLATFORM_EXPORT UrlLauncherPlugin {
public:
    static QString key() { return QStringLiteral("UrlLauncherPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

} // namespace orbelin::platform
