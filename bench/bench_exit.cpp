// How long the shell program takes to end once it is told to quit (Ctrl+Q,
// a real X key event), against a bare Qt Quick window that quits the same
// way, measured in the same run, interleaved. The time is split by what the
// program could wait for at that moment:
//   idle        nothing in flight
//   preference  a changed preference not yet written (the list toggle, then
//               Ctrl+Q at once); the file must hold it afterwards
//   database    the database installation still running
//   network     a request whose host name lookup is still running (a slow
//               name server, 3 s a lookup, that knows no name); only in a
//               build that names the maker's server, for a default build
//               makes no request (skipped there)
//   lock        a search waiting for a lock that another program (this one)
//               holds on the index, with a changed preference not yet
//               written; the file must hold it afterwards
//   busy        after a search, with the program's cores busy: spin threads
//               of the benchmark's own, one per core, run from before the
//               search to the process's end (the once-a-run check of the
//               whole index then runs at idle priority, starved); the bare
//               window quits under the same load
// Each figure is the time from the key to the end of the process, and apart
// the part of it after the window went (closed or hidden; seen by asking
// the X server every few milliseconds) until the process ended.
//
//     xvfb-run -a -s "-screen 0 1280x800x24" bench/bench_exit

#include <benchmark/benchmark.h>

#include "program_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QShortcut>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRounds = 5;

using orbelin::bench::fileUnder;
using orbelin::bench::xdotool;

template<typename Pred>
bool waitUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

enum class Scenario { Bare, Idle, Preference, Database, Network, Lock, Busy };

