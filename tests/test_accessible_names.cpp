// What a screen reader hears: every control the keyboard reaches, on every
// screen, has a name that says what it is or does, read through Qt's
// accessibility interfaces as an assistive technology reads them.

#include <QAccessible>
#include <QQuickItem>
#include <QtQuickTemplates2/private/qquickcontrol_p.h>
#include <gtest/gtest.h>

#include "maker.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "pages_test_support.h"
#include "ui/results/result_button.h"
#include "ui/settings/other_apps.h"
#include "ui/sheet/bottomsheet.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Whether the keyboard can reach item: a tab stop, or a result (the views
// hand the keys to them); a result's buttons, which the mouse reaches, are
// named too.
bool reachable(QQuickItem *item)
{
    if (item->activeFocusOnTab())
        return true;
    if (auto *control = qobject_cast<QQuickControl *>(item))
        return control->focusPolicy() & Qt::TabFocus;
    return false;
}

void collect(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (!isShown(item) || !item->isEnabled())
        return;
    if (reachable(item))
        out->append(item);
    if (auto *result = qobject_cast<ResultButton *>(item)) {
        out->append(result);
        for (QQuickItem *button : {result->heartButton(), result->copyButton()})
            if (button && button->isVisible())
                out->append(button);
    }
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

class AccessibleNamesTest : public DrawerRun {
protected:
    // Every control on screen without a name, as "objectName (class)".
    std::string unnamed()
    {
        EXPECT_TRUE(waitForFrame(window));
        QList<QQuickItem *> items;
        collect(window->contentItem(), &items);
        QStringList out;
        for (QQuickItem *item : items)
            if (accessibleName(item).trimmed().isEmpty())
                out << item->objectName() + " (" + item->metaObject()->className() + ")";
        out.removeDuplicates();
        return out.join(QStringLiteral(", ")).toStdString();
    }
};

// Every screen: the main page with its help, its update bar, its list and
// its grid (plain cells, and cells with buttons); the detail sheet, the
// grid-size chooser and the drawer; a set's page, a word's page, the
// favourites page and the settings page with the other apps. Nothing on
// screen changes for it.
TEST_F(AccessibleNamesTest, EveryControlTheKeyboardReachesHasAName)
{
    setMakerForTesting(Maker{{}, "https://maker.test/", "feedback@maker.test"});
    setOtherAppsOriginForTesting(server.url(""));
    server.route("/otherapps/info.php?app=obn&o=m&v=1.1.0",
                 HttpTestServer::response(200, "application/json",
                                          R"([{"title":"Pad","desc":"Notes","ios_url":"https://s.example/ios",)"
                                          R"("android_url":"https://s.example/android"}])"));
    Favorites::instance().add(QStringLiteral("Icons.alarm"));
    launch(1000, 700);

    EXPECT_EQ(unnamed(), "") << "the main page";
    EXPECT_EQ(accessibleName(item("searchField")), "Search from 20417 icons");
    EXPECT_EQ(accessibleName(item("menuButton")), "Open navigation menu");
    UpdateNotice::instance().announce("1.2.0", "https://example.org/get");
    ASSERT_TRUE(waitFor([&] { return item("updateBar")->isVisible(); }));
    EXPECT_EQ(unnamed(), "") << "with the update bar";
    EXPECT_EQ(accessibleName(item("updateBar")), UpdateNotice::instance().barText());

    type("alarm");
    ASSERT_TRUE(waitFor([&] { return !state()->searching() && !visibleItems(root(), "copyButton").isEmpty(); }));
    EXPECT_EQ(unnamed(), "") << "the list";
    EXPECT_EQ(accessibleName(item("viewToggle")), "Show as grid");
    // A row is named by the icon key it shows.
    QQuickItem *row = topmostItem(root(), "memberLabel")->parentItem();
    auto *result = qobject_cast<ResultButton *>(row);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(accessibleName(result), state()->results()->at(result->index()).key());
    QStringList hearts;
    for (QQuickItem *heart : visibleItems(root(), "favoriteButton"))
        hearts << accessibleName(heart);
    EXPECT_TRUE(hearts.contains("Remove from favorites")) << hearts.join('|').toStdString();
    EXPECT_TRUE(hearts.contains("Add to favorites")) << hearts.join('|').toStdString();

    for (int size : {70, 140}) {
        SCOPED_TRACE(size);
        Settings::setGridViewIconSize(size);
        if (state()->isListView())
            click(item("viewToggle"));
        ASSERT_TRUE(waitFor([&] { return !visibleItems(root(), "cellTap").isEmpty(); }));
        EXPECT_EQ(unnamed(), "") << "the grid";
        EXPECT_EQ(accessibleName(item("viewToggle")), "Show as list");
        auto *cell = qobject_cast<ResultButton *>(topmostItem(root(), "cellTap"));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(accessibleName(cell), state()->results()->at(cell->index()).key());
    }

    longPress(item("viewToggle"));
    ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); }));
    EXPECT_EQ(unnamed(), "") << "the grid-size chooser";
    EXPECT_EQ(accessibleName(item("sizeButton140")), "Icon size 140, current");
    QTest::keyClick(window, Qt::Key_Escape);
    // Gone, and the keys handed back.
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    ASSERT_TRUE(waitForFrame(window));

    QPointer<QObject> sheet = openSearchBottomSheet(page(), {"MdiIcons", "alarmPlus", "MIT"}, true);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
    EXPECT_EQ(unnamed(), "") << "the detail sheet";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    openDrawer();
    EXPECT_EQ(unnamed(), "") << "the drawer";
    EXPECT_EQ(accessibleName(item("packageButton_Icons")), "Icons");
    QTest::keyClick(window, Qt::Key_Escape);
    waitForDrawerClosed();

    const auto push = [&](const QVariantMap &properties) {
        pushSearchPage(shell(), properties);
        EXPECT_TRUE(waitFor([&] { return depth() == 2 && !stack()->property("busy").toBool(); }));
        auto *st = qvariant_cast<SearchPageState *>(currentPage()->property("pageState"));
        EXPECT_TRUE(waitFor([&] { return !st->loading(); }));
    };
    push({{"title", "Icons"}, {"package", "Icons"}});
    EXPECT_EQ(unnamed(), "") << "a set's page";
    EXPECT_EQ(accessibleName(findItem(currentPage(), "searchField")), "Search from 985 icons");
    EXPECT_EQ(accessibleName(findItem(currentPage(), "backButton")), "Back");
    goBack();
    push({{"title", "Search"}, {"initialSearch", "plus"}});
    EXPECT_EQ(unnamed(), "") << "a word's page";
    goBack();

    ASSERT_NE(openFromDrawer("favoritesButton"), nullptr);
    EXPECT_EQ(unnamed(), "") << "the favourites page";
    goBack();
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitFor([&] { return !visibleItems(settings, "appleMark").isEmpty(); }));
    EXPECT_EQ(unnamed(), "") << "the settings page";
    EXPECT_EQ(accessibleName(findItem(settings, "appleMark")), "iOS app store");

    Favorites::instance().remove(QStringLiteral("Icons.alarm"));
    setOtherAppsOriginForTesting({});
    setMakerForTesting(std::nullopt);
}

} // namespace
