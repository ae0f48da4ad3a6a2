// How the search field's controls are painted, in a real window: the clear
// button's hover circle on its glyph and inside the field, and the accent
// (the caret, the spinner) the app's light blue in both themes.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <memory>

#include "item_lookup.h"
#include "main.h"
#include "running_app.h"
#include "pixel_checks.h"

using orbelin::test::findItem;
using orbelin::test::RunningApp;

using orbelin::test::colourDistance;
using orbelin::test::inked;

namespace {

// The changed pixels of two shots within rect.
QRect changed(const QImage &a, const QImage &b, const QRect &rect)
{
    QRect out;
    const QRect r = rect.intersected(a.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (colourDistance(a.pixel(x, y), b.pixel(x, y)) > 3)
                out |= QRect(x, y, 1, 1);
    return out;
}

class ControlsLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
        app = std::make_unique<RunningApp>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
    }
    void TearDown() override { orbelin::appThemeSwitcher().setBrightnessWithoutStoring(orbelin::platform::Brightness::Light); }

    QQuickItem *item(const char *name) const { return findItem(app->window()->contentItem(), QString::fromUtf8(name)); }

    // Puts the keys in the search field and types text.
    void type(const char *text)
    {
        QQuickItem *field = item("searchField");
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        for (const char *c = text; *c; ++c)
            QTest::keyClick(app->window(), *c);
    }

    QImage shoot(const QString &name)
    {
        QImage shot = app->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(shot.isNull());
        shot.save(QDir::current().filePath(name));
        return shot;
    }

    QRect inPixels(QQuickItem *i) const
    {
        const qreal dpr = app->window()->devicePixelRatio();
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
    }

    std::unique_ptr<RunningApp> app;
};

TEST_F(ControlsLookTest, ClearButtonsHoverCircleStandsOnItsGlyphInsideTheField)
{
    type("ab");
    QQuickItem *clear = item("clearButton");
    ASSERT_TRUE(clear && clear->isVisible());
    QQuickItem *glyph = clear->property("contentItem").value<QQuickItem *>();
    // The field's pill: the search bar the field fills.
    QQuickItem *bar = item("searchField")->parentItem();
    ASSERT_TRUE(glyph && bar);

    // Away from the button, then on it: the circle is what changed.
    QTest::mouseMove(app->window(), QPoint(app->window()->width() / 2, app->window()->height() - 20));
    QTest::qWait(300);
    const QImage before = shoot("clear_button_rest.png");
    QTest::mouseMove(app->window(), clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
    QTest::qWait(400);
    const QImage hovered = shoot("clear_button_hover.png");

    const QRect circle = changed(before, hovered, inPixels(clear).adjusted(-30, -30, 30, 30));
    ASSERT_FALSE(circle.isEmpty()) << "the hover shows a circle";
    const QPointF glyphCentre = QRectF(inPixels(glyph)).center();
    EXPECT_NEAR(QRectF(circle).center().x(), glyphCentre.x(), 1.5);
    EXPECT_NEAR(QRectF(circle).center().y(), glyphCentre.y(), 1.5) << "not above the cross";
    EXPECT_TRUE(inPixels(bar).contains(circle)) << "inside the field";
    EXPECT_NEAR(circle.width(), circle.height(), 1.5) << "a circle, not cut";
}

TEST_F(ControlsLookTest, TabPaintsTheStylesFocusLookOnTheControl)
{
    QQuickItem *toggle = item("viewToggle");
    ASSERT_NE(toggle, nullptr);
    QTest::mouseMove(app->window(), QPoint(app->window()->width() / 2, app->window()->height() - 20));
    type("");
    QTest::qWait(300);
    const QImage rest = shoot("focus_rest.png");
    // From the field, back to the toggle.
    QTest::keyClick(app->window(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(app->window()->activeFocusItem(), toggle);
    QTest::qWait(400);
    const QImage focused = shoot("focus_toggle.png");
    const QRect look = changed(rest, focused, inPixels(toggle).adjusted(-8, -8, 8, 8));
    ASSERT_FALSE(look.isEmpty()) << "the focus look is painted";
    EXPECT_TRUE(inPixels(toggle).contains(look));
    EXPECT_NEAR(QRectF(look).center().x(), QRectF(inPixels(toggle)).center().x(), 1.5);
    EXPECT_NEAR(QRectF(look).center().y(), QRectF(inPixels(toggle)).center().y(), 1.5);
}

TEST_F(ControlsLookTest, AccentIsTheAppsLightBlueInBothThemes)
{
    const QRgb lightBlue = 0xFF40C4FF;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        orbelin::appThemeSwitcher().setBrightnessWithoutStoring(dark ? orbelin::platform::Brightness::Dark
                                                                     : orbelin::platform::Brightness::Light);
        QTest::qWait(100);
        QQuickItem *spinner = item("spinner");
        ASSERT_NE(spinner, nullptr);
        auto *spinning = spinner->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(spinning, nullptr);
        EXPECT_EQ(spinning->property("color").value<QColor>().rgba(), lightBlue);

        // The caret as painted, just after a key (it blinks later).
        type("a");
        QQuickItem *field = item("searchField");
        QQuickItem *caret = nullptr;
        for (QQuickItem *child : field->childItems())
            if (child->width() == 2 && child->property("color").isValid())
                caret = child;
        ASSERT_NE(caret, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return caret->isVisible() && caret->opacity() == 1; }, 2000));
        QTest::qWait(50);
        const QImage shot = shoot(dark ? "caret_dark.png" : "caret_light.png");
        const QRect r = inPixels(caret);
        EXPECT_LE(colourDistance(shot.pixel(r.center()), lightBlue), 8)
            << QColor(shot.pixel(r.center())).name().toStdString();
        QTest::keyClick(app->window(), Qt::Key_Backspace);
    }
}

} // namespace
