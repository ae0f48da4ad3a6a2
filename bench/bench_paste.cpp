// A paste of 100 KB into the search field, against the same paste into a
// bare Material text field in a window of the same size, in the same run,
// in turns:
//   answered   from Ctrl+V to the first frame that shows the answer: the
//              results of the pasted text on the main page, the pasted text
//              in the bare field
//   stall      the longest the window's thread went without turning its
//              event loop meanwhile (the longest gap of a 1-ms timer): how
//              long the window did not respond
// The paste repeats one word, so every row the word finds is tested against
// every word of the text, and all of them are shown. Beside it, keystrokes at
// the end of texts of 400, 4,000 and 40,000 characters, per key, against the
// same keys in the bare field.
//
//     xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_paste
//
// BENCH_ROUNDS (default 10) sets the rounds.

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "app_dirs.h"
#include "async_helpers.h"
#include "db.h"
#include "item_lookup.h"
#include "model/settings.h"
#include "os_info.h"
#include "preference_store.h"
#include "register_plugins.h"
#include "report_stream.h"
#include "running_app.h"
#include "side_by_side.h"
#include "ui/results/result_model.h"
#include "ui/search/search_page.h"

using namespace orbelin;

namespace {

int rounds()
{
    return qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 10;
}

QString pastedText()
{
    QString text;
    while (text.size() < 100 * 1024)
        text += QStringLiteral("arrow ");
    return text;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the event loop until the first frame swapped at which done() holds,
// or 20 s. The basic render loop swaps on this thread, so what done() sees
// is what that frame showed.
template<typename Done>
bool untilFrameWhere(QQuickWindow *window, Done done)
{
    QEventLoop loop;
    bool seen = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!seen && done()) {
            seen = true;
            loop.quit();
        }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(c);
    return seen;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Pasted {
    double answeredMs = -1;
    double stallMs = 0;
};

// Ctrl+V into field, until done() holds on a frame.
template<typename Done>
Pasted pasteInto(QQuickWindow *window, QQuickItem *field, Done done)
{
    field->forceActiveFocus();
    runFor(50);
    untilFrameWhere(window, [] { return true; });

    Pasted result;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        result.stallMs = std::max(result.stallMs, msSince(sinceTick));
        sinceTick.start();
    });
    ticks.start();
    clock.start();
    sinceTick.start();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    if (untilFrameWhere(window, done))
        result.answeredMs = msSince(clock);
    // The gap that the answer's own frame ended.
    result.stallMs = std::max(result.stallMs, msSince(sinceTick));
    return result;
}

// The application's window, its main page ready.
struct App {
    test::AppHost host;
    QQuickWindow *window = host.window();

    App()
    {
        window->resize(900, 700);
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window did not show");
        if (!QTest::qWaitFor([&] { return page() && !state()->loading(); }, 60000))
            qFatal("the main page did not open");
    }
    QQuickItem *page() const { return test::findItem(window->contentItem(), QStringLiteral("searchPage")); }
    SearchPageState *state() const { return qvariant_cast<SearchPageState *>(page()->property("pageState")); }
    QQuickItem *item(const QString &name) const { return test::findItem(window->contentItem(), name); }
};

// The baseline: a bare Material text field, as wide as the program's, that
// holds any length.
struct Bare {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *field = nullptr;

    explicit Bare(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                title: "Bare field"
                width: 900; height: 700; visible: true
                TextField {
                    objectName: "bareField"
                    x: 12; y: 68; width: 876; height: 40
                    maximumLength: 2147483647
                }
            }
        )",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window)
            qFatal("the bare field did not load: %s", qPrintable(component.errorString()));
        field = test::findItem(window->contentItem(), QStringLiteral("bareField"));
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the bare window did not show");
    }
};

