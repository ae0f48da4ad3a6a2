// What the controls draw in the states a pointer and the keyboard put them
// in, read off the screen as the X server shows the window (not a fresh
// rendering of the scene, which would hide what a renderer leaves behind
// from frame to frame): each kind of control, at rest, hovered, pressed,
// held, let go and focused by the keyboard, in both themes, changes nothing
// outside its own bounds; the drop-downs open opaque; a favourite's heart
// shows on its cell as soon as it is one.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QtQuickTemplates2/private/qquickoverlay_p.h>
#include <functional>
#include <memory>

#include "item_lookup.h"
#include "main.h"
#include "maker.h"
#include "model/favorites.h"
#include "model/theme.h"
#include "model/settings.h"
#include "pixel_checks.h"
#include "running_app.h"
#include "typed_reads.h"
#include "ui/results/result_button.h"
#include "ui/search/search_page.h"
#include "ui/frame/grid_size_sheet.h"
#include "ui/sheet/bottomsheet.h"
#include "waiting.h"

using orbelin::test::colourDistance;
using orbelin::test::findItem;
using orbelin::test::isHovered;
using orbelin::test::isOpened;
using orbelin::test::RunningApp;
using orbelin::test::waitForFrame;

namespace {

// Runs the event loop for a while: the moment a shot is taken in the middle
// of an animation, not a wait for something to happen.
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(std::min<int>(10, int(ms - t.elapsed()) + 1));
}

// Where two pictures differ, outside some rectangles.
struct Difference {
    int pixels = 0;
    QRect box;
};

Difference differenceOutside(const QImage &a, const QImage &b, const QList<QRect> &inside)
{
    Difference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (colourDistance(a.pixel(x, y), b.pixel(x, y)) <= 4)
                continue;
            const QPoint p(x, y);
            if (std::any_of(inside.begin(), inside.end(), [&](const QRect &r) { return r.contains(p); }))
                continue;
            ++d.pixels;
            d.box |= QRect(p, QSize(1, 1));
        }
    }
    return d;
}

class ControlStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs in a real window";
        app = std::make_unique<RunningApp>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
        QDir().mkpath(QStringLiteral(ORBELIN_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        orbelin::appThemeSwitcher().setBrightnessWithoutStoring(orbelin::platform::Brightness::Light);
    }

    QQuickWindow *window() const { return app->window(); }
    QQuickItem *item(const char *name) const { return app->find(name); }

    QRect inPixels(QQuickItem *i) const
    {
        const qreal dpr = window()->devicePixelRatio();
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
    }

    // The window as the screen shows it now.
    QImage onScreen() const
    {
        return window()->screen()->grabWindow(window()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The window as the screen shows it once it has come to rest.
    QImage settledOnScreen() const
    {
        QImage last = onScreen();
        for (int same = 0, round = 0; same < 3 && round < 200; ++round) {
            if (!waitForFrame(window()))
                break;
            QImage next = onScreen();
            same = next == last ? same + 1 : 0;
            last = std::move(next);
        }
        return last;
    }

    void setDark(bool dark)
    {
        orbelin::appThemeSwitcher().setBrightnessWithoutStoring(dark ? orbelin::platform::Brightness::Dark
                                                                      : orbelin::platform::Brightness::Light);
        ASSERT_TRUE(QTest::qWaitFor([&] { return orbelin::appThemeSwitcher().isDark() == dark; }, 2000));
        ASSERT_TRUE(waitForFrame(window()));
    }

    // Where the pointer rests between states: outside the window, at the
    // height of the window's middle.
    QPoint away() const { return {window()->width() + 40, window()->height() / 2}; }

    // The places that show what other controls do meanwhile: popups the
    // control does not lie in (a tooltip that shows on hover), and scroll
    // bars, which show while their view is hovered or moves.
    QList<QRect> others(QQuickItem *control) const
    {
        QList<QRect> out;
        if (QQuickOverlay *overlay = QQuickOverlay::overlay(window()))
            for (QQuickItem *popup : overlay->childItems())
                if (popup->isVisible() && !popup->isAncestorOf(control) && popup->width() < window()->width())
                    out << inPixels(popup).adjusted(-12, -12, 12, 12);
        const std::function<void(QQuickItem *)> bars = [&](QQuickItem *item) {
            if (item->inherits("QQuickScrollBar") && item != control)
                out << inPixels(item);
            for (QQuickItem *child : item->childItems())
                bars(child);
        };
        bars(window()->contentItem());
        return out;
    }

    // Puts control through the states a pointer and the keyboard put it in
    // and checks, in each, that the screen changed nowhere outside it
    // (margin px round it, where its focus ring is drawn). A control that
    // lies in another (a row's button) may change that one too: the pointer
    // over the button is over the row.
    void checkDrawsInside(const QString &label, QQuickItem *control, QQuickItem *scope, int margin = 2,
                          QQuickItem *within = nullptr)
    {
        const QString theme = orbelin::appThemeSwitcher().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE((label + QLatin1Char(' ') + theme).toStdString());
        ASSERT_TRUE(control && control->isVisible() && scope) << "no such control";
        // The keys parked on an item that shows no focus and no caret.
        QQuickItem parking;
        parking.setParentItem(scope);
        const auto park = [&] {
            QTest::mouseMove(window(), away());
            parking.forceActiveFocus(Qt::OtherFocusReason);
        };
        park();
        const QImage rest = settledOnScreen();
        const QRect box = inPixels(control).adjusted(-margin, -margin, margin, margin);
        const QRect allowed = within ? inPixels(within).adjusted(-2, -2, 2, 2) | box : box;
        const QPoint centre = box.center();
        const auto check = [&](const char *state) {
            const QImage now = onScreen();
            const Difference d = differenceOutside(rest, now, QList<QRect>{allowed} + others(control));
            if (d.pixels == 0)
                return;
            QString file = QStringLiteral("%1/state_%2_%3_%4_%5.png")
                               .arg(QStringLiteral(ORBELIN_SCREENSHOT_DIR), label, QString::fromLatin1(state), theme,
                                    qEnvironmentVariable("QT_QUICK_BACKEND", QStringLiteral("opengl")));
            file.replace(QLatin1Char(' '), QLatin1Char('_'));
            now.save(file);
            ADD_FAILURE() << state << ": " << d.pixels << " pixels changed outside the control, within ("
                          << d.box.x() << ", " << d.box.y() << ") " << d.box.width() << "x" << d.box.height()
                          << "; allowed: (" << allowed.x() << ", " << allowed.y() << ") " << allowed.width() << "x"
                          << allowed.height() << "; " << file.toStdString();
        };

        QTest::mouseMove(window(), centre);
        if (control->property("hovered").isValid()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return isHovered(control); }, 2000)) << "takes the hover";
        }
        ASSERT_TRUE(waitForFrame(window()));
        ASSERT_TRUE(waitForFrame(window()));
        check("hovered");

        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre);
        ASSERT_TRUE(waitForFrame(window()));
        check("pressed");
        // Held while its wave grows, part of the way across a wide control.
        runFor(350);
        check("held");
        // Let go as a flick takes a press away: it is not clicked, and its
        // press look fades.
        if (QQuickItem *grabber = window()->mouseGrabberItem())
            grabber->ungrabMouse();
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, away());
        runFor(120);
        check("let go");

        park();
        (void)settledOnScreen();
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitForFrame(window()));
        ASSERT_TRUE(waitForFrame(window()));
        check("focused");
        park();
        (void)settledOnScreen();
    }

    orbelin::SearchPageState *mainState() const
    {
        return orbelin::test::stateOf<orbelin::SearchPageState>(app->mainPage());
    }

    // The main page's results for text, in the list or the grid.
    void search(const char *text)
    {
        QQuickItem *field = item("searchField");
        ASSERT_NE(field, nullptr);
        field->setProperty("text", QString::fromLatin1(text));
        ASSERT_TRUE(QTest::qWaitFor([&] { return *text ? mainState()->results()->rowCount() > 0 : item("helpView") != nullptr; }, 10000));
        ASSERT_TRUE(waitForFrame(window()));
    }

    // A result of the view in the results' second place: the first's
    // neighbours on either side are results too.
    QQuickItem *result(const char *view, int index = 1)
    {
        QQuickItem *v = item(view);
        return v ? orbelin::test::as<QQuickItemView>(v)->itemAtIndex(index) : nullptr;
    }

    std::unique_ptr<RunningApp> app;
};

TEST_F(ControlStatesTest, TheMainPageAndItsResults)
{
    QQuickItem *page = app->mainPage();
    orbelin::SearchPageState *st = mainState();
    ASSERT_TRUE(st->isListView()) << "the list is what a first start shows";
    for (bool dark : {false, true}) {
        setDark(dark);
        search("ar");
        checkDrawsInside("menu button", item("menuButton"), page);
        checkDrawsInside("view toggle", item("viewToggle"), page);
        checkDrawsInside("clear button", item("clearButton"), page);
        QQuickItem *row = result("resultList");
        checkDrawsInside("list row", row, page);
        checkDrawsInside("list row heart", findItem(row, "favoriteButton"), page, 2, row);
        checkDrawsInside("list row copy", findItem(row, "copyButton"), page, 2, row);

        st->toggleViewMode();
        for (int size : {70, 100, 140}) {
            orbelin::Settings::setGridViewIconSize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QQuickItem *grid = item("resultGrid");
                return grid && grid->property("iconSize").toInt() == size && result("resultGrid");
            }, 5000));
            ASSERT_TRUE(waitForFrame(window()));
            QQuickItem *cell = result("resultGrid");
            checkDrawsInside(QStringLiteral("grid cell %1").arg(size), cell, page);
            if (size == 100) {
                checkDrawsInside("grid cell heart", findItem(cell, "favoriteButton"), page, 2, cell);
                checkDrawsInside("grid cell copy", findItem(cell, "copyButton"), page, 2, cell);
            }
        }
        orbelin::Settings::setGridViewIconSize(70);
        st->toggleViewMode();
        search("");
    }
}

