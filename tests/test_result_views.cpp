// The result grid and list as a desktop user works them: fast typing over
// a building grid, the mouse wheel, and the keyboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QMutex>
#include <QStringList>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "model/favorites.h"
#include "ui/controls/touch_ripple.h"
#include "ui/frame/keyboard.h"
#include "ui/results/result_button.h"
#include "ui/results/result_views.h"
#include "ui/results/result_cell.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// Records every warning, critical and fatal message while it lives.
class WarningLog {
public:
    WarningLog() { s_log = this, m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(m_previous), s_log = nullptr; }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg || !s_log)
            return;
        QMutexLocker lock(&s_log->m_mutex);
        s_log->m_lines << text;
    }
    static inline WarningLog *s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

class ResultViewsTest : public UiFixture, public AppRun {
protected:
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }

    void launchIn(bool list, int iconSize = 70)
    {
        storeBool("isListView", list);
        storeInt("gridviewIconSize", iconSize);
        launch(1000, 700);
    }

    // The list or the grid, once made.
    QQuickItemView *view() const
    {
        return qobject_cast<QQuickItemView *>(item(state()->isListView() ? "resultList" : "resultGrid"));
    }
    // The view's keyboard, wheel and taps.
    ResultViewBehavior *behavior() const { return qvariant_cast<ResultViewBehavior *>(view()->property("common")); }

    // Types a text into the emptied field, one key after the other with no
    // pause, as a fast typist does.
    void retype(const QString &text)
    {
        QQuickItem *field = item("searchField");
        field->forceActiveFocus();
        field->setProperty("text", QString());
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    void showResults(const QString &text)
    {
        retype(text);
        ASSERT_TRUE(waitFor([&] {
            return view() && countOf(view()) > 20 && state()->results()->count() == countOf(view());
        }));
        ASSERT_TRUE(waitForFrame(window)); // the cells in view, made and laid out
    }

    void wheel(QPoint angle, QPoint pixels = {})
    {
        QQuickItem *v = view();
        const QPointF at = v->mapToScene(QPointF(v->width() / 2, v->height() / 2));
        QWheelEvent event(at, at, pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &event);
    }

    double contentY() const { return view()->property("contentY").toDouble(); }

    QQuickItem *focused() const { return window->activeFocusItem(); }
    // The index of the result the focus is on after a key.
    int focusAfter(Qt::Key key)
    {
        QTest::keyClick(window, key);
        return focusIndex();
    }
    // The index of the result that has the focus; -1: none has.
    int focusIndex() const
    {
        auto *result = qobject_cast<ResultButton *>(focused());
        return result ? result->index() : -1;
    }
    QString focusName() const { return focused() ? focused()->objectName() : QStringLiteral("<none>"); }
};

// Grid mode (false) and list mode (true).
class EachViewTest : public ResultViewsTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(GridAndList, EachViewTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "list" : "grid"; });

