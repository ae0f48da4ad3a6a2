#pragma once

// The App library's entry point and its root object. The library registers
// main() with the platform's engine when it is loaded; the host's engine
// runs it, so no host names it.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "model/theme.h"
#include "orbelin_export.h"
#include "theme_switcher.h"

class QQmlApplicationEngine;

namespace orbelin {

namespace platform {
class Engine;
}

// Prepares the toolkit, loads the settings, and once they are loaded shows
// the application in the current engine. Returns at once.
ORBELIN_EXPORT void main();

// The theme switcher every screen reads: light at first, built by getTheme.
ORBELIN_EXPORT platform::ThemeSwitcher &appThemeSwitcher();
// The switcher's theme as QML reads it.
ORBELIN_EXPORT Theme &appTheme();

// The root object: the theme switcher (which restores the stored
// brightness) around the application shell, loaded into the engine.
class ORBELIN_EXPORT MyApp : public QObject {
    Q_OBJECT
public:
    explicit MyApp(QObject *parent = nullptr);

    // Starts the theme switcher and loads the shell, an item the host shows
    // in its window; false when the QML could not be loaded.
    bool build(platform::Engine &engine);

    static QUrl shellUrl();
};

// QML's handle on the application shell (the root item of Main.qml): the
// screens that lie outside its page stack, such as the drawer and the detail
// sheet, push their pages through it and take its size.
class ORBELIN_EXPORT AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *root READ root NOTIFY rootChanged)
public:
    explicit AppShell(QQmlEngine *engine);
    static AppShell *create(QQmlEngine *engine, QJSEngine *);
    // The engine's, once its QML has named it (the shell does), or nullptr.
    static AppShell *of(QQmlEngine *engine);

    // Null until the shell is made, and in an engine that runs no shell.
    QQuickItem *root() const { return rootFor(m_engine); }

    // The shell of the engine's scene, or null.
    static QQuickItem *rootFor(QQmlEngine *engine);

    // Asks the shell to push a search page over its current page: a set's
    // page, titled with its set key, or a word's page, titled "Search".
    Q_INVOKABLE void openSetPage(const QString &setKey) { emit searchPageRequested(setKey, setKey, {}); }
    Q_INVOKABLE void openWordPage(const QString &word) { emit searchPageRequested(QStringLiteral("Search"), {}, word); }

signals:
    void rootChanged();
    // The shell pushes the page: a set key or a word, the other empty.
    void searchPageRequested(const QString &title, const QString &setKey, const QString &word);

private:
    QPointer<QQmlEngine> m_engine;
};

// QML's handle on the theme switcher.
struct ORBELIN_EXPORT AppThemeForeign {
    Q_GADGET
    QML_FOREIGN(orbelin::platform::ThemeSwitcher)
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON
public:
    static platform::ThemeSwitcher *create(QQmlEngine *, QJSEngine *);
};

// QML's handle on the current theme's entries: Theme.current.
struct ORBELIN_EXPORT ThemeForeign {
    Q_GADGET
    QML_FOREIGN(orbelin::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static Theme *create(QQmlEngine *, QJSEngine *);
};

} // namespace orbelin
