// How fast the window answers: from a change of the search field to the
// results on screen, and the result grid's build for 100 and 1000 results.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "app_dirs.h"
#include "async_helpers.h"
#include "db.h"
#include "engine.h"
#include "item_lookup.h"
#include "model/settings.h"
#include "os_info.h"
#include "preference_store.h"
#include "ui/results/result_model.h"
#include "ui/search/search_page.h"
#include "register_plugins.h"
#include "running_app.h"

using namespace orbelin;

namespace {

using test::findItem;

// Runs events until pred holds; false after 10 s. Unlike QTest::qWaitFor
// it does not sleep between rounds, so each answer from the database thread
// is taken as soon as it is posted, as the application's own loop does.
template<typename Pred>
bool spinUntil(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
        // No event loop runs here, so deleteLater() would otherwise wait
        // forever (views replaced by a Loader, for one).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Waits for the next frame the window renders.
void waitForFrame(QQuickWindow *window)
{
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->update();
    spinUntil([&] { return swapped; });
    QObject::disconnect(c);
}

// The application, shown as the shell shows it, with its main page ready.
struct App {
    test::AppHost host;
    QQuickWindow *window = host.window();

    App()
    {
        window->resize(1000, 700);
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window did not show");
        spinUntil([&] {
            QQuickItem *page = findItem(window->contentItem(), "searchPage");
            return page && !qvariant_cast<SearchPageState *>(page->property("pageState"))->loading();
        });
    }
    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
};

App &app()
{
    static App *instance = new App;
    return *instance;
}

// Field change to the first frame that shows the answer.
void typeAndShow(benchmark::State &state, const QString &text)
{
    App &a = app();
    QQuickItem *field = a.item("searchField");
    const qsizetype expected = test::awaitTask(dbSearch(text)).size();
    // The first round also loads the fonts its glyphs need: reported apart.
    bool warm = false;
    for (auto _ : state) {
        field->setProperty("text", QString());
        spinUntil([&] { return a.item("helpText") != nullptr; });
        waitForFrame(a.window);

        QElapsedTimer timer;
        timer.start();
        field->setProperty("text", text);
        const qint64 set = timer.nsecsElapsed();
        auto *pageState = qvariant_cast<SearchPageState *>(a.item("searchPage")->property("pageState"));
        spinUntil([&] { return pageState->results()->count() == expected; });
        const qint64 answered = timer.nsecsElapsed();
        spinUntil([&] {
            QQuickItem *list = a.item("resultList");
            return list && list->property("count").toInt() == expected && findItem(list, "rowGlyph");
        });
        const qint64 laid = timer.nsecsElapsed();
        waitForFrame(a.window);
        if (qEnvironmentVariableIsSet("BENCH_STAGES"))
            qDebug() << "set" << set / 1e6 << "answered" << answered / 1e6 << "laid out" << laid / 1e6 << "shown"
                     << timer.nsecsElapsed() / 1e6;
        if (!warm) {
            warm = true;
            state.counters["first_ms"] = double(timer.nsecsElapsed()) / 1e6;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["results"] = double(expected);
}

void BM_TypeTwoLettersToResults(benchmark::State &state)
{
    typeAndShow(state, QStringLiteral("ar"));
}
BENCHMARK(BM_TypeTwoLettersToResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TypeWordToResults(benchmark::State &state)
{
    typeAndShow(state, QStringLiteral("arrow"));
}
BENCHMARK(BM_TypeWordToResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A view of n results, from its making to its first frame.
void buildView(benchmark::State &state, const QByteArray &qml, const char *firstItem)
{
    App &a = app();
    const QList<SearchResult> all = test::awaitTask(dbListPackage(QStringLiteral("MdiIcons")));
    const auto n = qsizetype(state.range(0));
    QList<SearchResult> results = all.mid(0, n);
    while (results.size() < n) // a set smaller than n: repeat it
        results += all.mid(0, n - results.size());
    SearchResultModel model;
    model.setResults(results);
    // The page beneath shows its help view, so each frame draws the view
    // under test and little else.
    a.item("searchField")->setProperty("text", QString());
    spinUntil([&] { return a.item("helpText") != nullptr; });
    QQmlComponent component(&a.host.engine().qmlEngine());
    component.setData(qml, QUrl());
    bool first = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("results"), QVariant::fromValue(&model)}});
        auto *grid = qobject_cast<QQuickItem *>(object);
        grid->setParentItem(a.window->contentItem());
        grid->setZ(100);
        const qint64 made = timer.nsecsElapsed();
        spinUntil([&] { return findItem(grid, firstItem) != nullptr; });
        const qint64 laid = timer.nsecsElapsed();
        waitForFrame(a.window);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (first) {
            first = false;
            state.counters["first_ms"] = double(timer.nsecsElapsed()) / 1e6;
        }
        if (qEnvironmentVariableIsSet("BENCH_STAGES"))
            qDebug() << "made" << made / 1e6 << "laid out" << laid / 1e6 << "shown" << timer.nsecsElapsed() / 1e6;
        delete grid;
    }
    state.counters["cells"] = double(n);
}

QCoro::Task<void> searchOnce(QString text, bool *done)
{
    co_await dbSearch(text);
    *done = true;
}

// The database's part of a search, for comparison.
void BM_DbSearchOnly(benchmark::State &state)
{
    app();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        searchOnce(QStringLiteral("ar"), &done);
        spinUntil([&] { return done; });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (qEnvironmentVariableIsSet("BENCH_STAGES"))
            qDebug() << "search" << timer.nsecsElapsed() / 1e6;
    }
}
BENCHMARK(BM_DbSearchOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of the main page with nothing changed, for comparison.
void BM_FrameOnly(benchmark::State &state)
{
    App &a = app();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        waitForFrame(a.window);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_FrameOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GridBuild(benchmark::State &state)
{
    buildView(state, "import Orbelin\nResultGridView { width: 1000; height: 640 }", "cellTap");
}
BENCHMARK(BM_GridBuild)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ListBuild(benchmark::State &state)
{
    buildView(state, "import Orbelin\nResultListView { width: 1000; height: 640 }", "rowGlyph");
}
BENCHMARK(BM_ListBuild)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    QTemporaryDir dir;
    platform::PreferenceStore::setFilePathForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    platform::setDatabasesDirectoryOverride(dir.filePath(QStringLiteral("databases")));
    QDir().mkpath(dir.filePath(QStringLiteral("databases")));
    // No update check against the real server from a benchmark.
    platform::setOperatingSystemOverride(platform::OperatingSystem::Android);
    test::awaitTask(Settings::loadSettings());
    test::awaitTask(copyDatabaseFromAsset());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
