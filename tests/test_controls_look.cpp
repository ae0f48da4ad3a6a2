// How the controls are painted, in a real window: the clear button's hover
// circle on its glyph and inside the field, the accent (the caret, the
// spinner) the app's light blue in both themes, and the keyboard focus's
// ring on every kind of control, in both themes.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTemplates2/private/qquicktooltip_p.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "item_lookup.h"
#include "main.h"
#include "ui/controls/hover_tips.h"
#include "maker.h"
#include "model/settings.h"
#include "running_app.h"
#include "pixel_checks.h"
#include "ui/sheet/bottomsheet.h"
#include "ui/search/search_page.h"
#include "ui/search/update_notice.h"
#include "ui_test_support.h"

using orbelin::test::findItem;
using orbelin::test::isHovered;
using orbelin::test::isOpened;
using orbelin::test::RunningApp;

using orbelin::test::colourDistance;
using orbelin::test::contrastRatio;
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

// The keyboard focus's look on one control, read from three shots of the
// same place: at rest, focused by the keyboard, and hovered by the mouse.
struct FocusLook {
    // The pixels that the focus changes by a contrast of 1.5:1 or more
    // (more than the style's tint does): the ring.
    int ringPixels = 0;
    QRect ringBox;
    QRgb ringColour = 0;
    // Of the colours two pixels out from the ring on either side (past its
    // antialiased edge), the one it stands out from least, and by how much.
    QRgb surroundColour = 0;
    double contrast = 0;
    // The share of the ring's pixels that the hover look paints alike.
    double alsoOnHover = 1;
};

FocusLook readFocusLook(const QImage &rest, const QImage &focused, const QImage &hovered, const QRect &area)
{
    FocusLook look;
    const QRect r = area.intersected(focused.rect());
    const auto at = [&](int x, int y) { return (y - r.top()) * r.width() + (x - r.left()); };
    std::vector<char> ring(size_t(r.width() * r.height()), 0);
    std::map<QRgb, int> colours;
    int alike = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb f = focused.pixel(x, y);
            // Its antialiased edge too, where the ring covers part of a pixel.
            if (contrastRatio(f, rest.pixel(x, y)) < 1.5)
                continue;
            ring[size_t(at(x, y))] = 1;
            ++look.ringPixels;
            look.ringBox |= QRect(x, y, 1, 1);
            ++colours[f];
            alike += colourDistance(hovered.pixel(x, y), f) <= 24;
        }
    }
    if (look.ringPixels == 0)
        return look;
    look.alsoOnHover = double(alike) / look.ringPixels;
    look.ringColour = std::max_element(colours.begin(), colours.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    // Within d (in both directions) of a ring pixel.
    const auto near = [&](int x, int y, int d) {
        for (int yy = std::max(r.top(), y - d); yy <= std::min(r.bottom(), y + d); ++yy)
            for (int xx = std::max(r.left(), x - d); xx <= std::min(r.right(), x + d); ++xx)
                if (ring[size_t(at(xx, yy))])
                    return true;
        return false;
    };
    std::vector<std::pair<double, QRgb>> around;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!ring[size_t(at(x, y))] && near(x, y, 2) && !near(x, y, 1))
                around.emplace_back(contrastRatio(look.ringColour, focused.pixel(x, y)), focused.pixel(x, y));
    if (around.empty())
        return look;
    std::sort(around.begin(), around.end());
    // A few stray pixels (a glyph's tip, a corner's blend) aside.
    const auto &worst = around[around.size() / 20];
    look.contrast = worst.first;
    look.surroundColour = worst.second;
    return look;
}

class ControlsLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
        // A tooltip is no part of these pictures.
        orbelin::HoverTips::setDelayForTesting(-1);
        app = std::make_unique<RunningApp>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
    }
    void TearDown() override
    {
        orbelin::appThemeSwitcher().setBrightnessWithoutStoring(orbelin::platform::Brightness::Light);
        orbelin::HoverTips::setDelayForTesting(orbelin::HoverTips::defaultDelay());
    }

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

    // The window once it has come to rest, kept as a file.
    QImage shoot(const QString &name)
    {
        QImage shot = orbelin::test::settledShot(app->window());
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

    // A shot of the window once place has looked the same for three frames
    // in a row: what animates there has run out.
    QImage settledShot(const QRect &place) { return orbelin::test::settledShot(app->window(), place); }

    // The corner of the window farthest from rect.
    QPoint farFrom(const QRect &rect) const
    {
        const int w = app->window()->width(), h = app->window()->height();
        const QPoint c = rect.center();
        return {c.x() < w / 2 ? w - 3 : 2, c.y() < h / 2 ? h - 3 : 2};
    }

    // Presses Tab, then Shift+Tab, until target has the keys (a view goes
    // on where its keys last were).
    bool tabTo(QQuickItem *target, int limit = 60)
    {
        for (int i = 0; i < 2 * limit && app->window()->activeFocusItem() != target; ++i) {
            const bool back = i >= limit;
            QTest::keyClick(app->window(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        }
        return app->window()->activeFocusItem() == target;
    }

    // Shoots control at rest (the keys parked on an empty item in scope,
    // which shows no focus, and the mouse away), reached by Tab, and
    // hovered by the mouse (the keys parked again); checks that the focus
    // draws a ring round it that stands out by 3:1 from what lies around it
    // and that the hover look does not draw; prints the figures.
    void checkFocusRing(const QString &label, QQuickItem *control, QQuickItem *scope)
    {
        SCOPED_TRACE(label.toStdString());
        ASSERT_TRUE(control && control->isVisible() && scope);
        QQuickItem parking;
        parking.setParentItem(scope);
        QQuickItem *neutral = &parking;
        const QString theme = orbelin::appThemeSwitcher().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        const QRect box = inPixels(control);
        const QRect area = box.adjusted(-6, -6, 6, 6);
        QTest::mouseMove(app->window(), farFrom(box));
        neutral->forceActiveFocus(Qt::OtherFocusReason);
        const QImage rest = settledShot(area);
        ASSERT_TRUE(tabTo(control)) << "Tab reaches it";
        const QImage focused = settledShot(area);
        neutral->forceActiveFocus(Qt::OtherFocusReason);
        QTest::mouseMove(app->window(), box.center());
        if (control->property("hovered").isValid()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return isHovered(control); }, 2000));
        }
        const QImage hovered = settledShot(area);
        QTest::mouseMove(app->window(), farFrom(box));

        QString file = QStringLiteral("focus_%1_%2.png").arg(label, theme);
        file.replace(QLatin1Char(' '), QLatin1Char('_'));
        QImage pair(area.width() * 2 + 4, area.height(), QImage::Format_RGB32);
        pair.fill(Qt::magenta);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const QPoint p = area.topLeft() + QPoint(x, y);
                if (focused.rect().contains(p)) {
                    pair.setPixel(x, y, focused.pixel(p));
                    pair.setPixel(area.width() + 4 + x, y, hovered.pixel(p));
                }
            }
        pair.save(QDir::current().filePath(file));

        const FocusLook look = readFocusLook(rest, focused, hovered, area);
        std::printf("focus ring %-20s %-5s ring #%06X against #%06X: %5.2f:1, %4.1f %% alike on hover\n",
                    qPrintable(label), qPrintable(theme), look.ringColour & 0xFFFFFF, look.surroundColour & 0xFFFFFF,
                    look.contrast, 100 * look.alsoOnHover);
        const QRect middle(box.x() + box.width() / 4, box.y() + box.height() / 4, box.width() / 2, box.height() / 2);
        EXPECT_TRUE(look.ringBox.contains(middle)) << "goes round the control; changed: " << look.ringPixels;
        EXPECT_GE(look.ringPixels, 2.4 * (look.ringBox.width() + look.ringBox.height())) << "2 px thick all round";
        EXPECT_GE(look.contrast, 3.0) << "against " << QColor(look.surroundColour).name().toStdString();
        EXPECT_LT(look.alsoOnHover, 0.2) << "the hover look is another";
    }

    void setDark(bool dark)
    {
        orbelin::appThemeSwitcher().setBrightnessWithoutStoring(dark ? orbelin::platform::Brightness::Dark
                                                                      : orbelin::platform::Brightness::Light);
        ASSERT_TRUE(QTest::qWaitFor([&] { return orbelin::appThemeSwitcher().isDark() == dark; }, 2000));
    }

    orbelin::SearchPageState *mainState() const
    {
        return orbelin::test::stateOf<orbelin::SearchPageState>(app->mainPage());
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
    const QImage before = shoot("clear_button_rest.png");
    QTest::mouseMove(app->window(), clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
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
    const QImage rest = shoot("focus_rest.png");
    // From the field, back to the toggle.
    QTest::keyClick(app->window(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(app->window()->activeFocusItem(), toggle);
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
        ASSERT_TRUE(orbelin::test::waitForFrame(app->window()));

        // The caret as painted, just after a key (it blinks later).
        type("a");
        QQuickItem *field = item("searchField");
        QQuickItem *caret = nullptr;
        for (QQuickItem *child : field->childItems())
            if (child->width() == 2 && child->property("color").isValid())
                caret = child;
        ASSERT_NE(caret, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return caret->isVisible() && caret->opacity() == 1; }, 2000));
        // Grabbed at once: the picture is drawn from the caret as it is now.
        const QImage shot = app->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        shot.save(QDir::current().filePath(dark ? "caret_dark.png" : "caret_light.png"));
        const QRect r = inPixels(caret);
        EXPECT_LE(colourDistance(shot.pixel(r.center()), lightBlue), 8)
            << QColor(shot.pixel(r.center())).name().toStdString();
        QTest::keyClick(app->window(), Qt::Key_Backspace);
    }
}

