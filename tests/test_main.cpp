#include <QGuiApplication>
#include <gtest/gtest.h>

#include "register_plugins.h"

// Tests share one application object, created before any test runs, with
// the platform plug-ins registered as a host registers them.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
