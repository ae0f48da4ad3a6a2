// The real application in the shell's own main window, on an X server: one
// window, one scene, and the keyboard reaches the search field directly.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "interface_file.h"
#include "ui_test_support.h"
#include "view_controller.h"

using namespace orbelin;
using namespace orbelin::shell;
using namespace orbelin::test;

namespace {

class ShellWindowTest : public UiFixture {};

TEST_F(ShellWindowTest, TheAppIsDrawnInTheMainWindowAndTakesTheKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    MainKestrixWindow &w = *objects.mainWindow;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    platform::ViewController *controller = w.contentViewController();
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *page = findItem(w.contentItem(), "searchPage");
        return page && !qvariant_cast<SearchPageState *>(page->property("pageState"))->loading();
    }, 60000));

    // The shell is an item of the main window's own scene, filling it.
    QQuickItem *shellItem = controller->appRoot();
    ASSERT_NE(shellItem, nullptr);
    EXPECT_EQ(shellItem->objectName(), "appShell");
    EXPECT_EQ(shellItem->window(), &w);
    EXPECT_EQ(shellItem->size(), QSizeF(w.size()));
    int shownWindows = 0;
    for (QWindow *window : QGuiApplication::allWindows())
        shownWindows += window->isVisible();
    EXPECT_EQ(shownWindows, 1);

    w.requestActivate();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &w; }));
    QQuickItem *field = findItem(w.contentItem(), "searchField");
    ASSERT_NE(field, nullptr);
    // Where the opened page has laid the field out, not where it lay before.
    ASSERT_TRUE(waitForFrame(&w));
    click(field);
    ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
    for (char c : QByteArray("alarm"))
        QTest::keyClick(&w, c);
    EXPECT_EQ(field->property("text").toString(), "alarm");
    EXPECT_TRUE(waitFor([&] { return !visibleItems(w.contentItem(), "rowGlyph").isEmpty(); }));
}

} // namespace