// The keyboard focus on each kind of control draws a ring that stands out
// from what lies around it and that hovering does not draw, in both themes:
// the main page's bar, field and update bar, and the result views at every
// grid size.
TEST_F(ControlsLookTest, FocusRingOnThePageAndTheResultViews)
{
    orbelin::UpdateNotice::instance().announce(QStringLiteral("1.2.0"), QStringLiteral("https://example.org/get"));
    QQuickItem *page = app->mainPage();
    orbelin::SearchPageState *st = mainState();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        checkFocusRing("app-bar button", item("menuButton"), page);
        checkFocusRing("update bar", item("updateBar"), page);

        type("ab");
        ASSERT_TRUE(QTest::qWaitFor([&] { return st->results()->rowCount() > 0; }, 10000));
        checkFocusRing("search field", item("searchField"), page);
        checkFocusRing("clear button", item("clearButton"), page);
        QQuickItem *list = item("resultList");
        ASSERT_NE(list, nullptr);
        QQuickItem *row = orbelin::test::as<QQuickItemView>(list)->itemAtIndex(0);
        // A row's or a cell's heart and copy are no Tab stops: the sheet
        // offers them to the keys.
        checkFocusRing("list row", row, page);

        st->toggleViewMode();
        for (int size : {50, 70, 100, 140, 200}) {
            orbelin::Settings::setGridViewIconSize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QQuickItem *grid = item("resultGrid");
                return grid && grid->property("iconSize").toInt() == size && item("cellTap");
            }, 5000));
            QQuickItem *cell = orbelin::test::topmostItem(app->window()->contentItem(), "cellTap");
            checkFocusRing(QStringLiteral("grid cell %1").arg(size), cell, page);
        }
        st->toggleViewMode();
        type("");
        QTest::keyClick(app->window(), Qt::Key_Backspace);
        QTest::keyClick(app->window(), Qt::Key_Backspace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item("helpView") != nullptr; }, 5000));
    }
    orbelin::UpdateNotice::instance().resetForTesting();
}