TEST_P(EachViewTest, FastTypingPrintsNothing)
{
    storeInt("maxSearchResults", 500);
    launchIn(GetParam(), 50);
    WarningLog log;
    const QStringList texts = {"ar", "arrow", "ho", "home", "us", "ac", "account", "a", "", "arrow"};
    // Between the keys: nothing, a frame (the cells of the last answer
    // come while the next search runs), or the whole answer.
    enum class Between { Nothing, AFrame, TheAnswer };
    for (Between between : {Between::Nothing, Between::AFrame, Between::TheAnswer}) {
        for (const QString &text : texts) {
            QQuickItem *field = item("searchField");
            field->forceActiveFocus();
            field->setProperty("text", QString());
            for (QChar c : text) {
                QTest::keyClick(window, c.toLatin1());
                if (between == Between::AFrame) {
                    ASSERT_TRUE(waitForFrame(window));
                } else if (between == Between::TheAnswer) {
                    ASSERT_TRUE(waitFor([&] { return !state()->searching(); }));
                }
            }
        }
    }
    ASSERT_TRUE(waitFor([&] {
        return !state()->searching() && view() && countOf(view()) == state()->results()->count();
    }));
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// The frame after a keystroke waits for its answer: no frame shows the new
// text over emptied results, and the first with the text has its results.
TEST_P(EachViewTest, AKeystrokesFrameShowsItsAnswer)
{
    launchIn(GetParam());
    showResults("arro");
    struct Frame {
        QString text;
        int results;
    };
    std::vector<Frame> frames;
    // At the sync the UI thread's state is the frame's.
    const auto c = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] { frames.push_back({state()->searchText(), state()->results()->count()}); }, Qt::DirectConnection);
    QTest::keyClick(window, 'w');
    ASSERT_TRUE(waitFor([&] {
        return !state()->searching() && state()->searchText() == QLatin1String("arrow")
            && countOf(view()) == state()->results()->count() && countOf(view()) > 20;
    }));
    ASSERT_TRUE(waitForFrame(window));
    QObject::disconnect(c);
    const auto first = std::find_if(frames.begin(), frames.end(), [](const Frame &f) { return f.text == "arrow"; });
    ASSERT_NE(first, frames.end());
    EXPECT_GT(first->results, 20) << "the first frame of the new text shows its answer";
    for (const Frame &f : frames)
        EXPECT_FALSE(f.text == "arrow" && f.results == 0) << "a frame of emptied results";
}

// Each keystroke empties the results before its answer comes; the answer
// then takes the results the view already made, as the rows scrolled out
// of view are taken again, rather than the view making every one anew.
TEST_P(EachViewTest, AKeystrokesAnswerReusesTheResultsMade)
{
    launchIn(GetParam());
    showResults("arro");
    auto resultsMade = [&] {
        QSet<QQuickItem *> made;
        auto *content = view()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems())
            if (child->isVisible() && qobject_cast<ResultButton *>(child))
                made.insert(child);
        return made;
    };
    const QSet<QQuickItem *> before = resultsMade();
    ASSERT_FALSE(before.isEmpty());
    QTest::keyClick(window, 'w');
    ASSERT_TRUE(waitFor([&] {
        return !state()->searching() && state()->searchText() == QLatin1String("arrow")
            && countOf(view()) == state()->results()->count() && countOf(view()) > 20;
    }));
    ASSERT_TRUE(waitForFrame(window));
    const QSet<QQuickItem *> after = resultsMade();
    ASSERT_FALSE(after.isEmpty());
    for (QQuickItem *result : after)
        EXPECT_TRUE(before.contains(result)) << "made anew: " << result->property("index").toInt();
}

TEST_P(EachViewTest, WheelStepsStopWithTheWheel)
{
    {
        launchIn(GetParam(), 200); // a grid taller than the window
        showResults("arrow");
        const double step = ResultViewBehavior::wheelStep();
        ASSERT_GT(step, 0);

        // Three notches down: three steps, and still when they stop.
        for (int i = 0; i < 3; ++i)
            wheel({0, -120});
        EXPECT_DOUBLE_EQ(contentY(), 3 * step);
        // A coasting view would have moved on in the frames since.
        ASSERT_TRUE(waitForFrame(window));
        ASSERT_TRUE(waitForFrame(window));
        EXPECT_DOUBLE_EQ(contentY(), 3 * step);
        EXPECT_FALSE(view()->property("flicking").toBool());
        EXPECT_FALSE(view()->property("moving").toBool());

        // One notch up; a touch-pad's pixels move by their pixels.
        wheel({0, 120});
        EXPECT_DOUBLE_EQ(contentY(), 2 * step);
        wheel({0, -15}, {0, -37});
        EXPECT_DOUBLE_EQ(contentY(), 2 * step + 37);

        // Not past the top.
        for (int i = 0; i < 20; ++i)
            wheel({0, 120});
        EXPECT_DOUBLE_EQ(contentY(), view()->property("originY").toDouble());
    }
}

