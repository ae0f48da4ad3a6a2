/*
 * Sends synthetic key, pointer and wheel events through the X server's XTest extension, over one
 * display connection held for the object's lifetime; isValid() must be true before anything is
 * sent.
 */
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orbelin::bench {

struct XInput::Connection {
    Display *display = nullptr;
};

XInput::XInput()
    : m_x(std::make_unique<Connection>())
{
    m_x->display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the display is closed and nulled, so isValid() covers both failures and the
    // destructor won't close it again.
    if (m_x->display && !XTestQueryExtension(m_x->display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_x->display);
        m_x->display = nullptr;
    }
}

XInput::~XInput()
{
    if (m_x->display)
        XCloseDisplay(m_x->display);
}

bool XInput::isValid() const
{
    return m_x->display != nullptr;
}

void XInput::typeKey(char c)
{
    // A keysym name, which for letters and digits is the character itself: 'a' gives "a".
    const char name[2] = {c, 0};
    const KeyCode code = XKeysymToKeycode(m_x->display, XStringToKeysym(name));
    XTestFakeKeyEvent(m_x->display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x->display, code, False, CurrentTime);
    XFlush(m_x->display);
}

void XInput::movePointer(int x, int y)
{
    XTestFakeMotionEvent(m_x->display, -1, x, y, CurrentTime);
    // Returns only once the server has processed the motion; XFlush would merely send it.
    XSync(m_x->display, False);
}

void XInput::wheelNotch(bool down)
{
    // X reports wheel up as button 4, down as 5; press plus release makes one notch.
    const unsigned button = down ? 5 : 4;
    XTestFakeButtonEvent(m_x->display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_x->display, button, False, CurrentTime);
    XFlush(m_x->display);
}

void XInput::sync()
{
    XSync(m_x->display, False);
}

} // namespace orbelin::bench
