// What the results cost on screen, each figure beside a baseline taken in the
// same run, in turn, round after round:
//
// - a keystroke to the first frame that shows its results (a word of 41
//   results, and 500 results), in grid mode, against one plain frame of the
//   same window;
// - the first search after start, in a fresh process each round, where no
//   font has been read and no cell drawn before, against the same plain frame;
// - scrolling a grid of 500 results at icon size 50: frame intervals and late
//   frames, against the same grid drawn by the simplest delegate (one Text
//   item per cell, in the glyph's font);
// - resident memory after a 500-result search scrolled through, against a
//   bare Material window (separate processes, VmRSS from /proc);
// - CPU time while the help view shows and the window is not active;
// - for reference, the simplest grid (one Text item per cell) in a fresh bare
//   Material window: its first showing of the 500 results against a plain
//   frame, and its resident memory once scrolled, against the bare window;
// - the list, the app's default view, beside the grid: the same keystrokes
//   in the list against the grid and against a plain frame; a wheel notch to
//   the settled window in the list against the grid; scrolling the list
//   against the simplest list (one Text item per row); its first search
//   after start, its resident memory once scrolled and its CPU at rest as
//   the grid's are measured; and, under both renderers, the resident memory
//   after a search with the pointer moved over the results, and the CPU at
//   rest with the pointer over one, in the list against the grid;
// - as the user sees it: real key presses and wheel notches through the X
//   server (XTest), to the settled window, in the list and the grid against
//   the toolkit's bare grid of the same results under the same frame timing.
//
// Run it in a real window: xvfb-run -a -s "-screen 0 1280x800x24" with
// QT_QPA_PLATFORM=xcb. Frames are timed with QSG_RENDER_LOOP=basic, which it
// sets unless told otherwise.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QPropertyAnimation>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "async_helpers.h"
#include "db.h"
#include "font_registry.h"
#include "frame_pacing.h"
#include "item_lookup.h"
#include "model/settings.h"
#include "os_info.h"
#include "running_app.h"
#include "register_plugins.h"
#include "report_stream.h"
#include "process_probe.h"
#include "ui/controls/touch_ripple.h"
#include "side_by_side.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/controls/hover_tips.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_views.h"
#include "ui/search/search_page.h"
#include "x_input.h"

using namespace orbelin;
using bench::addAgainstZero;
using bench::addPairs;
using bench::percentile;
using bench::report;

using orbelin::bench::dumpSmaps;
using orbelin::bench::monotonicMs;
using orbelin::bench::processCpuMs;
using orbelin::bench::residentKiB;
using orbelin::bench::XInput;

namespace {

// Rounds of each in-process measure, and processes of each measure that
// needs a fresh one; BENCH_ROUNDS and BENCH_PROCESSES change them.
int rounds()
{
    return qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 10;
}
int processes()
{
    return qEnvironmentVariableIsSet("BENCH_PROCESSES") ? qEnvironmentVariableIntValue("BENCH_PROCESSES") : 5;
}

// The word of 41 results: typed up to its last letter, then that letter.
const QString kWord41 = QStringLiteral("alarm");
// 500 results: "a" shows nothing yet, "ar" fills the grid.
const QString kWord500 = QStringLiteral("ar");
constexpr int kMaxResults = 500;
// How long before the search's keystroke the first letter is typed, in the
// first search after start: a brisk typist's pace.
constexpr int kTypingGapMs = 120;
// A frame is late when it comes later than a 60 Hz display's next refresh
// after the one before, with a millisecond for the timer's jitter.
constexpr double kLateMs = 1000.0 / 60 + 1;
// Scrolling speed, in pixels per second.
constexpr double kScrollSpeed = 1200;
// How far the list of 500 results is scrolled and back, in pixels: at
// kScrollSpeed the whole of it would take most of a minute each way.
constexpr double kListScrollSpan = 3000;
// Places down the results area the pointer passes over, and the time it
// stays at each: a hand moving the mouse down the rows.
constexpr int kHoverPlaces = 12;
constexpr int kHoverMs = 250;
// A window has settled when it has swapped no frame for this long.
constexpr int kQuietMs = 150;

double nowMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A row's note with figures in it, formatted as printf formats them.
[[gnu::format(printf, 1, 2)]] std::string noteOf(const char *format, ...)
{
    char note[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(note, sizeof note, format, args);
    va_end(args);
    return note;
}

// Runs the event loop for a while.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The time from t0 to the first frame swapped after now at which pred held
// (the basic render loop swaps on this thread, so what pred sees is what the
// frame showed); -1 when none came in time.
template<typename Pred>
double firstFrameWhere(QQuickWindow *window, const QElapsedTimer &t0, Pred pred, int timeoutMs = 20000)
{
    QEventLoop loop;
    double at = -1;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (at < 0 && pred()) {
            at = nowMs(t0);
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return at;
}

// One plain frame of the window as it stands: asked for, drawn, swapped.
double plainFrameMs(QQuickWindow *window)
{
    QElapsedTimer t;
    t.start();
    std::vector<QMetaObject::Connection> cs;
    static const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    if (trace) {
        cs.push_back(QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { std::fprintf(stderr, "plain sync %.2f\n", nowMs(t)); }, Qt::DirectConnection));
        cs.push_back(QObject::connect(window, &QQuickWindow::afterRendering, window, [&] { std::fprintf(stderr, "plain rendered %.2f\n", nowMs(t)); }, Qt::DirectConnection));
        cs.push_back(QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { std::fprintf(stderr, "plain swapped %.2f\n", nowMs(t)); }, Qt::DirectConnection));
    }
    window->update();
    const double r = firstFrameWhere(window, t, [] { return true; }, 5000);
    for (auto &c : cs) QObject::disconnect(c);
    return r;
}

// Lets the window settle: no pending work, a frame or two drawn.
void settle(QQuickWindow *window)
{
    runFor(50);
    plainFrameMs(window);
    plainFrameMs(window);
}

// A place in view, as fractions of its width and height, in the window.
QPoint placeIn(QQuickItem *view, double x, double y)
{
    return view->mapToScene(QPointF(view->width() * x, view->height() * y)).toPoint();
}

// What the window draws with, for the report.
QString renderingOf(QQuickWindow *window)
{
    QString api;
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software:
        return QStringLiteral("software (Qt Quick's software renderer)");
    case QSGRendererInterface::OpenGL:
        api = QStringLiteral("OpenGL");
        break;
    default:
        return QStringLiteral("another graphics API");
    }
    QString renderer;
    const auto c = QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [&renderer] {
            if (QOpenGLContext *gl = QOpenGLContext::currentContext())
                renderer = QString::fromLatin1(
                    reinterpret_cast<const char *>(gl->functions()->glGetString(GL_RENDERER)));
        },
        Qt::DirectConnection);
    plainFrameMs(window);
    QObject::disconnect(c);
    return api + QStringLiteral(" on ") + renderer;
}

// Scrolls a view of window to its end, or span pixels down when that is
// nearer, and back at kScrollSpeed; the frames' intervals, in milliseconds.
std::vector<double> scrollThroughIn(QQuickWindow *window, QQuickItem *view, double span = qInf())
{
    const double top = view->property("originY").toDouble();
    const double end = top + std::min(span, view->property("contentHeight").toDouble() - view->height());
    std::vector<double> intervals;
    QElapsedTimer t;
    t.start();
    double last = -1;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, view, [&] {
        const double now = nowMs(t);
        if (last >= 0)
            intervals.push_back(now - last);
        last = now;
    });
    for (auto [from, to] : {std::pair{top, end}, std::pair{end, top}}) {
        QPropertyAnimation animation(view, "contentY");
        animation.setStartValue(from);
        animation.setEndValue(to);
        animation.setDuration(int(std::abs(to - from) / kScrollSpeed * 1000));
        QEventLoop loop;
        QObject::connect(&animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
        animation.start();
        loop.exec();
    }
    QObject::disconnect(c);
    return intervals;
}

// Shows every row of a view: steps it to its end and back half a page at a
// time, a frame drawn at each step.
void pageThroughIn(QQuickWindow *window, QQuickItem *view)
{
    const double top = view->property("originY").toDouble();
    // A list's content height grows as its rows are made.
    auto end = [&] { return std::max(top, top + view->property("contentHeight").toDouble() - view->height()); };
    const double step = std::max(1.0, view->height() / 2);
    auto showAt = [&](double y) {
        view->setProperty("contentY", y);
        plainFrameMs(window);
    };
    double y = top;
    while (y < end())
        showAt(y = std::min(y + step, end()));
    while (y > top)
        showAt(y = std::max(top, y - step));
}

// Every row or cell of a view shown on the way to its end and back: a grid
// scrolled at kScrollSpeed, a list of as many results (many times as long)
// a step at a time.
void scrollThroughAll(QQuickWindow *window, QQuickItem *view)
{
    if (view->inherits("QQuickListView"))
        pageThroughIn(window, view);
    else
        scrollThroughIn(window, view);
}

// The application, started as the host starts it, on its main page.
class Screen {
public:
    explicit Screen(const QString &home = {})
        : m_app(std::make_unique<test::RunningApp>(60000, home))
    {
        // Searches list up to 500 results, the largest limit on offer.
        Settings::setMaxSearchResults(kMaxResults);
        window()->requestActivate();
        if (!QTest::qWaitForWindowExposed(window()))
            qFatal("the window did not show");
        if (!QTest::qWaitForWindowActive(window(), 2000))
            std::fprintf(report(), "note: the window did not become active\n");
        settle(window());
    }

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *item(const char *name) const { return test::findItem(window()->contentItem(), QString::fromUtf8(name)); }
    SearchPageState *state() const
    {
        return qvariant_cast<SearchPageState *>(m_app->mainPage()->property("pageState"));
    }
    QQuickItem *field() const { return item("searchField"); }
    QQuickItem *grid() const { return item("resultGrid"); }
    QQuickItem *list() const { return item("resultList"); }
    // The list or the grid, as the page's mode has it.
    QQuickItem *view() const { return state()->isListView() ? list() : grid(); }

    // Grid mode at an icon size, as the toggle and the size chooser set them.
    void useGrid(int iconSize)
    {
        if (Settings::gridViewIconSize() != iconSize) {
            Settings::setGridViewIconSize(iconSize);
        }
        if (state()->isListView())
            state()->toggleViewMode();
    }
    // List mode, as the toggle sets it.
    void useList()
    {
        if (!state()->isListView())
            state()->toggleViewMode();
    }
    // The list, or the grid at an icon size.
    void useView(bool list, int iconSize)
    {
        if (list)
            useList();
        else
            useGrid(iconSize);
    }

