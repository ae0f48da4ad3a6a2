#include "main_kestrix_window.h"

#include "register_plugins.h"
#include "view_controller.h"

namespace orbelin::shell {

MainKestrixWindow::MainKestrixWindow(const QRect &contentRect, Qt::WindowFlags styleMask)
    : InterfaceWindow(contentRect, styleMask)
{
}

void MainKestrixWindow::awakeFromNib()
{
    auto *controller = new platform::ViewController;
    const QRect windowFrame = frame();
    setContentViewController(controller);
    // Installing the content must not move or resize the window.
    setFrame(windowFrame, true);
    registerPlugins(controller);
    InterfaceWindow::awakeFromNib();
}

} // namespace orbelin::shell
