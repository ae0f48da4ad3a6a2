// The touch feedback's timing, read against the wall clock: the tint fades
// in and out at Material's pace instead of switching in one frame, a press
// grows its wave no faster than the time since the press allows, the first
// press of a window as every later one, a round control's halo is as wide
// as its diagonal and its held wave a clean disc, and a press that a flick
// takes over shows no wave.
//
// What a frame shows was worked out at or before the moment it is read, so
// each bound below is checked against the time read after the value: a
// late frame on a busy machine never fails it, a fade or a wave that runs
// ahead of the clock always does.

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QtQuick/private/qquickflickable_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "qml_snippet.h"
#include "ui/controls/touch_ripple.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

constexpr const char *rippleWindow = R"(
    import QtQuick
    import QtQuick.Controls
    import Orbelin
    ApplicationWindow {
        width: 400; height: 420
        Button {
            id: wide
            objectName: "wide"
            x: 20; y: 10; width: 200; height: 48
            background: TouchRipple { objectName: "wideRipple"; control: wide; color: "#40000000" }
        }
        ToolButton {
            id: roundButton
            objectName: "round"
            x: 260; y: 10; width: 48; height: 48
            background: Item {
                TouchRipple {
                    objectName: "roundRipple"
                    anchors.centerIn: parent
                    width: 24; height: 24
                    round: true
                    control: roundButton
                    color: "#40000000"
                }
            }
        }
        ListView {
            objectName: "list"
            y: 100; width: 400; height: 300
            model: 40
            delegate: ItemDelegate {
                id: row
                required property int index
                objectName: "row" + index
                width: 400; height: 48
                background: TouchRipple { objectName: "rowRipple" + row.index; control: row; color: "#40000000" }
            }
        }
    }
)";

// The enter delay is a coarse timer's, which may fire up to 5% early.
constexpr double kEarliestWaveMs = TouchRipple::kEnterDelayMs * 0.95;

class TouchRippleTest : public UiFixture {
protected:
    TouchRipple *ripple(QmlSnippet &qml, const char *name) { return qobject_cast<TouchRipple *>(qml.item(name)); }

    // Reads value every few milliseconds until done says so (or 3 s pass),
    // checking check(value, ms since since) each time; false on timeout.
    static bool sample(const QElapsedTimer &since, const std::function<double()> &value,
                       const std::function<void(double value, double ms)> &check,
                       const std::function<bool(double value)> &done)
    {
        while (since.elapsed() < 3000) {
            QTest::qWait(4);
            const double v = value();
            check(v, since.nsecsElapsed() / 1e6);
            if (done(v))
                return true;
        }
        return false;
    }

    // Presses at point in item and holds: the wave grows no faster than the
    // wall clock since the press allows, and reaches full while held.
    void pressGrowsInTime(QQuickWindow *window, QQuickItem *item, TouchRipple *r, QPointF point)
    {
        const QPoint at = item->mapToScene(point).toPoint();
        QElapsedTimer sincePress;
        sincePress.start();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        const double full = std::hypot(r->width(), r->height());
        const double grow = TouchRipple::growMs(full);
        const auto diameter = [&] { return r->wavesForTesting().empty() ? 0.0 : r->wavesForTesting().back().diameter; };
        const bool grew = sample(
            sincePress, diameter,
            [&](double d, double ms) {
                const double most = full * std::clamp((ms - kEarliestWaveMs) / grow, 0.0, 1.0);
                EXPECT_LE(d, most + 0.5) << "at " << ms << " ms after the press";
            },
            [&](double d) { return d >= full - 0.5; });
        EXPECT_TRUE(grew) << "the wave covers the control while held";
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(waitFor([&] { return r->waveCountForTesting() == 0; })) << "let go, it fades and goes";
    }
};

