// Writes a few preferences and ends the process without waiting for the
// disk, the way given by argv[1]:
//   return  main returns at once, no event loop ever ran
//   quit    the event loop quits, then the process ends skipping atexit, as
//           the program ends: failed when preferences were not saved
//   exit    std::exit() from inside the running event loop
// argv[2] is the preference file.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "async_helpers.h"
#include "preference_store.h"
#include "register_plugins.h"

using orbelin::platform::PreferenceStore;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_exit_writer return|quit|exit <file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    const char *mode = argv[1];
    PreferenceStore::setFilePathForTesting(QString::fromLocal8Bit(argv[2]));
    PreferenceStore *store = orbelin::test::awaitTask(PreferenceStore::getInstance());
    store->setBool(QStringLiteral("isListView"), false);
    store->setInt(QStringLiteral("gridviewIconSize"), 140);
    store->setString(QStringLiteral("favorites"), QStringLiteral(",Icons.add"));

    if (std::strcmp(mode, "return") == 0)
        return 0;
    if (std::strcmp(mode, "quit") == 0) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        const int rc = app.exec();
        std::_Exit(PreferenceStore::reportUnsaved() ? rc : EXIT_FAILURE);
    }
    if (std::strcmp(mode, "exit") == 0) {
        QTimer::singleShot(0, &app, [] { std::exit(0); });
        return app.exec();
    }
    return 2;
}
