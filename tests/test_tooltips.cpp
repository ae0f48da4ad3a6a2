// Tooltips as a desktop shows them: a button that shows only its icon tells
// its accessible name once the pointer has rested on it for the toolkit's
// delay, and a result whose name is cut short tells its icon key. Results
// that are never hovered are given nothing for it.

#include <QElapsedTimer>
#include <QWheelEvent>
#include <functional>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>
#include <QtQuickTemplates2/private/qquicktooltip_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <gtest/gtest.h>

#include "ui/controls/hover_tips.h"
#include "ui/results/result_button.h"
#include "ui/sheet/bottomsheet.h"
#include "ui/results/result_cell.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

constexpr int kShortDelay = 40;

// The tooltip item carries, if it was ever given one.
QQuickToolTipAttached *tipOf(QQuickItem *item)
{
    return qobject_cast<QQuickToolTipAttached *>(qmlAttachedPropertiesObject<QQuickToolTip>(item, false));
}

// The text of item's tooltip while it shows; empty while none shows.
QString shownTip(QQuickItem *item)
{
    QQuickToolTipAttached *tip = tipOf(item);
    return tip && tip->isVisible() ? tip->text() : QString();
}

QString accessibleName(QQuickItem *item)
{
    const QQuickAccessibleAttached *a = QQuickAccessibleAttached::attachedProperties(item);
    return a ? a->name() : QString();
}

// The buttons under root that show only their icon, as they show.
QList<QQuickAbstractButton *> iconOnlyButtons(QQuickItem *root)
{
    QList<QQuickAbstractButton *> out;
    if (!isShown(root))
        return out;
    if (auto *b = qobject_cast<QQuickAbstractButton *>(root); b && b->display() == QQuickAbstractButton::IconOnly)
        out << b;
    for (QQuickItem *child : root->childItems())
        out << iconOnlyButtons(child);
    return out;
}

class TooltipTest : public UiFixture, public AppRun {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        HoverTips::setDelayForTesting(kShortDelay);
        // As on a desktop, the controls show the pointer over them.
        hoverEffects = QGuiApplication::styleHints()->useHoverEffects();
        QGuiApplication::styleHints()->setUseHoverEffects(true);
    }
    void TearDown() override
    {
        close();
        QGuiApplication::styleHints()->setUseHoverEffects(hoverEffects);
        HoverTips::setDelayForTesting(HoverTips::defaultDelay());
        UiFixture::TearDown();
    }

    // The pointer somewhere that shows no tooltip: the app bar's top edge
    // in its middle.
    void pointerAway() { QTest::mouseMove(window, QPoint(window->width() / 2, 3)); }

    // Rests the pointer at pos and returns the tooltip item shows then,
    // waiting for the delay and more.
    QString restOn(QQuickItem *item, QPointF pos)
    {
        QTest::mouseMove(window, item->mapToScene(pos).toPoint());
        QString shown;
        waitFor([&] { return !(shown = shownTip(item)).isEmpty(); }, 20 * kShortDelay);
        return shown;
    }
    QString restOn(QQuickItem *item) { return restOn(item, QPointF(item->width() / 2, item->height() / 2)); }

    void showResults(bool list, int iconSize, const char *text, int atLeast = 6)
    {
        storeBool("isListView", list);
        storeInt("gridviewIconSize", iconSize);
        launch(width, 700);
        type(text);
        ASSERT_TRUE(waitFor([&] { return view() && !state()->searching() && countOf(view()) >= atLeast; }));
        ASSERT_TRUE(waitForFrame(window));
    }
    QQuickItemView *view() const
    {
        return qobject_cast<QQuickItemView *>(item(state()->isListView() ? "resultList" : "resultGrid"));
    }
    // The results the view has made and shows.
    QList<ResultButton *> shownResults() const
    {
        QList<ResultButton *> out;
        for (QQuickItem *child : view()->contentItem()->childItems())
            if (auto *r = qobject_cast<ResultButton *>(child); r && r->isVisible() && !QQuickItemPrivate::get(r)->culled)
                out << r;
        return out;
    }
    static QQuickItem *label(ResultButton *result)
    {
        return findItem(result, "memberLabel");
    }
    static bool cut(QQuickItem *label) { return label && label->property("truncated").toBool(); }

    int width = 1000;
    bool hoverEffects = false;
};