void BM_Paste100KB(benchmark::State &state)
{
    App app;
    Bare bare(app.host.engine().qmlEngine());
    const QString text = pastedText();
    const QList<SearchResult> expected = test::awaitTask(dbSearch(text));
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        std::vector<double> answered, bareAnswered, stall, bareStall;
        for (int round = 0; round < rounds(); ++round) {
            bare.field->setProperty("text", QString());
            bare.window->requestActivate();
            const Pasted b = pasteInto(bare.window.get(), bare.field,
                                       [&] { return bare.field->property("length").toInt() == text.size(); });

            app.item(QStringLiteral("searchField"))->setProperty("text", QString());
            if (!QTest::qWaitFor([&] { return app.item(QStringLiteral("helpText")) != nullptr; })) {
                state.SkipWithError("the cleared field did not bring back the help view");
                return;
            }
            app.window->requestActivate();
            SearchPageState *page = app.state();
            const Pasted p = pasteInto(app.window, app.item(QStringLiteral("searchField")), [&] {
                return page->searchText() == text && !page->searching() && page->results()->results() == expected
                    && test::findItem(app.window->contentItem(), QStringLiteral("rowGlyph"));
            });
            if (p.answeredMs < 0 || b.answeredMs < 0) {
                state.SkipWithError("a paste was not answered within 20 s");
                return;
            }
            answered.push_back(p.answeredMs);
            bareAnswered.push_back(b.answeredMs);
            stall.push_back(p.stallMs);
            bareStall.push_back(b.stallMs);
        }
        bench::addPairs(state, "100 KB paste: Ctrl+V to the answer on screen", "ms", answered, bareAnswered,
                        "baseline: the bare field showing the pasted text");
        bench::addPairs(state, "100 KB paste: longest stall of the window meanwhile", "ms", stall, bareStall);
        state.SetIterationTime(1);
    }
    state.counters["results"] = double(expected.size());
}
BENCHMARK(BM_Paste100KB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Keystrokes at the end of a long text, in the search field and in the bare
// field, each handled before the next, and then a frame: what a text field
// costs per key grows with its text, the search field's as the bare one's.
void BM_KeystrokeAtLength(benchmark::State &state)
{
    App app;
    Bare bare(app.host.engine().qmlEngine());
    const auto length = qsizetype(state.range(0));
    QString text;
    while (text.size() < length)
        text += QStringLiteral("arrow ");
    text.truncate(length);
    constexpr int keys = 50;
    for (auto _ : state) {
        std::vector<double> figure, baseline;
        for (int round = 0; round < rounds(); ++round) {
            for (const bool isBare : {true, false}) {
                QQuickWindow *window = isBare ? bare.window.get() : app.window;
                QQuickItem *field = isBare ? bare.field : app.item(QStringLiteral("searchField"));
                window->requestActivate();
                field->setProperty("text", text);
                field->forceActiveFocus();
                field->setProperty("cursorPosition", text.size());
                runFor(200);
                QElapsedTimer clock;
                clock.start();
                for (int k = 0; k < keys; ++k) {
                    QTest::keyClick(window, Qt::Key_X);
                    QCoreApplication::processEvents();
                }
                untilFrameWhere(window, [] { return true; });
                (isBare ? baseline : figure).push_back(msSince(clock) / keys);
            }
        }
        bench::addPairs(state, "a keystroke at " + std::to_string(length) + " characters", "ms",
                        figure, baseline, "baseline: the same keystroke in the bare field");
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_KeystrokeAtLength)->Arg(400)->Arg(4000)->Arg(40000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    bench::report();
    QGuiApplication qapp(argc, argv);
    shell::registerPluginsWithoutShell();
    QTemporaryDir dir;
    platform::PreferenceStore::setFilePathForTesting(dir.filePath(QStringLiteral("preferences.ini")));
    platform::setDatabasesDirectoryOverride(dir.filePath(QStringLiteral("databases")));
    // No update check from a benchmark.
    platform::setOperatingSystemOverride(platform::OperatingSystem::Android);
    test::awaitTask(Settings::loadSettings());
    benchmark::Initialize(&argc, argv);
    bench::runBenchmarksOnReport();
    benchmark::Shutdown();
    bench::printTable(bench::report());
    return 0;
}
