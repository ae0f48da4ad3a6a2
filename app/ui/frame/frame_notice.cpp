#include "frame_notice.h"

#include <QQuickWindow>

namespace orbelin {

FrameNotice::FrameNotice(QObject *parent)
    : QObject(parent)
{
}

void FrameNotice::setShell(QQuickItem *shell)
{
    if (shell == m_shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

void FrameNotice::setPageFrame(SnackBarHost *frame)
{
    if (frame == m_pageFrame)
        return;
    m_pageFrame = frame;
    emit pageFrameChanged();
}

bool FrameNotice::isPagesFrame(const SnackBarHost *frame) const
{
    // A page declares its frame on itself, and stands in the shell's stack.
    const auto *owner = qobject_cast<const QQuickItem *>(frame->parent());
    const QQuickItem *stack = m_shell ? m_shell->findChild<QQuickItem *>(QStringLiteral("pageStack")) : nullptr;
    return owner && stack && owner->parentItem() == stack;
}

bool FrameNotice::tellOnce(const QString &text, const QVariant &glyph, std::chrono::milliseconds duration)
{
    if (m_told)
        return true;
    // Where the keyboard is, when that is inside a sheet's frame; else (on
    // the shell itself, in the drawer or the grid-size chooser, or on a
    // page, which may be one that another has just covered) the page on
    // top.
    QQuickWindow *window = m_shell ? m_shell->window() : nullptr;
    SnackBarHost *frame = window ? findPageFrame(window->activeFocusItem()) : nullptr;
    if (!frame || frame == findPageFrame(m_shell) || isPagesFrame(frame))
        frame = m_pageFrame;
    if (!frame)
        return false;
    m_told = true;
    emit toldChanged();
    frame->show(text, glyph, duration);
    return true;
}

} // namespace orbelin
