#include "application_main.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "interface_file.h"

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
        }
    }
    if (!loaded)
        std::exit(EXIT_FAILURE);
}

} // namespace orbelin::shell
