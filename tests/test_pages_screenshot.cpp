// Screenshots of the drawer, the favourites page and the settings page in a
// real window on an X server, in light and dark, with checks that their
// Material surfaces and texts are painted.

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "main.h"
#include "ui/controls/hover_tips.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "pages_test_support.h"
#include "ui/settings/other_apps.h"
#include "model/theme.h"
#include "pixel_checks.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// c over base at alpha (0..255).
QRgb over(QRgb base, QRgb c, int alpha)
{
    const auto mix = [&](int b, int v) { return int(b + (v - b) * alpha / 255.0 + 0.5); };
    return qRgb(mix(qRed(base), qRed(c)), mix(qGreen(base), qGreen(c)), mix(qBlue(base), qBlue(c)));
}

struct Look {
    bool dark;
    QRgb bar;        // app bar and drawer: the primary colour
    QRgb background; // the page
};
Look lookOf(bool dark)
{
    const ThemeData theme = getTheme(dark ? Brightness::Dark : Brightness::Light);
    return {dark, theme.primaryColor.rgba(), theme.backgroundColor.rgba()};
}
const Look light = lookOf(false);
const Look dark = lookOf(true);

class PagesScreenshotTest : public DrawerRun {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
        // A tooltip is no part of these pictures.
        HoverTips::setDelayForTesting(-1);
        DrawerRun::SetUp();
    }
    void TearDown() override
    {
        DrawerRun::TearDown();
        HoverTips::setDelayForTesting(HoverTips::defaultDelay());
    }

    // The pointer away from every control, so that nothing shows a hover.
    void parkPointer() { QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2)); }

    QImage shoot(const QString &name)
    {
        parkPointer();
        QImage img = keptShot(window, QStringLiteral(ORBELIN_SCREENSHOT_DIR "/%1.png").arg(name));
        EXPECT_FALSE(img.isNull());
        return img;
    }

    QRect sceneRect(QQuickItem *item) const
    {
        const qreal dpr = window->devicePixelRatio();
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
    }

    static QString name(const char *what, const Look &look)
    {
        return QString::fromLatin1(what) + (look.dark ? "_dark" : "_light");
    }
};

TEST_F(PagesScreenshotTest, DrawerInLightAndDark)
{
    launch(1000, 700);
    openDrawer();
    ASSERT_TRUE(waitFor([&] { return item("packageButton_MdiIcons") != nullptr; }));
    for (const Look &look : {light, dark}) {
        appThemeSwitcher().setDark(look.dark);
        const QImage img = shoot(name("drawer", look));
        QQuickItem *list = item("packageList");
        const QRect l = sceneRect(list);
        // The drawer's surface, above the first set's texts.
        const QPoint surface(l.center().x(), l.top() + 3);
        EXPECT_LE(colourDistance(img.pixel(surface), look.bar), 6) << std::hex << img.pixel(surface);
        // The set key and its count are drawn in white on it.
        QQuickItem *mdi = item("packageButton_MdiIcons");
        EXPECT_GT(inked(img, sceneRect(findItem(mdi, "setKey")), look.bar), 60);
        EXPECT_GT(inked(img, sceneRect(findItem(mdi, "packageCount")), look.bar), 40);
        // The line: white at alpha 50 over the surface.
        const QRect line = sceneRect(item("drawerLine"));
        EXPECT_LE(colourDistance(img.pixel(line.center().x(), line.top()), over(look.bar, 0xFFFFFFFF, 50)), 8)
            << std::hex << img.pixel(line.center().x(), line.top());
        // The foot buttons' titles.
        EXPECT_GT(inked(img, sceneRect(item("favoritesButton")), look.bar), 100);
        EXPECT_GT(inked(img, sceneRect(item("settingsButton")), look.bar), 100);
        // Beside the drawer the page lies dimmed.
        const QRgb beside = img.pixel(img.width() - 20, img.height() / 2);
        EXPECT_LT(qGray(beside), qGray(look.background) * 0.6) << std::hex << beside;
    }
}

