#include "view_controller.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "engine.h"

namespace orbelin::platform {

namespace {
void report(const char *line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}
} // namespace

ViewController::ViewController()
    : m_engine(new Engine(this))
{
    connect(&m_engine->qmlEngine(), &QQmlApplicationEngine::objectCreated, this,
            [this](QObject *root, const QUrl &) { show(root); });
}

ViewController::~ViewController()
{
    // The app's objects go before the view and the window they sit in.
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
    // The keyboard reaches the app through the view: it holds the focus of
    // the window's scene and hands it on inside.
    m_view->setFlag(QQuickItem::ItemIsFocusScope);
    m_view->setParentItem(window->contentItem());
    m_view->setFocus(true);
    // As content it sizes the window to its own preferred size (the window
    // keeps its place); from then on the view follows the window.
    window->resize(preferredContentSize());
    m_view->setSize(window->size());
    connect(window, &QWindow::widthChanged, m_view, [view = m_view.data()](int w) { view->setWidth(w); });
    connect(window, &QWindow::heightChanged, m_view, [view = m_view.data()](int h) { view->setHeight(h); });
    if (m_appRoot)
        fill(m_appRoot, m_view);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &ViewController::runEngine);
    }
}

void ViewController::runEngine()
{
    if (!m_engine->run())
        report("no entry point is registered: nothing to show");
}

void ViewController::show(QObject *root)
{
    if (!root || !m_view)
        return;
    auto *item = qobject_cast<QQuickItem *>(root);
    if (!item) {
        report("the app's root is not an item: nothing to show");
        return;
    }
    m_appRoot = item;
    fill(item, m_view);
    item->setVisible(true);
    item->setFocus(true);
    emit appRootShown(item);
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
