#pragma once

// The real application, shown the way the shell shows it: the view
// controller installed in a window of the test's own, with the platform
// plug-ins registered with it. RunningApp adds preferences and a database in
// a directory of the test's own; the main page has installed the database by
// the time its constructor returns.

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "app_dirs.h"
#include "engine.h"
#include "item_lookup.h"
#include "preference_store.h"
#include "register_plugins.h"
#include "view_controller.h"

namespace orbelin::test {

// A plain Qt Quick window with the view controller as its content: one
// window, one scene, as in the shell. The engine runs the App library's
// entry point on the next turn of the event loop.
class AppHost {
public:
    AppHost()
        : m_window(std::make_unique<QQuickWindow>())
        , m_controller(new platform::ViewController)
    {
        m_controller->setParent(m_window.get());
        m_controller->installIn(m_window.get());
        shell::registerPlugins(m_controller);
        m_window->show();
    }
    ~AppHost()
    {
        // The app goes while its window still stands.
        delete m_controller;
    }
    AppHost(const AppHost &) = delete;
    AppHost &operator=(const AppHost &) = delete;

    QQuickWindow *window() const { return m_window.get(); }
    platform::ViewController *controller() const { return m_controller; }
    platform::Engine &engine() const { return m_controller->engine(); }
    // The application shell, Main.qml's root item, once it is shown.
    QQuickItem *shell() const { return m_controller ? m_controller->appRoot() : nullptr; }

private:
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<platform::ViewController> m_controller;
};

class RunningApp {
public:
    // Preferences and the database in home, or in a directory of its own.
    explicit RunningApp(int timeoutMs = 60000, const QString &home = {})
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary directory");
        useHome(home.isEmpty() ? m_dir.path() : home);
        m_host = std::make_unique<AppHost>();
        bool failed = false;
        const auto watch = QObject::connect(&m_host->engine().qmlEngine(), &QQmlApplicationEngine::objectCreated,
                                            [&failed](QObject *root, const QUrl &) { failed = failed || !root; });
        const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
        if (!platform::Engine::hasEntryPoint())
            throw std::runtime_error("the App library registered no entry point");
        const bool loaded = QTest::qWaitFor(
            [&] {
                return failed
                    || (mainPage() && !mainPage()->property("pageState").value<QObject *>()->property("loading").toBool());
            },
            timeoutMs);
        if (failed)
            throw std::runtime_error("the application's QML did not load");
        if (!loaded)
            throw std::runtime_error("the main page did not finish loading");
    }

    // Preferences and the database of the apps made from now on go into dir.
    static void useHome(const QString &dir)
    {
        QStandardPaths::setTestModeEnabled(true);
        platform::PreferenceStore::setFilePathForTesting(QDir(dir).filePath(QStringLiteral("preferences.ini")));
        platform::setDatabasesDirectoryOverride(QDir(dir).filePath(QStringLiteral("databases")));
    }

    QQuickWindow *window() const { return m_host->window(); }
    // The application shell, the root item of the app's scene.
    QQuickItem *shell() const { return m_host->shell(); }
    // The first item of the window's scene with that object name (an open
    // popup lies in the window's overlay, beside the shell), else one that
    // the shell's objects hold outside the scene, such as a closed popup's.
    QQuickItem *find(const char *objectName) const
    {
        const QString name = QString::fromUtf8(objectName);
        if (QQuickItem *item = findItem(window()->contentItem(), name))
            return item;
        return shell() ? shell()->findChild<QQuickItem *>(name) : nullptr;
    }
    QQuickItem *stack() const { return find("pageStack"); }
    // The page on top of the stack.
    QQuickItem *currentPage() const
    {
        QQuickItem *s = stack();
        return s ? s->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *mainPage() const
    {
        QQuickItem *s = stack();
        if (!s)
            return nullptr;
        // The one page in the main mode (mode 0) is the home screen.
        for (QQuickItem *child : s->childItems()) {
            auto *state = child->property("pageState").value<QObject *>();
            if (state && state->property("mode").toInt() == 0)
                return child;
        }
        return nullptr;
    }
    int depth() const { return stack() ? stack()->property("depth").toInt() : 0; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppHost> m_host;
};

} // namespace orbelin::test