// The view's own arrow keys move the focus to the next cell or row; it
// shows there as it does when Tab brought it.
TEST_P(EachViewTest, ArrowKeysMoveTheFocusAndItsLook)
{
    launchIn(GetParam(), 70);
    showResults("arrow");
    const int down = GetParam() ? 1 : view()->property("metrics").value<GridMetrics>().columns;
    item("clearButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return focusIndex() >= 0; }, 2000));
    ASSERT_EQ(focusIndex(), 0);
    EXPECT_TRUE(hasVisualFocus(focused()));

    const std::vector<std::pair<Qt::Key, int>> moves = {{Qt::Key_Down, down}, {Qt::Key_Down, 2 * down},
                                                        {Qt::Key_Up, down}, {Qt::Key_Right, down + (GetParam() ? 0 : 1)},
                                                        {Qt::Key_Left, down}};
    for (auto [key, index] : moves) {
        QTest::keyClick(window, key);
        EXPECT_EQ(focusIndex(), index);
        EXPECT_TRUE(hasVisualFocus(focused())) << "after a key to " << index;
    }
}

// Tab comes into the view at the first cell in view, also when the view
// still holds a place the keyboard left and the wheel has since scrolled
// away; the content stays where the wheel put it.
TEST_P(EachViewTest, TabComesBackAtTheCellInViewAfterTheWheel)
{
    storeInt("maxSearchResults", 500);
    launchIn(GetParam(), 70);
    showResults("ar");
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        // The keyboard visits the first cell, then goes back to the field.
        behavior()->focusAt(0);
        ASSERT_EQ(focusIndex(), 0);
        item("searchField")->forceActiveFocus(Qt::MouseFocusReason);

        for (int i = 0; i < 10; ++i)
            wheel({0, -120});
        const double scrolled = contentY();
        ASSERT_GT(scrolled, view()->height());
        const int firstInView = view()->indexAt(1, scrolled + 1);
        ASSERT_GT(firstInView, 0);

        // Into the view from the control before it, or back into it from
        // the first control of the page, round the end of the tab chain.
        item(forward ? "clearButton" : "menuButton")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        EXPECT_TRUE(waitFor([&] { return focusIndex() == firstInView; })) << focusIndex();
        // At most the rest of the cell the top edge cut is brought in.
        QQuickItem *cell = view()->itemAtIndex(firstInView);
        ASSERT_NE(cell, nullptr);
        EXPECT_LT(std::abs(contentY() - scrolled), cell->height());
        item("searchField")->forceActiveFocus(Qt::MouseFocusReason);
        view()->setProperty("contentY", 0.0);
    }
}

// Page Down and Page Up move the focus a view's height of rows in the same
// column, Home and End to the first and last cell, each shown in view with
// the focus look.
TEST_P(EachViewTest, PageKeysHomeAndEndMoveTheFocus)
{
    storeInt("maxSearchResults", 500);
    launchIn(GetParam(), 70);
    showResults("ar");
    const int count = countOf(view());
    const int columns = GetParam() ? 1 : view()->property("metrics").value<GridMetrics>().columns;
    behavior()->focusAt(1);
    ASSERT_EQ(focusIndex(), 1);
    const int page = focusAfter(Qt::Key_PageDown);
    ASSERT_GT(page, 1);
    EXPECT_EQ((page - 1) % columns, 0) << "the same column";
    const std::vector<std::pair<Qt::Key, int>> moves = {{Qt::Key_PageUp, 1},
                                                        {Qt::Key_PageUp, 1 % columns}, // the first row, or none above
                                                        {Qt::Key_End, count - 1},
                                                        {Qt::Key_PageDown, count - 1},
                                                        {Qt::Key_Home, 0}};
    for (auto [key, index] : moves) {
        EXPECT_EQ(focusAfter(key), index) << "key " << key;
        QQuickItem *cell = focused();
        EXPECT_TRUE(hasVisualFocus(cell));
        EXPECT_GE(cell->y(), contentY() - 1);
        EXPECT_LE(cell->y() + cell->height(), contentY() + view()->height() + 1);
    }
}

