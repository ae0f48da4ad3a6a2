// Screenshots of the main page in a real window on an X server, in light and
// dark, with checks that the Material surfaces and the glyphs are painted.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <gtest/gtest.h>

#include "main.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// Colour distance, per channel.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return distance(a, b) <= tolerance;
}

class ScreenshotTest : public UiFixture, public AppRun {
protected:
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }

    // Lets animations settle and a few frames pass, then grabs the window.
    QImage shoot(const QString &name)
    {
        QTest::qWait(600);
        QImage img = window->grabWindow();
        EXPECT_FALSE(img.isNull());
        img = img.convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(ORBELIN_SCREENSHOT_DIR);
        img.save(QStringLiteral(ORBELIN_SCREENSHOT_DIR "/%1.png").arg(name));
        return img;
    }

    QRect sceneRect(QQuickItem *item) const
    {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return r.toAlignedRect();
    }

    // Pixels inside rect that are far from the given colour.
    static int inked(const QImage &img, const QRect &rect, QRgb surface)
    {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += distance(img.pixel(x, y), surface) > 80;
        return n;
    }

    void checkMainPageWithResults(const QImage &img, QRgb bar, QRgb background, QRgb field)
    {
        // The app bar, in the theme's primary colour, flat: no shadow
        // below it.
        EXPECT_TRUE(near(img.pixel(img.width() / 2, 4), bar)) << std::hex << img.pixel(img.width() / 2, 4);
        EXPECT_TRUE(near(img.pixel(img.width() / 2 + 40, 50), bar));
        // The search field's surface, raised over the page.
        QQuickItem *fieldItem = item("searchField");
        const QRect f = sceneRect(fieldItem);
        EXPECT_TRUE(near(img.pixel(f.center().x(), f.center().y()), field)) << std::hex << img.pixel(f.center());
        // A shadow under the raised field: darker than the page just below it.
        const QRgb belowField = img.pixel(f.center().x(), f.bottom() + 3);
        EXPECT_LT(qGray(belowField), qGray(background) - 2) << std::hex << belowField;
        // The page background between the texts and the buttons of a row.
        QQuickItem *row = visibleItems(root(), "rowGlyph").first();
        const QRect g = sceneRect(row);
        EXPECT_TRUE(near(img.pixel(img.width() * 2 / 3, g.center().y()), background))
            << std::hex << img.pixel(img.width() * 2 / 3, g.center().y());
        // The glyph of the first result is drawn.
        EXPECT_GT(inked(img, g, background), 60);
        // Its name beside it too, and its licence in the text colour.
        QQuickItem *name = visibleItems(root(), "memberLabel").first();
        EXPECT_GT(inked(img, sceneRect(name), background), 20);
        QQuickItem *licence = visibleItems(root(), "licenseBox").first();
        EXPECT_GT(inked(img, sceneRect(licence).adjusted(2, 2, -2, -2), background), 10);
    }
};

TEST_F(ScreenshotTest, MainPageInLightAndDark)
{
    launch(1000, 700);
    EXPECT_EQ(shell()->objectName(), "appShell");

    // The help view's line on an empty field.
    QImage help = shoot("main_help_light");
    QQuickItem *line = item("helpLine");
    ASSERT_NE(line, nullptr);
    EXPECT_GT(inked(help, sceneRect(line), 0xFFFAFAFA), 80);

    type("arrow");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "rowGlyph").size() > 3; }));
    const QImage light = shoot("main_list_light");
    checkMainPageWithResults(light, 0xFF2196F3, 0xFFFAFAFA, 0xFFFFFFFF);

    appThemeSwitcher().setDark(true);
    const QImage dark = shoot("main_list_dark");
    checkMainPageWithResults(dark, 0xFF212121, 0xFF303030, 0xFF424242);
}

TEST_F(ScreenshotTest, GridCardsInLightAndDark)
{
    storeBool("isListView", false);
    storeInt("gridviewIconSize", 140);
    launch(1000, 700);
    type("arrow");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "cellGlyph").size() > 3; }));
    for (bool dark : {false, true}) {
        appThemeSwitcher().setDark(dark);
        const QImage img = shoot(dark ? "main_grid_dark" : "main_grid_light");
        const QRgb background = dark ? 0xFF303030 : 0xFFFAFAFA;
        const QRgb card = dark ? 0xFF424242 : 0xFFFFFFFF;
        QQuickItem *glyph = visibleItems(root(), "cellGlyph").first();
        const QRect g = sceneRect(glyph);
        // The card's surface beside the glyph, and the glyph on it.
        EXPECT_TRUE(near(img.pixel(g.left() - 4, g.center().y()), card)) << std::hex << img.pixel(g.left() - 4, g.center().y());
        EXPECT_GT(inked(img, g, card), 200);
        // Between two cards: the page.
        QQuickItem *cellGrid = item("resultGrid");
        const QRect gridRect = sceneRect(cellGrid);
        const int side = int(cellGrid->property("cellWidth").toDouble());
        EXPECT_TRUE(near(img.pixel(gridRect.left() + side, gridRect.top() + side / 2), background, 20))
            << std::hex << img.pixel(gridRect.left() + side, gridRect.top() + side / 2);
        EXPECT_FALSE(visibleItems(root(), "memberLabel").isEmpty());
    }
}

TEST_F(ScreenshotTest, SnackBarAndSizeChooser)
{
    launch(1000, 700);
    type("alarm");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "copyButton").size() > 3; }));
    click(visibleItems(root(), "copyButton").first());
    const QImage snack = shoot("snack_bar_light");
    QQuickItem *text = item("snackBarText");
    ASSERT_NE(text, nullptr);
    const QRect t = sceneRect(text);
    // The bar's dark surface at the page's foot, with its two lines on it.
    EXPECT_TRUE(near(snack.pixel(snack.width() - 10, t.center().y()), 0xFF323232)) << std::hex << snack.pixel(snack.width() - 10, t.center().y());
    EXPECT_GT(inked(snack, t, 0xFF323232), 100);

    click(item("viewToggle"));
    QQuickItem *toggle = item("viewToggle");
    const QPoint at = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitFor([&] { return item("sizeButton70") != nullptr; }));
    const QImage sheet = shoot("grid_size_chooser_light");
    QQuickItem *button = item("sizeButton70");
    const QRect b = sceneRect(button);
    EXPECT_EQ(b.width(), window->width());
    // The sheet's white surface beside the marked label, over a dimmed page.
    EXPECT_TRUE(near(sheet.pixel(b.left() + 20, b.center().y()), 0xFFFFFFFF, 10)) << std::hex << sheet.pixel(b.left() + 20, b.center().y());
    EXPECT_GT(inked(sheet, b, 0xFFFFFFFF), 30);
    EXPECT_LT(qGray(sheet.pixel(sheet.width() / 2, 30)), qGray(0xFF2196F3)) << "the page beneath is dimmed";

    // The open sheet follows a change of theme.
    appThemeSwitcher().setDark(true);
    const QImage dark = shoot("grid_size_chooser_dark");
    EXPECT_TRUE(near(dark.pixel(b.left() + 20, b.center().y()), 0xFF424242, 10)) << std::hex << dark.pixel(b.left() + 20, b.center().y());
    EXPECT_GT(inked(dark, b, 0xFF424242), 30) << "light labels on the dark sheet";
    EXPECT_LT(qGray(dark.pixel(dark.width() / 2, 30)), qGray(0xFF212121)) << "the page beneath is dimmed";
}

} // namespace