    // The view on screen shows the answer for text, with its rows or cells
    // made; an expected count below zero takes any answer that is not empty.
    bool showsResults(const QString &text, int expected) const
    {
        const int count = state()->results()->count();
        if (state()->searchText() != text || (expected < 0 ? count == 0 : count != expected))
            return false;
        // The view's own count: its rows or its cells, but none while it
        // still stands emptied by the keystroke.
        QQuickItem *g = view();
        if (!g || !g->isVisible() || (g->property("count").toInt() > 0) != (count > 0))
            return false;
        if (count == 0)
            return true;
        auto *content = g->property("contentItem").value<QQuickItem *>();
        return content && !content->childItems().isEmpty();
    }

    // Puts text into the field as a paste would, and waits until it shows.
    void show(const QString &text, int expected)
    {
        field()->setProperty("text", text);
        if (!QTest::qWaitFor([&] { return showsResults(text, expected) || (text.isEmpty() && item("helpView")); }, 20000))
            qFatal("the page did not show \"%s\"", qPrintable(text));
        settle(window());
    }

    // Types one character into the focused field: the time from the key to
    // the first frame that shows the answer for the field's new text.
    double typeAndShow(QChar c, const QString &newText, int expected)
    {
        field()->forceActiveFocus();
        QElapsedTimer t;
        t.start();
        std::vector<QMetaObject::Connection> cs;
        static const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
        if (trace) {
            cs.push_back(QObject::connect(state()->results(), &SearchResultModel::countChanged, window(), [&] { std::fprintf(stderr, "changed %.2f count %d\n", nowMs(t), int(state()->results()->count())); }));
            cs.push_back(QObject::connect(window(), &QQuickWindow::beforeSynchronizing, window(), [&] { std::fprintf(stderr, "sync %.2f\n", nowMs(t)); }, Qt::DirectConnection));
            cs.push_back(QObject::connect(window(), &QQuickWindow::afterAnimating, window(), [&] { std::fprintf(stderr, "animated %.2f\n", nowMs(t)); }, Qt::DirectConnection));
            cs.push_back(QObject::connect(window(), &QQuickWindow::beforeFrameBegin, window(), [&] { std::fprintf(stderr, "framebegin %.2f\n", nowMs(t)); }, Qt::DirectConnection));
            cs.push_back(QObject::connect(window(), &QQuickWindow::beforeRendering, window(), [&] { std::fprintf(stderr, "render %.2f\n", nowMs(t)); }, Qt::DirectConnection));
            cs.push_back(QObject::connect(window(), &QQuickWindow::afterRendering, window(), [&] { std::fprintf(stderr, "rendered %.2f\n", nowMs(t)); }, Qt::DirectConnection));
            cs.push_back(QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&] { std::fprintf(stderr, "swapped %.2f\n", nowMs(t)); }, Qt::DirectConnection));
        }
        struct Spy : QObject {
            QElapsedTimer *t;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::UpdateRequest) std::fprintf(stderr, "update request %.2f\n", nowMs(*t));
                return false;
            }
        } spy;
        spy.t = &t;
        if (trace) window()->installEventFilter(&spy);
        QTest::keyClick(window(), c.toLatin1());
        if (trace) std::fprintf(stderr, "key handled %.2f\n", nowMs(t));
        const double r = firstFrameWhere(window(), t, [&] { return showsResults(newText, expected); });
        for (auto &c : cs) QObject::disconnect(c);
        window()->removeEventFilter(&spy);
        if (trace) std::fprintf(stderr, "-- %.2f\n", r);
        return r;
    }

    std::vector<double> scrollThrough(QQuickItem *view, double span = qInf())
    {
        return scrollThroughIn(window(), view, span);
    }

private:
    std::unique_ptr<test::RunningApp> m_app;
};

Screen &screen()
{
    static auto *s = new Screen;
    return *s;
}

// As many as the page shows: within the limit the page asks for.
int resultCount(const QString &text)
{
    return int(test::awaitTask(dbSearch(text, std::nullopt, Settings::maxSearchResults())).size());
}

// The 500 results shown afresh, the help view first: the view that shows them.
QQuickItem *showAfresh500(Screen &s)
{
    s.show(QString(), 0);
    s.show(kWord500, resultCount(kWord500));
    return s.view();
}

// ---------------------------------------------------------------------------
// Measures in this process.

// A word's last keystroke, typed after the rest of the word shows its results.
struct LastKey {
    explicit LastKey(const QString &w)
        : word(w)
        , prefix(w.left(w.size() - 1))
        , expected(resultCount(w))
        , before(prefix.size() >= 2 ? resultCount(prefix) : 0)
    {
    }

    // The time from the key to the first frame that shows the word's
    // results, in the view the page shows; -1 when they did not show.
    double time(Screen &s) const
    {
        s.show(prefix, before);
        const double ms = s.typeAndShow(word.back(), word, expected);
        if (ms >= 0)
            settle(s.window());
        return ms;
    }

    QString word;
    QString prefix;
    int expected;
    int before;
};

void keystrokeToResults(benchmark::State &state, const QString &word, const char *label)
{
    Screen &s = screen();
    s.useGrid(70);
    const LastKey key(word);
    std::vector<double> typed;
    std::vector<double> plain;
    for (auto _ : state) {
        const double ms = key.time(s);
        if (ms < 0) {
            state.SkipWithError("the results did not show");
            return;
        }
        typed.push_back(ms);
        plain.push_back(plainFrameMs(s.window()));
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["results"] = key.expected;
    addPairs(state, std::string("keystroke to results, grid, ") + label, "ms", typed, plain,
             "baseline: one plain frame of the same window showing those results");
}

void BM_KeystrokeToResults41(benchmark::State &state)
{
    keystrokeToResults(state, kWord41, "41 results");
}
BENCHMARK(BM_KeystrokeToResults41)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

void BM_KeystrokeToResults500(benchmark::State &state)
{
    keystrokeToResults(state, kWord500, "500 results");
}
BENCHMARK(BM_KeystrokeToResults500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

// The simplest grid that draws the same glyphs: one Text item per cell, in
// the font of the glyph's (package, family), centred at the same size.
const char *kPlainGridQml = R"(
import QtQuick
GridView {
    id: grid
    required property real glyphSize
    clip: true
    delegate: Text {
        required property var modelData
        width: grid.cellWidth
        height: grid.cellHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: modelData.family
        font.pixelSize: grid.glyphSize
        text: modelData.text
    }
}
)";
// The simplest list that draws the same glyphs: one Text item per row, in
// the glyph's font at the size the list's rows draw it, each row as high as
// theirs (cellHeight, as a view file names it; cellWidth is the width).
const char *kPlainListQml = R"(
import QtQuick
ListView {
    id: list
    required property real glyphSize
    property real cellWidth
    property real cellHeight
    clip: true
    delegate: Text {
        required property var modelData
        width: list.width
        height: list.cellHeight
        verticalAlignment: Text.AlignVCenter
        font.family: modelData.family
        font.pixelSize: list.glyphSize
        text: modelData.text
    }
}
)";
// The simplest view a view file asks for: the list, or the grid.
const char *plainViewQml(const QJsonObject &file)
{
    return file[QStringLiteral("list")].toBool() ? kPlainListQml : kPlainGridQml;
}

// The icon fonts as the font database knows them, by "package/family": the
// build's copies of them, each under a family name of its own, since the
// font database tells fonts apart by family alone.
QVariantMap registeredFamilies()
{
    static QVariantMap families = [] {
        QVariantMap map;
        const QString dir = QStringLiteral(ORBELIN_BENCH_FONT_DIR);
        QFile index(dir + QStringLiteral("/families.tsv"));
        if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("no %s: build the target bench_screen_fonts", qPrintable(index.fileName()));
        for (const QByteArray &line : index.readAll().split('\n')) {
            const QList<QByteArray> cols = line.split('\t');
            if (cols.size() != 4)
                continue;
            const int id = QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + QString::fromUtf8(cols[2]));
            if (QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(cols[3])))
                map.insert(QString::fromUtf8(cols[0] + '/' + cols[1]), QString::fromUtf8(cols[3]));
        }
        return map;
    }();
    return families;
}

// The plain grid's cells: each result's glyph as a text in its font's
// family; an icon the catalogue lacks draws nothing, as in the real grid.
QVariantList plainCells(const QList<SearchResult> &results)
{
    const QVariantMap families = registeredFamilies();
    QVariantList cells;
    for (const SearchResult &r : results) {
        const QVariantMap glyph = glyphValue(r.key()).toMap();
        const QVariant package = glyph.value(QStringLiteral("fontPackage"));
        const QString font = (package.isNull() ? QString() : package.toString()) + QLatin1Char('/')
                           + glyph.value(QStringLiteral("fontFamily")).toString();
        const char32_t codePoint = glyph.value(QStringLiteral("codePoint")).toUInt();
        cells.append(QVariantMap{
            {QStringLiteral("family"), families.value(font).toString()},
            {QStringLiteral("text"), glyph.isEmpty() ? QString() : QString::fromUcs4(&codePoint, 1)}});
    }
    return cells;
}

// Where the view files of this run go: a folder of its own.
QString viewFilePath(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// The simplest view of the results that view shows, for a child process
// that shows it in a bare window: the window's, the field's and the view's
// geometry and each cell's family and text; the view's metrics are the
// caller's to add.
QJsonObject viewFileOf(Screen &s, QQuickItem *view)
{
    const QPointF at = view->mapToScene(QPointF(0, 0));
    QQuickItem *field = s.field();
    const QPointF fieldAt = field->mapToScene(QPointF(0, 0));
    return QJsonObject{
        {QStringLiteral("fieldX"), fieldAt.x()},
        {QStringLiteral("fieldY"), fieldAt.y()},
        {QStringLiteral("fieldWidth"), field->width()},
        {QStringLiteral("fieldHeight"), field->height()},
        {QStringLiteral("windowWidth"), s.window()->width()},
        {QStringLiteral("windowHeight"), s.window()->height()},
        {QStringLiteral("x"), at.x()},
        {QStringLiteral("y"), at.y()},
        {QStringLiteral("width"), view->width()},
        {QStringLiteral("height"), view->height()},
        {QStringLiteral("cells"), QJsonArray::fromVariantList(plainCells(s.state()->results()->results()))}};
}

// Writes a view file at path; the path.
QString writeViewFile(const QString &path, const QJsonObject &file)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(file).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The simplest grid of the 500 results at an icon size, written for a child
// process that shows it in a bare window: the file's path, for the child's
// --grid= argument.
QString simplestGridFile(int iconSize)
{
    const QString path = viewFilePath(QStringLiteral("grid-%1.json").arg(iconSize));
    if (QFile::exists(path))
        return path;
    Screen &s = screen();
    s.useGrid(iconSize);
    s.show(QString(), 0);
    s.show(kWord500, resultCount(kWord500));
    QQuickItem *grid = s.grid();
    QJsonObject file = viewFileOf(s, grid);
    file.insert(QStringLiteral("cellWidth"), grid->property("cellWidth").toDouble());
    file.insert(QStringLiteral("cellHeight"), grid->property("cellHeight").toDouble());
    file.insert(QStringLiteral("glyphSize"), gridMetrics(grid->width(), iconSize).glyphSize);
    return writeViewFile(path, file);
}

// The list's rows as its first row has them: its height and its glyph's size.
struct RowMetrics {
    double height = 0;
    double glyphSize = 0;
};
RowMetrics rowMetricsOf(QQuickItem *list)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
    QQuickItem *glyph = row ? test::findItem(row, QStringLiteral("rowGlyph")) : nullptr;
    if (!glyph)
        qFatal("the list shows no row with a glyph");
    return {row->height(), glyph->property("size").toDouble()};
}

