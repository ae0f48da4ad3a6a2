// The App library reaches its platform services only through the plug-ins a
// host registered: this program registers none until the last test, so
// every service must fail, naming its plug-in, until then.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>

#include "app_dirs.h"
#include "async_helpers.h"
#include "fresh_process.h"
#include "model/settings.h"
#include "network_image_cache.h"
#include "plugin_registry.h"
#include "preference_store.h"
#include "register_plugins.h"
#include "sqlite_host.h"
#include "url_launcher.h"

using namespace orbelin;
using namespace orbelin::platform;

namespace {

struct ServiceCall {
    const char *plugin;
    std::function<void()> call;
};

const ServiceCall calls[] = {
    {"AppDirectoriesPlugin", [] { databasesDirectory(); }},
    {"AppDirectoriesPlugin", [] { networkImageCacheDirectory(); }},
    {"PreferencesPlugin", [] { test::awaitTask(PreferenceStore::getInstance()); }},
    {"PreferencesPlugin", [] { test::awaitTask(Settings::loadSettings()); }},
    {"SqlitePlugin", [] { SqliteHost::instance(); }},
    {"UrlLauncherPlugin", [] { UrlLauncher::instance(); }},
};

void expectMissing(const ServiceCall &c)
{
    try {
        c.call();
        ADD_FAILURE() << "no failure without " << c.plugin;
    } catch (const MissingPluginError &e) {
        EXPECT_NE(std::string(e.what()).find(c.plugin), std::string::npos) << e.what();
    }
}

// In a process of its own: another test registers the plug-ins for good.
TEST(UnregisteredPlugins, EveryServiceFailsNamingItsPlugin)
{
    test::inFreshProcess([] {
        for (const ServiceCall &c : calls)
            expectMissing(c);
    });
}

// Each registration makes its own service and no other, in the shell's order.
TEST(UnregisteredPlugins, RegistrationMakesEachServiceInTurn)
{
    QTemporaryDir dir;
    PreferenceStore::setFilePathForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    PluginRecord registry;
    const auto registerOne = [&](const QString &key, void (*registration)(PluginRegistrar *)) {
        registration(registry.registrarForPlugin(key).get());
    };
    registerOne(AppDirectoriesPlugin::key(), &AppDirectoriesPlugin::registerWithRegistrar);
    EXPECT_NO_THROW(databasesDirectory());
    expectMissing(calls[2]);
    registerOne(PreferencesPlugin::key(), &PreferencesPlugin::registerWithRegistrar);
    EXPECT_NO_THROW(test::awaitTask(Settings::loadSettings()));
    expectMissing(calls[4]);
    registerOne(SqlitePlugin::key(), &SqlitePlugin::registerWithRegistrar);
    EXPECT_NO_THROW(SqliteHost::instance());
    expectMissing(calls[5]);
    registerOne(UrlLauncherPlugin::key(), &UrlLauncherPlugin::registerWithRegistrar);
    EXPECT_FALSE(test::awaitTask(UrlLauncher::instance().canLaunch(QStringLiteral("file:///etc/passwd"))));

    // The helper for programs without the shell registers the same, once.
    SqliteHost *host = &SqliteHost::instance();
    shell::registerPluginsWithoutShell();
    EXPECT_EQ(&SqliteHost::instance(), host);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
