/*
 * Holds one window's frame, content controller and menu, and turns the menu into working keys. The
 * menu has to be set first: awakeFromNib makes a shortcut for each item that has keys, and
 * pressing one passes the item's action name to perform. MainKestrixWindow installs its content
 * before it calls this base step.
 */
#include "interface_window.h"

#include <QGuiApplication>
#include <QShortcut>

#include "view_controller.h"

namespace orbelin::shell {

InterfaceWindow::InterfaceWindow(const QRect &contentRect, Qt::WindowFlags styleMask)
{
    setFlags(styleMask);
    setGeometry(contentRect);
}

InterfaceWindow::~InterfaceWindow()
{
    // The content (and the app it shows) goes while the window still stands.
    delete m_contentViewController;
}

void InterfaceWindow::setFrame(const QRect &frame, bool display)
{
    setGeometry(frame);
    if (display)
        requestUpdate();
}

void InterfaceWindow::setContentViewController(platform::ViewController *controller)
{
    // Setting the same controller again must stop here, or the delete below would destroy the one
    // being installed.
    if (controller == m_contentViewController)
        return;
    delete m_contentViewController;
    m_contentViewController = controller;
    if (controller) {
        controller->setParent(this);
        controller->installIn(this);
    }
}

bool InterfaceWindow::isKnownAction(const QString &action)
{
    return action == QLatin1String("quit") || action == QLatin1String("close")
        || action == QLatin1String("minimize");
}

void InterfaceWindow::awakeFromNib()
{
    // No menu bar is drawn on Linux; the items keep their key equivalents.
    for (const MenuSpec &menu : std::as_const(m_menu))
        for (const MenuItemSpec &item : menu.items) {
            if (item.shortcut.isEmpty())
                continue;
            auto *shortcut = new QShortcut(item.shortcut, this);
            // The keys work whichever of the application's windows is active.
            shortcut->setContext(Qt::ApplicationShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, action = item.action] { perform(action); });
        }
    // Emitted last, so that slots find the shortcuts already made.
    emit awokeFromNib();
}

void InterfaceWindow::perform(const QString &action)
{
    if (action == QLatin1String("quit"))
        QCoreApplication::quit();
    else if (action == QLatin1String("close"))
        close();
    else if (action == QLatin1String("minimize"))
        showMinimized();
}

} // namespace orbelin::shell
