// A flood of keystrokes into the search field: random words typed at full
// speed (real X key events), the text growing well past the longest member
// name, to BENCH_FLOOD_LENGTH characters (400 by default), then selected
// whole and typed over, again and again to the end of the flood; against a
// bare Material text field in a window of the same size under the same
// flood, in the same run, in turns. Neither field stops at a length. (Much
// longer texts the bare field itself cannot keep up with at this speed: a
// text field lays its whole text out again at each key.)
// Per program:
//   peak memory   the process's peak resident memory (VmHWM) at the end
//   settled       from the last keystroke to the program's last line of
//                 output: the orbelin's last search answer ("<text> found
//                 <n>"), the bare field's last text change
//   SIGTERM       from the signal to the end of the process, right after
//                 the program has settled
//
//     xvfb-run -a -s "-screen 0 1280x800x24" bench/bench_flood
//
// BENCH_ROUNDS (default 2), BENCH_FLOOD_SECONDS (default 30) and
// BENCH_FLOOD_LENGTH set the rounds, the length of each flood and how long
// the text grows.

#include <benchmark/benchmark.h>

#include "program_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "side_by_side.h"

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

using orbelin::bench::fileUnder;
using orbelin::bench::xdotool;

// Runs the event loop until pred holds or the time is up.
template<typename Pred>
bool pumpUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Random lower-case words of two to nine letters, a blank after each.
QString randomWords(QRandomGenerator &random, int characters)
{
    QString text;
    while (text.size() < characters) {
        const int length = 2 + int(random.bounded(8));
        for (int i = 0; i < length; ++i)
            text.append(QChar(u'a' + char16_t(random.bounded(26))));
        text.append(u' ');
    }
    return text;
}

qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Flooded {
    double peakMiB = -1;
    double settledMs = 0;
    double sigtermMs = 0;
};

// One launch, flood and SIGTERM; peakMiB is negative when the run went wrong.
Flooded floodOnce(bool bare, int seconds, int length, quint32 seed, QString *error)
{
    QTemporaryDir home;
    QProcessEnvironment env = orbelin::bench::privateHome(home);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each line's arrival, as the program writes it.
    QElapsedTimer clock;
    clock.start();
    double lastLine = 0;
    QByteArray pending;
    QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] {
        pending += program.readAllStandardOutput();
        const qsizetype end = pending.lastIndexOf('\n');
        if (end < 0)
            return;
        for (const QByteArray &line : pending.left(end).split('\n')) {
            if (bare || line.contains(" found "))
                lastLine = double(clock.nsecsElapsed()) / 1e6;
        }
        pending.remove(0, end + 1);
    });
    if (bare)
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-field")});
    else
        program.start(QStringLiteral(ORBELIN_PROGRAM), {});
    if (!program.waitForStarted()) {
        *error = QStringLiteral("did not start");
        return {};
    }
    const QString window =
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(program.processId()), QStringLiteral("--name"),
                 bare ? QStringLiteral("^Bare field$") : QStringLiteral("^Orbelin$")})
            .section(QLatin1Char('\n'), 0, 0);
    if (window.isEmpty()) {
        *error = QStringLiteral("no window");
        return {};
    }
    if (!bare && !pumpUntil([&] { return !fileUnder(home.path(), QStringLiteral("dbinfo.txt")).isEmpty(); }, 60000)) {
        *error = QStringLiteral("the index was not installed");
        return {};
    }
    pumpUntil([] { return false; }, 1000); // the page settles
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    // Into the search field, which lies across the top of the page.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("450"),
             QStringLiteral("88"), QStringLiteral("click"), QStringLiteral("1")});

    QRandomGenerator random(seed);
    QElapsedTimer flood;
    flood.start();
    qsizetype typed = 0; // since the text was last selected whole
    while (flood.elapsed() < seconds * 1000) {
        if (typed >= length) {
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
            typed = 0;
        }
        const QString words = randomWords(random, std::min(400, length));
        typed += words.size();
        QProcess typing;
        typing.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), words});
        typing.waitForStarted();
        pumpUntil([&] { return typing.state() == QProcess::NotRunning; }, 60000);
    }
    const double lastKey = double(clock.nsecsElapsed()) / 1e6;
    // Settled: nothing more for three seconds.
    for (double seen = -1; seen != lastLine;) {
        seen = lastLine;
        pumpUntil([] { return false; }, 3000);
    }
    Flooded result;
    result.peakMiB = double(peakResidentKiB(program.processId())) / 1024.0;
    result.settledMs = std::max(0.0, lastLine - lastKey);
    QElapsedTimer term;
    term.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        *error = QStringLiteral("still running 30 s after SIGTERM");
        return {};
    }
    result.sigtermMs = double(term.nsecsElapsed()) / 1e6;
    return result;
}

void BM_KeystrokeFlood(benchmark::State &state)
{
    const int rounds = envInt("BENCH_ROUNDS", 2);
    const int seconds = envInt("BENCH_FLOOD_SECONDS", 30);
    const int length = envInt("BENCH_FLOOD_LENGTH", 400);
    for (auto _ : state) {
        std::vector<double> memory, bareMemory, settled, bareSettled, sigterm, bareSigterm;
        for (int round = 0; round < rounds; ++round) {
            QString error;
            const quint32 seed = 1000u + quint32(round);
            const Flooded b = floodOnce(true, seconds, length, seed, &error);
            const Flooded p = b.peakMiB < 0 ? Flooded{} : floodOnce(false, seconds, length, seed, &error);
            if (p.peakMiB < 0) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            bareMemory.push_back(b.peakMiB);
            memory.push_back(p.peakMiB);
            bareSettled.push_back(b.settledMs);
            settled.push_back(p.settledMs);
            bareSigterm.push_back(b.sigtermMs);
            sigterm.push_back(p.sigtermMs);
        }
        orbelin::bench::addPairs(state, "peak resident memory under the flood", "MiB", memory, bareMemory);
        orbelin::bench::addPairs(state, "SIGTERM to exit after the flood", "ms", sigterm, bareSigterm);
        orbelin::bench::addPairs(state, "last keystroke to the last answer", "ms", settled, bareSettled,
                                 "baseline: the bare field's last text change");
        state.SetIterationTime(1);
    }
}

BENCHMARK(BM_KeystrokeFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The baseline: a bare Material text field in a window of the program's
// size, printing the length of its text at each change; like the search
// field, it keeps every character.
int bareField(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The field's lines go to stdout, as the program's own do.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        std::printf("%s\n", qPrintable(message));
        std::fflush(stdout);
    });
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            title: "Bare field"
            width: 900; height: 700; visible: true
            TextField {
                x: 12; y: 68; width: 876; height: 40
                maximumLength: 2147483647
                focus: true
                onTextChanged: console.info(text.length)
            }
        }
    )");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-field") == 0)
        return bareField(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    orbelin::bench::printTable(stdout);
    benchmark::Shutdown();
    return 0;
}
