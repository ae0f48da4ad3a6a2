/*
 * Checks the windowing shell around the application: plug-in registration, the window built from
 * the interface file, quitting after the last window, and the generated property lists. The
 * fixture swaps the application's entry point for a counting one, so a window can be built and its
 * engine run without the real program. Window tests load or build the window first, then turn the
 * event loop, because the engine runs the entry point only from there. The run count and the path
 * of the test's root file are globals, since the entry point is a plain function, and the fixture
 * resets them before its tests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include "app_delegate.h"
#include "engine.h"
#include "interface_file.h"
#include "main_kestrix_window.h"
#include "plugin_registry.h"
#include "register_plugins.h"
#include "sqlite_host.h"
#include "version.h"
#include "view_controller.h"

using namespace orbelin::shell;
using orbelin::platform::Engine;
using orbelin::platform::PluginRecord;
using orbelin::platform::ViewController;

namespace {

const QStringList pluginOrder{QStringLiteral("AppDirectoriesPlugin"), QStringLiteral("PreferencesPlugin"),
                              QStringLiteral("SqlitePlugin"), QStringLiteral("UrlLauncherPlugin")};

// Title bar and close button only, for windows built by hand here; the interface file's window is
// checked for the minimize and maximize buttons too.
const Qt::WindowFlags standardStyle = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The App library's own entry point would load the real application here;
// these tests run an entry point of their own in its place, which loads the
// root the test wrote, if any.
int entryRuns = 0;
QString rootPath;

// With an empty path a run is only counted and no root item is made, which is enough for tests
// that look at the window alone.
void testEntryPoint()
{
    ++entryRuns;
    if (!rootPath.isEmpty())
        Engine::current()->runApp(QUrl::fromLocalFile(rootPath));
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both globals outlive a test. A count left over would spoil the wait for exactly one run,
        // and an old path would point into a temporary directory already removed.
        entryRuns = 0;
        rootPath.clear();
        Engine::registerEntryPoint(&testEntryPoint);
    }

    // Call it before the event loop turns, because the entry point reads the path when the engine
    // runs. The file is closed on return, so its text is on disk by then. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void setRoot(const QByteArray &qml)
    {
        rootPath = dir.filePath(QStringLiteral("Root.qml"));
        QFile f(rootPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qml);
    }

    // Google Test makes a new fixture object for each test, so a root file written by one test is
    // gone before the next.
    QTemporaryDir dir;
};

// The keys and values of a property list's top dictionary, in order.
QList<QPair<QString, QString>> plistEntries(const QString &path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    QList<QPair<QString, QString>> entries;
    QString key;
    // The key is held until its value element comes: <key>A</key><true/> gives the pair A, "true".
    // A boolean has no text, so its element name serves as the value. Wrapping elements such as
    // plist and dict add no entry.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("key"))
            key = xml.readElementText();
        else if (name == QLatin1String("string"))
            entries.append({key, xml.readElementText()});
        else if (name == QLatin1String("true") || name == QLatin1String("false"))
            entries.append({key, name.toString()});
    }
    // The loop also ends on malformed XML, so without this check a truncated file would look like
    // a short but valid list.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

} // namespace

TEST(RegisterPlugins, FourPluginsInOrderOnceEach)
{
    PluginRecord registry;
    registerPlugins(&registry);
    EXPECT_EQ(registry.registeredPlugins(), pluginOrder);
}

TEST(RegisterPlugins, ARegistrarThatOutlivesItsHostRecordsIntoNothing)
{
    std::shared_ptr<orbelin::platform::PluginRegistrar> kept;
    {
        PluginRecord registry;
        kept = registry.registrarForPlugin(QStringLiteral("Late"));
    }
    int made = 0;
    // The registry is destroyed by now. Publishing through the kept registrar must still work, and
    // the value must be found by its type and key.
    kept->publish<int>([&] { return ++made, new int(7); });
    EXPECT_EQ(kept->key(), QStringLiteral("Late"));
    EXPECT_EQ(orbelin::platform::registeredPlugin<int>(QStringLiteral("Late")), 7);
}

TEST(RegisterPlugins, AnotherHostSharesTheServicesTheFirstMade)
{
    // The test program registered the plug-ins once already, as a host.
    orbelin::platform::SqliteHost *host = &orbelin::platform::SqliteHost::instance();
    // The host's address was taken before this second registration, so comparing it afterwards
    // shows that the service was kept and not made anew.
    PluginRecord second;
    registerPlugins(&second);
    EXPECT_EQ(second.registeredPlugins(), pluginOrder);
    EXPECT_EQ(&orbelin::platform::SqliteHost::instance(), host);
}

// Installing a view controller gives the window the view's own size; the
// set-up puts the frame from before back.
TEST_F(ShellTest, AwakeFromNibInstallsTheViewKeepsTheFrameAndRegistersFirst)
{
    const QRect frame(100, 120, 640, 480);
    // Were the two sizes equal, the checks below could not tell a kept frame from a replaced one.
    ASSERT_NE(frame.size(), ViewController::preferredContentSize());
    {
        // The control case: a plain InterfaceWindow takes the view's size, so the frame kept
        // further down is the doing of MainKestrixWindow.
        InterfaceWindow bare(frame, standardStyle);
        bare.setContentViewController(new ViewController);
        EXPECT_EQ(bare.frame().size(), ViewController::preferredContentSize())
            << "installing alone would change the frame";
    }

    MainKestrixWindow window(frame, standardStyle);
    QStringList atBaseSetUp;
    // Connected before awakeFromNib, or the signal would be missed. The list is copied at that
    // moment, which shows the plug-ins were registered before the base set-up; the same list
    // afterwards shows none was added later.
    QObject::connect(&window, &InterfaceWindow::awokeFromNib, [&] {
        atBaseSetUp = window.contentViewController()->registeredPlugins();
    });
    window.awakeFromNib();

    ViewController *controller = window.contentViewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->parent(), &window);
    EXPECT_EQ(controller->view()->parentItem(), window.contentItem());
    EXPECT_EQ(window.frame(), frame);
    EXPECT_EQ(controller->view()->size(), QSizeF(640, 480));
    EXPECT_EQ(atBaseSetUp, pluginOrder);
    EXPECT_EQ(controller->registeredPlugins(), pluginOrder);
    // The engine runs the app only once the event loop turns, after set-up.
    EXPECT_EQ(entryRuns, 0);
    // qWaitFor processes events, which gives the engine its chance to run the entry point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entryRuns == 1; }, 2000));
}

TEST_F(ShellTest, TheInterfaceFileMakesTheMainWindow)
{
    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    ASSERT_TRUE(objects.delegate && objects.mainWindow);
    MainKestrixWindow &w = *objects.mainWindow;
    EXPECT_TRUE(objects.visibleAtLaunch);
    EXPECT_EQ(w.title(), QStringLiteral("Orbelin"));
    EXPECT_EQ(w.frame().size(), QSize(900, 700));
    EXPECT_EQ(w.minimumSize(), QSize(400, 480));
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint})
        EXPECT_TRUE(w.flags().testFlag(hint)) << hint;
    // ASSERT, because the next lines index into the menu.
    ASSERT_EQ(w.menu().size(), 2);
    EXPECT_EQ(w.menu()[0].items[0].action, QStringLiteral("quit"));
    EXPECT_EQ(w.menu()[0].items[0].shortcut, QKeySequence(QStringLiteral("Ctrl+Q")));
    // Woken by the loader: the content and the plug-ins are in place.
    ASSERT_NE(w.contentViewController(), nullptr);
    EXPECT_EQ(w.contentViewController()->registeredPlugins(), pluginOrder);

    // Shown, it keeps the size the file gave it (where it stands is the
    // window manager's to say).
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.frame().size(), QSize(900, 700));
    EXPECT_EQ(w.contentViewController()->view()->size(), QSizeF(900, 700));
}

TEST(InterfaceFile, RejectsWhatItDoesNotKnow)
{
    const QByteArray good = R"({"application": {"delegate": "AppDelegate"},
        "mainWindow": {"class": "MainKestrixWindow", "title": "T", "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
                       "style": ["titled"]},
        "menu": [{"title": "M", "items": [{"title": "Q", "key": "Ctrl+Q", "action": "quit"}]}]})";
    // Proves the unchanged text loads, so a throw below comes from the one swapped piece.
    EXPECT_NO_THROW(loadInterfaceData(good));

    // Four unknown names, a negative width, a number where a string belongs, and a bracket that is
    // opened but not closed, which is no longer valid JSON.
    const std::pair<const char *, const char *> swaps[] = {
        {"\"AppDelegate\"", "\"OtherDelegate\""},
        {"\"MainKestrixWindow\"", "\"NSPanel\""},
        {"\"titled\"", "\"textured\""},
        {"\"quit\"", "\"format-disk\""},
        {"\"width\": 300", "\"width\": -3"},
        {"\"title\": \"T\"", "\"title\": 7"},
        {"{\"application\"", "[{\"application\""},
    };
    for (const auto &[from, to] : swaps) {
        // A search text missing from the good document would leave it unchanged and loadable, so
        // the case would fail instead of passing unnoticed.
        QByteArray bad = good;
        bad.replace(from, to);
        EXPECT_THROW(loadInterfaceData(bad), InterfaceFileError) << to;
    }
    EXPECT_THROW(loadInterfaceFile(QStringLiteral(":/shell/no_such_file.json")), InterfaceFileError);

    // Not resizable: the frame's size is the only size.
    QByteArray fixed = good;
    InterfaceObjects objects = loadInterfaceData(fixed);
    EXPECT_EQ(objects.mainWindow->minimumSize(), QSize(300, 200));
    EXPECT_EQ(objects.mainWindow->maximumSize(), QSize(300, 200));
    EXPECT_EQ(objects.mainWindow->frame(), QRect(0, 0, 300, 200));
}

TEST(AppDelegate, AnswersYesToQuittingAfterTheLastWindow)
{
    AppDelegate delegate;
    orbelin::platform::ApplicationDelegate base;
    EXPECT_TRUE(delegate.applicationShouldTerminateAfterLastWindowClosed(qGuiApp));
    EXPECT_FALSE(base.applicationShouldTerminateAfterLastWindowClosed(qGuiApp));
}

TEST_F(ShellTest, ClosingTheMainWindowQuits)
{
    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    objects.delegate->attachTo(qGuiApp);
    objects.mainWindow->show();
    QTimer::singleShot(200, objects.mainWindow.get(), &QWindow::close);
    // A fallback: if closing does not end the loop, the test fails with status 7 after ten seconds
    // instead of hanging.
    QTimer::singleShot(10000, qGuiApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
}

TEST_F(ShellTest, WithoutTheDelegatesYesClosingDoesNotQuit)
{
    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    orbelin::platform::ApplicationDelegate base;
    base.attachTo(qGuiApp);
    objects.mainWindow->show();
    QTimer::singleShot(100, objects.mainWindow.get(), &QWindow::close);
    // Here 7 is the expected result. The window closes at 100 ms, so the loop has to go on for
    // about another 500 ms for this timer to end it.
    QTimer::singleShot(600, qGuiApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QGuiApplication::exec(), 7);
}

TEST_F(ShellTest, AnAppItemFillsTheView)
{
    // Written before the wait below, during which the entry point loads it.
    setRoot("import QtQuick\nRectangle { objectName: \"appRoot\"; color: \"red\" }\n");
    InterfaceObjects objects = loadInterfaceFile(mainInterfaceFile());
    MainKestrixWindow &w = *objects.mainWindow;
    w.show();
    ViewController *controller = w.contentViewController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->appRoot() != nullptr; }, 5000));
    auto *item = qobject_cast<QQuickItem *>(controller->appRoot());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parentItem(), controller->view());
    EXPECT_EQ(item->window(), &w) << "one window, one scene";
    EXPECT_EQ(item->size(), QSizeF(w.size()));
    // 640 by 520 lies above the window's minimum of 400 by 480, so the size is not clamped. The
    // item follows through events, hence the wait.
    w.resize(640, 520);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->size() == QSizeF(640, 520); }, 2000));
}

TEST(BundleFiles, EntitlementsInOrderAllTrue)
{
    const auto entries = plistEntries(QStringLiteral(ORBELIN_SHELL_BINARY_DIR "/orbelin.entitlements"));
    const QList<QPair<QString, QString>> expected{
        {"com.apple.security.app-sandbox", "true"},
        {"com.apple.security.cs.allow-jit", "true"},
        {"com.apple.security.cs.allow-unsigned-executable-memory", "true"},
        {"com.apple.security.cs.disable-executable-page-protection", "true"},
        {"com.apple.security.cs.disable-library-validation", "true"},
        {"com.apple.security.network.client", "true"},
    };
    // Comparing whole lists also catches an extra, missing or reordered entitlement.
    EXPECT_EQ(entries, expected);
}

TEST(BundleFiles, PropertyListNamesTheProgramAndItsVersion)
{
    QHash<QString, QString> plist;
    for (const auto &[key, value] : plistEntries(QStringLiteral(ORBELIN_SHELL_BINARY_DIR "/Info.plist"))) {
        // The hash would silently overwrite a repeated key, so duplicates are caught before
        // inserting.
        EXPECT_FALSE(plist.contains(key)) << key.toStdString();
        EXPECT_FALSE(value.contains(QLatin1Char('@'))) << key.toStdString() << " left unconfigured";
        plist.insert(key, value);
    }
    EXPECT_EQ(plist.value("CFBundleExecutable"), QStringLiteral("orbelin"));
    EXPECT_EQ(plist.value("CFBundleName"), QStringLiteral("Orbelin"));
    EXPECT_EQ(plist.value("CFBundlePackageType"), QStringLiteral("APPL"));
    // Compared with the program's own functions, so the bundle and the binary cannot name
    // different versions.
    EXPECT_EQ(plist.value("CFBundleShortVersionString"), orbelin::qnVersion());
    EXPECT_EQ(plist.value("CFBundleVersion"), orbelin::qnBuild());
    EXPECT_FALSE(plist.value("CFBundleIdentifier").isEmpty());
    EXPECT_EQ(plist.value("NSHighResolutionCapable"), QStringLiteral("true"));
    EXPECT_EQ(plist.value("LSMinimumSystemVersion"), QStringLiteral("10.11"));
}
