#pragma once

// How a host hands out registrars and how the platform plug-ins register.
// The plug-ins' native sides (application directories, preferences, the
// SQLite host, the URL launcher) are linked into the program and reached by
// direct calls; registering tells the host that a plug-in is in place, under
// its key, so the host knows what it serves and in which order it came.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Handed to one plug-in so it can register itself with a host.
class ORBELIN_PLATFORM_EXPORT PluginRegistrar {
public:
    using Publish = std::function<void(const QString &key)>;
    PluginRegistrar(QString key, Publish publish);

    const QString &key() const { return m_key; }
    // The plug-in's native side is ready: the host records the key.
    void publish();

private:
    QString m_key;
    Publish m_publish;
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
    bool hasPlugin(const QString &key) const { return m_registered->contains(key); }

private:
    // Shared with the registrars weakly: one that outlives its host
    // publishes into nothing.
    std::shared_ptr<QStringList> m_registered = std::make_shared<QStringList>();
};

// The four plug-ins. Each key is the text of its class name.

class ORBELIN_PLATFORM_EXPORT AppDirectoriesPlugin {
public:
    static QString key() { return QStringLiteral("AppDirectoriesPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

class ORBELIN_PLATFORM_EXPORT PreferencesPlugin {
public:
    static QString key() { return QStringLiteral("PreferencesPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

class ORBELIN_PLATFORM_EXPORT SqlitePlugin {
public:
    static QString key() { return QStringLiteral("SqlitePlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

class ORBELIN_PLATFORM_EXPORT UrlLauncherPlugin {
public:
    static QString key() { return QStringLiteral("UrlLauncherPlugin"); }
    static void registerWithRegistrar(PluginRegistrar *registrar);
};

} // namespace orbelin::platform
