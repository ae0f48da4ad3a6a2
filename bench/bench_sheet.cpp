// How long the detail sheet takes to open: from the tap's call to the first
// frame that shows it, and to the frame after the chips row was centred;
// and what its state and its chips cost to build.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <memory>

#include "running_app.h"
#include "ui/sheet/bottomsheet.h"
#include "register_plugins.h"

namespace {

orbelin::test::RunningApp &app()
{
    static auto *running = new orbelin::test::RunningApp;
    return *running;
}

// Waits for the next frame of the window; false when none came in time.
bool nextFrame(QQuickWindow *window)
{
    QEventLoop loop;
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(c);
    return swapped;
}

void closeAtOnce(QPointer<QObject> sheet)
{
    delete sheet.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const orbelin::SearchResult kItem{QStringLiteral("MdiIcons"), QStringLiteral("numeric9PlusBox"), QStringLiteral("MIT")};

// Opens the sheet again and again, each time from the tap's call until
// ready(sheet, clock) holds and the next frame has come, and closes it at
// once after each.
template<typename Ready>
void timeOpenings(benchmark::State &state, Ready ready, const char *failure)
{
    QQuickWindow *window = app().window();
    QQuickItem *page = app().mainPage();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QPointer<QObject> sheet = orbelin::openSearchBottomSheet(page, kItem, true);
        if (!sheet || !ready(sheet.data(), t) || !nextFrame(window)) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        closeAtOnce(sheet);
        nextFrame(window);
    }
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    timeOpenings(state, [](QObject *, const QElapsedTimer &) { return true; }, "the sheet did not show");
}
BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_OpenToCentredChips(benchmark::State &state)
{
    timeOpenings(state, [](QObject *sheet, const QElapsedTimer &t) {
        auto *st = sheet->findChild<orbelin::SearchBottomSheetState *>();
        while (st && st->chipsLead() == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return st != nullptr;
    }, "the chips were not centred");
}
BENCHMARK(BM_OpenToCentredChips)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_StateBuild(benchmark::State &state)
{
    app();
    orbelin::SearchBottomSheetState sheetState;
    sheetState.setItem(kItem);
    for (auto _ : state)
        sheetState.build();
}
BENCHMARK(BM_StateBuild)->Unit(benchmark::kMicrosecond);

void BM_BuildChips(benchmark::State &state)
{
    const QString member = QStringLiteral("formatListBulletedSquare");
    for (auto _ : state)
        benchmark::DoNotOptimize(orbelin::buildChips(member, 42));
}
BENCHMARK(BM_BuildChips)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
