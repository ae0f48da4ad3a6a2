#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include "main.h"
#include "model/theme.h"
#include "running_app.h"
#include "ui/sheet/bottomsheet.h"
#include "pixel_checks.h"
#include "waiting.h"

using orbelin::test::RunningApp;

using orbelin::test::colourDistance;
using orbelin::test::inked;

namespace {

// The Material surfaces of a sheet that stands on the window's foot.
struct Surfaces {
    QRgb frame;
    QRgb card;
    QRgb chip;
};

class SheetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
        app = std::make_unique<RunningApp>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
    }

    void open(const orbelin::SearchResult &item)
    {
        sheet = orbelin::openSearchBottomSheet(app->mainPage(), item, true);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("openness").toDouble() == 1.0; }, 5000));
    }

    // The window once it has come to rest (the measured chips row drawn).
    QImage shoot(const QString &name)
    {
        QImage shot = orbelin::test::settledShot(app->window());
        EXPECT_FALSE(shot.isNull());
        const QString path = QDir::current().filePath(name);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // Searches the item tree: views make their items without a QObject parent.
    static QQuickItem *find(QQuickItem *root, const char *name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *item(const char *name) const { return find(qobject_cast<QQuickItem *>(sheet.data()), name); }

    QPoint at(const char *name, QPointF offset) const
    {
        const QQuickItem *i = item(name);
        const qreal dpr = app->window()->devicePixelRatio();
        return (i->mapToScene(offset) * dpr).toPoint();
    }

    // What the theme says the surfaces are; the chip is 12 % of the text
    // colour over the card.
    static Surfaces expected(const orbelin::ThemeData &theme)
    {
        const QRgb card = theme.cardColor.rgb();
        const int ink = theme.isDark() ? 255 : 0;
        const auto mix = [&](int c) { return int(c + (ink - c) * 0x1F / 255.0 + 0.5); };
        return {theme.backgroundColor.rgb(), card, qRgb(mix(qRed(card)), mix(qGreen(card)), mix(qBlue(card)))};
    }

    void checkPainted(const QImage &shot, const orbelin::ThemeData &theme)
    {
        const Surfaces want = expected(theme);
        const QQuickItem *panel = item("sheetPanel");
        // The frame around the card (the card's shadow falls a little on
        // it), the card, an empty spot of it.
        EXPECT_LE(colourDistance(shot.pixel(at("sheetFrame", {0, panel->height() / 2})), want.frame), 8);
        EXPECT_LE(colourDistance(shot.pixel(at("upperBox", {item("upperBox")->width() * 0.2, 100})), want.card), 6);
        EXPECT_LE(colourDistance(shot.pixel(at("lowerBox", {item("lowerBox")->width() * 0.1, 100})), want.card), 6);
        // The first chip's face, left of its label.
        const QQuickItem *chip = item("chip_numeric");
        ASSERT_NE(chip, nullptr);
        EXPECT_LE(colourDistance(shot.pixel(at("chip_numeric", {6, chip->height() / 2})), want.chip), 8);

        // Above the sheet the page lies dimmed: the app bar is darker than
        // its own colour by the barrier's 54 %.
        const QRgb bar = theme.primaryColor.rgb();
        const QRgb dimmed = qRgb(qRed(bar) * 46 / 100, qGreen(bar) * 46 / 100, qBlue(bar) * 46 / 100);
        EXPECT_LE(colourDistance(shot.pixel(shot.width() / 2, 10), dimmed), 8);

        // The glyph at 100 and the texts are drawn in the text colour.
        const QQuickItem *glyph = item("sheetGlyph");
        const QPoint g0 = at("sheetGlyph", {0, 0});
        const QPoint g1 = at("sheetGlyph", {glyph->width(), glyph->height()});
        int inked = 0;
        for (int y = g0.y(); y < g1.y(); ++y)
            for (int x = g0.x(); x < g1.x(); ++x)
                inked += colourDistance(shot.pixel(x, y), want.card) > 100;
        EXPECT_GT(inked, 1500);
        int textInk = 0;
        const QQuickItem *count = item("countLine");
        const QPoint c0 = at("countLine", {0, 0});
        for (int y = c0.y(); y < c0.y() + int(count->height()); ++y)
            for (int x = c0.x(); x < c0.x() + int(count->width()); ++x)
                textInk += colourDistance(shot.pixel(x, y), want.card) > 100;
        EXPECT_GT(textInk, 100);
    }

    std::unique_ptr<RunningApp> app;
    QPointer<QObject> sheet;
};

} // namespace

TEST_F(SheetWindowTest, LightAndDarkSurfacesArePainted)
{
    open({"MdiIcons", "numeric9PlusBox", "MIT"});
    const QImage light = shoot(QStringLiteral("sheet-light.png"));
    checkPainted(light, orbelin::getTheme(orbelin::Brightness::Light));

    orbelin::appThemeSwitcher().setBrightnessWithoutStoring(orbelin::Brightness::Dark);
    const QImage dark = shoot(QStringLiteral("sheet-dark.png"));
    checkPainted(dark, orbelin::getTheme(orbelin::Brightness::Dark));
}

TEST_F(SheetWindowTest, TheToolkitsSetGetsTheLowerSheet)
{
    open({"Icons", "access_alarm", "BSD"});
    const QImage shot = shoot(QStringLiteral("sheet-icons.png"));
    const orbelin::ThemeData theme = orbelin::getTheme(orbelin::Brightness::Light);
    const qreal dpr = app->window()->devicePixelRatio();
    const int top = shot.height() - int(350 * dpr);
    // Dimmed page down to the sheet's top edge, the sheet's frame from there.
    EXPECT_GT(colourDistance(shot.pixel(2, top - 2), theme.backgroundColor.rgb()), 60);
    EXPECT_LE(colourDistance(shot.pixel(0, top + 2), theme.backgroundColor.rgb()), 8);
    EXPECT_LE(colourDistance(shot.pixel(at("lowerBox", {item("lowerBox")->width() * 0.1, 60})), theme.cardColor.rgb()), 6);
}