TEST_F(ResultViewsTest, ADragFlickStaysKinetic)
{
    launchIn(true);
    showResults("arrow");
    QQuickItem *v = view();
    const QPoint from = v->mapToScene(QPointF(v->width() / 3, v->height() * 0.8)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // The events carry their own times, 8 ms apart: a quick swipe however
    // busy the machine is.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(window, from - QPoint(0, i * 40), 8);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 320), 8);
    EXPECT_TRUE(v->property("flicking").toBool()) << "coasts after the finger lifts";
    const double released = contentY();
    EXPECT_TRUE(waitFor([&] { return contentY() > released; }));
}

// The results are one stop of the page's tab chain, however many there
// are and whatever buttons they carry: on a page of 100 results, Tab from
// the search field goes round the page in five presses (the field's clear
// button, the results, the menu button, the list/grid toggle, the field
// again), Shift+Tab the same way back; the results are entered at the one
// in view and left from it.
TEST_P(EachViewTest, TheResultsAreOneTabStopOnAPageOf100)
{
    launchIn(GetParam(), 140); // grid cells with their buttons and labels
    showResults("ar");
    ASSERT_EQ(state()->results()->count(), 100) << "the result limit's default";
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "copyButton").size() > 3; }));

    const QStringList round{"clearButton", "result", "menuButton", "viewToggle", "searchField"};
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        item("searchField")->forceActiveFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int i = 0; i < 12 && (reached.isEmpty() || reached.last() != "searchField"); ++i) {
            QTest::keyClick(window, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            // The view hands the keys on to a result on the next turn.
            waitFor([&] { return focusIndex() >= 0 || focused() != view(); }, 2000);
            reached << (focusIndex() >= 0 ? QStringLiteral("result") : focusName());
            if (focusIndex() >= 0) {
                EXPECT_EQ(focusIndex(), 0) << "the first result, the one in view";
            }
        }
        QStringList expected = round;
        if (!forward) {
            expected.removeLast();
            std::reverse(expected.begin(), expected.end());
            expected << "searchField";
        }
        EXPECT_EQ(reached, expected);
    }
}

// Space, Enter and Return on a result open its detail sheet (whose own
// heart and copy button the keyboard then reaches); Ctrl+C copies its
// snippet with the snack bar, as its copy button does, and opens nothing.
TEST_P(EachViewTest, KeysOnAResultOpenItAndCopyIt)
{
    launchIn(GetParam(), 140);
    showResults("alarm");
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        behavior()->focusAt(1);
        ASSERT_EQ(focusIndex(), 1);
        QTest::keyClick(window, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(waitFor([&] { return item("sheetFrame") != nullptr; }, 3000));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return item("sheetFrame") == nullptr; }, 3000));
        EXPECT_EQ(focusIndex(), 1) << "back on the result";
    }

    const QString key = state()->results()->at(2).key();
    behavior()->focusAt(2);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Icon(" + key + ")");
    QQuickItem *snack = item("snackBarText");
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->property("text").toString(), "Icon(" + key + ")\ncopied to clipboard");
    EXPECT_EQ(focusIndex(), 2) << "the keys stay on the result";
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(item("sheetFrame"), nullptr) << "a copy opens nothing";
}

