#include "application_main.h"

#include <QGuiApplication>
#include <cstdio>

#include "interface_file.h"

namespace orbelin::shell {

int applicationMain(int &argc, char **argv)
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
        return 1;
    }
    objects.delegate->attachTo(&application);
    if (objects.visibleAtLaunch)
        objects.mainWindow->show();
    return QGuiApplication::exec();
}

} // namespace orbelin::shell
