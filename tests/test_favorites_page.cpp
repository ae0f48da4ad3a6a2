// The favourites page: the favourites as they stood when it opened, in the
// list or the grid, with its own toggle and grid-size chooser.

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <functional>
#include <gtest/gtest.h>

#include "model/favorites.h"
#include "model/settings.h"
#include "notified.h"
#include "pages_test_support.h"
#include "ui/favorites/favorites_page.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// Favourites as an earlier run left them.
void storeFavorites(const QString &joined)
{
    Settings::sharedPref()->setString(QStringLiteral("favorites"), joined);
    Favorites::instance().load();
}

class FavoritesPageTest : public UiFixture {};

TEST_F(FavoritesPageTest, OneResultPerUsableKeyInTheListsOrder)
{
    struct Case {
        QStringList keys;
        QList<SearchResult> results;
    };
    const QList<Case> cases{
        {{""}, {}},
        {{"", "Icons.add"}, {{"Icons", "add", "BSD"}}},
        {{"MdiIcons.heart", "Icons.add"}, {{"MdiIcons", "heart", "MIT"}, {"Icons", "add", "BSD"}}},
        {{"Icons.add", "Icons.add"}, {{"Icons", "add", "BSD"}, {"Icons", "add", "BSD"}}},
        // Not looked up in the catalogue: a member it lacks still shows.
        {{"Icons.noSuchIcon"}, {{"Icons", "noSuchIcon", "BSD"}}},
        // No set to take a licence from: skipped, the rest shown.
        {{"NoSuchSet.x", "nodot", "Icons.add"}, {{"Icons", "add", "BSD"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.join(",").toStdString());
        EXPECT_EQ(favoriteResults(c.keys), c.results);
    }
}

TEST_F(FavoritesPageTest, ShowsTheFavouritesAsTheyStoodAtOpening)
{
    storeFavorites(",MdiIcons.heart,Icons.add");
    FavoritesPageState page;
    page.componentComplete();
    const QList<SearchResult> opened{{"MdiIcons", "heart", "MIT"}, {"Icons", "add", "BSD"}};
    EXPECT_EQ(page.results()->results(), opened);

    Favorites::instance().remove("MdiIcons.heart");
    Favorites::instance().add("Icons.home");
    EXPECT_EQ(page.results()->results(), opened) << "changes while open leave the page as it was";

    FavoritesPageState reopened;
    reopened.componentComplete();
    EXPECT_EQ(reopened.results()->results(), (QList<SearchResult>{{"Icons", "add", "BSD"}, {"Icons", "home", "BSD"}}));
}

TEST_F(FavoritesPageTest, ToggleFlipsAndStoresTheMode)
{
    storeBool("isListView", true);
    FavoritesPageState page;
    page.componentComplete();
    EXPECT_TRUE(page.isListView());
    EXPECT_EQ(page.toggleGlyphKey(), "Icons.format_list_bulleted");

    EXPECT_EQ(notifiedBy(&page, FavoritesPageState::staticMetaObject, [&] { page.toggleViewMode(); }),
              QStringList({"isListView", "toggleGlyphKey", "toggleName", "toggleToolTip"}));
    EXPECT_FALSE(page.isListView());
    EXPECT_FALSE(Settings::isListView());
    EXPECT_EQ(page.toggleGlyphKey(), "Icons.view_module");
}

class FavoritesPageAppTest : public DrawerRun {};

TEST_F(FavoritesPageAppTest, ListThenGridWithTheChooser)
{
    storeFavorites(",MdiIcons.heart,Icons.add,Icons.add");
    launch(800, 700);
    QQuickItem *page = openFromDrawer("favoritesButton");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(textOf(findItem(page, "titleLabel")), "Favorites");
    EXPECT_TRUE(findItem(page, "backButton")->isVisible());
    EXPECT_EQ(findItem(page, "searchField"), nullptr) << "no search field";
    QQuickItem *list = findItem(page, "resultList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(countOf(list), 3);
    QList<QQuickItem *> names = visibleItems(list, "memberLabel");
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(textOf(names[0]), "heart");
    EXPECT_EQ(textOf(names[1]), "add");

    // Un-favouriting here leaves the entry, its heart faint.
    click(visibleItems(list, "favoriteButton").first());
    EXPECT_FALSE(Favorites::instance().isFavorite("MdiIcons.heart"));
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(countOf(list), 3);

    // A long press in list mode does nothing.
    QQuickItem *toggle = findItem(page, "viewToggle");
    testing::internal::CaptureStdout();
    longPress(toggle);
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(item("gridSizeSheet"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "and writes nothing";

    click(toggle);
    ASSERT_TRUE(waitFor([&] { return findItem(page, "resultGrid") != nullptr; }));
    EXPECT_FALSE(Settings::isListView());
    QQuickItem *grid = findItem(page, "resultGrid");
    EXPECT_NEAR(cellWidthOf(grid), 800.0 / 11, 1e-6);

    // In grid mode it opens the chooser; a size redraws this grid at once.
    longPress(toggle);
    ASSERT_TRUE(waitFor([&] { return item("sizeButton140") != nullptr && sizeChooserOpened(); }));
    click(item("sizeButton140"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *g = findItem(page, "resultGrid");
        return g && std::abs(cellWidthOf(g) - 800.0 / 6) < 1e-6;
    }));
    ASSERT_TRUE(waitFor([&] { return item("sizeButton140") == nullptr; })) << "the sheet closes";

    // The main page keeps its own list mode; a set's page starts in the grid.
    goBack();
    EXPECT_TRUE(state()->isListView());
    openDrawer();
    ASSERT_TRUE(waitFor([&] { return item("packageButton_Icons") != nullptr; }));
    click(item("packageButton_Icons"));
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    auto *setState = stateOf<SearchPageState>(currentPage());
    EXPECT_FALSE(setState->isListView());
}

TEST_F(FavoritesPageAppTest, ReopeningShowsTheFavouritesAsTheyAreNow)
{
    storeFavorites(",Icons.add,Icons.home");
    launch(800, 700);
    QQuickItem *page = openFromDrawer("favoritesButton");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(countOf(findItem(page, "resultList")), 2);
    Favorites::instance().remove("Icons.add");
    goBack();
    page = openFromDrawer("favoritesButton");
    ASSERT_NE(page, nullptr);
    QQuickItem *list = findItem(page, "resultList");
    EXPECT_EQ(countOf(list), 1);

    // With none left the body is empty, without a message.
    Favorites::instance().remove("Icons.home");
    goBack();
    page = openFromDrawer("favoritesButton");
    EXPECT_EQ(countOf(findItem(page, "resultList")), 0);
}

// A right-click on the toggle is its long press, on the favourites page
// and on the main page: in the list nothing happens and nothing is printed;
// in the grid the grid-size chooser opens (the main page notes it on the
// console, as for the long press) and the mode stays.
TEST_F(FavoritesPageAppTest, ARightClickOnTheToggleIsItsLongPress)
{
    storeBool("isListView", true);
    storeFavorites(",Icons.add");
    launch(800, 700);
    const auto rightClickOn = [&](QQuickItem *page) {
        testing::internal::CaptureStdout();
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centreOf(findItem(page, "viewToggle")));
        if (!waitFor([&] { return sizeChooserOpened(); }, 1000))
            waitForFrame(window);
        return testing::internal::GetCapturedStdout();
    };
    const auto check = [&](QQuickItem *page, const std::function<bool()> &isListView, const char *printed) {
        ASSERT_NE(findItem(page, "viewToggle"), nullptr);
        ASSERT_TRUE(isListView());
        EXPECT_EQ(rightClickOn(page), "") << "in the list";
        EXPECT_FALSE(sizeChooserOpened());
        EXPECT_TRUE(isListView()) << "a right-click does not toggle";
        click(findItem(page, "viewToggle"));
        ASSERT_FALSE(isListView());
        const std::string out = rightClickOn(page);
        EXPECT_TRUE(sizeChooserOpened()) << "in the grid";
        EXPECT_NE(out.find(std::string(printed) + "60\n80\n110\n150\n210\n"), std::string::npos) << out;
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
        EXPECT_FALSE(isListView()) << "a right-click does not toggle";
    };
    {
        SCOPED_TRACE("favourites page");
        QQuickItem *page = openFromDrawer("favoritesButton");
        ASSERT_NE(page, nullptr);
        check(page, [page] { return stateOf<FavoritesPageState>(page)->isListView(); }, "");
        goBack();
    }
    {
        SCOPED_TRACE("main page");
        check(page(), [this] { return state()->isListView(); }, "onLongPress: grid\n");
    }
}

} // namespace
