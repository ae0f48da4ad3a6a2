#include "view_controller.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "engine.h"

namespace orbelin::platform {

ViewController::ViewController()
    : m_engine(new Engine(this))
{
    // The app's root is shown by the view; a root window must not show
    // itself as a window of its own first.
    m_engine->qmlEngine().setInitialProperties({{QStringLiteral("visible"), false}});
    connect(&m_engine->qmlEngine(), &QQmlApplicationEngine::objectCreated, this,
            [this](QObject *root, const QUrl &) { show(root); });
}

ViewController::~ViewController()
{
    // The app's objects go before the view and the host window they sit in.
    delete m_engine;
    delete m_view;
}

void ViewController::installIn(QQuickWindow *window)
{
    if (!window || m_window == window)
        return;
    m_window = window;
    delete m_view;
    m_view = new QQuickItem;
    m_view->setObjectName(QStringLiteral("viewControllerView"));
    // The view follows the window, whose content item is sized only once
    // the window is shown.
    m_view->setParentItem(window->contentItem());
    m_view->setSize(window->size());
    connect(window, &QWindow::widthChanged, m_view, [view = m_view.data()](int w) { view->setWidth(w); });
    connect(window, &QWindow::heightChanged, m_view, [view = m_view.data()](int h) { view->setHeight(h); });
    if (m_appRoot)
        show(m_appRoot);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &ViewController::runEngine);
    }
}

void ViewController::runEngine()
{
    if (!m_engine->run()) {
        std::fputs("no entry point is registered: nothing to show\n", stderr);
        std::fflush(stderr);
    }
}

void ViewController::show(QObject *root)
{
    if (!root || !m_view)
        return;
    m_appRoot = root;
    if (auto *appWindow = qobject_cast<QWindow *>(root))
        embedWindow(appWindow);
    else if (auto *item = qobject_cast<QQuickItem *>(root)) {
        fill(item, m_view);
        item->setVisible(true);
    } else
        return;
    emit appRootShown(root);
}

// A root that is a window of its own becomes a child window that covers the
// view, so it still lies inside the host window and follows its size.
void ViewController::embedWindow(QWindow *appWindow)
{
    QPointer<QQuickWindow> host = m_window;
    appWindow->setParent(host);
    const auto follow = [appWindow, host] {
        if (host)
            appWindow->setGeometry(0, 0, host->width(), host->height());
    };
    follow();
    connect(host, &QWindow::widthChanged, appWindow, follow);
    connect(host, &QWindow::heightChanged, appWindow, follow);
    // Keyboard input reaches a child window only when it holds the focus.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, appWindow, [appWindow, host](QWindow *focus) {
        if (focus && focus == host && appWindow->isVisible())
            appWindow->requestActivate();
    });
    appWindow->setVisible(true);
    if (QGuiApplication::focusWindow() == host)
        appWindow->requestActivate();
}

void ViewController::fill(QQuickItem *item, QQuickItem *within)
{
    item->setParentItem(within);
    item->setPosition({0, 0});
    item->setSize(within->size());
    connect(within, &QQuickItem::widthChanged, item, [item, within] { item->setWidth(within->width()); });
    connect(within, &QQuickItem::heightChanged, item, [item, within] { item->setHeight(within->height()); });
}

} // namespace orbelin::platform
