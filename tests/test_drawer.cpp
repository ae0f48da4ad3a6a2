// The set drawer: the sets the database lists with their facts, the line
// and the two foot buttons, a fresh query at every opening, and the pages
// its buttons push.

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "db.h"
#include "model_checks.h"
#include "pages_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

class DrawerTest : public UiFixture {};

TEST_F(DrawerTest, SetButtonTexts)
{
    struct Case {
        const char *set;
        const char *version;
        const char *count;
    };
    for (const Case &c : {Case{"Icons", "", "985 icons"}, Case{"MdiIcons", "4.0.5145", "5145 icons / 842 KB"}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(packageCountText(c.set), c.count);
        EXPECT_EQ(packageVersion(c.set), c.version);
    }
    // A set the catalogue lacks shows its key alone.
    EXPECT_EQ(packageCountText("NoSuchSet"), "");
    EXPECT_EQ(packageVersion("NoSuchSet"), "");
}

TEST_F(DrawerTest, ListAndGapsShareTheFreeHeightAsThousandToOneToTen)
{
    const DrawerLayout l = drawerLayout(1011 + 1 + 120, 120);
    EXPECT_DOUBLE_EQ(l.listHeight, 1000);
    EXPECT_DOUBLE_EQ(l.gapAbove, 1);
    EXPECT_DOUBLE_EQ(l.gapBelow, 10);
    const DrawerLayout tight = drawerLayout(50, 120);
    EXPECT_EQ(tight.listHeight, 0) << "a window too low for the foot buttons leaves nothing to share";
    EXPECT_EQ(tight.gapBelow, 0);
}

TEST_F(DrawerTest, StateAsksTheDatabaseOnceWhenMade)
{
    const QStringList names = awaitTask(dbGetPackageNames());
    ASSERT_EQ(names.size(), 29);
    MyDrawerState st;
    QSignalSpy answered(&st, &MyDrawerState::packageNamesChanged);
    st.componentComplete();
    EXPECT_TRUE(st.packageNames().isEmpty()) << "empty until the answer";
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(st.packageNames(), names);
    EXPECT_EQ(st.packageButtons()->rows().first().toMap().value("countText").toString(), "985 icons");
    st.componentComplete();
    // Queries are answered in order: once this one is, so would be a
    // second query of the state's.
    awaitTask(dbGetPackageNames());
    EXPECT_EQ(answered.size(), 1) << "one query per state";
}

// The set list tells its rows as Qt's model tester expects of a model,
// from the empty list a drawer opens with to the database's answer.
TEST_F(DrawerTest, TheSetListTellsItsRowsAsAModelMust)
{
    MyDrawerState st;
    ModelChecked checked(st.packageButtons());
    st.componentComplete();
    EXPECT_EQ(st.packageButtons()->rowCount(), 0);
    ASSERT_TRUE(waitFor([&] { return st.packageButtons()->rowCount() == 29; }));
    const QModelIndex first = st.packageButtons()->index(0);
    EXPECT_EQ(first.data(RowListModel::RowRole).toMap().value("setKey").toString(), "Icons");
}

TEST_F(DrawerTest, AnAnswerAfterTheDrawerClosedIsDropped)
{
    auto st = std::make_unique<MyDrawerState>();
    st->start();
    st.reset();
    // Queries are answered in order, and their answers handed on in that
    // order: once this one is here, the drawer's has come and gone.
    EXPECT_EQ(awaitTask(dbGetPackageNames()).size(), 29);
}

class DrawerAppTest : public DrawerRun {};

TEST_F(DrawerAppTest, ListsTheSetsAboveTheLineAndTheFootButtons)
{
    launch(1000, 700);
    openDrawer();
    MyDrawerState *st = drawerState();
    ASSERT_NE(st, nullptr);
    ASSERT_TRUE(waitFor([&] { return st->packageNames().size() == 29; }));
    EXPECT_EQ(st->packageNames(), awaitTask(dbGetPackageNames()));

    QQuickItem *icons = item("packageButton_Icons");
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(textOf(findItem(icons, "packageCount")), "985 icons");
    QQuickItem *mdi = item("packageButton_MdiIcons");
    ASSERT_NE(mdi, nullptr);
    EXPECT_EQ(textOf(findItem(mdi, "packageCount")), "5145 icons / 842 KB");
    EXPECT_EQ(textOf(findItem(mdi, "setKey")), "MdiIcons");
    EXPECT_EQ(textOf(findItem(mdi, "packageVersion")), " 4.0.5145");
    EXPECT_EQ(textOf(findItem(icons, "packageVersion")), " ") << "a blank after the key";

    // The list, the gaps and the line share the height the foot buttons leave.
    QQuickItem *list = item("packageList");
    QQuickItem *line = item("drawerLine");
    QQuickItem *favorites = item("favoritesButton");
    QQuickItem *settings = item("settingsButton");
    ASSERT_TRUE(list && line && favorites && settings);
    EXPECT_EQ(line->height(), 1);
    EXPECT_EQ(qvariant_cast<QColor>(line->property("color")), QColor(255, 255, 255, 50));
    const double contentHeight = list->parentItem()->height();
    const double free = contentHeight - 1 - favorites->height() - settings->height();
    EXPECT_NEAR(list->height(), free * 1000 / 1011, 0.01);
    const double lineY = line->mapToItem(list->parentItem(), QPointF()).y();
    EXPECT_NEAR(lineY, free * 1001 / 1011, 0.01);
    EXPECT_NEAR(favorites->mapToItem(list->parentItem(), QPointF()).y(), lineY + 1 + free * 10 / 1011, 0.01);
    EXPECT_EQ(favorites->property("title").toString(), "Favorites");
    EXPECT_EQ(settings->property("title").toString(), "Settings");
    EXPECT_EQ(favorites->property("glyphKey").toString(), "MdiIcons.heart");
    EXPECT_EQ(settings->property("glyphKey").toString(), "Icons.settings");
}

TEST_F(DrawerAppTest, SetButtonClosesTheDrawerAndPushesTheSetAtOnce)
{
    launch(1000, 700);
    openDrawer();
    ASSERT_TRUE(waitFor([&] { return item("packageButton_MdiIcons") != nullptr; }));
    click(item("packageButton_MdiIcons"));
    // Within the same press: the drawer is on its way out and the page on its way in.
    EXPECT_FALSE(drawer()->isOpened());
    EXPECT_TRUE(drawer()->isVisible()) << "the closing movement has only begun";
    EXPECT_EQ(depth(), 2);
    auto *setState = stateOf<SearchPageState>(currentPage());
    ASSERT_NE(setState, nullptr);
    EXPECT_EQ(setState->mode(), SearchPageState::Mode::Package);
    EXPECT_EQ(setState->package(), std::optional<QString>("MdiIcons"));
    EXPECT_EQ(setState->title(), "MdiIcons");
    waitForDrawerClosed();
    EXPECT_EQ(drawerState(), nullptr) << "the content goes with the closed drawer";

    goBack();
    EXPECT_EQ(currentPage(), page());
    EXPECT_FALSE(drawer()->isVisible());
}

TEST_F(DrawerAppTest, EveryOpeningQueriesAgainAndAClosedOneKeepsNothing)
{
    launch(1000, 700);
    openDrawer();
    QPointer<MyDrawerState> first = drawerState();
    ASSERT_TRUE(first);
    drawer()->close();
    waitForDrawerClosed();
    EXPECT_TRUE(first.isNull());
    awaitTask(dbGetPackageNames()); // whatever the closed drawer asked is answered

    // Opened without turning the event loop, so no answer can come between.
    drawer()->open();
    QPointer<MyDrawerState> second = drawerState();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->packageNames().isEmpty()) << "a new opening starts empty";
    ASSERT_TRUE(waitFor([&] { return second && second->packageNames().size() == 29; }));
}