TEST_F(ControlStatesTest, TheSheetAndTheChooser)
{
    for (bool dark : {false, true}) {
        setDark(dark);
        QPointer<QObject> sheet =
            orbelin::openSearchBottomSheet(app->mainPage(), {"MdiIcons", "numeric9PlusBox", "MIT"}, true);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return sheet->property("openness").toDouble() == 1.0
                && sheet->findChild<orbelin::SearchBottomSheetState *>()->revisionForTesting() >= 2;
        }, 5000));
        auto *sheetItem = qobject_cast<QQuickItem *>(sheet.data());
        checkDrawsInside("sheet heart", findItem(sheetItem, "favoriteButton"), sheetItem);
        checkDrawsInside("sheet copy", findItem(sheetItem, "copyButton"), sheetItem);
        checkDrawsInside("sheet home button", findItem(sheetItem, "homeButton"), sheetItem);
        checkDrawsInside("sheet set button", findItem(sheetItem, "openPackageButton"), sheetItem);
        // The chip's ring lies out from its face, three pixels of the card between.
        checkDrawsInside("word chip", findItem(sheetItem, "chip_plus"), sheetItem, 6);
        QTest::keyClick(window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));

        orbelin::selectGridSize(app->mainPage());
        QObject *chooser = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            chooser = app->shell()->findChild<QObject *>("gridSizeSheet");
            return chooser && isOpened(chooser);
        }, 5000));
        auto *options = chooser->property("contentItem").value<QQuickItem *>();
        (void)settledOnScreen(); // slid in
        checkDrawsInside("size option", findItem(options, "sizeButton100"), options);
        QTest::keyClick(window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->shell()->findChild<QObject *>("gridSizeSheet"); }, 5000));
    }
}

TEST_F(ControlStatesTest, TheDrawerAndTheSettingsPage)
{
    // A build that names a home page: its row is a sub-page row that acts.
    orbelin::setMakerForTesting(orbelin::Maker{{}, QStringLiteral("https://maker.test/"), QStringLiteral("feedback@maker.test")});
    struct BuildsOwn {
        ~BuildsOwn() { orbelin::setMakerForTesting(std::nullopt); }
    } restore;
    QObject *drawer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawer = app->mainPage()->property("drawer").value<QObject *>()); }, 5000));
    for (bool dark : {false, true}) {
        setDark(dark);
        QTest::mouseClick(window(), Qt::LeftButton, {}, item("menuButton")->mapToScene({24, 24}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return isOpened(drawer) && item("packageButton_Icons"); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drawer->property("position").isNull()
                                               && drawer->property("position").toDouble() == 1.0; }, 5000));
        QQuickItem *content = drawer->property("content").value<QQuickItem *>();
        checkDrawsInside("drawer set button", item("packageButton_MdiIcons"), content);
        checkDrawsInside("drawer foot button", item("favoritesButton"), content);

        QQuickItem *settingsButton = item("settingsButton");
        QTest::mouseClick(window(), Qt::LeftButton, {}, settingsButton->mapToScene({30, 20}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return app->depth() == 2 && !app->stack()->property("busy").toBool() && !drawer->property("visible").toBool();
        }, 5000));
        QQuickItem *settings = app->currentPage();
        checkDrawsInside("back button", findItem(settings, "backButton"), settings);
        QQuickItem *darkRow = findItem(settings, "darkModeRow");
        checkDrawsInside("switch row", darkRow, settings);
        checkDrawsInside("switch", findItem(darkRow, "switch"), settings, 2, darkRow);
        checkDrawsInside("drop-down", findItem(findItem(settings, "maxSearchResultsRow"), "dropDown"), settings);
        checkDrawsInside("sub-page row", findItem(settings, "platformsRow"), settings);
        checkDrawsInside("app row", findItem(settings, "appRow"), settings);
        QQuickItem *back = findItem(settings, "backButton");
        QTest::mouseClick(window(), Qt::LeftButton, {}, back->mapToScene({24, 24}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->depth() == 1 && !app->stack()->property("busy").toBool(); }, 5000));
    }
}