TEST_F(PagesScreenshotTest, FavouritesPageInLightAndDark)
{
    Settings::sharedPref()->setString("favorites", ",MdiIcons.heart,Icons.add,Icons.home,MdiIcons.apple");
    Favorites::instance().load();
    launch(1000, 700);
    QQuickItem *page = openFromDrawer("favoritesButton");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return visibleItems(page, "rowGlyph").size() == 4; }));
    for (const Look &look : {light, dark}) {
        appThemeSwitcher().setDark(look.dark);
        const QImage img = shoot(name("favorites", look));
        EXPECT_LE(colourDistance(img.pixel(img.width() / 2, 4), look.bar), 6) << std::hex << img.pixel(img.width() / 2, 4);
        // Below the four rows: the empty page.
        EXPECT_LE(colourDistance(img.pixel(img.width() / 2, img.height() - 40), look.background), 6)
            << std::hex << img.pixel(img.width() / 2, img.height() - 40);
        const QRect glyph = sceneRect(visibleItems(page, "rowGlyph").first());
        EXPECT_GT(inked(img, glyph, look.background), 60);
        // Every heart is red: they are all favourites.
        const QRect heart = sceneRect(visibleItems(page, "favoriteButton").first());
        int red = 0;
        for (int y = heart.top(); y <= heart.bottom(); ++y)
            for (int x = heart.left(); x <= heart.right(); ++x)
                red += colourDistance(img.pixel(x, y), 0xFFF44336) < 30;
        EXPECT_GT(red, 60);
    }
}

TEST_F(PagesScreenshotTest, SettingsPageInLightAndDark)
{
    const QRgb iconColour = 0xFFFF9800;
    setOtherAppsOriginForTesting(server.url(""));
    server.route("/pad.png", HttpTestServer::response(200, "image/png", iconPng(iconColour)));
    server.route("/card.png", HttpTestServer::response(200, "image/png", iconPng(0xFF4CAF50)));
    const QByteArray list = R"([{"title":"Snippet Pad","desc":"Keep your code snippets at hand","image":")"
        + server.url("/pad.png").toUtf8() + R"(","ios_url":"https://s.example/ios",
            "android_url":"https://s.example/a","kestrix":"ios"},
            {"title":"Colour Card","desc":"Palettes for every app","image":")"
        + server.url("/card.png").toUtf8() + R"(","android_url":"https://s.example/b","kestrix":"android"}])";
    server.route("/otherapps/info.php?app=obn&o=m&v=1.1.0", HttpTestServer::response(200, "application/json", list));
    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return visibleItems(page, "appRow").size() == 2; }));
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> icons = visibleItems(page, "appIcon");
        return icons.size() == 2 && icons[0]->property("ready").toBool() && icons[1]->property("ready").toBool();
    }));
    for (const Look &look : {light, dark}) {
        if (look.dark) // through the page's own switch, as the user would
            click(findItem(findItem(page, "darkModeRow"), "switch"));
        ASSERT_EQ(appThemeSwitcher().isDark(), look.dark);
        const QImage img = shoot(name("settings", look));
        EXPECT_LE(colourDistance(img.pixel(img.width() / 2, 4), look.bar), 6) << std::hex << img.pixel(img.width() / 2, 4);
        // Beside the column: the page.
        EXPECT_LE(colourDistance(img.pixel(8, img.height() / 2), look.background), 6) << std::hex << img.pixel(8, img.height() / 2);
        // An app row: its translucent blue over the page, left of its marks.
        QQuickItem *row = visibleItems(page, "appRow").first();
        const QRect r = sceneRect(row);
        const QRgb rowColour = over(look.background, 0xFF2196F3, 0x32);
        EXPECT_LE(colourDistance(img.pixel(r.right() - 120, r.bottom() - 3), rowColour), 6)
            << std::hex << img.pixel(r.right() - 120, r.bottom() - 3) << " want " << rowColour;
        EXPECT_GT(inked(img, sceneRect(findItem(row, "appTitle")), rowColour), 60);
        // The icon, clipped to rounded corners: its colour in the middle, the
        // row's at the very corner.
        const QRect icon = sceneRect(findItem(row, "appIcon"));
        EXPECT_LE(colourDistance(img.pixel(icon.center()), iconColour), 6) << std::hex << img.pixel(icon.center());
        EXPECT_LE(colourDistance(img.pixel(icon.topLeft()), rowColour), 12) << std::hex << img.pixel(icon.topLeft());
        EXPECT_LE(colourDistance(img.pixel(icon.left() + 8, icon.top() + 1), iconColour), 12);
        // The Kestrix mark in its light blue.
        const QRect mark = sceneRect(findItem(row, "appleMark"));
        int blue = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                blue += colourDistance(img.pixel(x, y), kestrixColor) < 30;
        EXPECT_GT(blue, 40);
        // The titles and the headers are drawn.
        EXPECT_GT(inked(img, sceneRect(findItem(page, "informationHeader")), look.background), 60);
        EXPECT_GT(inked(img, sceneRect(findItem(findItem(page, "darkModeRow"), "switchRowTitle")), look.background), 60);
    }
    setOtherAppsOriginForTesting({});
}

} // namespace
