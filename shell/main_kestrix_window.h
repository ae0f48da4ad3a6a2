#pragma once

// The main window: hosts the toolkit's view and registers the plug-ins.

#include "interface_window.h"

namespace orbelin::shell {

class MainKestrixWindow : public InterfaceWindow {
    Q_OBJECT
public:
    MainKestrixWindow(const QRect &contentRect, Qt::WindowFlags styleMask);

    void awakeFromNib() override;
};

} // namespace orbelin::shell