// The simplest list of the 500 results, as simplestGridFile writes the grid.
QString simplestListFile()
{
    const QString path = viewFilePath(QStringLiteral("list.json"));
    if (QFile::exists(path))
        return path;
    Screen &s = screen();
    s.useList();
    QQuickItem *list = showAfresh500(s);
    const RowMetrics rows = rowMetricsOf(list);
    QJsonObject file = viewFileOf(s, list);
    file.insert(QStringLiteral("list"), true);
    file.insert(QStringLiteral("cellWidth"), list->width());
    file.insert(QStringLiteral("cellHeight"), rows.height);
    file.insert(QStringLiteral("glyphSize"), rows.glyphSize);
    return writeViewFile(path, file);
}

struct FrameFigures {
    double p50 = 0;
    double p95 = 0;
    double latePercent = 0;
};

FrameFigures figuresOf(const std::vector<double> &intervals)
{
    FrameFigures f;
    f.p50 = percentile(intervals, 0.5);
    f.p95 = percentile(intervals, 0.95);
    std::size_t late = 0;
    for (double v : intervals)
        late += v > kLateMs ? 1 : 0;
    f.latePercent = intervals.empty() ? 0 : 100.0 * double(late) / double(intervals.size());
    return f;
}

// The simplest view of the same results, made from qml with properties in
// view's engine, lying exactly over view and hidden; none, with the
// benchmark marked failed, when it did not build.
std::unique_ptr<QObject> plainViewOver(benchmark::State &state, QQuickItem *view, const char *qml,
                                       const QVariantMap &properties)
{
    QQmlComponent component(qmlEngine(view));
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto *plain = qobject_cast<QQuickItem *>(object.get());
    if (!plain) {
        state.SkipWithError(qPrintable(component.errorString()));
        return nullptr;
    }
    plain->setParentItem(view->parentItem());
    plain->setPosition(view->position());
    plain->setSize(view->size());
    plain->setVisible(false);
    return object;
}

// Scrolls view and plain, which lies over it, in turn (to their end, or span
// pixels down, and back), each taking the other's place while it runs: rows
// of their frame intervals and late frames, named after what.
void scrollBesidePlain(benchmark::State &state, Screen &s, QQuickItem *view, QQuickItem *plain,
                       const std::string &what, const char *baseline, double span = qInf())
{
    // Scrolls one of the two, the other hidden.
    auto scroll = [&](QQuickItem *shown, QQuickItem *hidden) {
        hidden->setVisible(false);
        shown->setVisible(true);
        settle(s.window());
        // BENCH_SHOT=<file.png>: a picture of the plain view, to see that it
        // draws every glyph.
        if (shown == plain && qEnvironmentVariableIsSet("BENCH_SHOT"))
            s.window()->grabWindow().save(qEnvironmentVariable("BENCH_SHOT"));
        return figuresOf(s.scrollThrough(shown, span));
    };
    std::vector<double> p50, p95, late, baseP50, baseP95, baseLate;
    bool realFirst = true;
    for (auto _ : state) {
        // Each round takes the two in the other order than the round before.
        FrameFigures real;
        FrameFigures simple;
        if (realFirst) {
            real = scroll(view, plain);
            simple = scroll(plain, view);
        } else {
            simple = scroll(plain, view);
            real = scroll(view, plain);
        }
        realFirst = !realFirst;
        p50.push_back(real.p50);
        p95.push_back(real.p95);
        late.push_back(real.latePercent);
        baseP50.push_back(simple.p50);
        baseP95.push_back(simple.p95);
        baseLate.push_back(simple.latePercent);
        state.SetIterationTime(real.p95 / 1e3);
    }
    plain->setVisible(false);
    view->setVisible(true);
    addPairs(state, what + ": frame interval p50", "ms", p50, baseP50, baseline);
    addPairs(state, what + ": frame interval p95", "ms", p95, baseP95);
    char note[96];
    std::snprintf(note, sizeof note, "late: more than %.1f ms after the frame before", kLateMs);
    addPairs(state, what + ": late frames", "%", late, baseLate, note);
}

void BM_ScrollGrid500(benchmark::State &state)
{
    Screen &s = screen();
    s.useGrid(50);
    s.show(QString(), 0);
    s.show(kWord500, resultCount(kWord500));
    QQuickItem *grid = s.grid();

    // The baseline lies exactly over the grid and takes its place while it runs.
    const GridMetrics metrics = gridMetrics(grid->width(), 50);
    const std::unique_ptr<QObject> plain = plainViewOver(
        state, grid, kPlainGridQml,
        {{QStringLiteral("model"), plainCells(s.state()->results()->results())},
         {QStringLiteral("glyphSize"), metrics.glyphSize},
         {QStringLiteral("cellWidth"), grid->property("cellWidth")},
         {QStringLiteral("cellHeight"), grid->property("cellHeight")}});
    if (!plain)
        return;
    scrollBesidePlain(state, s, grid, qobject_cast<QQuickItem *>(plain.get()), "scroll 500-result grid at 50",
                      "baseline: the same grid, one Text item per cell in the glyph's font");
}
BENCHMARK(BM_ScrollGrid500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

// ---------------------------------------------------------------------------
// The list beside the grid, in this process.

// The same keystroke in the list and in the grid at 70, in turn in the same
// window, the order turned every round; the list's beside a plain frame too.
void keystrokeListAndGrid(benchmark::State &state, const QString &word, const char *label)
{
    Screen &s = screen();
    const LastKey key(word);
    std::vector<double> list, grid, plain;
    bool listFirst = true;
    for (auto _ : state) {
        for (const bool inList : {listFirst, !listFirst}) {
            s.useView(inList, 70);
            const double ms = key.time(s);
            if (ms < 0) {
                state.SkipWithError("the results did not show");
                return;
            }
            (inList ? list : grid).push_back(ms);
            if (inList)
                plain.push_back(plainFrameMs(s.window()));
        }
        listFirst = !listFirst;
        state.SetIterationTime(list.back() / 1e3);
    }
    state.counters["results"] = key.expected;
    addPairs(state, std::string("keystroke to results, list, ") + label, "ms", list, plain,
             "baseline: one plain frame of the same window showing those results");
    addPairs(state, std::string("keystroke to results, list vs grid, ") + label, "ms", list, grid,
             "baseline: the same keystroke in the grid at 70, in turn in the same window");
}

BENCHMARK_CAPTURE(keystrokeListAndGrid, 41, kWord41, "41 results")
    ->Name("BM_KeystrokeToResultsList/41")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(rounds());
BENCHMARK_CAPTURE(keystrokeListAndGrid, 500, kWord500, "500 results")
    ->Name("BM_KeystrokeToResultsList/500")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(rounds());

void BM_ScrollList500(benchmark::State &state)
{
    Screen &s = screen();
    s.useList();
    QQuickItem *list = showAfresh500(s);

    // The baseline lies exactly over the list and takes its place while it runs.
    const RowMetrics rows = rowMetricsOf(list);
    const std::unique_ptr<QObject> plain = plainViewOver(
        state, list, kPlainListQml,
        {{QStringLiteral("model"), plainCells(s.state()->results()->results())},
         {QStringLiteral("glyphSize"), rows.glyphSize},
         {QStringLiteral("cellHeight"), rows.height}});
    if (!plain)
        return;
    const std::string note = noteOf("%.0f px down and back; baseline: the same list, one Text item per row in the "
                                    "glyph's font, rows as high as the list's",
                                    kListScrollSpan);
    scrollBesidePlain(state, s, list, qobject_cast<QQuickItem *>(plain.get()), "scroll 500-result list",
                      note.c_str(), kListScrollSpan);
}
BENCHMARK(BM_ScrollList500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

// Turns the event loop until the window has swapped no frame for quietMs:
// the time from t0 to the last frame before that quiet; -1 when none came,
// or frames still came after timeoutMs.
double lastFrameBeforeQuiet(QQuickWindow *window, const QElapsedTimer &t0, int quietMs = kQuietMs,
                            int timeoutMs = 10000)
{
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(quietMs);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    double last = -1;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        last = nowMs(t0);
        quiet.start();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    quiet.start();
    loop.exec();
    QObject::disconnect(c);
    return quiet.isActive() ? -1 : last;
}

// One wheel notch down over the view the page shows, the window settled
// with the pointer over the view, 10 px above the lower edge of the result
// in its middle, so that the notch brings the next result under it: the
// time from the wheel's event to the last frame before the window settled
// again; -1 when the view did not move by one step.
// The view back at its start, and a place in its middle 10 px above the
// lower edge of the row there, where a notch's move is seen at once.
std::optional<QPoint> placeAboveARowsEdge(QQuickItem *view)
{
    view->setProperty("contentY", view->property("originY"));
    QPoint at = placeIn(view, 0.5, 0.5);
    const QPointF inContent = view->mapFromScene(at) + QPointF(view->property("contentX").toDouble(),
                                                               view->property("contentY").toDouble());
    QQuickItem *under = nullptr;
    QMetaObject::invokeMethod(view, "itemAt", Q_RETURN_ARG(QQuickItem *, under), Q_ARG(qreal, inContent.x()),
                              Q_ARG(qreal, inContent.y()));
    if (!under)
        return std::nullopt;
    at.setY(under->mapToScene(QPointF(0, under->height() - 10)).toPoint().y());
    return at;
}

double wheelNotchToSettled(Screen &s)
{
    QQuickItem *view = s.view();
    const std::optional<QPoint> place = placeAboveARowsEdge(view);
    if (!place)
        return -1;
    QPoint at = *place;
    // A move to the place itself, for a view just made under a pointer
    // that stood there before.
    QTest::mouseMove(s.window(), at + QPoint(0, -1));
    QTest::mouseMove(s.window(), at);
    QElapsedTimer t;
    t.start();
    lastFrameBeforeQuiet(s.window(), t);
    const double from = view->property("contentY").toDouble();
    QWheelEvent wheel(at, s.window()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    t.restart();
    QGuiApplication::sendEvent(s.window(), &wheel);
    const double ms = lastFrameBeforeQuiet(s.window(), t);
    const double moved = view->property("contentY").toDouble() - from;
    return std::abs(moved - ResultViewBehavior::wheelStep()) < 0.5 ? ms : -1;
}

void BM_WheelNotchList(benchmark::State &state)
{
    Screen &s = screen();
    const int expected = resultCount(kWord500);
    std::vector<double> list, grid, listPlain, gridPlain, listFaded, gridFaded;
    bool listFirst = true;
    bool fadedFirst = false;
    for (auto _ : state) {
        for (const bool inList : {listFirst, !listFirst}) {
            s.useView(inList, 70);
            // In turn: the hover following the moved rows at once, and
            // fading as a pointer's move does (the baseline).
            for (const bool faded : {fadedFirst, !fadedFirst}) {
                TouchRipple::setMovedContentAtOnce(!faded);
                s.show(kWord500, expected);
                // No caret blinking in the field, whose frames would break the quiet.
                s.field()->setFocus(false);
                const double ms = wheelNotchToSettled(s);
                if (ms < 0) {
                    TouchRipple::setMovedContentAtOnce(true);
                    state.SkipWithError("a wheel notch did not scroll the view by one step and settle");
                    return;
                }
                if (faded)
                    (inList ? listFaded : gridFaded).push_back(ms);
                else
                    (inList ? list : grid).push_back(ms);
            }
            (inList ? listPlain : gridPlain).push_back(plainFrameMs(s.window()));
            fadedFirst = !fadedFirst;
        }
        listFirst = !listFirst;
        state.SetIterationTime(list.back() / 1e3);
    }
    TouchRipple::setMovedContentAtOnce(true);
    // The pointer leaves the window, for what runs after.
    QEvent leave(QEvent::Leave);
    QGuiApplication::sendEvent(s.window(), &leave);
    addPairs(state, "wheel notch to settled, list vs grid, 500 results", "ms", list, grid,
             noteOf("one notch, the pointer over the view: to the last frame before %d ms without one; "
                    "baseline: the same in the grid at 70, in turn in the same window",
                    kQuietMs));
    addPairs(state, "(reference) wheel notch to settled, list, hover at once vs faded", "ms", list, listFaded,
             "baseline: the hover tint fading under the still pointer, in turn in the same window");
    addPairs(state, "(reference) wheel notch to settled, grid at 70, hover at once vs faded", "ms", grid, gridFaded,
             "baseline: the hover tint fading under the still pointer, in turn in the same window");
    addPairs(state, "(reference) wheel notch to settled, list", "ms", list, listPlain,
             "baseline: one plain frame of the same window");
    addPairs(state, "(reference) wheel notch to settled, grid at 70", "ms", grid, gridPlain,
             "baseline: one plain frame of the same window");
}
BENCHMARK(BM_WheelNotchList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

// ---------------------------------------------------------------------------
// As the user sees it: real key presses and wheel notches through the X
// server (XTest), each timed to the settled window, the last frame before
// kQuietMs without one. The app's list and grid at 70 beside the toolkit's
// own bare grid of the same results in a window of the same size in this
// process, under the same frame timing (the update delay this process
// leaves the windows), round after round in turn, the order turned.

// The bare grid: a Material text field over a GridView of one Text per
// cell, its model the answer of the field's text, looked up in answers
// (made ahead), set in the same pass as the text.
const char *kBareGridQml = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    id: window
    required property var answers
    required property real cellSide
    required property real glyphSize
    title: "bare grid"
    TextField {
        id: field
        objectName: "bareField"
        x: 16
        y: 8
        width: window.width - 32
        focus: true
    }
    GridView {
        objectName: "bareGrid"
        x: 0
        y: field.y + field.height + 12
        width: window.width
        height: window.height - y
        cellWidth: window.cellSide
        cellHeight: window.cellSide
        clip: true
        model: window.answers[field.text] ?? []
        delegate: Text {
            required property var modelData
            width: window.cellSide
            height: window.cellSide
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: modelData.family
            font.pixelSize: window.glyphSize
            text: modelData.text
        }
    }
}
)";

// One keystroke as these rows take it: the text before it and the letter.
struct SeenKey {
    const char *name;
    QString prefix;
    char key;
    QString word() const { return prefix + QLatin1Char(key); }
};
const SeenKey kSeenKeys[] = {
    {"narrow word (\"alar\"+\"m\")", QStringLiteral("alar"), 'm'},
    {"broad word (\"arro\"+\"w\")", QStringLiteral("arro"), 'w'},
    {"first search of a broad prefix (\"a\"+\"r\")", QStringLiteral("a"), 'r'},
};

// Makes window the one on top with the keyboard, and lets it settle.
void bringForward(QQuickWindow *window)
{
    window->raise();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 2000))
        std::fprintf(report(), "note: %s did not become active\n", qPrintable(window->title()));
    settle(window);
}

