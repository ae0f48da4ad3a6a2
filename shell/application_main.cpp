#include "application_main.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "durable_files.h"
#include "frame_pacing.h"
#include "interface_file.h"
#include "plugin_registry.h"
#include "preference_store.h"
#include "scene_renderer.h"

namespace orbelin::shell {

void applicationMain(int &argc, char **argv)
{
    bool loaded = true;
    // A keystroke's answer is drawn as soon as it is there.
    platform::drawFramesWithoutIdleDelay();
    {
        QGuiApplication application(argc, argv);
        // What a bundle's property list would say about the program.
        QGuiApplication::setApplicationDisplayName(QStringLiteral(ORBELIN_DISPLAY_NAME));
        QGuiApplication::setApplicationVersion(QStringLiteral(ORBELIN_BUNDLE_VERSION));
        QGuiApplication::setDesktopFileName(QStringLiteral(ORBELIN_DESKTOP_ID));
        // Before the first window: it is drawn with what suits the machine.
        platform::useSceneRendererForThisMachine();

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
            // The application has terminated. Its window goes at once and
            // the plug-ins end: the preferences still pending reach the
            // disk, the SQLite host finishes the statement it runs and
            // closes its files. Then the process ends, as a system's
            // application main ends it, without tearing the objects down
            // one by one: the toolkit would wait for work whose end nobody
            // sees, such as the host name lookup of a request in flight
            // (which cannot be cancelled), and the QML scene's teardown
            // alone takes longer than a user waits for a closed window.
            // Preferences that could not be saved make it a failed run; a
            // copy of a file still being written (the first installation of
            // the index, say) goes.
            objects.mainWindow->hide();
            platform::endPlugins();
            platform::removeOwnCopies();
            const bool saved = platform::PreferenceStore::reportUnsaved();
            std::fflush(nullptr);
            std::_Exit(saved ? EXIT_SUCCESS : EXIT_FAILURE);
        }
    }
    std::exit(EXIT_FAILURE);
}

} // namespace orbelin::shell
