#include "main.h"

#include <QCoro/QCoroTask>
#include <QJSEngine>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include "db.h"
#include "engine.h"
#include "model/settings.h"
#include "model/theme.h"
#include "network_image_cache.h"
#include "quit_signals.h"
#include "ui/controls/accessibility.h"
#include "ui/frame/input_watch.h"
#include "ui/results/result_accessible.h"
#include "uncaught.h"

namespace orbelin {

namespace {
// main() awaits this; the shell is shown from its end, in the same engine.
QCoro::Task<void> loadSettingsAndRun(QPointer<platform::Engine> engine)
{
    co_await Settings::loadSettings();
    if (!engine)
        co_return;
    auto *app = new MyApp(engine);
    app->build(*engine);
}

// Registered while the library loads, before any host runs an engine.
const bool entryPointRegistered = [] {
    platform::Engine::registerEntryPoint(&orbelin::main);
    return true;
}();
} // namespace

void main()
{
    platform::Engine *engine = platform::Engine::current();
    if (!engine)
        return;
    // The default locale is set before the installation's worker below
    // reads its first resource, and only when it differs: replacing it
    // while another thread reads it (a resource lookup does) is a data race
    // that crashed a later start in the same process.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (QLocale() != english)
        QLocale::setDefault(english);
    // A session's end quits as the last window closing does; set before the
    // installation below begins, so that a quit at any point of it ends
    // through the program's own end, which removes its copies.
    platform::quitOnTerminationSignals();
    // The index is installed, when it must be, while the UI starts.
    prepareDatabaseFromAsset();
    // The Material controls need their style before the first QML import;
    // a style the environment names wins. (QQuickStyle::name() is never
    // empty: it names the platform's default, which the controls' import
    // would then load beside Material; a later start in the same process
    // finds it set, and setting it again after the import is an error.)
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE") && QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    engine->setPreferredOrientation(Qt::PortraitOrientation);
    // Network images (the other apps' icons) keep a disk cache.
    platform::installNetworkImageCache(engine->qmlEngine());
    // What the keyboard opens shows the focus on its first control, and the
    // icon buttons tell their names when the pointer rests on them.
    InputWatch::install();
    // A screen reader is told what the controls and the results are, the
    // results' own interfaces asked for first.
    installAccessibility();
    installResultAccessibility();
    platform::startDetached(loadSettingsAndRun(QPointer<platform::Engine>(engine)));
}

platform::ThemeSwitcher &appThemeSwitcher()
{
    static auto *switcher = new platform::ThemeSwitcher(platform::Brightness::Light, [](platform::Brightness b) {
        return QVariant::fromValue(getTheme(b));
    });
    return *switcher;
}

Theme &appTheme()
{
    static auto *theme = new Theme(appThemeSwitcher());
    return *theme;
}

MyApp::MyApp(QObject *parent)
    : QObject(parent)
{
}

QUrl MyApp::shellUrl()
{
    return QUrl(QStringLiteral("qrc:/Orbelin/Main.qml"));
}

bool MyApp::build(platform::Engine &engine)
{
    // The shell is built light; the stored choice follows right after.
    const bool loaded = engine.runApp(shellUrl());
    appThemeSwitcher().restoreStoredBrightness();
    return loaded;
}

AppShell::AppShell(QQmlEngine *engine)
    : QObject(engine)
    , m_engine(engine)
{
    if (auto *app = qobject_cast<QQmlApplicationEngine *>(engine))
        connect(app, &QQmlApplicationEngine::objectCreated, this, &AppShell::rootChanged);
}

AppShell *AppShell::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine's child: it goes with the engine, not with its collector.
    return new AppShell(engine);
}

AppShell *AppShell::of(QQmlEngine *engine)
{
    return engine ? engine->findChild<AppShell *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QQuickItem *AppShell::rootFor(QQmlEngine *engine)
{
    auto *app = qobject_cast<QQmlApplicationEngine *>(engine);
    if (!app)
        return nullptr;
    const QList<QObject *> roots = app->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickItem *>(roots.first());
}

platform::ThemeSwitcher *AppThemeForeign::create(QQmlEngine *, QJSEngine *)
{
    platform::ThemeSwitcher *switcher = &appThemeSwitcher();
    QJSEngine::setObjectOwnership(switcher, QJSEngine::CppOwnership);
    return switcher;
}

Theme *ThemeForeign::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = &appTheme();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

} // namespace orbelin