class BareGrid {
public:
    BareGrid(Screen &s, const std::vector<QString> &words)
    {
        s.useGrid(70);
        s.show(kWord500, resultCount(kWord500));
        QQuickItem *grid = s.grid();
        QVariantMap answers;
        for (const QString &w : words)
            if (w.size() >= 2)
                answers.insert(w, plainCells(test::awaitTask(dbSearch(w, std::nullopt, kMaxResults))));
        QQmlComponent component(&m_engine);
        component.setData(kBareGridQml, QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("answers"), answers},
             {QStringLiteral("cellSide"), grid->property("cellWidth").toDouble()},
             {QStringLiteral("glyphSize"), gridMetrics(grid->width(), 70).glyphSize}})));
        if (!m_window)
            qFatal("the bare grid did not load: %s", qPrintable(component.errorString()));
        m_window->setGeometry(s.window()->geometry());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("the bare grid did not show");
    }

    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *field() const { return test::findItem(m_window->contentItem(), QStringLiteral("bareField")); }
    QQuickItem *grid() const { return test::findItem(m_window->contentItem(), QStringLiteral("bareGrid")); }
    int count() const { return grid()->property("count").toInt(); }
    void show(const QString &text)
    {
        field()->setProperty("text", text);
        field()->forceActiveFocus();
        settle(window());
    }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The pointer over the middle of the field's right half, out of the
// results' way, where it rests while keys are typed.
void restPointerOn(XInput &x, QQuickWindow *window, QQuickItem *field)
{
    const QPoint at = window->mapToGlobal(field->mapToScene(QPointF(field->width() * 0.75, field->height() / 2)).toPoint());
    x.movePointer(at.x(), at.y());
}

// Prints what happens in window from now on, in ms from t: the events and
// the stages of each frame; for one keystroke of BENCH_TRACE.
class FrameTrace {
public:
    FrameTrace(QQuickWindow *window, const QElapsedTimer &t, QAbstractItemModel *model)
        : m_window(window)
        , m_t(t)
    {
        if (!qEnvironmentVariableIsSet("BENCH_TRACE"))
            return;
        auto at = [this](const char *what) {
            return [this, what] { std::fprintf(report(), "  %7.2f  %s\n", nowMs(m_t), what); };
        };
        m_cs.push_back(QObject::connect(window, &QQuickWindow::afterAnimating, window, at("frame: animations advanced, polish next"), Qt::DirectConnection));
        m_cs.push_back(QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, at("frame: polished, sync"), Qt::DirectConnection));
        m_cs.push_back(QObject::connect(window, &QQuickWindow::beforeRendering, window, at("frame: synced, render"), Qt::DirectConnection));
        m_cs.push_back(QObject::connect(window, &QQuickWindow::afterRendering, window, at("frame: rendered"), Qt::DirectConnection));
        m_cs.push_back(QObject::connect(window, &QQuickWindow::frameSwapped, window, at("frame: on screen"), Qt::DirectConnection));
        if (model) {
            m_cs.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, at("model: rows removed"), Qt::DirectConnection));
            m_cs.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, window, at("model: rows inserted"), Qt::DirectConnection));
            m_cs.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, window, at("model: reset"), Qt::DirectConnection));
        }
        m_filter.trace = this;
        window->installEventFilter(&m_filter);
    }
    ~FrameTrace()
    {
        for (auto &c : m_cs)
            QObject::disconnect(c);
        m_window->removeEventFilter(&m_filter);
    }
    void line(const char *what) const
    {
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(report(), "  %7.2f  %s\n", nowMs(m_t), what);
    }

private:
    struct Filter : QObject {
        FrameTrace *trace = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                trace->line("event: key press delivered");
            else if (e->type() == QEvent::KeyRelease)
                trace->line("event: key release delivered");
            else if (e->type() == QEvent::Wheel)
                trace->line("event: wheel delivered");
            else if (e->type() == QEvent::UpdateRequest)
                trace->line("event: update request, a frame begins");
            return false;
        }
    } m_filter;
    QQuickWindow *m_window;
    const QElapsedTimer &m_t;
    std::vector<QMetaObject::Connection> m_cs;
};

// Lets window draw what it still has to, until it has been quiet.
void waitUntilQuiet(QQuickWindow *window)
{
    QElapsedTimer t;
    t.start();
    lastFrameBeforeQuiet(window, t);
}

// A real key press in window: the time to the settled window, or -1.
double keyToSettled(XInput &x, QQuickWindow *window, char key, QAbstractItemModel *model, const char *what)
{
    QElapsedTimer t;
    t.start();
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        std::fprintf(report(), "%s, key '%c' sent at 0\n", what, key);
    FrameTrace trace(window, t, model);
    x.typeKey(key);
    const double ms = lastFrameBeforeQuiet(window, t);
    trace.line("settled");
    return ms;
}

// One wheel notch down over the app's view, as wheelNotchToSettled sends
// it, but through the X server: the time to the settled window, or -1 when
// the view did not move by one step.
double realWheelNotch(XInput &x, Screen &s)
{
    QQuickItem *view = s.view();
    const std::optional<QPoint> place = placeAboveARowsEdge(view);
    if (!place)
        return -1;
    QPoint at = *place;
    const QPoint global = s.window()->mapToGlobal(at);
    x.movePointer(global.x(), global.y() - 1);
    x.movePointer(global.x(), global.y());
    QElapsedTimer t;
    t.start();
    lastFrameBeforeQuiet(s.window(), t);
    const double from = view->property("contentY").toDouble();
    t.restart();
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        std::fprintf(report(), "wheel notch in the %s, sent at 0\n", s.state()->isListView() ? "list" : "grid");
    FrameTrace trace(s.window(), t, nullptr);
    x.wheelNotch(true);
    const double ms = lastFrameBeforeQuiet(s.window(), t);
    trace.line("settled");
    const double moved = view->property("contentY").toDouble() - from;
    return std::abs(moved - ResultViewBehavior::wheelStep()) < 0.5 ? ms : -1;
}

