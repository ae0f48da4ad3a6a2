#include "frame_pacing.h"

#include <QEvent>
#include <QWindow>
#include <QtGlobal>

namespace orbelin::platform {

void drawFramesWithoutIdleDelay()
{
    // Qt's only way to set it; child processes inherit it, and a Qt program
    // among them draws as promptly.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

FrameHold::FrameHold(QObject *parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, &FrameHold::release);
}

FrameHold::~FrameHold()
{
    release();
}

void FrameHold::hold(QWindow *window, std::chrono::milliseconds limit)
{
    if (!window || window == m_window)
        return;
    release();
    m_window = window;
    m_updateHeld = false;
    window->installEventFilter(this);
    m_limit.start(limit);
}

void FrameHold::release()
{
    m_limit.stop();
    QWindow *window = m_window;
    if (!window)
        return;
    m_window = nullptr;
    window->removeEventFilter(this);
    if (m_updateHeld)
        window->requestUpdate();
    m_updateHeld = false;
}

bool FrameHold::eventFilter(QObject *watched, QEvent *event)
{
    // The render loop asks for its frame again when it is let go: the
    // request is noted, and the window's own asks again at release.
    if (watched == m_window && event->type() == QEvent::UpdateRequest) {
        m_updateHeld = true;
        return true;
    }
    return false;
}

} // namespace orbelin::platform
