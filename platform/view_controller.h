#pragma once

// The view controller of the toolkit's embedding: it owns the engine that
// runs the App library, gives out plug-in registrars, and shows the item the
// App library makes as the content of the window it is installed in: one
// window, one scene.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "orbelin_platform_export.h"
#include "plugin_registry.h"


namespace orbelin::platform {

class Engine;

class ORBELIN_PLATFORM_EXPORT ViewController : public QObject, public PluginRecord {
    Q_OBJECT
public:
    // Makes its own engine; nothing runs until the controller is installed
    // in a window and the event loop turns.
    ViewController();
    ~ViewController() override;

    Engine &engine() const { return *m_engine; }
    // The controller's view: an item that fills the window it is installed
    // in; null until then.
    QQuickItem *view() const { return m_view; }
    // What the App library made, once it is shown in the view; null before.
    QQuickItem *appRoot() const { return m_appRoot; }

    // The size the controller's view gives the window it is installed in.
    static QSize preferredContentSize() { return {1024, 720}; }

    // Called by the window when it installs this controller as its content:
    // the window takes the view's preferred size, its place kept.
    // The engine starts on the next turn of the event loop, so plug-ins
    // registered right after installing are in place before the app runs.
    void installIn(QQuickWindow *window);

signals:
    // The App library's root item is shown in the view.
    void appRootShown(QQuickItem *root);

private:
    void runEngine();
    void show(QObject *root);
    void fill(QQuickItem *item, QQuickItem *within);

    Engine *m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_appRoot;
    bool m_started = false;
};

} // namespace orbelin::platform
