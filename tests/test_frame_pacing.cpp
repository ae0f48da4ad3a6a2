// A window's update request is delivered as soon as the event loop is free,
// whatever idle delay the environment asks for (this test's environment
// asks for 200 ms); a held frame waits for its release or its limit.

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "frame_pacing.h"

namespace {

// A window that notes its first update request after a start.
class CountingWindow : public QWindow {
public:
    bool updated = false;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest)
            updated = true;
        return QWindow::event(e);
    }
};

// Asks window for an update (unless told not to) and turns the event loop
// until the update came or a timer of ms did; whether the update came first.
bool updateComesBefore(CountingWindow &window, int ms, bool request = true)
{
    window.updated = false;
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(ms, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (request)
        window.requestUpdate();
    while (!window.updated && !timedOut)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return window.updated && !timedOut;
}

TEST(FramePacingTest, AnUpdateRequestWaitsForNoIdleDelay)
{
    CountingWindow window;
    window.resize(64, 64);
    window.create();
    // Against a timer far shorter than the delay the environment asked
    // for, several times: each request is its own.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(updateComesBefore(window, 100)) << "request " << i;
}

TEST(FramePacingTest, AHeldFrameComesAtItsReleaseOrItsLimit)
{
    CountingWindow window;
    window.resize(64, 64);
    window.create();
    // Released: nothing before, the frame at once after.
    {
        orbelin::platform::FrameHold hold;
        hold.hold(&window, std::chrono::seconds(10));
        EXPECT_FALSE(updateComesBefore(window, 50));
        hold.release();
        EXPECT_TRUE(updateComesBefore(window, 100, false));
        // Nothing held any more.
        EXPECT_TRUE(updateComesBefore(window, 100));
    }
    // Never released: the limit lets it draw.
    {
        orbelin::platform::FrameHold hold;
        hold.hold(&window, std::chrono::milliseconds(30));
        EXPECT_TRUE(updateComesBefore(window, 2000));
        EXPECT_FALSE(hold.isHolding());
    }
    // Gone while holding: the frame is drawn.
    {
        auto hold = std::make_unique<orbelin::platform::FrameHold>();
        hold->hold(&window, std::chrono::seconds(10));
        window.requestUpdate();
        hold.reset();
        EXPECT_TRUE(updateComesBefore(window, 100, false));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // What a user's environment may say; the program's own choice wins.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "200");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orbelin::platform::drawFramesWithoutIdleDelay();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