TEST_F(DrawerAppTest, NoSetsListedLeavesTheLineAndTheFootButtons)
{
    launch(1000, 700);
    awaitTask(clearDatabase());
    openDrawer();
    MyDrawerState *st = drawerState();
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(awaitTask(dbGetPackageNames()).isEmpty()); // and so was the drawer's query
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_TRUE(st->packageNames().isEmpty());
    EXPECT_EQ(item("packageList")->property("count").toInt(), 0);
    EXPECT_TRUE(item("drawerLine")->isVisible());
    EXPECT_TRUE(item("favoritesButton")->isVisible());
    EXPECT_TRUE(item("settingsButton")->isVisible());
}

TEST_F(DrawerAppTest, FootButtonsPushTheFavouritesAndTheSettings)
{
    launch(1000, 700);
    QQuickItem *favorites = openFromDrawer("favoritesButton");
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(favorites->objectName(), "favoritesPage");
    goBack();
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectName(), "settingsPage");
    goBack();
    EXPECT_FALSE(drawer()->isVisible());
}

TEST_F(DrawerAppTest, OnlyTheMainPageHasTheDrawer)
{
    launch(1000, 700);
    const QVariantMap properties{{"title", "Icons"}, {"package", "Icons"}};
    auto *setPage = pushSearchPage(shell(), properties);
    ASSERT_TRUE(waitFor([&] { return !stack()->isBusy(); }));
    EXPECT_FALSE(findItem(setPage, "menuButton")->isVisible());
    EXPECT_TRUE(findItem(setPage, "backButton")->isVisible());
    EXPECT_FALSE(drawer()->isInteractive()) << "the main page's drawer stays shut under another page";
}

} // namespace
