#pragma once

// The App library's entry point and its root object. The library registers
// main() with the platform's engine when it is loaded; the host's engine
// runs it, so no host names it.

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "theme_switcher.h"

namespace orbelin {

namespace platform {
class Engine;
}

// Prepares the toolkit, loads the settings, and once they are loaded shows
// the application in the current engine. Returns at once.
ORBELIN_EXPORT void main();

// The theme switcher every screen reads: light at first, built by getTheme.
ORBELIN_EXPORT platform::ThemeSwitcher &appThemeSwitcher();

// The root object: the theme switcher (which restores the stored
// brightness) around the application shell, loaded into the engine.
class ORBELIN_EXPORT MyApp : public QObject {
    Q_OBJECT
public:
    explicit MyApp(QObject *parent = nullptr);

    // Starts the theme switcher and loads the shell's window; false when the
    // QML could not be loaded.
    bool build(platform::Engine &engine);

    static QUrl shellUrl();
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

} // namespace orbelin
