// Watches for the quit signals as the application does, changes a few
// preferences from inside the running event loop, says "ready" on stdout,
// and waits for a signal to end it. Once the loop has returned it ends at
// once, skipping atexit, so only the normal quit can have written the
// changes to the file; as the program does, it then fails when some of them
// could not be saved. argv[1] is the preference file. With a second
// argument "local" it runs a local event loop instead of the application's,
// where a quit has no effect, as in a program that never reached its main
// loop.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "async_helpers.h"
#include "preference_store.h"
#include "register_plugins.h"
#include "quit_signals.h"

using orbelin::platform::PreferenceStore;

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: prefs_signal_writer <file> [local]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    PreferenceStore::setFilePathForTesting(QString::fromLocal8Bit(argv[1]));
    PreferenceStore *store = orbelin::test::awaitTask(PreferenceStore::getInstance());
    orbelin::platform::quitOnTerminationSignals();
    QTimer::singleShot(0, &app, [store] {
        store->setBool(QStringLiteral("isListView"), false);
        store->setInt(QStringLiteral("gridviewIconSize"), 140);
        store->setString(QStringLiteral("favorites"), QStringLiteral(",Icons.add"));
        std::puts("ready");
        std::fflush(stdout);
    });
    if (argc == 3) {
        QEventLoop loop;
        loop.exec();
        std::puts("local loop ended");
        std::fflush(stdout);
        std::_Exit(3);
    }
    const int rc = QCoreApplication::exec();
    std::printf("quit %d\n", rc);
    std::fflush(stdout);
    std::_Exit(PreferenceStore::reportUnsaved() ? rc : EXIT_FAILURE);
}