// The delay is the one Qt's desktop styles wait, 700 ms: nothing shows
// before it, the name shows after it, and goes when the pointer leaves, a
// key is pressed or the pointer moves on to another button.
TEST_F(TooltipTest, AnIconButtonShowsItsNameAfterTheDesktopsDelay)
{
    HoverTips::setDelayForTesting(HoverTips::defaultDelay());
    EXPECT_EQ(HoverTips::delay(), 700);
    launch(1000, 700);
    QQuickItem *menu = item("menuButton");
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(accessibleName(menu).isEmpty());
    // From elsewhere: the pointer may start over the button, at the
    // window's corner.
    pointerAway();
    ASSERT_TRUE(waitForFrame(window));
    ASSERT_EQ(HoverTips::shownFor(), nullptr);
    QElapsedTimer rest;
    rest.start();
    QTest::mouseMove(window, centreOf(menu));
    QTest::qWait(300);
    EXPECT_EQ(shownTip(menu), "") << "nothing before the delay";
    ASSERT_TRUE(waitFor([&] { return !shownTip(menu).isEmpty(); }, 5000));
    EXPECT_GE(rest.elapsed(), 650);
    EXPECT_EQ(shownTip(menu), accessibleName(menu));

    pointerAway();
    EXPECT_TRUE(waitFor([&] { return shownTip(menu).isEmpty(); }, 2000)) << "leaving puts it away";

    HoverTips::setDelayForTesting(kShortDelay);
    ASSERT_EQ(restOn(menu), accessibleName(menu));
    QQuickItem *toggle = item("viewToggle");
    EXPECT_EQ(restOn(toggle), accessibleName(toggle)) << "the next button's name in its place";
    EXPECT_EQ(shownTip(menu), "");
    QTest::keyClick(window, Qt::Key_Shift);
    EXPECT_TRUE(waitFor([&] { return shownTip(toggle).isEmpty(); }, 2000)) << "a key puts it away";
    QTest::qWait(5 * kShortDelay);
    EXPECT_EQ(shownTip(toggle), "") << "and it stays away while the pointer rests";
}

// A press, over the very button whose tooltip shows too (where the
// toolkit's own tooltip would stay), or a turn of the wheel
// puts the tooltip away, and it stays away while the pointer rests; so for
// a result's key. A right press is no click: nothing else happens.
TEST_F(TooltipTest, APressOrTheWheelPutsTheTooltipAway)
{
    storeBool("isListView", false);
    launch(1000, 700);
    QQuickItem *menu = item("menuButton");
    ASSERT_NE(menu, nullptr);
    const QString name = accessibleName(menu);
    const auto wheel = [&](QQuickItem *over) {
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &event);
    };
    const auto rightClick = [&](QQuickItem *on, QPointF at) {
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, on->mapToScene(at).toPoint());
    };
    const QPointF middle(menu->width() / 2, menu->height() / 2);
    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"a right press on the button", [&] { rightClick(menu, middle); }},
        {"the wheel over it", [&] { wheel(menu); }},
    };
    for (const auto &[what, put] : ways) {
        SCOPED_TRACE(what);
        pointerAway();
        ASSERT_TRUE(waitFor([&] { return shownTip(menu).isEmpty(); }, 2000));
        ASSERT_EQ(restOn(menu), name);
        put();
        EXPECT_TRUE(waitFor([&] { return shownTip(menu).isEmpty(); }, 2000));
        QTest::qWait(5 * kShortDelay);
        EXPECT_EQ(shownTip(menu), "") << "and it stays away";
    }
    auto *drawer = page()->findChild<QObject *>("myDrawer");
    EXPECT_FALSE(drawer && isOpened(drawer)) << "the right press was no click";

    type("arrow");
    ASSERT_TRUE(waitFor([&] { return view() && !state()->searching() && countOf(view()) > 5; }));
    ASSERT_TRUE(waitForFrame(window));
    ResultButton *cell = shownResults().first();
    const QPointF glyph = as<ResultCell>(cell)->glyphSquare().center();
    ASSERT_EQ(restOn(cell, glyph), cell->iconKey());
    rightClick(cell, glyph);
    EXPECT_TRUE(waitFor([&] { return shownTip(cell).isEmpty(); }, 2000));
    QTest::qWait(5 * kShortDelay);
    EXPECT_EQ(shownTip(cell), "") << "and it stays away";
}