// Hovered, the tint fades in over 120 ms; left, it fades out over 333 ms
// and the item drops its node.
TEST_F(TouchRippleTest, TheTintFadesInAndOut)
{
    QmlSnippet qml(rippleWindow);
    TouchRipple *r = ripple(qml, "wideRipple");
    ASSERT_NE(r, nullptr);
    QQuickItem *wide = qml.item("wide");
    EXPECT_EQ(r->tintOpacityForTesting(), 0);

    QElapsedTimer since;
    since.start();
    QTest::mouseMove(qml.window(), wide->mapToScene({100, 24}).toPoint());
    ASSERT_TRUE(r->tintedForTesting());
    const auto opacity = [&] { return r->tintOpacityForTesting(); };
    EXPECT_TRUE(sample(
        since, opacity,
        [](double o, double ms) { EXPECT_LE(o, ms / TouchRipple::kTintEnterMs + 0.02) << "at " << ms << " ms"; },
        [](double o) { return o >= 1; }))
        << "fully tinted while hovered";

    since.start();
    QTest::mouseMove(qml.window(), QPoint(380, 60));
    ASSERT_FALSE(r->tintedForTesting());
    EXPECT_TRUE(sample(
        since, opacity,
        [](double o, double ms) { EXPECT_GE(o, 1 - ms / TouchRipple::kExitMs - 0.02) << "at " << ms << " ms"; },
        [](double o) { return o <= 0; }))
        << "gone once left";
    EXPECT_TRUE(waitForFrame(qml.window()));
    EXPECT_EQ(QQuickItemPrivate::get(r)->paintNode, nullptr) << "nothing drawn at rest";
}

// The first press of a fresh window grows its wave as a later one does:
// by the wall clock, not by the render loop's animation time.
TEST_F(TouchRippleTest, EveryPressGrowsItsWaveOnTheWallClock)
{
    QmlSnippet qml(rippleWindow);
    QQuickItem *wide = qml.item("wide");
    TouchRipple *r = ripple(qml, "wideRipple");
    ASSERT_TRUE(wide && r);
    for (int press : {1, 2, 3}) {
        SCOPED_TRACE(press);
        pressGrowsInTime(qml.window(), wide, r, {40, 24});
    }
}

// A round control: no clip, its halo and its wave as wide as its diagonal
// (34 px round a 24-px square), the wave from the press to the middle.
TEST_F(TouchRippleTest, ARoundControlsWaveFillsItsHalo)
{
    QmlSnippet qml(rippleWindow);
    QQuickItem *button = qml.item("round");
    TouchRipple *r = ripple(qml, "roundRipple");
    ASSERT_TRUE(button && r);
    EXPECT_FALSE(r->clip()) << "its halo reaches beyond its square";
    pressGrowsInTime(qml.window(), button, r, {30, 30});
    QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, button->mapToScene({24, 24}).toPoint());
    ASSERT_TRUE(waitFor([&] { return !r->wavesForTesting().empty() && r->wavesForTesting().back().diameter > 33.5; }));
    EXPECT_NEAR(r->wavesForTesting().back().diameter, 24 * std::sqrt(2.0), 0.5);
    EXPECT_NEAR(r->wavesForTesting().back().centre.x(), 12, 0.5);
    QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, button->mapToScene({24, 24}).toPoint());
}

// A held round wave draws one clean disc: no row across its middle differs
// from the rows above and below it (two half discs meeting drew a seam).
TEST_F(TouchRippleTest, AHeldRoundWaveHasNoSeam)
{
    QmlSnippet qml(rippleWindow);
    QQuickItem *button = qml.item("round");
    TouchRipple *r = ripple(qml, "roundRipple");
    ASSERT_TRUE(button && r);
    const QPoint centre = button->mapToScene({24, 24}).toPoint();
    QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(waitFor([&] { return !r->wavesForTesting().empty() && r->wavesForTesting().back().diameter > 33.5; }));
    ASSERT_TRUE(waitForFrame(qml.window()));
    const QImage shot = qml.window()->grabWindow();
    QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_FALSE(shot.isNull());
    const qreal dpr = shot.devicePixelRatio();
    const int cx = int(centre.x() * dpr), cy = int(centre.y() * dpr);
    const auto grey = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
    for (int y = cy - 3; y <= cy + 3; ++y) {
        for (int x = cx - int(10 * dpr); x <= cx + int(10 * dpr); ++x) {
            const int between = (grey(x, y - 1) + grey(x, y + 1)) / 2;
            EXPECT_NEAR(grey(x, y), between, 3) << "at " << x << "," << y;
        }
    }
}

