#pragma once

// The real application, started in an engine as the shell starts it, with
// its preferences and its database in a directory of the test's own. The
// main page has installed the database by the time the constructor returns.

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
#include "preference_store.h"

namespace orbelin::test {

class RunningApp {
public:
    explicit RunningApp(int timeoutMs = 60000)
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary directory");
        QStandardPaths::setTestModeEnabled(true);
        platform::PreferenceStore::setFilePathForTesting(m_dir.filePath(QStringLiteral("preferences.ini")));
        platform::setDatabasesDirectoryOverride(m_dir.filePath(QStringLiteral("databases")));
        m_engine = std::make_unique<platform::Engine>();
        bool failed = false;
        const auto watch = QObject::connect(&m_engine->qmlEngine(), &QQmlApplicationEngine::objectCreated,
                                            [&failed](QObject *root, const QUrl &) { failed = failed || !root; });
        const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
        if (!m_engine->run())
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

    QQuickWindow *window() const { return m_engine->window(); }
    QQuickItem *find(const char *objectName) const
    {
        // Items declared in an application window hang off the window itself.
        return window() ? window()->findChild<QQuickItem *>(QString::fromUtf8(objectName)) : nullptr;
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
    std::unique_ptr<platform::Engine> m_engine;
};

} // namespace orbelin::test