// A tooltip's text stands out from its grey by 4.5:1 at least, as the
// style's own tooltip's does, in both themes: an app-bar button's name, a
// list row's copy button's, and a grid cell's icon key at the default size.
TEST_F(ControlsLookTest, TooltipsAreReadableInBothThemes)
{
    orbelin::HoverTips::setDelayForTesting(40);
    orbelin::SearchPageState *st = mainState();
    type("ab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return st->results()->rowCount() > 0; }, 10000));
    ASSERT_TRUE(st->isListView());
    // Rests the pointer on at (in item) until item's tooltip has come in;
    // the shot of its background, inside its rounded corners.
    const auto tipShown = [&](QQuickItem *over, QPointF at, QRect *box) {
        QTest::mouseMove(app->window(), QPoint(app->window()->width() / 2, app->window()->height() - 3));
        QTest::mouseMove(app->window(), over->mapToScene(at).toPoint());
        QQuickToolTip *tip = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            auto *attached = qobject_cast<QQuickToolTipAttached *>(qmlAttachedPropertiesObject<QQuickToolTip>(over, false));
            tip = attached && attached->isVisible() ? attached->toolTip() : nullptr;
            return tip && tip->isOpened() && tip->background();
        }, 5000);
        if (!shown)
            return QImage();
        *box = inPixels(tip->background()).adjusted(2, 2, -2, -2);
        return settledShot(*box);
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        for (const char *where : {"app bar", "list", "grid"}) {
            SCOPED_TRACE(where);
            QQuickItem *over = nullptr;
            QPointF at;
            if (where == std::string("grid")) {
                st->toggleViewMode();
                ASSERT_TRUE(QTest::qWaitFor([&] { return item("resultGrid") && item("cellTap"); }, 5000));
                over = orbelin::test::topmostItem(app->window()->contentItem(), "cellTap");
                at = QPointF(over->width() / 2, over->height() / 2);
            } else {
                over = where == std::string("list") ? orbelin::test::topmostItem(app->window()->contentItem(), "copyButton")
                                                     : item("menuButton");
                at = QPointF(over->width() / 2, over->height() / 2);
            }
            ASSERT_NE(over, nullptr);
            QRect box;
            const QImage shot = tipShown(over, at, &box);
            ASSERT_FALSE(shot.isNull()) << "the tooltip shows";
            QString file = QStringLiteral("tooltip_%1_%2.png").arg(QLatin1String(where), dark ? "dark" : "light");
            file.replace(QLatin1Char(' '), QLatin1Char('_'));
            shot.copy(box).save(QDir::current().filePath(file));
            // Its grey is what most of it shows; its text, what stands out most.
            std::map<QRgb, int> colours;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    ++colours[shot.pixel(x, y)];
            const QRgb grey = std::max_element(colours.begin(), colours.end(), [](auto &a, auto &b) {
                                  return a.second < b.second;
                              })->first;
            QRgb text = grey;
            for (const auto &[colour, count] : colours)
                if (contrastRatio(colour, grey) > contrastRatio(text, grey))
                    text = colour;
            std::printf("tooltip %-8s %-5s text #%06X on #%06X: %5.2f:1\n", where, dark ? "dark" : "light",
                        text & 0xFFFFFF, grey & 0xFFFFFF, contrastRatio(text, grey));
            EXPECT_GE(contrastRatio(text, grey), 4.5)
                << QColor(text).name().toStdString() << " on " << QColor(grey).name().toStdString();
            if (where == std::string("grid"))
                st->toggleViewMode();
        }
    }
}

