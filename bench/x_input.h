#pragma once

// Input as a user gives it: key presses and wheel notches sent to the X
// server through XTest, on a connection of their own, so that they reach
// the program through its X connection as a keyboard's and a mouse's do.

#include <memory>

namespace orbelin::bench {

class XInput {
public:
    // The display DISPLAY names; none without XTest (isValid() says).
    XInput();
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool isValid() const;
    // Presses and lets go of the key that types a letter or digit; sent at
    // once.
    void typeKey(char c);
    // Moves the pointer to a place of the screen.
    void movePointer(int x, int y);
    // One notch of the wheel, down or up; sent at once.
    void wheelNotch(bool down);
    // Waits until the server has handled all that was sent.
    void sync();

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

} // namespace orbelin::bench