void BM_SeenOnScreen(benchmark::State &state)
{
    XInput x;
    if (!x.isValid()) {
        state.SkipWithError("no X display with XTest");
        return;
    }
    Screen &s = screen();
    std::vector<QString> words;
    std::vector<int> expected;
    for (const SeenKey &k : kSeenKeys) {
        words.push_back(k.prefix);
        words.push_back(k.word());
        expected.push_back(resultCount(k.word()));
    }
    BareGrid bare(s, words);
    const int wheelResults = resultCount(kWord500);

    constexpr int kKeys = int(std::size(kSeenKeys));
    // [view][key]: 0 list, 1 grid, 2 bare grid.
    std::vector<double> keys[3][kKeys];
    std::vector<double> wheel[2];
    const char *viewNames[3] = {"list", "grid", "bare grid"};
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int v = (first + turn) % 3;
            QQuickWindow *window = v == 2 ? bare.window() : s.window();
            if (v < 2)
                s.useView(v == 0, 70);
            bringForward(window);
            for (int k = 0; k < kKeys; ++k) {
                const SeenKey &key = kSeenKeys[k];
                double ms;
                bool shown;
                const std::string what = std::string(viewNames[v]) + ", " + key.name;
                if (v == 2) {
                    bare.show(key.prefix);
                    restPointerOn(x, window, bare.field());
                    waitUntilQuiet(window);
                    ms = keyToSettled(x, window, key.key, nullptr, what.c_str());
                    shown = bare.field()->property("text").toString() == key.word() && bare.count() == expected[k];
                } else {
                    s.show(key.prefix, key.prefix.size() >= 2 ? resultCount(key.prefix) : 0);
                    s.field()->forceActiveFocus();
                    restPointerOn(x, window, s.field());
                    waitUntilQuiet(window);
                    ms = keyToSettled(x, window, key.key, s.state()->results(), what.c_str());
                    shown = s.showsResults(key.word(), expected[k]);
                }
                if (ms < 0 || !shown) {
                    state.SkipWithError(("the answer to a key did not settle on screen: " + what).c_str());
                    return;
                }
                keys[v][k].push_back(ms);
            }
            if (v < 2) {
                s.show(kWord500, wheelResults);
                // No caret blinking in the field, whose frames would break the quiet.
                s.field()->setFocus(false);
                const double ms = realWheelNotch(x, s);
                if (ms < 0) {
                    state.SkipWithError("a wheel notch did not scroll the view by one step and settle");
                    return;
                }
                wheel[v].push_back(ms);
            }
        }
        first = (first + 1) % 3;
        state.SetIterationTime(keys[0][0].back() / 1e3);
    }
    // The pointer leaves the results, for what runs after.
    restPointerOn(x, s.window(), s.field());
    bringForward(s.window());

    const std::string floor = noteOf("real X input; to the last frame before %d ms without one; baseline: the "
                                     "toolkit's bare grid (a text field over a GridView of one Text per cell) of "
                                     "the same results, the same window size and frame timing, in turn",
                                     kQuietMs);
    for (int k = 0; k < kKeys; ++k)
        for (int v = 0; v < 2; ++v)
            addPairs(state, std::string("seen: key to settled, ") + kSeenKeys[k].name + ", " + viewNames[v]
                                + " vs bare grid",
                     "ms", keys[v][k], keys[2][k], floor);
    for (int v = 0; v < 2; ++v)
        addPairs(state, std::string("seen: wheel notch to settled, ") + viewNames[v] + " vs bare grid's narrow key",
                 "ms", wheel[v], keys[2][0],
                 "one notch over the view, 500 results; baseline: the bare grid's narrow keystroke (its own "
                 "wheel flicks and does not settle), in turn");
}
BENCHMARK(BM_SeenOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds());

// ---------------------------------------------------------------------------
// Measures that need a process of their own: this program, started again
// with --child=<role>, prints "@result <name> <value>" lines.

// Set for the next children: the renderer they draw with (the environment
// variable and its value), empty for the machine's own choice.
std::pair<QString, QString> &childRenderer()
{
    static std::pair<QString, QString> renderer;
    return renderer;
}

// A home of its own for a probe program: HOME and the XDG folders under it.
void usePrivateHome(QProcessEnvironment &env, const QString &home)
{
    const QDir dir(home);
    for (const char *sub : {".config", ".local/share", ".local/state", ".cache", "runtime"})
        dir.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral(".local/state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
}

// Set when main() chose the basic render loop for this process, not the
// environment it was started in.
bool &renderLoopChosenHere()
{
    static bool chosen = false;
    return chosen;
}

// ownRenderer: the program draws as this process was told to (a child's
// own probes), instead of with childRenderer().
std::map<std::string, double> runProgram(const QString &program, const QStringList &arguments,
                                         const QString &home = {}, bool ownRenderer = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty())
        usePrivateHome(env, home);
    if (ownRenderer) {
        if (renderLoopChosenHere())
            env.remove(QStringLiteral("QSG_RENDER_LOOP"));
    } else {
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    }
    if (!ownRenderer && !childRenderer().first.isEmpty()) {
        env.insert(childRenderer().first, childRenderer().second);
        // Idle and start are measured with the render loop Qt picks.
        env.remove(QStringLiteral("QSG_RENDER_LOOP"));
    }
    // The child's start is timed from here: its process, libraries and all.
    env.insert(QStringLiteral("BENCH_STARTED_MS"), QString::number(monotonicMs(), 'f', 3));
    child.setProcessEnvironment(env);
    child.start(program, arguments);
    std::map<std::string, double> out;
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        return out;
    }
    const QByteArray errors = child.readAllStandardError();
    if (!errors.trimmed().isEmpty())
        std::fprintf(stderr, "%s: %s", qPrintable(QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))),
                     errors.constData());
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("@result "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3)
            out[parts[1].toStdString()] = parts[2].toDouble();
    }
    return out;
}

