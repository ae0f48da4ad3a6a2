// The screens as a screen reader reads them, through Qt's accessibility
// interfaces with accessibility turned on as an assistive technology turns
// it on: the results as a list or a table with their counts, in the order
// they show, each one named by its key, described by its member and set and
// opened by its action, its labels no stops of their own; the detail sheet
// as a dialog named by its icon, in plain words; the drawer named, its
// entries buttons to press; the settings page in the order it shows, each
// row named by its title with its state, the footer one text, the scroll
// bars named.

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtGui/private/qguiapplication_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <functional>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "model/settings.h"
#include "pages_test_support.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_button.h"
#include "ui/search/update_notice.h"
#include "ui/settings/settings_page.h"
#include "ui/sheet/bottomsheet.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

QAccessibleInterface *iface(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

QList<QAccessibleInterface *> childrenOf(QAccessibleInterface *parent)
{
    QList<QAccessibleInterface *> out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << parent->child(i);
    return out;
}

// Every interface under root, depth first, root itself first.
void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (!root)
        return;
    visit(root);
    for (QAccessibleInterface *child : childrenOf(root))
        walk(child, visit);
}

QString nameOf(QAccessibleInterface *i)
{
    return i ? i->text(QAccessible::Name) : QString();
}

QStringList actionsOf(QAccessibleInterface *i)
{
    return i && i->actionInterface() ? i->actionInterface()->actionNames() : QStringList();
}

void press(QAccessibleInterface *i)
{
    ASSERT_TRUE(i && i->actionInterface());
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// What the tree under root holds that a screen reader should not meet: an
// interface marked invisible, or one it can focus that has no name; each as
// "name (role, class)".
QStringList misplaced(QAccessibleInterface *root)
{
    QStringList out;
    walk(root, [&](QAccessibleInterface *i) {
        const QString what = nameOf(i) + " (" + QString::number(int(i->role())) + ", "
            + (i->object() ? i->object()->metaObject()->className() : "") + ")";
        if (i->state().invisible)
            out << "hidden: " + what;
        else if (i->state().focusable && nameOf(i).trimmed().isEmpty())
            out << "unnamed: " + what;
    });
    return out;
}

class AccessibleTreeTest : public DrawerRun {
protected:
    void SetUp() override
    {
        DrawerRun::SetUp();
        // Qt Quick's types known first, as they are once a window shows
        // QML: an interface asked for before that would find no attached
        // Accessible properties in any item from then on.
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nItem { Accessible.name: \"x\" }", QUrl());
            delete component.create();
        }
        // What an assistive technology does when it starts listening.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        ASSERT_TRUE(QAccessible::isActive());
    }
    void TearDown() override
    {
        DrawerRun::TearDown();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }

    void showResults(bool list, const char *text, int iconSize = 70)
    {
        storeBool("isListView", list);
        storeInt("gridviewIconSize", iconSize);
        launch(1000, 700);
        type(text);
        ASSERT_TRUE(waitFor([&] { return view() && !state()->searching() && countOf(view()) == state()->results()->count(); }));
        ASSERT_TRUE(waitForFrame(window));
    }
    QQuickItemView *view() const
    {
        return qobject_cast<QQuickItemView *>(item(state()->isListView() ? "resultList" : "resultGrid"));
    }

    static ResultButton *resultOf(QAccessibleInterface *i) { return i ? qobject_cast<ResultButton *>(i->object()) : nullptr; }

    // The view's children that are results, checked to come in the order
    // they show, with no gap, none of them off screen or pooled.
    QList<QAccessibleInterface *> resultsRead(QAccessibleInterface *views)
    {
        QList<QAccessibleInterface *> out;
        for (QAccessibleInterface *child : childrenOf(views))
            if (resultOf(child))
                out << child;
        for (qsizetype i = 0; i < out.size(); ++i) {
            ResultButton *r = resultOf(out[i]);
            EXPECT_FALSE(out[i]->state().invisible) << r->index();
            EXPECT_FALSE(QQuickItemPrivate::get(r)->culled) << r->index();
            EXPECT_TRUE(r->isVisible()) << r->index();
            if (i > 0) {
                EXPECT_EQ(r->index(), resultOf(out[i - 1])->index() + 1) << "in the order shown";
            }
        }
        return out;
    }

    // Each result read: its name, description, actions and children.
    void checkEachResult(const QList<QAccessibleInterface *> &results, bool list)
    {
        for (QAccessibleInterface *r : results) {
            const SearchResult shown = state()->results()->at(resultOf(r)->index());
            SCOPED_TRACE(shown.key().toStdString());
            EXPECT_EQ(r->role(), list ? QAccessible::ListItem : QAccessible::Cell);
            EXPECT_EQ(nameOf(r), shown.key());
            const QString description = list ? shown.icon + ", " + shown.package + ", " + shown.license
                                             : shown.icon + ", " + shown.package;
            EXPECT_EQ(r->text(QAccessible::Description), description);
            EXPECT_TRUE(actionsOf(r).contains(QAccessibleActionInterface::pressAction()));
            EXPECT_TRUE(r->state().focusable);
            // Its labels are its name and description: only its buttons are
            // inside it, and they are no focus stops.
            for (QAccessibleInterface *child : childrenOf(r)) {
                EXPECT_EQ(child->role(), QAccessible::Button);
                EXPECT_FALSE(nameOf(child).isEmpty());
                EXPECT_FALSE(child->state().focusable);
            }
        }
    }

    // The detail sheet opened by pressing result r, checked and closed.
    void pressOpens(QAccessibleInterface *r)
    {
        const QString key = nameOf(r);
        press(r);
        QQuickItem *sheet = nullptr;
        ASSERT_TRUE(waitFor([&] { return (sheet = item("searchBottomSheet")) != nullptr; }));
        EXPECT_EQ(iface(sheet)->role(), QAccessible::Dialog);
        EXPECT_EQ(nameOf(iface(sheet)), key);
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return item("searchBottomSheet") == nullptr; }));
    }
};

