#pragma once

// A window made from an interface file: its frame, its content view
// controller, and the menu the file gives it.

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include "view_controller.h"

namespace orbelin::shell {

struct MenuItemSpec {
    QString title;
    QKeySequence shortcut;
    QString action; // "quit", "close" or "minimize"
};

struct MenuSpec {
    QString title;
    QList<MenuItemSpec> items;
};

class InterfaceWindow : public QQuickWindow {
    Q_OBJECT
public:
    InterfaceWindow(const QRect &contentRect, Qt::WindowFlags styleMask);
    ~InterfaceWindow() override;

    // The window's place and size on the screen.
    QRect frame() const { return geometry(); }
    void setFrame(const QRect &frame, bool display);

    // The window keeps the controller, whose view fills the window.
    void setContentViewController(platform::ViewController *controller);
    platform::ViewController *contentViewController() const { return m_contentViewController; }

    void setMenu(const QList<MenuSpec> &menu) { m_menu = menu; }
    const QList<MenuSpec> &menu() const { return m_menu; }

    // Called once the interface file has made every object. The base
    // installs the menu's key equivalents.
    virtual void awakeFromNib();

    static bool isKnownAction(const QString &action);

signals:
    // The base set-up is done.
    void awokeFromNib();

private:
    void perform(const QString &action);

    QPointer<platform::ViewController> m_contentViewController;
    QList<MenuSpec> m_menu;
};

} // namespace orbelin::shell