// A character typed while a result has the keys goes on at the end of the
// search field's text, which is searched, and the field has the keys for
// what follows; Ctrl+F puts them there with the text selected.
TEST_P(EachViewTest, TypingOnAResultGoesToTheSearchField)
{
    launchIn(GetParam(), 70);
    showResults("arro");
    QQuickItem *field = item("searchField");
    behavior()->focusAt(3);
    ASSERT_EQ(focusIndex(), 3);
    QTest::keyClick(window, 'w');
    EXPECT_EQ(textOf(field), "arrow");
    EXPECT_EQ(state()->searchText(), "arrow") << "searched";
    EXPECT_EQ(focused(), field);
    QTest::keyClick(window, 's');
    EXPECT_EQ(textOf(field), "arrows") << "the field goes on taking the keys";
    ASSERT_TRUE(waitFor([&] { return !state()->searching(); }));
    QTest::keyClick(window, Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return !state()->searching() && countOf(view()) > 20; }));
    ASSERT_TRUE(waitForFrame(window));

    // Keys that are no text stay with the results.
    behavior()->focusAt(3);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_GE(focusIndex(), 0);
    EXPECT_EQ(textOf(field), "arrow");

    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(KeyFocus::byKeyboard(field)) << "with the focus look";
    EXPECT_EQ(field->property("selectedText").toString(), "arrow");
    QTest::keyClick(window, 'x');
    EXPECT_EQ(textOf(field), "x") << "typing replaces the selected text";
}

TEST_F(ResultViewsTest, GridCellsTakeTabAndArrowKeys)
{
    launchIn(false, 70);
    showResults("arrow");
    const int columns = view()->property("metrics").value<GridMetrics>().columns;
    ASSERT_GT(columns, 2);
    item("clearButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return focusIndex() >= 0; }, 2000));
    EXPECT_EQ(focusIndex(), 0);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(focusIndex(), 1);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusIndex(), 1 + columns);
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(focusIndex(), columns);

    // Far down the grid by keys: the focused cell is scrolled into view.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    QQuickItem *cell = focused();
    ASSERT_NE(cell, nullptr);
    const double top = contentY();
    EXPECT_GE(cell->y(), top - 1);
    EXPECT_LE(cell->y() + cell->height(), top + view()->height() + 1);
}

} // namespace

// A keystroke's results build only the cells that show: a grid of 500
// results makes no more cells than the rows in view hold (and the row that
// comes into view next), before and after it scrolls.
TEST_F(ResultViewsTest, GridBuildsOnlyTheCellsInView)
{
    storeInt("maxSearchResults", 500);
    launchIn(false, 70);
    showResults("ar");
    QQuickItem *grid = view();
    const int count = countOf(grid);
    ASSERT_GT(count, 300);
    const double side = cellHeightOf(grid);
    const int columns = int(grid->width() / cellWidthOf(grid));
    auto cellsBuilt = [&] {
        int built = 0;
        auto *content = grid->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *cell : content->childItems())
            built += cell->isVisible() && cell->objectName() == QLatin1String("cellTap");
        return built;
    };
    const int rowsInView = int(std::ceil(grid->height() / side)) + 2;
    EXPECT_LE(cellsBuilt(), rowsInView * columns);
    wheel(QPoint(0, -120 * 5));
    ASSERT_TRUE(waitForFrame(window)); // the rows scrolled in, made
    EXPECT_LE(cellsBuilt(), rowsInView * columns);
}

namespace {

class GridCellTest : public ResultViewsTest {
protected:
    void SetUp() override
    {
        ResultViewsTest::SetUp();
        launchIn(false, 70);
        showResults("arrow");
    }

    QQuickItem *cellAt(int index)
    {
        return view()->itemAtIndex(index);
    }
    bool sheetShows() const { return item("sheetFrame") != nullptr; }
    void closeSheet()
    {
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !sheetShows(); }, 3000));
    }
};

// A cell is pressed as a button is: a press and a release over it open its
// sheet; a press that becomes a flick of the grid, or is let go over
// another cell, opens none.
TEST_F(GridCellTest, OpensOnlyOnAReleaseOverIt)
{
    const double side = cellWidthOf(view());
    struct Case {
        const char *what;
        QPoint by;
        bool opens;
    };
    const Case cases[] = {
        {"pressed and released", {0, 0}, true},
        {"dragged into a flick", {0, -int(2.5 * side)}, false},
        {"let go over the next cell", {int(side), 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view()->positionViewAtBeginning();
        ASSERT_TRUE(waitForFrame(window));
        QQuickItem *cell = cellAt(1);
        ASSERT_NE(cell, nullptr);
        const QPoint from = centreOf(cell);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_TRUE(isPressed(cell));
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, from + c.by * step / 10, 10);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + c.by);
        EXPECT_FALSE(isPressed(cell));
        EXPECT_EQ(waitFor([&] { return sheetShows(); }, c.opens ? 3000 : 400), c.opens);
        if (sheetShows())
            closeSheet();
    }
}

