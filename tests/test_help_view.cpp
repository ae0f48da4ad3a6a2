// The help view's shimmer sweeps only while someone can see it, and the icon
// fonts are read while the user types the first letter.

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include "font_registry.h"
#include "fresh_process.h"
#include "ui/search/help_view.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;
using platform::FontRegistry;

namespace {

TEST(Shimmer, SweepsOnlyInAVisibleViewOfTheActiveWindowOnScreen)
{
    struct Case {
        bool viewVisible;
        bool windowActive;
        QWindow::Visibility visibility;
        bool sweeps;
    };
    const Case cases[] = {
        {true, true, QWindow::Windowed, true},
        {true, true, QWindow::Maximized, true},
        {true, true, QWindow::FullScreen, true},
        {true, true, QWindow::AutomaticVisibility, true},
        {true, false, QWindow::Windowed, false},
        {false, true, QWindow::Windowed, false},
        {true, true, QWindow::Minimized, false},
        {true, true, QWindow::Hidden, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shimmerShown(c.viewVisible, c.windowActive, c.visibility), c.sweeps)
            << c.viewVisible << c.windowActive << c.visibility;
}

class HelpViewTest : public UiFixture, public AppRun {
protected:
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }

    QQuickItem *help() const { return item("helpView"); }
    bool shimmering() const { return help() && help()->property("shimmering").toBool(); }

    // The frames the window draws while a fifth of a sweep's time passes:
    // a sweep that runs draws dozens of frames in it.
    int framesDuringAFifthOfASweep()
    {
        int frames = 0;
        const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
        waitOutTimers(std::chrono::milliseconds(orbelin::shimmerPeriodMs / 5));
        QObject::disconnect(c);
        return frames;
    }

    // Whether the window goes on drawing: frame after frame comes.
    bool keepsDrawing()
    {
        int frames = 0;
        const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
        const bool drawing = waitFor([&] { return frames > 3; });
        QObject::disconnect(c);
        return drawing;
    }

    // Runs the event loop until the window draws nothing for a fifth of a
    // sweep; false when it kept drawing for ten sweeps.
    bool waitUntilQuiet()
    {
        for (int round = 0; round < 50; ++round)
            if (framesDuringAFifthOfASweep() == 0)
                return true;
        return false;
    }

    // Another window takes the focus, as when the user turns to another program.
    void activateOther(QWindow &other)
    {
        other.resize(200, 100);
        other.show();
        other.requestActivate();
        ASSERT_TRUE(waitFor([&] { return !window->isActive(); }));
    }
};

TEST_F(HelpViewTest, ShimmerStopsWhileTheWindowIsNotActive)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
    ASSERT_TRUE(waitFor([&] { return shimmering(); }));
    EXPECT_TRUE(keepsDrawing()) << "the sweep draws frames while the window is active";

    QWindow other;
    activateOther(other);
    EXPECT_FALSE(shimmering());
    // The frames that take the sweep's band and the focus away, then none.
    ASSERT_TRUE(waitUntilQuiet()) << "the window keeps drawing while it is not active";
    EXPECT_EQ(framesDuringAFifthOfASweep(), 0) << "no frames are asked for while the window is not active";

    // Back to the window: the sweep starts again.
    window->requestActivate();
    ASSERT_TRUE(waitFor([&] { return window->isActive(); }));
    EXPECT_TRUE(shimmering());
    EXPECT_TRUE(keepsDrawing());
}

TEST_F(HelpViewTest, ShimmerStopsWhileTheWindowIsHiddenOrTheViewCovered)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return shimmering(); }));

    window->hide();
    EXPECT_FALSE(shimmering());
    window->show();
    window->requestActivate();
    ASSERT_TRUE(waitFor([&] { return shimmering(); }));

    // A word's page pushed over the main page hides its help view.
    QQuickItem *mainHelp = help();
    const QVariantMap query{{"title", "Search"}, {"initialSearch", "alarm"}};
    QObject *root = engine->qmlEngine().rootObjects().value(0);
    ASSERT_NE(root, nullptr);
    pushSearchPage(qobject_cast<QQuickItem *>(root), query);
    ASSERT_TRUE(waitFor([&] { return !mainHelp->isVisible(); }));
    EXPECT_FALSE(mainHelp->property("shimmering").toBool());
}

// Fonts load once per process: the start is watched in a process of its own.
TEST_F(HelpViewTest, TheFirstLetterStartsReadingEveryIconFont)
{
    inFreshProcess([this] {
        launch();
        FontRegistry &fonts = FontRegistry::instance();
        const int all = int(fonts.rows().size());
        ASSERT_LT(fonts.loadedCount(), all) << "the help view needs one font, not all";
        // A change of the font database makes every window lay out all its
        // text again and drop its glyphs: reading the icon fonts changes
        // nothing there.
        int databaseChanges = 0;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [&] { ++databaseChanges; });
        type("a");
        EXPECT_TRUE(waitFor([&] { return fonts.loadedCount() == all; }));
        ASSERT_TRUE(waitForFrame(window)); // laid out with every font in
        EXPECT_EQ(databaseChanges, 0);
    });
}

TEST(FontPreload, ReadsEachFontForItsOwnPackageAndFamily)
{
    FontRegistry &fonts = FontRegistry::instance();
    const int all = int(fonts.rows().size());
    platform::preloadIconFonts();
    platform::preloadIconFonts(); // a second call starts nothing more
    ASSERT_TRUE(waitFor([&] { return fonts.loadedCount() == all; }));

    // Fonts whose inner family names clash (the two Material Design Icons
    // versions, the three Font Awesome 5 styles) each stay their own file.
    for (const platform::FontManifestRow &row : fonts.rows()) {
        QFile file(FontRegistry::resourcePath(row.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.path.toStdString();
        const QRawFont fromFile(file.readAll(), 32);
        const QRawFont loaded = fonts.font(row.package, !row.package.isEmpty(), row.family, 32);
        ASSERT_TRUE(loaded.isValid()) << row.family.toStdString();
        EXPECT_EQ(loaded.fontTable("cmap"), fromFile.fontTable("cmap")) << row.family.toStdString();
        EXPECT_EQ(loaded.fontTable("glyf"), fromFile.fontTable("glyf")) << row.family.toStdString();
        EXPECT_EQ(loaded.fontTable("CFF "), fromFile.fontTable("CFF ")) << row.family.toStdString();
    }
}

} // namespace
