#pragma once

// What the tests of the drawer and of the pages it opens share: the running
// application with its drawer opened from the main page's menu button.

#include <QPointer>
#include <QStandardPaths>
#include <QtQuickTemplates2/private/qquickdrawer_p.h>
#include <gtest/gtest.h>

#include "ui/drawer/drawer.h"
#include "ui_test_support.h"

namespace orbelin::test {

class DrawerRun : public UiFixture, public AppRun {
protected:
    void SetUp() override
    {
        // The image cache goes where Qt keeps tests' files.
        QStandardPaths::setTestModeEnabled(true);
        UiFixture::SetUp();
    }

    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }

    // The main page makes its drawer inside itself.
    QQuickDrawer *drawer() const
    {
        return page()->findChild<QQuickDrawer *>(QStringLiteral("myDrawer"), Qt::FindDirectChildrenOnly);
    }
    QQuickStackView *stack() const { return as<QQuickStackView>(item("pageStack")); }
    int depth() const { return stack()->depth(); }
    QQuickItem *currentPage() const { return stack()->currentItem(); }

    // The state of the drawer's content while it exists.
    MyDrawerState *drawerState() const { return drawer()->findChild<MyDrawerState *>(); }

    // Opens the drawer with the menu button and waits until it stands open.
    void openDrawer()
    {
        QQuickItem *menu = item("menuButton");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        click(menu);
        ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    }

    void waitForDrawerClosed()
    {
        ASSERT_TRUE(waitFor([&] { return !drawer()->isVisible(); }));
    }

    // Opens the drawer, presses one of its buttons, and returns the page on
    // top of the stack once it has slid in.
    QQuickItem *openFromDrawer(const QString &button)
    {
        openDrawer();
        // The sets' buttons come with the drawer's query, which may answer
        // after the drawer has slid in.
        QQuickItem *b = nullptr;
        EXPECT_TRUE(waitFor([&] { return (b = item(button)) != nullptr; })) << button.toStdString();
        if (!b)
            return nullptr;
        click(b);
        EXPECT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
        waitForDrawerClosed();
        return currentPage();
    }

    // The back button of the page on top.
    void goBack()
    {
        QQuickItem *back = findItem(currentPage(), "backButton");
        ASSERT_NE(back, nullptr);
        // A stack in its push transition takes no clicks.
        ASSERT_TRUE(waitFor([&] { return !stack()->isBusy(); }));
        click(back);
        ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
    }
};

} // namespace orbelin::test