// The hover follows the content under a still pointer: the cell that
// scrolls in under it is the hovered one, the one that scrolled away is not,
// and only one is hovered at a time.
TEST_F(GridCellTest, HoverFollowsTheCellUnderAStillPointer)
{
    view()->positionViewAtBeginning();
    ASSERT_TRUE(waitForFrame(window));
    const int columns = int(view()->width() / cellWidthOf(view()));
    QQuickItem *first = cellAt(0);
    ASSERT_NE(first, nullptr);
    QTest::mouseMove(window, centreOf(first));
    ASSERT_TRUE(waitFor([&] { return isHovered(first); }, 2000));
    view()->setProperty("contentY", view()->property("contentY").toDouble() + cellHeightOf(view()));
    QQuickItem *below = cellAt(columns);
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(waitFor([&] { return isHovered(below); }, 2000));
    int hovered = 0;
    for (QQuickItem *cell : view()->contentItem()->childItems())
        if (auto *result = qobject_cast<ResultButton *>(cell))
            hovered += result->isHovered() ? 1 : 0;
    EXPECT_EQ(hovered, 1);
    QTest::mouseMove(window, item("searchField")->mapToScene(QPointF(5, 5)).toPoint());
    EXPECT_TRUE(waitFor([&] { return !isHovered(below); }, 2000));
}

// The pointer over a cell and the keyboard's focus on it show the ripple,
// and the keyboard's focus the focus ring too; Space, Enter and Return open
// its sheet, and the focus comes back to it when the sheet closes.
TEST_F(GridCellTest, ShowsHoverAndFocusAndTakesKeys)
{
    // The parts of the highlight a cell makes for itself.
    auto part = [](QQuickItem *cell, const char *kind) -> QQuickItem * {
        auto *highlight = as<ResultCell>(cell)->highlight();
        if (!highlight)
            return nullptr;
        for (QQuickItem *child : highlight->childItems())
            if (child->inherits(kind))
                return child;
        return nullptr;
    };
    auto rippleOn = [&](QQuickItem *cell) {
        auto *ripple = qobject_cast<TouchRipple *>(part(cell, "orbelin::TouchRipple"));
        return ripple && ripple->tintedForTesting();
    };
    auto ringOn = [&](QQuickItem *cell) {
        QQuickItem *ring = findItem(as<ResultCell>(cell)->highlight(), "focusRing");
        return ring && ring->isVisible();
    };
    QQuickItem *first = cellAt(0);
    ASSERT_NE(first, nullptr);
    QTest::mouseMove(window, centreOf(first));
    ASSERT_TRUE(waitFor([&] { return isHovered(first); }, 2000));
    EXPECT_TRUE(rippleOn(first));
    EXPECT_FALSE(ringOn(first)) << "hovering shows no focus";
    QTest::mouseMove(window, item("searchField")->mapToScene(QPointF(5, 5)).toPoint());
    ASSERT_TRUE(waitFor([&] { return !isHovered(first); }, 2000));
    EXPECT_FALSE(rippleOn(first));

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        behavior()->focusAt(2);
        QQuickItem *cell = focused();
        ASSERT_EQ(focusIndex(), 2);
        EXPECT_TRUE(hasVisualFocus(cell));
        EXPECT_TRUE(rippleOn(cell));
        EXPECT_TRUE(ringOn(cell));
        QTest::keyClick(window, key);
        ASSERT_TRUE(waitFor([&] { return sheetShows(); }, 3000));
        closeSheet();
        EXPECT_TRUE(waitFor([&] { return focused() == cell; }, 2000)) << "the focus comes back to the cell";
    }
}

} // namespace