// The main page holds only what shows: no "Back" button on it, no update
// bar until an update shows; whatever a reader can focus has a name.
TEST_F(AccessibleTreeTest, TheMainPageHoldsOnlyWhatShows)
{
    launch(1000, 700);
    ASSERT_TRUE(waitForFrame(window));
    QAccessibleInterface *top = iface(window);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(misplaced(top).join(" | ").toStdString(), "");
    QStringList names;
    walk(top, [&](QAccessibleInterface *i) { names << nameOf(i); });
    EXPECT_FALSE(names.contains("Back")) << names.join(" | ").toStdString();
    EXPECT_EQ(names.filter("Update").size(), 0) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Open navigation menu"));

    UpdateNotice::instance().announce("1.2.0", "https://example.org/get");
    ASSERT_TRUE(waitFor([&] { return item("updateBar")->isVisible(); }));
    names.clear();
    walk(top, [&](QAccessibleInterface *i) { names << nameOf(i); });
    EXPECT_TRUE(names.contains(UpdateNotice::instance().barText())) << "the bar once it shows";
    EXPECT_EQ(misplaced(top).join(" | ").toStdString(), "");
}

// The list: a list of 100 results, read from the one at the top, in order,
// after scrolling down and up again too (the view reuses its rows).
TEST_F(AccessibleTreeTest, TheListReadsItsResultsInTheOrderTheyShow)
{
    showResults(true, "ar");
    ASSERT_EQ(state()->results()->count(), 100);
    QAccessibleInterface *list = iface(view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(nameOf(list), "Results");
    QAccessibleTableInterface *table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 100);
    EXPECT_EQ(table->columnCount(), 1);

    QList<QAccessibleInterface *> results = resultsRead(list);
    ASSERT_GT(results.size(), 5);
    EXPECT_EQ(resultOf(results.first())->index(), 0);
    checkEachResult(results, true);
    EXPECT_EQ(table->cellAt(2, 0), results.at(2));
    EXPECT_EQ(table->cellAt(99, 0), nullptr) << "a result not made has no interface";
    const QList<QAccessibleInterface *> all = childrenOf(list);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last()->role(), QAccessible::ScrollBar);
    EXPECT_EQ(nameOf(all.last()), "Results");

    // Down, and back up part of the way: rows made, reused and pooled.
    for (double y : {2400.0, 900.0}) {
        SCOPED_TRACE(y);
        view()->setContentY(y);
        ASSERT_TRUE(waitForFrame(window));
        ASSERT_TRUE(waitForFrame(window));
        results = resultsRead(list);
        ASSERT_GT(results.size(), 5);
        ResultButton *top = resultOf(results.first());
        EXPECT_GT(top->index(), 0);
        EXPECT_LE(top->y(), y + 1) << "the first read is the one at the top";
        EXPECT_GT(top->y() + top->height(), y - 1);
        checkEachResult(results, true);
    }

    // Its actions: SetFocus gives it the keys, Press opens it.
    QAccessibleInterface *third = results.at(2);
    third->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(window->activeFocusItem(), resultOf(third));
    pressOpens(third);
}

