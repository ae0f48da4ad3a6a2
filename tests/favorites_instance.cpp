// One instance of the program's favourites, as another window of the
// program in the same home has them, driven one line at a time from stdin:
//   add <key>, remove <key>   as a heart's tap does
//   list                      prints "list: <keys joined by ','>"
// Every line is answered once the event loop has turned, with the list as
// this instance has it then; the end of stdin quits, writing what is still
// pending. argv[1] is the preference file.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "async_helpers.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "preference_store.h"
#include "register_plugins.h"

using orbelin::Favorites;

namespace {

void answer()
{
    std::printf("list: %s\n", qPrintable(Favorites::instance().getList().join(QLatin1Char(','))));
    std::fflush(stdout);
}

void take(const QString &line)
{
    if (line.startsWith(QLatin1String("add ")))
        Favorites::instance().add(line.mid(4));
    else if (line.startsWith(QLatin1String("remove ")))
        Favorites::instance().remove(line.mid(7));
    QTimer::singleShot(0, &answer);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: favorites_instance <file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    orbelin::platform::PreferenceStore::setFilePathForTesting(QString::fromLocal8Bit(argv[1]));
    orbelin::test::awaitTask(orbelin::Settings::loadSettings());
    Favorites::instance();

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            take(QString::fromStdString(pending.substr(0, end)));
    });
    const int rc = QCoreApplication::exec();
    std::_Exit(orbelin::platform::PreferenceStore::reportUnsaved() ? rc : EXIT_FAILURE);
}
