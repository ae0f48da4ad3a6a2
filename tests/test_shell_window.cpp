#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "engine.h"
#include "interface_file.h"
#include "view_controller.h"

using namespace orbelin::shell;
using orbelin::platform::Engine;

namespace {

QString rootPath;

void windowRootEntryPoint()
{
    Engine::current()->runApp(QUrl::fromLocalFile(rootPath));
}

} // namespace

// On a real X server a window inside the main window receives the keyboard
// only if it holds the input focus; the main window hands it on.
TEST(ShellWindow, TheAppWindowInsideTakesTheKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    rootPath = dir.filePath(QStringLiteral("Root.qml"));
    QFile f(rootPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("import QtQuick\nWindow { color: \"red\"; TextInput { objectName: \"input\"; focus: true; anchors.fill: parent } }\n");
    f.close();
    Engine::registerEntryPoint(&windowRootEntryPoint);

    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    MainKestrixWindow &w = *objects.mainWindow;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *controller = w.contentViewController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->appRoot() != nullptr; }, 5000));
    auto *appWindow = qobject_cast<QWindow *>(controller->appRoot());
    ASSERT_NE(appWindow, nullptr);

    w.requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == appWindow; }, 5000))
        << (QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "no focus");
}