// The same on the detail sheet's buttons and chips and on the grid-size
// chooser's options.
TEST_F(ControlsLookTest, FocusRingOnTheSheetAndTheChooser)
{
    orbelin::SearchPageState *st = mainState();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        QPointer<QObject> sheet = orbelin::openSearchBottomSheet(app->mainPage(), {"MdiIcons", "numeric9PlusBox", "MIT"}, true);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return sheet->property("openness").toDouble() == 1.0
                && sheet->findChild<orbelin::SearchBottomSheetState *>()->revisionForTesting() >= 2;
        }, 5000));
        auto *sheetItem = qobject_cast<QQuickItem *>(sheet.data());
        checkFocusRing("sheet button", findItem(sheetItem, "favoriteButton"), sheetItem);
        checkFocusRing("sheet chip", findItem(sheetItem, "chip_plus"), sheetItem);
        QTest::keyClick(app->window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));

        if (st->isListView())
            st->toggleViewMode();
        ASSERT_TRUE(tabTo(item("viewToggle")));
        QTest::keyClick(app->window(), Qt::Key_Menu);
        QObject *chooser = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            chooser = app->shell()->findChild<QObject *>("gridSizeSheet");
            return chooser && isOpened(chooser);
        }, 5000));
        checkFocusRing("size option", app->find("sizeButton70"), chooser->property("contentItem").value<QQuickItem *>());
        QTest::keyClick(app->window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->shell()->findChild<QObject *>("gridSizeSheet"); }, 5000));
        st->toggleViewMode();
    }
}

// The same in the drawer and on the settings page.
TEST_F(ControlsLookTest, FocusRingInTheDrawerAndOnTheSettingsPage)
{
    // A build that names a home page: its row is a sub-page row that acts.
    orbelin::setMakerForTesting(orbelin::Maker{{}, QStringLiteral("https://maker.test/"), QStringLiteral("feedback@maker.test")});
    struct BuildsOwn {
        ~BuildsOwn() { orbelin::setMakerForTesting(std::nullopt); }
    } restore;
    // The drawer comes just after the page's first frame.
    QObject *drawer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawer = app->mainPage()->property("drawer").value<QObject *>()); }, 5000));
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, item("menuButton")->mapToScene({24, 24}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return isOpened(drawer) && app->find("packageButton_Icons"); }, 5000));
        QQuickItem *content = drawer->property("content").value<QQuickItem *>();
        checkFocusRing("drawer set button", app->find("packageButton_MdiIcons"), content);
        checkFocusRing("drawer foot button", app->find("favoritesButton"), content);

        QQuickItem *settingsButton = app->find("settingsButton");
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, settingsButton->mapToScene({30, 20}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return app->depth() == 2 && !app->stack()->property("busy").toBool() && !drawer->property("visible").toBool();
        }, 5000));
        QQuickItem *settings = app->currentPage();
        checkFocusRing("back button", findItem(settings, "backButton"), settings);
        checkFocusRing("switch", findItem(findItem(settings, "darkModeRow"), "switch"), settings);
        checkFocusRing("drop-down", findItem(findItem(settings, "maxSearchResultsRow"), "dropDown"), settings);
        checkFocusRing("sub-page row", findItem(settings, "platformsRow"), settings);
        checkFocusRing("app row", findItem(settings, "appRow"), settings);
        QQuickItem *back = findItem(settings, "backButton");
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, back->mapToScene({24, 24}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->depth() == 1 && !app->stack()->property("busy").toBool(); }, 5000));
    }
}

} // namespace

// A second start finds its index in place before the main page is made, and
// the page shows its content at once: the search field made then takes the
// mouse's hover as one made later does.
TEST(SecondStartLook, TheSearchFieldTakesTheHover)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::make_unique<RunningApp>(60000, home.path()).reset();
    RunningApp app(60000, home.path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    ASSERT_TRUE(orbelin::test::waitForFrame(app.window())) << "laid out and drawn";
    QQuickItem *field = findItem(app.window()->contentItem(), QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    QTest::mouseMove(app.window(), QPoint(app.window()->width() - 3, app.window()->height() - 3));
    QTest::mouseMove(app.window(), field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return isHovered(field); }, 2000));
}