std::map<std::string, double> runChild(const QString &role, const QStringList &arguments)
{
    // Roles that start a probe program instead of this one: a bare window in
    // a process that carries Qt Quick Controls alone, not the app's library.
    if (role.startsWith(QLatin1String("probe-bare"))) {
        QTemporaryDir home;
        QStringList args = arguments;
        args << QStringLiteral("--idle");
        if (role == QLatin1String("probe-bare-animated"))
            args << QStringLiteral("--animated");
        return runProgram(QStringLiteral(BENCH_BARE_WINDOW), args, home.path());
    }
    return runProgram(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child=") + role} + arguments);
}

// One child's results, or none, with the benchmark marked failed, when the
// child did not end with every figure in `needed`.
std::optional<std::map<std::string, double>> childResults(benchmark::State &state, const QString &role,
                                                          const std::vector<const char *> &needed,
                                                          const QStringList &arguments = {})
{
    std::map<std::string, double> r = runChild(role, arguments);
    for (const char *name : needed) {
        if (!r.count(name)) {
            state.SkipWithError("a child process failed");
            return std::nullopt;
        }
    }
    return r;
}

void printResult(const char *name, double value)
{
    std::fprintf(report(), "@result %s %.3f\n", name, value);
    std::fflush(report());
}

// A view's first searches after start, in fresh processes, each beside
// its baseline.
struct FirstSearches {
    std::vector<double> gap, plainGap, answered, fontsMissing, atOnce, plainAtOnce, simplest, plainSimplest;
};

// Their rows, for the grid or the list.
void addFirstSearchRows(benchmark::State &state, const FirstSearches &f, bool inList)
{
    const std::string tag = inList ? ", list" : "";
    const std::string view = inList ? "list" : "grid";
    addPairs(state, "first search after start" + tag + ", 500 results", "ms", f.gap, f.plainGap,
             noteOf("a fresh process each; \"a\" typed %d ms before \"r\", timed from \"r\"; baseline: a plain "
                    "frame of that window showing the results",
                    kTypingGapMs));
    addPairs(state, "(of which) until the database's answer" + tag, "ms", f.answered, f.plainGap,
             "the first search's answer, from \"r\"; the rest is building and drawing the " + view);
    addAgainstZero("(check) font files not yet read when \"r\" came" + tag, "files", f.fontsMissing,
                   "the first letter starts reading every icon font on a worker thread");
    addPairs(state, "first search after start" + tag + ", \"ar\" typed at once", "ms", f.atOnce, f.plainAtOnce,
             "the same, with no gap between the two keys");
    const std::string item = inList ? "row" : "cell";
    addPairs(state, "(reference) the simplest " + view + "'s first showing of them", "ms", f.simplest,
             f.plainSimplest,
             "a fresh bare Material window of the same size, one Text item per " + item
                 + " in the glyph's font; baseline: a plain frame of that window");
}

void BM_FirstSearchAfterStart(benchmark::State &state)
{
    FirstSearches f;
    const QStringList gridFile{QStringLiteral("--grid=") + simplestGridFile(70)};
    for (auto _ : state) {
        for (int i = 0; i < processes(); ++i) {
            auto reference = childResults(state, QStringLiteral("simplest-grid"), {"first_ms", "plain_ms"}, gridFile);
            if (!reference || (*reference)["first_ms"] < 0)
                return;
            f.simplest.push_back((*reference)["first_ms"]);
            f.plainSimplest.push_back((*reference)["plain_ms"]);
            for (const char *role : {"first-search", "first-search-at-once"}) {
                auto found = childResults(state, QString::fromLatin1(role), {"first_ms", "plain_ms"});
                if (!found)
                    return;
                auto &r = *found;
                if (r["first_ms"] < 0) {
                    state.SkipWithError("the first search did not show");
                    return;
                }
                const bool isGap = std::string(role) == "first-search";
                (isGap ? f.gap : f.atOnce).push_back(r["first_ms"]);
                (isGap ? f.plainGap : f.plainAtOnce).push_back(r["plain_ms"]);
                if (isGap) {
                    f.answered.push_back(r["answered_ms"]);
                    f.fontsMissing.push_back(r["fonts_listed"] - r["fonts_read"]);
                }
            }
        }
        state.SetIterationTime(percentile(f.gap, 0.5) / 1e3);
    }
    addFirstSearchRows(state, f, false);
}
BENCHMARK(BM_FirstSearchAfterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResidentMemory(benchmark::State &state)
{
    std::vector<double> appMiB, readyMiB, searchedMiB, bareMiB, simplestMiB;
    const QStringList gridFile{QStringLiteral("--grid=") + simplestGridFile(50)};
    for (auto _ : state) {
        for (int i = 0; i < processes(); ++i) {
            auto reference = childResults(state, QStringLiteral("simplest-grid"), {"rss_kib"}, gridFile);
            if (!reference)
                return;
            simplestMiB.push_back((*reference)["rss_kib"] / 1024);
            // In turn, in the other order each time.
            std::optional<std::map<std::string, double>> bareRun, appRun;
            if (i % 2 == 0) {
                bareRun = childResults(state, QStringLiteral("rss-bare"), {"rss_kib"}, gridFile);
                appRun = bareRun ? childResults(state, QStringLiteral("rss-app"), {"rss_kib"}) : std::nullopt;
            } else {
                appRun = childResults(state, QStringLiteral("rss-app"), {"rss_kib"});
                bareRun = appRun ? childResults(state, QStringLiteral("rss-bare"), {"rss_kib"}, gridFile) : std::nullopt;
            }
            if (!bareRun || !appRun)
                return;
            auto &bare = *bareRun;
            auto &app = *appRun;
            bareMiB.push_back(bare["rss_kib"] / 1024);
            appMiB.push_back(app["rss_kib"] / 1024);
            readyMiB.push_back(app["ready_rss_kib"] / 1024);
            searchedMiB.push_back(app["searched_rss_kib"] / 1024);
        }
        state.SetIterationTime(0.001);
    }
    addPairs(state, "(of which) resident memory, main page ready", "MiB", readyMiB, bareMiB,
             "the same process before its search: the help view, the database just installed");
    addPairs(state, "(of which) resident memory, 500 results shown", "MiB", searchedMiB, bareMiB,
             "the same process after its search, before scrolling");
    addPairs(state, "resident memory after a 500-result search, scrolled", "MiB", appMiB, bareMiB,
             "baseline: a bare Qt Quick Controls Material window of the same size; VmRSS, separate processes");
    addPairs(state, "(reference) the bare window with the simplest 500-result grid, scrolled", "MiB", simplestMiB, bareMiB,
             "one Text item per cell in the glyph's font, at size 50; the same baseline");
}
BENCHMARK(BM_ResidentMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HelpViewInactiveCpu(benchmark::State &state)
{
    std::vector<double> inactive, inactiveFrames, active, activeFrames;
    for (auto _ : state) {
        for (int i = 0; i < processes(); ++i) {
            auto found = childResults(state, QStringLiteral("idle-cpu"), {"inactive_cpu_ms_per_s"});
            if (!found)
                return;
            auto &r = *found;
            inactive.push_back(r["inactive_cpu_ms_per_s"]);
            inactiveFrames.push_back(r["inactive_frames_per_s"]);
            active.push_back(r["active_cpu_ms_per_s"]);
            activeFrames.push_back(r["active_frames_per_s"]);
        }
        state.SetIterationTime(0.001);
    }
    addAgainstZero("CPU, help view, window not active", "ms/s", inactive,
                   "CPU milliseconds per second of the whole process; baseline 0");
    addAgainstZero("frames, help view, window not active", "1/s", inactiveFrames);
    addAgainstZero("(for comparison) CPU, help view, window active", "ms/s", active);
    addAgainstZero("(for comparison) frames, help view, window active", "1/s", activeFrames);
    state.counters["inactive_cpu_ms_per_s"] = bench::spreadOf(inactive).median;
}
BENCHMARK(BM_HelpViewInactiveCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Idle cost, start and memory against bare Material windows, in child
// processes, under both renderers: OpenGL (QSG_RHI_BACKEND=opengl) and Qt
// Quick's software renderer (QT_QUICK_BACKEND=software).
int idleSeconds()
{
    return qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS") ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") : 10;
}

struct Renderer {
    const char *label;
    const char *variable;
    const char *value;
};
const Renderer kRenderers[] = {{"software", "QT_QUICK_BACKEND", "software"}, {"OpenGL", "QSG_RHI_BACKEND", "opengl"}};

void BM_IdleStartAndMemory(benchmark::State &state)
{
    const QStringList gridFile{QStringLiteral("--grid=") + simplestGridFile(70)};
    for (auto _ : state) {
        for (const Renderer &r : kRenderers) {
            childRenderer() = {QString::fromLatin1(r.variable), QString::fromLatin1(r.value)};
            std::vector<double> page, bare, animated, results, grid, firstStart, secondStart, bareStart, rss, bareRss;
            for (int i = 0; i < processes(); ++i) {
                // In turn: each round one of each, the order turned every round.
                std::vector<std::pair<QString, QStringList>> roles{
                    {QStringLiteral("probe-bare"), gridFile}, {QStringLiteral("probe-bare-animated"), gridFile},
                    {QStringLiteral("rest-page"), {}}, {QStringLiteral("rest-results"), {}},
                    {QStringLiteral("rest-simplest-grid"), gridFile}, {QStringLiteral("starts"), {}}};
                if (i % 2)
                    std::reverse(roles.begin(), roles.end());
                for (const auto &[role, args] : roles) {
                    auto found = childResults(state, role, {"cpu_ms_per_s"}, args);
                    if (!found) {
                        childRenderer() = {};
                        return;
                    }
                    auto &f = *found;
                    if (role == QLatin1String("probe-bare")) {
                        bare.push_back(f["cpu_ms_per_s"]);
                        bareStart.push_back(f["start_ms"]);
                        bareRss.push_back(f["rss_kib"] / 1024);
                    } else if (role == QLatin1String("probe-bare-animated")) {
                        animated.push_back(f["cpu_ms_per_s"]);
                    } else if (role == QLatin1String("rest-page")) {
                        page.push_back(f["cpu_ms_per_s"]);
                    } else if (role == QLatin1String("rest-results")) {
                        results.push_back(f["cpu_ms_per_s"]);
                    } else if (role == QLatin1String("rest-simplest-grid")) {
                        grid.push_back(f["cpu_ms_per_s"]);
                    } else {
                        firstStart.push_back(f["first_start_ms"]);
                        secondStart.push_back(f["start_ms"]);
                        rss.push_back(f["rss_kib"] / 1024);
                    }
                }
            }
            const std::string tag = std::string(" [") + r.label + "]";
            char note[160];
            std::snprintf(note, sizeof note, "CPU ms per second of the process, %d s idle, window active", idleSeconds());
            addPairs(state, "CPU, start page vs bare window at rest" + tag, "ms/s", page, bare, note);
            addPairs(state, "CPU, start page vs bare window animating a rectangle" + tag, "ms/s", page, animated,
                     "baseline: one Rectangle moved by a NumberAnimation at the display's rate");
            addPairs(state, "CPU, 500 results at rest vs the simplest grid" + tag, "ms/s", results, grid,
                     "grid at 70, the field's caret blinking; baseline: bare window, a focused text field's "
                     "caret blinking above one Text per cell");
            addPairs(state, "first start vs second start, fresh home" + tag, "ms", firstStart, secondStart,
                     "process start to the first frame of the main page's content; the first installs the index");
            addPairs(state, "second start vs bare window's start" + tag, "ms", secondStart, bareStart,
                     "process start to the settled window; baseline: to the first frame of a bare window "
                     "in a program that links Qt Quick Controls alone");
            addPairs(state, "resident memory after start vs bare window" + tag, "MiB", rss, bareRss,
                     "VmRSS a second after the second start settled; baseline: that bare window's program");
        }
        childRenderer() = {};
        state.SetIterationTime(0.001);
    }
}
BENCHMARK(BM_IdleStartAndMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The first start beside the second alone, under both renderers, the
// renderers in turn round after round: BENCH_PROCESSES pairs of each.
void BM_FirstStart(benchmark::State &state)
{
    std::vector<double> first[std::size(kRenderers)], second[std::size(kRenderers)];
    for (auto _ : state) {
        for (int i = 0; i < processes(); ++i) {
            for (std::size_t r = 0; r < std::size(kRenderers); ++r) {
                const Renderer &renderer = kRenderers[i % 2 ? std::size(kRenderers) - 1 - r : r];
                childRenderer() = {QString::fromLatin1(renderer.variable), QString::fromLatin1(renderer.value)};
                auto found = childResults(state, QStringLiteral("starts"), {"first_start_ms", "start_ms"});
                childRenderer() = {};
                if (!found)
                    return;
                const std::size_t at = std::size_t(&renderer - kRenderers);
                first[at].push_back((*found)["first_start_ms"]);
                second[at].push_back((*found)["start_ms"]);
            }
        }
        state.SetIterationTime(0.001);
    }
    for (std::size_t r = 0; r < std::size(kRenderers); ++r)
        addPairs(state, std::string("first start vs second start, fresh home [") + kRenderers[r].label + "]", "ms",
                 first[r], second[r], "process start to the first frame of the main page's content");
}
BENCHMARK(BM_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The list beside the grid, in processes of their own.

// A child to start: its role, its arguments, the figures it must print.
struct ChildRun {
    QString role;
    QStringList arguments;
    std::vector<const char *> needed;
};

// The results of one round of children, one for each run, in the order of the runs.
using RoundResults = std::vector<std::map<std::string, double>>;

// processes() rounds of one child of each run, in the order given in an
// even round and the other way round in an odd one; take has each round's
// results and says whether to go on. False when a child failed (the
// benchmark marked failed) or take stopped.
bool runInTurn(benchmark::State &state, const std::vector<ChildRun> &runs,
               const std::function<bool(const RoundResults &)> &take)
{
    for (int i = 0; i < processes(); ++i) {
        RoundResults results(runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const std::size_t at = i % 2 ? runs.size() - 1 - k : k;
            auto found = childResults(state, runs[at].role, runs[at].needed, runs[at].arguments);
            if (!found)
                return false;
            results[at] = std::move(*found);
        }
        if (!take(results))
            return false;
    }
    return true;
}

void BM_FirstSearchAfterStartList(benchmark::State &state)
{
    const std::vector<const char *> needed{"first_ms", "plain_ms"};
    const std::vector<ChildRun> runs{
        {QStringLiteral("first-search-list"), {},
         {"first_ms", "plain_ms", "answered_ms", "fonts_listed", "fonts_read"}},
        {QStringLiteral("first-search"), {}, needed},
        {QStringLiteral("first-search-list-at-once"), {}, needed},
        {QStringLiteral("simplest-grid"), {QStringLiteral("--grid=") + simplestListFile()}, needed}};
    FirstSearches f;
    std::vector<double> grid;
    for (auto _ : state) {
        const bool shown = runInTurn(state, runs, [&](const RoundResults &r) {
            if (std::any_of(r.begin(), r.end(), [](const auto &one) { return one.at("first_ms") < 0; })) {
                state.SkipWithError("the first search did not show");
                return false;
            }
            f.gap.push_back(r[0].at("first_ms"));
            f.plainGap.push_back(r[0].at("plain_ms"));
            f.answered.push_back(r[0].at("answered_ms"));
            f.fontsMissing.push_back(r[0].at("fonts_listed") - r[0].at("fonts_read"));
            grid.push_back(r[1].at("first_ms"));
            f.atOnce.push_back(r[2].at("first_ms"));
            f.plainAtOnce.push_back(r[2].at("plain_ms"));
            f.simplest.push_back(r[3].at("first_ms"));
            f.plainSimplest.push_back(r[3].at("plain_ms"));
            return true;
        });
        if (!shown)
            return;
        state.SetIterationTime(percentile(f.gap, 0.5) / 1e3);
    }
    addFirstSearchRows(state, f, true);
    addPairs(state, "first search after start, list vs grid", "ms", f.gap, grid,
             "baseline: the same in the grid at 70, a fresh process each, in turn");
}
BENCHMARK(BM_FirstSearchAfterStartList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResidentMemoryList(benchmark::State &state)
{
    const QStringList listFile{QStringLiteral("--grid=") + simplestListFile()};
    const std::vector<ChildRun> runs{{QStringLiteral("rss-app-list"), {}, {"rss_kib", "searched_rss_kib"}},
                                     {QStringLiteral("rss-bare"), listFile, {"rss_kib"}},
                                     {QStringLiteral("simplest-grid"), listFile, {"rss_kib"}}};
    std::vector<double> appMiB, searchedMiB, bareMiB, simplestMiB;
    for (auto _ : state) {
        const bool ran = runInTurn(state, runs, [&](const RoundResults &r) {
            appMiB.push_back(r[0].at("rss_kib") / 1024);
            searchedMiB.push_back(r[0].at("searched_rss_kib") / 1024);
            bareMiB.push_back(r[1].at("rss_kib") / 1024);
            simplestMiB.push_back(r[2].at("rss_kib") / 1024);
            return true;
        });
        if (!ran)
            return;
        state.SetIterationTime(0.001);
    }
    addPairs(state, "(of which) resident memory, 500 results shown in the list", "MiB", searchedMiB, bareMiB,
             "the same process after its search, before scrolling");
    addPairs(state, "resident memory after a 500-result search, list, scrolled", "MiB", appMiB, bareMiB,
             "every row shown on the way to the end and back; baseline: a bare Qt Quick Controls Material "
             "window of the same size; VmRSS, separate processes");
    addPairs(state, "(reference) the bare window with the simplest 500-result list, scrolled", "MiB", simplestMiB,
             bareMiB, "one Text item per row in the glyph's font; the same baseline");
}
BENCHMARK(BM_ResidentMemoryList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The list against the grid with the pointer over their results, and the
// list at rest against the simplest list, in child processes under both
// renderers, as BM_IdleStartAndMemory runs them.
void BM_HoveredList(benchmark::State &state)
{
    const std::vector<ChildRun> runs{
        {QStringLiteral("hovered-list-100"), {}, {"rss_kib"}},
        {QStringLiteral("hovered-grid-100"), {}, {"rss_kib"}},
        {QStringLiteral("hovered-list-500"), {}, {"rss_kib", "cpu_ms_per_s"}},
        {QStringLiteral("hovered-grid-500"), {}, {"rss_kib", "cpu_ms_per_s"}},
        {QStringLiteral("rest-results-list"), {}, {"cpu_ms_per_s"}},
        {QStringLiteral("rest-simplest-grid"), {QStringLiteral("--grid=") + simplestListFile()}, {"cpu_ms_per_s"}}};
    for (auto _ : state) {
        for (const Renderer &renderer : kRenderers) {
            childRenderer() = {QString::fromLatin1(renderer.variable), QString::fromLatin1(renderer.value)};
            std::vector<double> list100, grid100, list500, grid500, listCpu, gridCpu, rest, simplest;
            const bool ran = runInTurn(state, runs, [&](const RoundResults &r) {
                list100.push_back(r[0].at("rss_kib") / 1024);
                grid100.push_back(r[1].at("rss_kib") / 1024);
                list500.push_back(r[2].at("rss_kib") / 1024);
                grid500.push_back(r[3].at("rss_kib") / 1024);
                listCpu.push_back(r[2].at("cpu_ms_per_s"));
                gridCpu.push_back(r[3].at("cpu_ms_per_s"));
                rest.push_back(r[4].at("cpu_ms_per_s"));
                simplest.push_back(r[5].at("cpu_ms_per_s"));
                return true;
            });
            if (!ran) {
                childRenderer() = {};
                return;
            }
            const std::string tag = std::string(" [") + renderer.label + "]";
            addPairs(state, "resident memory, 100 results hovered, list vs grid" + tag, "MiB", list100, grid100,
                     noteOf("\"ar\", the pointer moved down the results over %d places %d ms apart, nothing "
                            "pressed; baseline: the grid at 70, the same; VmRSS, separate processes",
                            kHoverPlaces, kHoverMs));
            addPairs(state, "resident memory, 500 results hovered, list vs grid" + tag, "MiB", list500, grid500);
            addPairs(state, "CPU, 500 results at rest, pointer over one, list vs grid" + tag, "ms/s", listCpu, gridCpu,
                     noteOf("then the pointer left over the result in the middle, the field's caret blinking; "
                            "CPU ms per second of the process, %d s, window active; baseline: the grid, the same",
                            idleSeconds()));
            addPairs(state, "CPU, 500 results at rest in the list vs the simplest list" + tag, "ms/s", rest, simplest,
                     "the field's caret blinking; baseline: bare window, a focused text field's caret blinking "
                     "above one Text per row");
        }
        childRenderer() = {};
        state.SetIterationTime(0.001);
    }
}
BENCHMARK(BM_HoveredList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The tooltip of the result under the pointer, shown and standing, against
// none, in child processes under both renderers, in turn.
void BM_RestingToolTip(benchmark::State &state)
{
    const std::vector<ChildRun> runs{{QStringLiteral("rest-results"), {}, {"cpu_ms_per_s"}},
                                     {QStringLiteral("rest-results-untipped"), {}, {"cpu_ms_per_s"}}};
    for (auto _ : state) {
        for (const Renderer &renderer : kRenderers) {
            childRenderer() = {QString::fromLatin1(renderer.variable), QString::fromLatin1(renderer.value)};
            std::vector<double> shown, none;
            const bool ran = runInTurn(state, runs, [&](const RoundResults &r) {
                shown.push_back(r[0].at("cpu_ms_per_s"));
                none.push_back(r[1].at("cpu_ms_per_s"));
                return true;
            });
            childRenderer() = {};
            if (!ran)
                return;
            addPairs(state, std::string("CPU, 500 results at rest, a tooltip shown vs none [") + renderer.label + "]",
                     "ms/s", shown, none,
                     noteOf("grid at 70, the pointer where the screen left it, over a result, its tooltip standing, "
                            "the field's caret blinking; %d s, window active; baseline: the same with no tooltips",
                            idleSeconds()));
        }
        state.SetIterationTime(0.001);
    }
}
BENCHMARK(BM_RestingToolTip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The child processes.

int childFirstSearch(bool withGap, bool inList)
{
    Screen s;
    s.useView(inList, 70);
    settle(s.window());
    // Nothing searched before: the database answers its first query too.
    s.field()->forceActiveFocus();
    QTest::keyClick(s.window(), 'a');
    if (withGap)
        runFor(kTypingGapMs);
    // Where the time goes: until the database's answer, and after it.
    double answered = -1;
    QElapsedTimer stages;
    const auto watch = QObject::connect(s.state()->results(), &SearchResultModel::countChanged, s.state(), [&] {
        if (answered < 0 && s.state()->results()->count() > 0)
            answered = nowMs(stages);
    });
    printResult("fonts_read", platform::FontRegistry::instance().loadedCount());
    printResult("fonts_listed", double(platform::FontRegistry::instance().rows().size()));
    stages.start();
    const double ms = s.typeAndShow(u'r', kWord500, -1);
    QObject::disconnect(watch);
    printResult("answered_ms", answered);
    printResult("results", s.state()->results()->count());
    settle(s.window());
    std::vector<double> plain;
    for (int i = 0; i < 3; ++i)
        plain.push_back(plainFrameMs(s.window()));
    printResult("first_ms", ms);
    printResult("plain_ms", percentile(plain, 0.5));
    return ms < 0 ? 1 : 0;
}

int childRssApp(bool inList)
{
    Screen s;
    s.useView(inList, 50);
    runFor(500);
    printResult("ready_rss_kib", double(residentKiB()));
    dumpSmaps(".ready");
    s.show(kWord500, resultCount(kWord500));
    runFor(500);
    printResult("searched_rss_kib", double(residentKiB()));
    scrollThroughAll(s.window(), s.view());
    settle(s.window());
    runFor(500);
    printResult("rss_kib", double(residentKiB()));
    dumpSmaps(".scrolled");
    return 0;
}

// A bare Qt Quick Controls Material window of the size the app's window
// has (the grid file tells it), shown at that size.
QQuickWindow *bareWindow(QQmlApplicationEngine &engine, const QJsonObject &file)
{
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow { title: "bare" }
)");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().front());
    if (!window)
        return nullptr;
    window->resize(file[QStringLiteral("windowWidth")].toInt(), file[QStringLiteral("windowHeight")].toInt());
    window->show();
    return window->isExposed() || QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

QJsonObject gridFileAt(const QString &path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
}

int childRssBare(const QString &gridFile)
{
    const QJsonObject file = gridFileAt(gridFile);
    QQmlApplicationEngine engine;
    QQuickWindow *window = file.isEmpty() ? nullptr : bareWindow(engine, file);
    if (!window)
        return 1;
    settle(window);
    runFor(500);
    printResult("rss_kib", double(residentKiB()));
    dumpSmaps(".bare");
    return 0;
}

// The simplest grid or list, as the file says, without results yet, placed
// in the bare window where the file says the app's view is, the fonts
// registered.
std::unique_ptr<QObject> plainViewIn(QQmlApplicationEngine &engine, QQuickWindow *window, const QJsonObject &file)
{
    registeredFamilies();
    QQmlComponent component(&engine);
    component.setData(plainViewQml(file), QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("glyphSize"), file[QStringLiteral("glyphSize")].toDouble()},
         {QStringLiteral("cellWidth"), file[QStringLiteral("cellWidth")].toDouble()},
         {QStringLiteral("cellHeight"), file[QStringLiteral("cellHeight")].toDouble()}}));
    if (auto *grid = qobject_cast<QQuickItem *>(object.get())) {
        grid->setParentItem(window->contentItem());
        grid->setPosition({file[QStringLiteral("x")].toDouble(), file[QStringLiteral("y")].toDouble()});
        grid->setSize({file[QStringLiteral("width")].toDouble(), file[QStringLiteral("height")].toDouble()});
    }
    return object;
}

// A bare Material window of the app's size showing the simplest grid of the
// results in the file at path: the time from giving the grid its cells to
// the first frame that shows them (the fonts registered, none read yet, no
// glyph drawn before), a plain frame of that window then, and the resident
// memory once the grid is scrolled through.
int childSimplestGrid(const QString &path)
{
    const QJsonObject file = gridFileAt(path);
    QQmlApplicationEngine engine;
    QQuickWindow *window = file.isEmpty() ? nullptr : bareWindow(engine, file);
    if (!window)
        return 1;
    std::unique_ptr<QObject> object = plainViewIn(engine, window, file);
    auto *grid = qobject_cast<QQuickItem *>(object.get());
    if (!grid)
        return 1;
    settle(window);
    const QVariantList cells = file[QStringLiteral("cells")].toArray().toVariantList();
    QElapsedTimer t;
    t.start();
    grid->setProperty("model", cells);
    const double ms = firstFrameWhere(window, t, [&] {
        auto *content = grid->property("contentItem").value<QQuickItem *>();
        return grid->property("count").toInt() == cells.size() && content && !content->childItems().isEmpty();
    });
    settle(window);
    std::vector<double> plain;
    for (int i = 0; i < 3; ++i)
        plain.push_back(plainFrameMs(window));
    printResult("first_ms", ms);
    printResult("plain_ms", percentile(plain, 0.5));
    scrollThroughAll(window, grid);
    settle(window);
    runFor(500);
    printResult("rss_kib", double(residentKiB()));
    return ms < 0 ? 1 : 0;
}

// CPU and frames per second over a while of the event loop.
std::pair<double, double> cpuAndFrames(QQuickWindow *window, int ms)
{
    int frames = 0;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    const double cpu0 = processCpuMs();
    runFor(ms);
    const double cpu = processCpuMs() - cpu0;
    QObject::disconnect(c);
    return {cpu * 1000 / ms, frames * 1000.0 / ms};
}

int childIdleCpu()
{
    Screen s;
    if (!s.item("helpView"))
        return 1;
    runFor(500);
    const auto [activeCpu, activeFrames] = cpuAndFrames(s.window(), 2000);
    // Another window takes the focus: the app's window is no longer active.
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    if (!QTest::qWaitFor([&] { return !s.window()->isActive(); }, 5000))
        return 1;
    runFor(300);
    const auto [inactiveCpu, inactiveFrames] = cpuAndFrames(s.window(), 2000);
    printResult("active_cpu_ms_per_s", activeCpu);
    printResult("active_frames_per_s", activeFrames);
    printResult("inactive_cpu_ms_per_s", inactiveCpu);
    printResult("inactive_frames_per_s", inactiveFrames);
    return 0;
}

// Where the pointer rests over a result, its tooltip comes after the delay
// and fades in, half a second of frames at the display's rate: at rest is
// once it stands.
void awaitToolTip()
{
    if (HoverTips::delay() < 0)
        return;
    runFor(HoverTips::delay() + 100);
    QQuickItem *item = HoverTips::shownFor();
    auto *attached = item ? qobject_cast<QQuickToolTipAttached *>(qmlAttachedPropertiesObject<QQuickToolTip>(item, false))
                          : nullptr;
    QQuickToolTip *tip = attached ? attached->toolTip() : nullptr;
    if (tip && !QTest::qWaitFor([tip] { return tip->isOpened(); }, 3000))
        std::fprintf(stderr, "note: the tooltip did not open\n");
    runFor(100);
}

// CPU per second while the window stays active for idleSeconds().
double activeCpu(QQuickWindow *window)
{
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 2000))
        std::fprintf(stderr, "note: the window did not become active\n");
    runFor(500);
    return cpuAndFrames(window, idleSeconds() * 1000).first;
}

int childRestPage()
{
    Screen s;
    if (!s.item("helpView"))
        return 1;
    printResult("cpu_ms_per_s", activeCpu(s.window()));
    return 0;
}

int childRestResults(bool inList, bool tips = true)
{
    if (!tips)
        HoverTips::setDelayForTesting(-1);
    Screen s;
    s.useView(inList, 70);
    s.show(kWord500, resultCount(kWord500));
    s.field()->forceActiveFocus();
    awaitToolTip();
    printResult("cpu_ms_per_s", activeCpu(s.window()));
    return s.field()->hasActiveFocus() ? 0 : 1;
}

// "hovered-<list|grid>-<limit>": the results of "ar" within the limit in
// the list or the grid at 70, the pointer moved down the results over
// kHoverPlaces places and nothing pressed; the resident memory once the
// window settled. With 500 results, then the CPU at rest with the pointer
// over the result in the middle of the view, the field's caret blinking.
int childHovered(const QString &role)
{
    const QStringList parts = role.split(QLatin1Char('-'));
    const int limit = parts.value(2).toInt();
    if (parts.size() != 3 || limit <= 0)
        return 2;
    Screen s;
    Settings::setMaxSearchResults(limit);
    s.useView(parts[1] == QLatin1String("list"), 70);
    s.show(kWord500, resultCount(kWord500));
    QQuickItem *view = s.view();
    for (int i = 0; i < kHoverPlaces; ++i) {
        QTest::mouseMove(s.window(), placeIn(view, 0.5, (i + 0.5) / kHoverPlaces));
        runFor(kHoverMs);
    }
    settle(s.window());
    runFor(500);
    printResult("rss_kib", double(residentKiB()));
    dumpSmaps(".hovered");
    if (limit != kMaxResults)
        return 0;
    QTest::mouseMove(s.window(), placeIn(view, 0.5, 0.5));
    s.field()->forceActiveFocus();
    awaitToolTip();
    printResult("cpu_ms_per_s", activeCpu(s.window()));
    return s.field()->hasActiveFocus() ? 0 : 1;
}

int childRestSimplestGrid(const QString &path)
{
    const QJsonObject file = gridFileAt(path);
    QQmlApplicationEngine engine;
    QQuickWindow *window = file.isEmpty() ? nullptr : bareWindow(engine, file);
    if (!window)
        return 1;
    std::unique_ptr<QObject> object = plainViewIn(engine, window, file);
    auto *grid = qobject_cast<QQuickItem *>(object.get());
    if (!grid)
        return 1;
    grid->setProperty("model", file[QStringLiteral("cells")].toArray().toVariantList());
    // Above it, where the app has its search field, a Material text field
    // with the keyboard focus: its caret blinks as the app's does.
    QQmlComponent fieldComponent(&engine);
    fieldComponent.setData("import QtQuick.Controls\nTextField {}", QUrl());
    std::unique_ptr<QObject> fieldObject(fieldComponent.create());
    auto *field = qobject_cast<QQuickItem *>(fieldObject.get());
    if (!field)
        return 1;
    field->setParentItem(window->contentItem());
    field->setPosition({file[QStringLiteral("fieldX")].toDouble(), file[QStringLiteral("fieldY")].toDouble()});
    field->setSize({file[QStringLiteral("fieldWidth")].toDouble(), file[QStringLiteral("fieldHeight")].toDouble()});
    field->forceActiveFocus();
    settle(window);
    printResult("cpu_ms_per_s", activeCpu(window));
    return field->hasActiveFocus() ? 0 : 1;
}

// A first start in a fresh home, then a second one in the same home, each
// in a process of its own that carries what the program carries
// (bench_start_app): start to the first frame of the main page's content,
// and the second's resident memory.
int childStarts()
{
    QTemporaryDir home;
    double first = -1;
    for (int run = 0; run < 2; ++run) {
        std::map<std::string, double> r = runProgram(QStringLiteral(BENCH_START_APP), {}, home.path(), true);
        if (!r.count("start_ms") || !r.count("rss_kib"))
            return 1;
        if (run == 0) {
            first = r["start_ms"];
        } else {
            printResult("first_start_ms", first);
            printResult("start_ms", r["start_ms"]);
            printResult("rss_kib", r["rss_kib"]);
        }
    }
    printResult("cpu_ms_per_s", 0);
    return 0;
}

int runChildRole(const QString &role, const QString &gridFile)
{
    // No update check against the real server from a benchmark.
    platform::setOperatingSystemOverride(platform::OperatingSystem::Android);
    if (role == QLatin1String("first-search"))
        return childFirstSearch(true, false);
    if (role == QLatin1String("first-search-at-once"))
        return childFirstSearch(false, false);
    if (role == QLatin1String("first-search-list"))
        return childFirstSearch(true, true);
    if (role == QLatin1String("first-search-list-at-once"))
        return childFirstSearch(false, true);
    if (role == QLatin1String("rss-app"))
        return childRssApp(false);
    if (role == QLatin1String("rss-app-list"))
        return childRssApp(true);
    if (role == QLatin1String("rss-bare"))
        return childRssBare(gridFile);
    if (role == QLatin1String("idle-cpu"))
        return childIdleCpu();
    if (role == QLatin1String("simplest-grid"))
        return childSimplestGrid(gridFile);
    if (role == QLatin1String("rest-page"))
        return childRestPage();
    if (role == QLatin1String("rest-results"))
        return childRestResults(false);
    if (role == QLatin1String("rest-results-list"))
        return childRestResults(true);
    if (role == QLatin1String("rest-results-untipped"))
        return childRestResults(false, false);
    if (role.startsWith(QLatin1String("hovered-")))
        return childHovered(role);
    if (role == QLatin1String("rest-simplest-grid"))
        return childRestSimplestGrid(gridFile);
    if (role == QLatin1String("starts"))
        return childStarts();
    std::fprintf(stderr, "unknown role %s\n", qPrintable(role));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP")) {
        qputenv("QSG_RENDER_LOOP", "basic");
        renderLoopChosenHere() = true;
    }
    QString role;
    QString gridFile;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith("--child="))
            role = QString::fromLatin1(argv[i] + 8);
        else if (QByteArray(argv[i]).startsWith("--grid="))
            gridFile = QString::fromLocal8Bit(argv[i] + 7);
    }
    // A runtime folder of its own, for this process and its children, where
    // the session gives none (Qt warns on stderr without one).
    static std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.emplace().path()));
    report();
    // The frame timing the program sets for itself, for its windows here
    // and the baselines beside them.
    platform::drawFramesWithoutIdleDelay();
    QGuiApplication app(argc, argv);
    // A bare window's process has no plug-ins of the app's.
    if (!role.contains(QLatin1String("bare")) && !role.contains(QLatin1String("simplest-grid")))
        orbelin::shell::registerPluginsWithoutShell();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (!role.isEmpty())
        return runChildRole(role, gridFile);

    benchmark::Initialize(&argc, argv);
    platform::setOperatingSystemOverride(platform::OperatingSystem::Android);
    std::fprintf(report(), "platform: %s, render loop: %s, rendering: %s\n",
                 qPrintable(QGuiApplication::platformName()), qgetenv("QSG_RENDER_LOOP").constData(),
                 qPrintable(renderingOf(screen().window())));
    std::fprintf(report(), "rounds: %d in this process, %d processes for each measure that needs its own\n",
                 rounds(), processes());
    bench::runBenchmarksOnReport();
    benchmark::Shutdown();
    bench::printTable(report());
    return 0;
}
