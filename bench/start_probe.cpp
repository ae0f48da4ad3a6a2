// A start timed and weighed in a process that carries only what the program
// it stands for carries, for bench_screen's start and memory rows. Built
// twice:
//
// - bench_start_app: the program's own libraries (the App library, the
//   platform, the plug-ins), started as the shell starts them, in the home
//   that HOME and the XDG folders name; timed to the first frame that shows
//   the main page's content (the index checked, the help view in place);
// - bench_bare_window: Qt Quick Controls alone, a bare Material window of the
//   app's window size (--grid=<file> tells it), timed to its first frame;
//   with --idle, its CPU at rest with the window active as well, and with
//   --animated, while a rectangle moves at the display's rate.
//
// Both time from BENCH_STARTED_MS, the parent's starting of the process on
// CLOCK_MONOTONIC, to a frame their own event loop sees swapped, and print
// "@result <name> <value>" lines: start_ms, and rss_kib a second later
// (BENCH_SMAPS=<path>: the memory map then, into <path>.start or
// <path>.bare-start).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "process_probe.h"

#ifdef ORBELIN_PROBE_APP
#include "frame_pacing.h"
#include "item_lookup.h"
#include "register_plugins.h"
#include "scene_renderer.h"
#include "ui/search/update_notice.h"
#include "view_controller.h"
#endif

using orbelin::bench::dumpSmaps;
using orbelin::bench::monotonicMs;
using orbelin::bench::processCpuMs;
using orbelin::bench::residentKiB;

namespace {

double sinceStarted()
{
    return monotonicMs() - qEnvironmentVariable("BENCH_STARTED_MS").toDouble();
}

void printResult(const char *name, double value)
{
    std::printf("@result %s %.3f\n", name, value);
    std::fflush(stdout);
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the event loop until done() holds after a swapped frame, or ms pass;
// the time since the process started then, or -1.
double frameWhere(QQuickWindow *window, const std::function<bool()> &done, int ms)
{
    double at = -1;
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (at < 0 && done()) {
            at = sinceStarted();
            loop.quit();
        }
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    return at;
}

// A second after the start: the resident memory, and where it lies.
void reportMemory(const char *smapsSuffix)
{
    runFor(1000);
    printResult("rss_kib", double(residentKiB()));
    dumpSmaps(smapsSuffix);
}

#ifdef ORBELIN_PROBE_APP

// The main page shows its content: the index is in place and the help view
// stands where the spinner was.
bool mainPageShown(orbelin::platform::ViewController *controller)
{
    QQuickItem *shell = controller->appRoot();
    QQuickItem *stack = shell ? orbelin::test::findItem(shell, QStringLiteral("pageStack")) : nullptr;
    auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    auto *state = page ? page->property("pageState").value<QObject *>() : nullptr;
    return state && !state->property("loading").toBool()
        && orbelin::test::findItem(page, QStringLiteral("helpView"));
}

int run(int, char **)
{
    // As the shell starts the application: the renderer chosen first, then
    // one window with the view controller as its content and the plug-ins
    // registered with it.
    orbelin::platform::useSceneRendererForThisMachine();
    // A build that names an update server asks this machine instead: the
    // probe sends nothing off it, and its start still makes the request.
    if (!orbelin::UpdateNotice::updateCheckUrl().isEmpty())
        orbelin::UpdateNotice::setUpdateCheckUrlForTesting(QStringLiteral("http://127.0.0.1:9/orbelin/version.php"));
    auto window = std::make_unique<QQuickWindow>();
    auto *controller = new orbelin::platform::ViewController;
    controller->setParent(window.get());
    controller->installIn(window.get());
    orbelin::shell::registerPlugins(controller);
    window->show();
    const double start = frameWhere(window.get(), [controller] { return mainPageShown(controller); }, 60000);
    if (start < 0)
        return 1;
    printResult("start_ms", start);
    reportMemory(".start");
    std::fflush(nullptr);
    // The process ends as the program's does, without tearing the scene down.
    std::_Exit(0);
}

#else

// Waits up to ms for the window to become active.
bool activate(QQuickWindow *window, int ms)
{
    window->requestActivate();
    if (window->isActive())
        return true;
    QEventLoop loop;
    QObject::connect(window, &QWindow::activeChanged, &loop, [&] {
        if (window->isActive())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return window->isActive();
}

int run(int argc, char **argv)
{
    QString gridFile;
    bool idle = false;
    bool animated = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--grid="))
            gridFile = QString::fromLocal8Bit(arg.mid(7));
        idle = idle || arg == "--idle";
        animated = animated || arg == "--animated";
    }
    QFile in(gridFile);
    const QJsonObject file = in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
    if (file.isEmpty())
        return 1;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow { title: "bare" }
)");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().front());
    if (!window)
        return 1;
    window->resize(file[QStringLiteral("windowWidth")].toInt(), file[QStringLiteral("windowHeight")].toInt());
    window->show();
    const double start = frameWhere(window, [] { return true; }, 5000);
    if (start < 0)
        return 1;
    std::unique_ptr<QObject> moving;
    if (animated) {
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
Rectangle {
    width: 100; height: 40; color: "steelblue"
    NumberAnimation on x { from: 0; to: 600; duration: 3000; loops: Animation.Infinite }
}
)", QUrl());
        moving.reset(component.create());
        if (auto *item = qobject_cast<QQuickItem *>(moving.get()))
            item->setParentItem(window->contentItem());
    }
    printResult("start_ms", start);
    reportMemory(animated ? ".bare-animated" : ".bare-start");
    if (idle) {
        if (!activate(window, 2000))
            std::fprintf(stderr, "note: the window did not become active\n");
        runFor(500);
        const int seconds = std::max(1, qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS")
                                            ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") : 10);
        const double cpu0 = processCpuMs();
        runFor(seconds * 1000);
        printResult("cpu_ms_per_s", (processCpuMs() - cpu0) / seconds);
    }
    return 0;
}

#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef ORBELIN_PROBE_APP
    // As the shell does, before the application object.
    orbelin::platform::drawFramesWithoutIdleDelay();
#endif
    QGuiApplication app(argc, argv);
    return run(argc, argv);
}
