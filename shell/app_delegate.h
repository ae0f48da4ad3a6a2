#pragma once

#include "application_delegate.h"

namespace orbelin::shell {

// Closing the main window, the only one, ends the program.
class AppDelegate : public platform::ApplicationDelegate {
    Q_OBJECT
public:
    using ApplicationDelegate::ApplicationDelegate;

    bool applicationShouldTerminateAfterLastWindowClosed(QGuiApplication *) override { return true; }
};

} // namespace orbelin::shell
