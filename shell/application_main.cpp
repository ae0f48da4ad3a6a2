#include "application_main.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "interface_file.h"
#include "plugin_registry.h"

namespace orbelin::shell {

void applicationMain(int &argc, char **argv)
{
    bool loaded = true;
    {
        QGuiApplication application(argc, argv);
        // What a bundle's property list would say about the program.
        QGuiApplication::setApplicationDisplayName(QStringLiteral(ORBELIN_DISPLAY_NAME));
        QGuiApplication::setApplicationVersion(QStringLiteral(ORBELIN_BUNDLE_VERSION));
        QGuiApplication::setDesktopFileName(QStringLiteral(ORBELIN_DESKTOP_ID));

        InterfaceObjects objects;
        try {
            objects = loadInterfaceFile(mainInterfaceFile());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "could not load the interface file: %s\n", e.what());
            std::fflush(stderr);
            loaded = false;
        }
        if (loaded) {
            objects.delegate->attachTo(&application);
            if (objects.visibleAtLaunch)
                objects.mainWindow->show();
            QGuiApplication::exec();
            // The application has terminated. Its window and the app in it go
            // now, and the plug-ins end: the preferences still pending reach
            // the disk, the SQLite host finishes the statement it runs. Then
            // the process ends at once, as a system's application main ends
            // it: the toolkit's exit handlers would wait for work whose end
            // nobody sees, such as the host name lookup of a request in
            // flight, which cannot be cancelled.
            objects = {};
            platform::endPlugins();
            std::fflush(nullptr);
            std::_Exit(EXIT_SUCCESS);
        }
    }
    std::exit(EXIT_FAILURE);
}

} // namespace orbelin::shell