// Threads that keep every core busy while they stand.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long long n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~BusyCores()
    {
        m_stop.store(true);
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct Quit {
    double total = -1;      // key to the process's end, ms
    double afterWindow = 0; // the window gone to the process's end, ms
};

// One launch and quit; total is negative when the run went wrong. busy:
// the cores are kept busy from before the search (or, for the bare
// window, before Ctrl+Q) to the end.
Quit quitOnce(Scenario scenario, QString *error, bool busy = false)
{
    QTemporaryDir home;
    QProcessEnvironment env = orbelin::bench::privateHome(home);
    if (scenario == Scenario::Network) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORBELIN_SLOW_RESOLVER));
        env.insert(QStringLiteral("SLOW_RESOLVER_MS"), QStringLiteral("3000"));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (scenario != Scenario::Lock && scenario != Scenario::Busy)
        program.setStandardOutputFile(QProcess::nullDevice());
    const bool bare = scenario == Scenario::Bare;
    if (bare)
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")});
    else
        program.start(QStringLiteral(ORBELIN_PROGRAM), {});
    if (!program.waitForStarted()) {
        *error = QStringLiteral("did not start");
        return {};
    }
    const QStringList findWindow{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(program.processId()), QStringLiteral("--name"),
                                 bare ? QStringLiteral("^Bare$") : QStringLiteral("^Orbelin$")};
    const QString window = xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--sync")} + findWindow.mid(1))
                               .section(QLatin1Char('\n'), 0, 0);
    const auto installed = [&] { return !fileUnder(home.path(), QStringLiteral("dbinfo.txt")).isEmpty(); };
    // What the program printed so far, for the lock's scenario.
    QByteArray printed;
    const auto printedSince = [&](qsizetype from, const char *text) {
        return waitUntil([&] {
            program.waitForReadyRead(5);
            printed += program.readAllStandardOutput();
            return printed.indexOf(text, from) >= 0;
        }, 15000);
    };
    sqlite3 *locker = nullptr;
    struct Release {
        sqlite3 *&db;
        ~Release() { sqlite3_close(db); }
    } release{locker};
    std::optional<BusyCores> load;
    switch (scenario) {
    case Scenario::Bare:
        QThread::msleep(300);
        break;
    case Scenario::Idle:
    case Scenario::Busy:
    case Scenario::Preference:
        waitUntil(installed, 60000);
        QThread::msleep(1500);
        break;
    case Scenario::Database:
        // The file is being written: the installation has begun, not ended.
        waitUntil([&] { return !fileUnder(home.path(), QStringLiteral("icon.db")).isEmpty() || installed(); }, 60000);
        break;
    case Scenario::Network:
        // The update check's lookup started with the main page and still
        // has more than a second to go.
        waitUntil(installed, 60000);
        QThread::msleep(800);
        break;
    case Scenario::Lock:
        waitUntil(installed, 60000);
        QThread::msleep(1500);
        break;
    }
    xdotool({QStringLiteral("windowfocus"), window});
    const auto typeText = [&](const char *text) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("500"),
                 QStringLiteral("87"), QStringLiteral("click"), QStringLiteral("1")});
        xdotool({QStringLiteral("key"), QStringLiteral("End")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QString::fromLatin1(text)});
    };
    if (busy)
        load.emplace();
    if (scenario == Scenario::Busy) {
        // The search's answer begins the once-a-run check of the index.
        typeText("ala");
        if (!printedSince(0, "ala found ")) {
            *error = QStringLiteral("the search never answered");
            return {};
        }
        QThread::msleep(200);
    }
    if (scenario == Scenario::Lock) {
        // A first search opens the index; then the lock, a preference
        // changed, and a search that waits for the lock.
        typeText("ala");
        if (!printedSince(0, "ala found ")) {
            *error = QStringLiteral("the first search never answered");
            return {};
        }
        sqlite3_open(qPrintable(fileUnder(home.path(), QStringLiteral("icon.db"))), &locker);
        sqlite3_busy_timeout(locker, 30000);
        if (sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            *error = QStringLiteral("the index could not be locked");
            return {};
        }
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("872"),
                 QStringLiteral("27"), QStringLiteral("click"), QStringLiteral("1")});
        const qsizetype before = printed.size();
        typeText("rm");
        if (!printedSince(before, "running query\n")) {
            *error = QStringLiteral("the search never began");
            return {};
        }
    }
    if (scenario == Scenario::Preference) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("872"),
                 QStringLiteral("27"), QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(30);
    }
    QElapsedTimer timer;
    timer.start();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    double gone = -1;
    bool ended = false;
    while (!(ended = program.waitForFinished(1)) && timer.elapsed() < 15000) {
        if (gone < 0 && xdotool(findWindow).isEmpty())
            gone = double(timer.nsecsElapsed()) / 1e6;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    load.reset();
    if (!ended) {
        program.kill();
        program.waitForFinished();
        *error = gone < 0 ? QStringLiteral("the window still showed 15 s after Ctrl+Q")
                          : QStringLiteral("still running 15 s after Ctrl+Q, its window gone");
        return {};
    }
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        *error = QStringLiteral("ended with status %1").arg(program.exitCode());
        return {};
    }
    if (scenario == Scenario::Preference || scenario == Scenario::Lock) {
        QFile prefs(fileUnder(home.path(), QStringLiteral("preferences.ini")));
        if (!prefs.open(QIODevice::ReadOnly) || !prefs.readAll().contains("kestrix.isListView=false")) {
            *error = QStringLiteral("the changed preference did not reach the disk");
            return {};
        }
    }
    return {ms, gone < 0 ? 0 : ms - gone};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_QuitAfterCtrlQ(benchmark::State &state, Scenario scenario, const char *name)
{
    if (scenario == Scenario::Network && std::strlen(ORBELIN_SERVER_HOST) == 0) {
        state.SkipWithError("this build names no server of the maker's: the program looks up no name");
        return;
    }
    for (auto _ : state) {
        std::vector<double> program, after, bare, bareAfter, ratio;
        for (int round = 0; round < kRounds; ++round) {
            QString error;
            const bool busy = scenario == Scenario::Busy;
            const Quit b = quitOnce(Scenario::Bare, &error, busy);
            const Quit p = b.total < 0 ? Quit{} : quitOnce(scenario, &error, busy);
            if (p.total < 0) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            bare.push_back(b.total);
            bareAfter.push_back(b.afterWindow);
            program.push_back(p.total);
            after.push_back(p.afterWindow);
            ratio.push_back(p.total / b.total);
        }
        state.SetIterationTime(median(program) / 1000);
        state.counters["program_ms"] = median(program);
        state.counters["after_window_ms"] = median(after);
        state.counters["bare_ms"] = median(bare);
        state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
        state.counters["ratio_med"] = median(ratio);
        state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
        std::printf("%-10s program %4.0f ms (min %4.0f, max %4.0f), after the window %3.0f ms (max %3.0f) | "
                    "bare window %4.0f ms, after it %3.0f ms | ratio min %.2f median %.2f max %.2f\n",
                    name, median(program), *std::min_element(program.begin(), program.end()),
                    *std::max_element(program.begin(), program.end()), median(after),
                    *std::max_element(after.begin(), after.end()), median(bare), median(bareAfter),
                    state.counters["ratio_min"].value, state.counters["ratio_med"].value,
                    state.counters["ratio_max"].value);
        std::fflush(stdout);
    }
}

BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, idle, Scenario::Idle, "idle")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, preference, Scenario::Preference, "preference")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, database, Scenario::Database, "database")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, network, Scenario::Network, "network")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, lock, Scenario::Lock, "lock")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuitAfterCtrlQ, busy, Scenario::Busy, "busy")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: a plain Qt Quick window that quits on Ctrl+Q and ends the
// way a Qt program ends by default.
int bareWindow(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setTitle(QStringLiteral("Bare"));
    window.resize(900, 700);
    QShortcut quit(QKeySequence(QStringLiteral("Ctrl+Q")), &window);
    quit.setContext(Qt::ApplicationShortcut);
    QObject::connect(&quit, &QShortcut::activated, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
