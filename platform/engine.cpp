#include "engine.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

namespace orbelin::platform {

namespace {
Engine::EntryPoint &registeredEntry()
{
    static Engine::EntryPoint entry = nullptr;
    return entry;
}
QPointer<Engine> &currentEngine()
{
    static QPointer<Engine> engine;
    return engine;
}
} // namespace

void Engine::registerEntryPoint(EntryPoint entry)
{
    registeredEntry() = entry;
}

bool Engine::hasEntryPoint()
{
    return registeredEntry() != nullptr;
}

Engine::Engine(QObject *parent)
    : QObject(parent)
    , m_qml(new QQmlApplicationEngine(this))
{
    // Qt 6.4 modules built with qt_add_qml_module sit at the resources'
    // root, under their URI.
    m_qml->addImportPath(QStringLiteral(":/"));
    currentEngine() = this;
}

Engine::~Engine()
{
    // The window belongs to the QML engine, which goes with this object.
    if (currentEngine() == this)
        currentEngine() = nullptr;
}

Engine *Engine::current()
{
    return currentEngine();
}

QQmlApplicationEngine &Engine::qmlEngine() const
{
    return *m_qml;
}

QQuickWindow *Engine::window() const
{
    return m_window;
}

bool Engine::run()
{
    const EntryPoint entry = registeredEntry();
    if (!entry)
        return false;
    // The entry point finds this engine as the current one.
    currentEngine() = this;
    entry();
    return true;
}

bool Engine::runApp(const QUrl &root)
{
    const int before = int(m_qml->rootObjects().size());
    m_qml->load(root);
    const auto roots = m_qml->rootObjects();
    if (roots.size() <= before) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(root.toString()));
        std::fflush(stderr);
        return false;
    }
    QObject *rootObject = roots.last();
    m_window = qobject_cast<QQuickWindow *>(rootObject);
    if (!m_window)
        if (auto *item = qobject_cast<QQuickItem *>(rootObject))
            m_window = item->window(); // an item root the host shows in its own window
    if (m_window) {
        m_window->reportContentOrientationChange(m_orientation);
        emit windowCreated(m_window);
    }
    return true;
}

void Engine::setPreferredOrientation(Qt::ScreenOrientation orientation)
{
    m_orientation = orientation;
    if (m_window)
        m_window->reportContentOrientationChange(orientation);
}

} // namespace orbelin::platform