// A press on a row that the list's flick takes over before the wave's delay
// shows no wave; a press held still on the next row does.
TEST_F(TouchRippleTest, APressAFlickTakesOverShowsNoWave)
{
    QmlSnippet qml(rippleWindow);
    auto *list = qobject_cast<QQuickFlickable *>(qml.item("list"));
    QQuickItem *row = qml.item("row3");
    TouchRipple *flicked = ripple(qml, "rowRipple3");
    ASSERT_TRUE(list && row && flicked);

    QPoint at = row->mapToScene({200, 24}).toPoint();
    QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 6; ++step) {
        at.ry() -= 15;
        QTest::mouseMove(qml.window(), at, 1);
    }
    EXPECT_FALSE(row->property("pressed").toBool()) << "the list took the press";
    QTest::qWait(TouchRipple::kEnterDelayMs * 2);
    EXPECT_EQ(flicked->waveCountForTesting(), 0);
    QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_GT(list->contentY(), 0) << "the list moved";
    EXPECT_TRUE(waitFor([&] { return !list->isMoving(); }));

    QQuickItem *still = list->property("contentItem").value<QQuickItem *>()->childAt(200, list->contentY() + 100);
    ASSERT_NE(still, nullptr);
    auto *held = qobject_cast<TouchRipple *>(still->property("background").value<QQuickItem *>());
    ASSERT_NE(held, nullptr);
    const QPoint here = still->mapToScene({200, 24}).toPoint();
    QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, here);
    EXPECT_TRUE(waitFor([&] { return held->waveCountForTesting() == 1; })) << "a press held still shows one";
    QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, here);
}

} // namespace

namespace {

// The rows' ripples the list holds now.
std::vector<TouchRipple *> rowRipples(QQuickFlickable *list)
{
    std::vector<TouchRipple *> ripples;
    for (QQuickItem *row : list->contentItem()->childItems())
        if (auto *r = qobject_cast<TouchRipple *>(row->property("background").value<QQuickItem *>()))
            ripples.push_back(r);
    return ripples;
}

// Rows that move under a still pointer change their tint at once, whether
// a wheel notch or the program moved them: the window settles as soon as
// the list has; the pointer's own move over rows still fades.
TEST_F(TouchRippleTest, ContentMovedUnderAStillPointerTintsAtOnce)
{
    const std::vector<std::pair<const char *, std::function<void(QQuickWindow *, QQuickFlickable *, QPoint)>>> moves{
        {"a wheel notch",
         [](QQuickWindow *window, QQuickFlickable *, QPoint at) {
             QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QGuiApplication::sendEvent(window, &wheel);
         }},
        {"the program", [](QQuickWindow *, QQuickFlickable *list, QPoint) { list->setContentY(list->contentY() + 72); }},
    };
    for (const auto &[how, move] : moves) {
        SCOPED_TRACE(how);
        QmlSnippet qml(rippleWindow);
        auto *list = qobject_cast<QQuickFlickable *>(qml.item("list"));
        TouchRipple *first = ripple(qml, "rowRipple2");
        ASSERT_TRUE(list && first);
        const QPoint at = qml.item("row2")->mapToScene({200, 24}).toPoint();
        QTest::mouseMove(qml.window(), at - QPoint(0, 60));
        QTest::mouseMove(qml.window(), at);
        ASSERT_TRUE(first->tintedForTesting());
        EXPECT_LT(first->tintOpacityForTesting(), 1) << "the pointer's move fades in";
        ASSERT_TRUE(waitFor([&] { return first->tintOpacityForTesting() >= 1; }));
        ASSERT_TRUE(waitForFrame(qml.window()));

        move(qml.window(), list, at);
        QElapsedTimer since;
        since.start();
        bool settled = false;
        bool halfWay = false;
        while (!settled && since.elapsed() < 3000) {
            QTest::qWait(4);
            for (TouchRipple *r : rowRipples(list)) {
                const double o = r->tintOpacityForTesting();
                if (!halfWay && o != 0 && o != 1) {
                    halfWay = true;
                    ADD_FAILURE() << "a tint half way, " << o << ", at " << since.elapsed() << " ms";
                }
            }
            settled = !list->isMoving() && first->tintOpacityForTesting() == 0;
        }
        EXPECT_TRUE(settled) << "the row moved from under the pointer";
        QQuickItem *under = list->contentItem()->childAt(200, list->contentY() + (at.y() - list->y()));
        ASSERT_NE(under, nullptr);
        auto *now = qobject_cast<TouchRipple *>(under->property("background").value<QQuickItem *>());
        ASSERT_TRUE(now && now != first);
        waitFor([&] { return under->property("hovered").toBool(); }, 500);
        EXPECT_EQ(now->tintOpacityForTesting(), under->property("hovered").toBool() ? 1 : 0)
            << "the row now under the pointer, whole as soon as hovered";
    }
}

} // namespace
