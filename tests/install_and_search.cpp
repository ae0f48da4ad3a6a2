// Does what the main page does when the program starts: installs the icon
// index from the shipped assets when it is needed, then searches "alarm".
// argv[1] is the databases directory, argv[2] the preference file. Prints
// "found <n>" and ends with 0, or prints the error on stderr and ends with 1.
// Several of these started at the same moment are instances of the program
// starting together in one home.

#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "app_dirs.h"
#include "async_helpers.h"
#include "db.h"
#include "model/settings.h"
#include "preference_store.h"
#include "register_plugins.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: install_and_search <databases directory> <preference file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    orbelin::platform::setDatabasesDirectoryOverride(QString::fromLocal8Bit(argv[1]));
    orbelin::platform::PreferenceStore::setFilePathForTesting(QString::fromLocal8Bit(argv[2]));
    using orbelin::test::awaitTask;
    try {
        awaitTask(orbelin::Settings::loadSettings());
        awaitTask(orbelin::copyDatabaseFromAsset());
        const auto found = awaitTask(orbelin::dbSearch(QStringLiteral("alarm")));
        std::printf("found %lld\n", static_cast<long long>(found.size()));
        return found.isEmpty() ? 1 : 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