// The grid: a table of as many columns as a row shows, its cells read row
// by row, each with its place in the table.
TEST_F(AccessibleTreeTest, TheGridIsATableReadRowByRow)
{
    showResults(false, "ar", 140); // cells with labels and buttons
    QAccessibleInterface *grid = iface(view());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface *table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    const int columns = view()->property("metrics").value<GridMetrics>().columns;
    ASSERT_GT(columns, 2);
    EXPECT_EQ(table->columnCount(), columns);
    EXPECT_EQ(table->rowCount(), (100 + columns - 1) / columns);

    QList<QAccessibleInterface *> cells = resultsRead(grid);
    ASSERT_GT(cells.size(), columns);
    checkEachResult(cells, false);
    for (QAccessibleInterface *cell : cells) {
        const int index = resultOf(cell)->index();
        QAccessibleTableCellInterface *place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), index / columns);
        EXPECT_EQ(place->columnIndex(), index % columns);
        EXPECT_EQ(place->table(), grid);
        EXPECT_EQ(table->cellAt(index / columns, index % columns), cell);
    }
    // No label of a cell is in the tree: its name and set are its words.
    walk(grid, [&](QAccessibleInterface *i) { EXPECT_NE(i->role(), QAccessible::StaticText) << nameOf(i).toStdString(); });

    view()->setContentY(1500);
    ASSERT_TRUE(waitForFrame(window));
    ASSERT_TRUE(waitForFrame(window));
    cells = resultsRead(grid);
    ASSERT_GT(cells.size(), columns);
    EXPECT_EQ(resultOf(cells.first())->index() % columns, 0) << "a row read from its start";
    pressOpens(cells.at(1));
}

// The detail sheet: a dialog named by its icon key; its title, which the
// screen shows in two weights and colours, is read as its words.
TEST_F(AccessibleTreeTest, TheSheetIsADialogNamedByItsIconInPlainWords)
{
    launch(1000, 700);
    QPointer<QObject> sheet = openSearchBottomSheet(page(), {"MdiIcons", "alarmPlus", "MIT"}, true);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] {
        auto *st = sheet->findChild<SearchBottomSheetState *>();
        return sheet->property("openness").toDouble() == 1.0 && st && st->revisionForTesting() >= 2;
    }));
    auto *st = sheet->findChild<SearchBottomSheetState *>();
    ASSERT_TRUE(st->titleLine().contains('<')) << "the title is drawn from markup";
    QAccessibleInterface *dialog = iface(sheet);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(nameOf(dialog), "MdiIcons.alarmPlus");

    QStringList names;
    walk(dialog, [&](QAccessibleInterface *i) {
        if (i->state().invisible)
            return;
        for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            const QString text = i->text(kind);
            EXPECT_FALSE(text.contains('<') || text.contains("&nbsp;") || text.contains("&amp;")) << text.toStdString();
        }
        names << nameOf(i);
    });
    EXPECT_TRUE(names.contains(st->titleText())) << names.join(" | ").toStdString();
    EXPECT_FALSE(st->titleText().isEmpty());
    for (const char *control : {"Add to favorites", "Copy to clipboard", "alarm", "plus", "Words"})
        EXPECT_TRUE(names.contains(QLatin1String(control))) << control;
    // A word chip says what it does.
    QAccessibleInterface *chip = iface(findItem(qobject_cast<QQuickItem *>(sheet.data()), "chip_alarm"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->role(), QAccessible::Button);
    EXPECT_EQ(chip->text(QAccessible::Description), "Searches for alarm");
    EXPECT_EQ(misplaced(dialog).join(" | ").toStdString(), "");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));
}