// The list/grid toggle's tooltip names what a press shows and, in the grid,
// the two ways to the grid-size chooser; its name for a screen reader
// stays what a press shows.
TEST_F(TooltipTest, TheTogglesTooltipTellsTheWayToTheChooser)
{
    launch(1000, 700);
    QQuickItem *toggle = item("viewToggle");
    ASSERT_TRUE(state()->isListView());
    EXPECT_EQ(restOn(toggle), "Show as grid") << "no chooser in the list";
    click(toggle);
    ASSERT_FALSE(state()->isListView());
    pointerAway();
    ASSERT_TRUE(waitFor([&] { return shownTip(toggle).isEmpty(); }, 2000));
    EXPECT_EQ(restOn(toggle), "Show as list\nRight-click or Shift+F10: grid size");
    EXPECT_EQ(accessibleName(toggle), "Show as list");
}

// Every button that shows only its icon, on the main page with results,
// on a pushed page and on the detail sheet, has a name, and shows it.
TEST_F(TooltipTest, EveryIconOnlyButtonTellsItsName)
{
    showResults(true, 70, "alarm");
    QStringList seen;
    const auto check = [&](QQuickItem *under) {
        for (QQuickAbstractButton *button : iconOnlyButtons(under)) {
            if (!button->isEnabled())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            const QString name = accessibleName(button);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_EQ(restOn(button), name);
            seen << button->objectName();
            pointerAway();
            // Not all at once: the list's rows, the first two.
            if (seen.count(QStringLiteral("copyButton")) >= 2)
                return;
        }
    };
    check(page());
    for (const char *name : {"menuButton", "viewToggle", "clearButton", "favoriteButton", "copyButton"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;

    QPointer<QObject> sheet = openSearchBottomSheet(page(), {"MdiIcons", "numeric9PlusBox", "MIT"}, true);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
    seen.clear();
    check(qobject_cast<QQuickItem *>(sheet.data()));
    for (const char *name : {"favoriteButton", "copyButton", "homeButton", "openPackageButton"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    pushSearchPage(shell(), {{"title", "Search"}, {"initialSearch", "plus"}});
    QQuickItem *stack = item("pageStack");
    ASSERT_TRUE(waitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
    QQuickItem *back = findItem(stack->property("currentItem").value<QQuickItem *>(), "backButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(restOn(back), accessibleName(back));
}

// A grid cell with labels (sizes from 120) whose name is cut short shows
// its icon key; one whose name fits shows none; its heart shows its own
// name, not the key.
TEST_F(TooltipTest, AGridCellWhoseNameIsCutShowsItsKey)
{
    showResults(false, 140, "arrow");
    ResultButton *cutCell = nullptr, *wholeCell = nullptr;
    for (ResultButton *cell : shownResults()) {
        if (cut(label(cell)) && !cutCell)
            cutCell = cell;
        else if (label(cell) && label(cell)->isVisible() && !cut(label(cell)) && !wholeCell)
            wholeCell = cell;
    }
    ASSERT_NE(cutCell, nullptr) << "a name cut short in view";
    ASSERT_NE(wholeCell, nullptr) << "a name whole in view";

    const QRectF glyph = as<ResultCell>(cutCell)->glyphSquare();
    EXPECT_EQ(restOn(cutCell, glyph.center()), cutCell->iconKey());
    EXPECT_TRUE(cutCell->iconKey().contains(textOf(label(cutCell)).chopped(1)));

    pointerAway();
    EXPECT_TRUE(waitFor([&] { return shownTip(cutCell).isEmpty(); }, 2000));
    EXPECT_EQ(restOn(wholeCell, as<ResultCell>(wholeCell)->glyphSquare().center()), "") << "its name is whole";

    QQuickItem *heart = cutCell->heartButton();
    ASSERT_TRUE(heart && heart->isVisible());
    EXPECT_EQ(restOn(heart), accessibleName(heart));
    EXPECT_EQ(shownTip(cutCell), "") << "the button's name in place of the key";

}

// Below 120 a cell shows no name at all: every cell tells its icon key,
// at 50, 70 (the default) and 100, and so does one whose icon has no glyph
// to draw ("abacus" finds one of those beside others).
TEST_F(TooltipTest, AGridCellWithoutLabelsShowsItsKey)
{
    struct Case {
        int size;
        const char *search;
        bool drawsGlyph;
    };
    for (const Case &c : {Case{50, "arrow", true}, Case{70, "arrow", true}, Case{100, "arrow", true},
                          Case{70, "abacus", false}}) {
        SCOPED_TRACE(std::to_string(c.size) + " " + c.search);
        showResults(false, c.size, c.search, 3);
        ResultButton *cell = nullptr;
        for (ResultButton *r : shownResults())
            if (as<ResultCell>(r)->drawsGlyph() == c.drawsGlyph && !cell)
                cell = r;
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(restOn(cell, as<ResultCell>(cell)->glyphSquare().center()), cell->iconKey());
        pointerAway();
        EXPECT_TRUE(waitFor([&] { return shownTip(cell).isEmpty(); }, 2000));
        close();
    }
}

// A list row whose member name is cut short (a narrow window, a long name)
// shows its icon key.
TEST_F(TooltipTest, AListRowWhoseNameIsCutShowsItsKey)
{
    width = 330;
    showResults(true, 70, "checkbox");
    ResultButton *cutRow = nullptr;
    for (ResultButton *row : shownResults())
        if (cut(label(row)) && !cutRow)
            cutRow = row;
    ASSERT_NE(cutRow, nullptr) << "a name cut short in view";
    const QQuickItem *name = label(cutRow);
    EXPECT_EQ(restOn(cutRow, QPointF(name->x() + 10, name->y() + name->height() / 2)), cutRow->iconKey());
}

// Rows and cells are given a tooltip only when the pointer comes to them:
// after the pointer has rested on one result, no other result and no
// button of another has one, in the list and in the grid.
TEST_F(TooltipTest, ResultsNeverHoveredAreGivenNoTooltip)
{
    for (bool list : {true, false}) {
        SCOPED_TRACE(list ? "list" : "grid");
        showResults(list, 140, "arrow");
        const QList<ResultButton *> results = shownResults();
        ASSERT_GT(results.size(), 5);
        // The second result, whole in view (the view's children are in no
        // particular order once it has reused them).
        ResultButton *hovered = nullptr;
        for (ResultButton *r : results)
            if (r->index() == 1)
                hovered = r;
        ASSERT_NE(hovered, nullptr);
        restOn(hovered->copyButton());
        restOn(hovered, QPointF(hovered->width() / 2, hovered->height() / 2));
        pointerAway();
        for (ResultButton *r : results) {
            if (r == hovered)
                continue;
            EXPECT_EQ(tipOf(r), nullptr) << r->index();
            EXPECT_EQ(tipOf(r->heartButton()), nullptr) << r->index();
            EXPECT_EQ(tipOf(r->copyButton()), nullptr) << r->index();
        }
        EXPECT_NE(tipOf(hovered->copyButton()), nullptr);
        close();
    }
}

} // namespace
