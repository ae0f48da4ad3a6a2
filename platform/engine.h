#pragma once

// The toolkit's embedding: the QML engine that a host window runs the app in.
// The App library registers its entry point while it loads; the host (the
// desktop shell, or a test) makes an Engine and runs whatever was registered,
// so it never names the App library's entry point.

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "orbelin_platform_export.h"

class QQmlApplicationEngine;
class QQuickWindow;

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT Engine : public QObject {
    Q_OBJECT
public:
    // The entry point takes nothing; it reaches the engine through current().
    using EntryPoint = void (*)();

    // Called by the App library at load time (a static initialiser).
    // A later registration replaces an earlier one.
    static void registerEntryPoint(EntryPoint entry);
    static bool hasEntryPoint();

    // The host makes one engine; it owns its QML engine.
    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    // The engine that was made last and still lives, or nullptr.
    static Engine *current();

    QQmlApplicationEngine &qmlEngine() const;

    // Runs the registered entry point; false when none was registered.
    bool run();

    // For the entry point: creates the app's root, an item that the host's
    // view controller shows in its window, from a QML file. Emits
    // windowCreated once the root sits in a window; false when loading
    // failed. The root takes nothing from its host: what it needs, it
    // binds to.
    bool runApp(const QUrl &root);

    // The root's window, or nullptr.
    QQuickWindow *window() const;

    // The app's preferred orientation. Desktop windows have none; the
    // request is kept and applied as the window's content orientation.
    void setPreferredOrientation(Qt::ScreenOrientation orientation);

signals:
    void windowCreated(QQuickWindow *window);

private:
    QQmlApplicationEngine *m_qml;
    QPointer<QQuickWindow> m_window;
    Qt::ScreenOrientation m_orientation = Qt::PrimaryOrientation;
};

} // namespace orbelin::platform