// The drawer: a dialog named "Icon sets", its sets and its two foot
// entries buttons (their labels their names, not texts inside them) that a
// press opens.
TEST_F(AccessibleTreeTest, TheDrawerIsNamedAndItsEntriesAreButtonsToPress)
{
    launch(1000, 700);
    openDrawer();
    ASSERT_TRUE(waitFor([&] { return drawerState() && drawerState()->packageNames().size() == 29; }));
    QAccessibleInterface *dialog = iface(drawer()->popupItem());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(nameOf(dialog), "Icon sets");

    QStringList buttons;
    for (QAccessibleInterface *child : childrenOf(dialog)) {
        if (child->role() == QAccessible::ScrollBar) {
            EXPECT_EQ(nameOf(child), "Icon sets");
            continue;
        }
        SCOPED_TRACE(nameOf(child).toStdString());
        EXPECT_EQ(child->role(), QAccessible::Button);
        EXPECT_TRUE(actionsOf(child).contains(QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(child->childCount(), 0);
        buttons << nameOf(child);
    }
    QStringList expected = drawerState()->packageNames();
    expected << "Favorites" << "Settings";
    EXPECT_EQ(buttons, expected);

    press(iface(item("packageButton_MdiIcons")));
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    EXPECT_EQ(stateOf<SearchPageState>(currentPage())->package().value_or(QString()), "MdiIcons");
}

// The settings page: read from the top as it shows, its footer one text at
// its end; the switch named "Dark Mode" and on or off, toggled by its
// action; each drop-down named by its row's title, its value its
// description; the scroll bar named.
TEST_F(AccessibleTreeTest, TheSettingsPageReadsInTheOrderItShows)
{
    launch(1000, 700);
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    QAccessibleInterface *pageReader = iface(settings);
    QStringList read;
    QAccessibleInterface *darkMode = nullptr;
    QList<QAccessibleInterface *> comboBoxes;
    const QStringList rowsWithoutAction{"Available Platforms", "Version", "Developer"};
    QMap<QString, QAccessibleInterface *> rows;
    walk(pageReader, [&](QAccessibleInterface *i) {
        if (i->state().invisible || nameOf(i).isEmpty() || i == pageReader)
            return;
        read << nameOf(i);
        if (nameOf(i) == "Dark Mode")
            darkMode = i;
        if (i->role() == QAccessible::ComboBox)
            comboBoxes << i;
        if (rowsWithoutAction.contains(nameOf(i)))
            rows.insert(nameOf(i), i);
    });
    EXPECT_EQ(misplaced(pageReader).join(" | ").toStdString(), "");
    EXPECT_EQ(misplaced(iface(findItem(settings, "appBar"))).join(" | ").toStdString(), "") << "the tool bar";

    // The drop-downs: combo boxes with their value, opened by their action,
    // no text field inside.
    ASSERT_EQ(comboBoxes.size(), 2);
    for (QAccessibleInterface *box : comboBoxes) {
        SCOPED_TRACE(nameOf(box).toStdString());
        EXPECT_EQ(box->text(QAccessible::Value), box->object()->property("displayText").toString());
        EXPECT_FALSE(box->text(QAccessible::Value).isEmpty());
        EXPECT_EQ(box->childCount(), 0);
        EXPECT_TRUE(actionsOf(box).contains(QAccessibleActionInterface::showMenuAction()));
        auto *popup = box->object()->property("popup").value<QObject *>();
        ASSERT_NE(popup, nullptr);
        box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        EXPECT_TRUE(waitFor([&] { return popup->property("opened").toBool(); })) << "its action opens its list";
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
    }
    // A row offers a press only where a press does something.
    auto *st = qvariant_cast<SettingsPageState *>(settings->property("pageState"));
    ASSERT_NE(st, nullptr);
    const QMap<QString, bool> acts{{"Available Platforms", st->opensHomePage()},
                                   {"Version", false},
                                   {"Developer", st->opensFeedbackMail()}};
    for (auto it = acts.begin(); it != acts.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(rows.contains(it.key()));
        EXPECT_EQ(actionsOf(rows.value(it.key())).contains(QAccessibleActionInterface::pressAction()), it.value());
    }
    const QStringList inOrder{"Back", "Dark Mode", "Maximum Search Results", "Grid Icon Size", "Orbelin Information",
                              "Available Platforms", "Version", "Developer"};
    qsizetype at = -1;
    for (const QString &name : inOrder) {
        const qsizetype next = read.indexOf(name);
        EXPECT_GT(next, at) << name.toStdString() << " in " << read.join(" | ").toStdString();
        at = std::max(at, next);
    }
    ASSERT_GE(read.size(), 2);
    EXPECT_EQ(read.at(read.size() - 2), "( Android, iOS : made with Kestrix )") << "the footer, one text, last";
    EXPECT_EQ(read.last(), "Settings") << "then the scroll bar";
    EXPECT_FALSE(read.contains("( ") || read.contains(" : made with Kestrix )"));

    ASSERT_NE(darkMode, nullptr);
    EXPECT_EQ(darkMode->role(), QAccessible::CheckBox);
    const bool dark = appThemeSwitcher().isDark();
    EXPECT_EQ(bool(darkMode->state().checked), dark);
    darkMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(appThemeSwitcher().isDark(), !dark);
    EXPECT_EQ(bool(darkMode->state().checked), !dark);
    press(darkMode);
    EXPECT_EQ(appThemeSwitcher().isDark(), dark);
}

} // namespace
