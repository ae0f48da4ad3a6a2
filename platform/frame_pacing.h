#pragma once

// When a window's next frame is drawn. Where no display's refresh paces the
// frames (X11 without a compositor, the software renderer, a virtual
// screen), Qt holds every update request of a window back for a few
// milliseconds, to let the event loop gather what else comes; a keystroke's
// answer then waits for nothing but that delay. The program draws the frame
// as soon as the event loop has handled what is pending instead: several
// changes made in one pass still make one frame, and a window at rest asks
// for none. Where a change's content comes a moment later (a search's
// answer from the database's thread), the frame can be held for it, so that
// the window is drawn once, with the answer, rather than twice.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <chrono>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Frames follow their content without the idle delay, whatever the
// environment says. Before the application object exists: Qt reads the
// delay once, at the first update request.
ORBELIN_PLATFORM_EXPORT void drawFramesWithoutIdleDelay();

// The longest a frame is held for its content: two frames of a 60 Hz
// display. What takes longer is drawn without it first.
inline constexpr std::chrono::milliseconds kFrameHoldLimit{32};

// Holds the next frame of one window until its content is ready, for at
// most a limit.
class ORBELIN_PLATFORM_EXPORT FrameHold : public QObject {
    Q_OBJECT
public:
    explicit FrameHold(QObject *parent = nullptr);
    ~FrameHold() override;

    // From now until release() or limit has passed, window draws no frame;
    // a hold already under way keeps its limit. No window: nothing held.
    void hold(QWindow *window, std::chrono::milliseconds limit = kFrameHoldLimit);
    // The frame asked for meanwhile is drawn now.
    void release();
    bool isHolding() const { return m_window != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    bool m_updateHeld = false;
    QTimer m_limit;
};

} // namespace orbelin::platform