// Each drop-down of the settings page opened over a page painted magenta:
// none of it shows through the open list, nor does the closed box's value.
TEST_F(ControlStatesTest, TheDropDownsOpenOpaque)
{
    QObject *drawer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawer = app->mainPage()->property("drawer").value<QObject *>()); }, 5000));
    QTest::mouseClick(window(), Qt::LeftButton, {}, item("menuButton")->mapToScene({24, 24}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isOpened(drawer) && item("settingsButton"); }, 5000));
    QTest::mouseClick(window(), Qt::LeftButton, {}, item("settingsButton")->mapToScene({30, 20}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->depth() == 2 && !app->stack()->property("busy").toBool() && !drawer->property("visible").toBool();
    }, 5000));
    QQuickItem *settings = app->currentPage();

    QQmlComponent paint(qmlEngine(settings));
    paint.setData("import QtQuick\nRectangle { color: \"#FF00FF\"; z: 100000 }", QUrl());
    std::unique_ptr<QQuickItem> magenta(qobject_cast<QQuickItem *>(paint.create()));
    ASSERT_TRUE(magenta) << paint.errorString().toStdString();
    magenta->setParentItem(settings);
    magenta->setSize(settings->size());

    for (bool dark : {false, true}) {
        setDark(dark);
        for (const char *row : {"maxSearchResultsRow", "gridViewIconSizeRow"}) {
            SCOPED_TRACE(std::string(row) + (dark ? " dark" : " light"));
            QQuickItem *dropDown = findItem(findItem(settings, row), "dropDown");
            ASSERT_NE(dropDown, nullptr);
            auto *popup = dropDown->property("popup").value<QObject *>();
            dropDown->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window(), Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return isOpened(popup); }, 5000));
            // Opened: its growing and fading in have run out.
            const QImage shot = settledOnScreen();
            // Inside the list's rounded corners.
            auto *list = popup->property("background").value<QQuickItem *>();
            ASSERT_NE(list, nullptr);
            const QRect inside = inPixels(list).adjusted(3, 3, -3, -3);
            int showingThrough = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    showingThrough += colourDistance(shot.pixel(x, y), 0xFFFF00FF) < 100;
            if (showingThrough > 0)
                shot.save(QStringLiteral("%1/dropdown_%2_%3.png").arg(QStringLiteral(ORBELIN_SCREENSHOT_DIR),
                                                                      QString::fromLatin1(row),
                                                                      dark ? QStringLiteral("dark") : QStringLiteral("light")));
            EXPECT_EQ(showingThrough, 0) << "pixels of the page beneath show through the open list";
            const QRgb surface = orbelin::getTheme(dark ? orbelin::Brightness::Dark : orbelin::Brightness::Light).cardColor.rgb();
            EXPECT_LE(colourDistance(shot.pixel(inside.bottomRight() - QPoint(2, 2)), surface), 8)
                << "on the theme's surface";
            QTest::keyClick(window(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 5000));
        }
    }
}

// A favourite made while its cell shows gets its small heart in the cell's
// corner at once, on the screen: the heart comes into a cell already drawn.
TEST_F(ControlStatesTest, AFavouriteShowsItsHeartOnItsCellAtOnce)
{
    orbelin::SearchPageState *st = mainState();
    st->toggleViewMode();
    orbelin::Settings::setGridViewIconSize(70);
    search("ar");
    QQuickItem *cell = result("resultGrid", 0);
    ASSERT_NE(cell, nullptr);
    const QString key = orbelin::test::as<orbelin::ResultButton>(cell)->iconKey();
    ASSERT_FALSE(key.isEmpty());
    const QRect heart(inPixels(cell).topLeft(), QSize(24, 24));
    // No caret blinking, no pointer over anything.
    QQuickItem parking;
    parking.setParentItem(app->mainPage());
    parking.forceActiveFocus(Qt::OtherFocusReason);
    QTest::mouseMove(window(), away());
    const QImage before = settledOnScreen();
    orbelin::Favorites::instance().add(key);
    const QImage after = settledOnScreen();
    int red = 0;
    for (int y = heart.top(); y <= heart.bottom(); ++y)
        for (int x = heart.left(); x <= heart.right(); ++x)
            red += colourDistance(after.pixel(x, y), 0xFFF44336) < 60 && colourDistance(before.pixel(x, y), 0xFFF44336) >= 60;
    EXPECT_GT(red, 20) << "the heart shows in the cell's corner";
    const Difference elsewhere = differenceOutside(before, after, {inPixels(cell)});
    EXPECT_EQ(elsewhere.pixels, 0) << "and nowhere else";
    orbelin::Favorites::instance().remove(key);
    st->toggleViewMode();
}

} // namespace
