/*
 * Runs the application in its real window and checks it from outside: a test launches it, sends
 * clicks, keys or pasted text, then reads the screen items, the page's state, the clipboard and
 * the stored settings. Searches and views finish later than the input that starts them, so a test
 * waits for a condition and looks items up by name again instead of keeping old pointers. Expected
 * matches come from querying the same database directly. Stored preferences and the update
 * server's answer are put in place before the launch that has to meet them. Favourites, the update
 * notice and the link opener are single instances shared by the process.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "engine.h"
#include "main.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_model.h"
#include "ui/search/search_page.h"
#include "util/uiutil.h"
#include "url_launcher.h"
#include "painted_text.h"
#include "ui/results/result_cell.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// The two bases together give a test body its launch, input and lookup helpers without any set-up
// of its own.
class AppTest : public UiFixture, public AppRun {
protected:
    void TearDown() override
    {
        // Closing comes first, so the base class tears down with the application already shut. It
        // also runs after a failed ASSERT, and ends the last run where a test launched twice.
        close();
        UiFixture::TearDown();
    }
};

TEST_F(AppTest, EntryPointShowsTheMainPage)
{
    // Asked before launch, so that only the loading of the library can have made the registration.
    EXPECT_TRUE(platform::Engine::hasEntryPoint()) << "the App library registers itself when loaded";
    launch();
    EXPECT_EQ(window->title(), "Orbelin");
    EXPECT_EQ(state()->mode(), SearchPageState::Mode::Main);
    EXPECT_EQ(textOf(item("titleLabel")), "Orbelin");
    // Found but not visible: the main page has a back button too, and hides it.
    EXPECT_FALSE(item("backButton")->isVisible());
    QQuickItem *help = item("helpText");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The text is compared whole, so a change in the number of icons shown needs a change here.
    EXPECT_EQ(textOf(help), "Search from 20417 icons");
    EXPECT_FALSE(item("updateBar")->isVisible());
    // Its controls are Material's alone: the platform's default style, which
    // an unset style would name, is never imported beside it.
    EXPECT_EQ(QQuickStyle::name().toStdString(), "Material");
    // Linux lists here the files mapped into the process, so a style library that was loaded shows
    // up by its path. The list covers the whole process, including what an earlier test in it
    // loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("fusionstyle"));
}

// A later start in the same process finds the style and the locale set by
// the first: it leaves both as they are (setting the style again after the
// controls' import is an error on stderr; replacing the default locale while
// the installation's worker reads resources was a data race).
TEST_F(AppTest, ASecondStartInTheSameProcessSaysNothingOnStderr)
{
    launch();
    close();
    // Capture begins after the first run has closed, so only the second start's output counts.
    testing::internal::CaptureStderr();
    launch();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    EXPECT_EQ(QQuickStyle::name().toStdString(), "Material");
    // A QLocale built without arguments is the process's default locale, which is what the start
    // sets.
    EXPECT_EQ(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(state()->mode(), SearchPageState::Mode::Main);
}

TEST_F(AppTest, TypingShowsTheMatches)
{
    launch();
    type("arrow");
    const int expected = int(awaitTask(dbSearch("arrow")).size());
    ASSERT_GT(expected, 0);
    // The list may not exist yet, and a shorter prefix of the word may be answered first, so both
    // the list and its count are read again on each try.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *list = item("resultList");
        return list && countOf(list) == expected;
    }));
    // Null, not merely hidden: the help view is taken out of the window once results show.
    EXPECT_EQ(item("helpText"), nullptr);

    // The clear button empties the field and brings the help view back.
    click(item("clearButton"));
    ASSERT_TRUE(waitFor([&] { return item("helpText") != nullptr; }));
    EXPECT_EQ(textOf(item("searchField")), "");

    type("a");
    ASSERT_TRUE(waitForFrame(window));
    QQuickItem *list = item("resultList");
    ASSERT_NE(list, nullptr) << "one character shows an empty result area, not the help";
    EXPECT_EQ(countOf(list), 0);
}

// The field keeps every character typed or pasted, and searches all of
// them: a text past the longest member name, and a paste of 100 KB.
TEST_F(AppTest, TheSearchFieldKeepsEveryCharacterTypedOrPasted)
{
    launch();
    const QString typed = QStringLiteral("signal cellular connected no internet 4 bar more words");
    type(typed);
    EXPECT_EQ(textOf(item("searchField")).toStdString(), typed.toStdString());
    // Both halves are needed: a finished search may belong to a prefix typed earlier, and the full
    // text may be set while its search still runs.
    ASSERT_TRUE(waitFor([&] { return state()->searchText() == typed && !state()->searching(); }));
    // Compares the results themselves and their order, not just how many there are.
    EXPECT_EQ(state()->results()->results(), awaitTask(dbSearch(typed)));

    click(item("clearButton"));
    ASSERT_TRUE(waitFor([&] { return item("helpText") != nullptr; }));
    // Every word of the paste is one of two: it finds what those two find.
    QString pasted;
    // The phrase is 11 characters, so the loop stops at 9310 copies, 102410 characters, the first
    // length not below 102400.
    while (pasted.size() < 100 * 1024)
        pasted += QStringLiteral("arrow back ");
    const QList<SearchResult> expected = awaitTask(dbSearch(QStringLiteral("arrow back")));
    ASSERT_FALSE(expected.isEmpty());
    QGuiApplication::clipboard()->setText(pasted);
    QQuickItem *field = item("searchField");
    // The key press goes to whichever item has the focus, and the last click was on the clear
    // button.
    field->forceActiveFocus();
    testing::internal::CaptureStdout(); // the search's line holds the whole text
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    // Kept in a variable so that the capture ends before the ASSERT, which would leave the test
    // with stdout still captured.
    const bool answered = waitFor([&] { return state()->searchText() == pasted && !state()->searching(); });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);
    // Sizes only: a mismatch then prints two numbers instead of two texts of 100 KB.
    EXPECT_EQ(textOf(field).size(), pasted.size());
    EXPECT_EQ(state()->results()->results(), expected);
}

TEST_F(AppTest, UpdateBarTextWhenAnotherVersionIsOffered)
{
    // In place before launch, so a check made during the start already meets this answer.
    answerUpdateCheck(HttpTestServer::response(200, "application/json", R"({"version":"1.2.0","url":"https://example.org/get"})"));
    launch();
    ASSERT_TRUE(waitFor([&] { return item("updateBar")->isVisible(); }));
    ASSERT_TRUE(waitForFrame(window)); // the column has placed the bar at its foot
    QQuickItem *bar = item("updateBar");
    EXPECT_EQ(bar->height(), 30);
    EXPECT_EQ(bar->width(), window->width());

    // A tap prints "download" and opens the offered address.
    QStringList opened;
    // Takes the place of the real opener, so no browser starts; returning true reports the address
    // as opened.
    platform::UrlLauncher::instance().setOpenerForTesting([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    testing::internal::CaptureStdout();
    click(bar);
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    const std::string out = testing::internal::GetCapturedStdout();
    // The opener refers to the local list above, so it is removed before that list goes out of
    // scope.
    platform::UrlLauncher::instance().setOpenerForTesting({});
    EXPECT_NE(out.find("download\n"), std::string::npos) << out;
    EXPECT_EQ(opened, QStringList{"https://example.org/get"});

    type("ad");
    ASSERT_TRUE(waitFor([&] { return item("updateBar") == nullptr; })) << "the bar goes with the help view";
}

// The bar shows a version of any length in its one line, ending in an
// ellipsis where the line does not fit.
TEST_F(AppTest, UpdateBarTextEndsInAnEllipsisWhereItDoesNotFit)
{
    launch();
    struct Case {
        QString version;
        bool cut;
    };
    // The last case is short enough to fit, yet counts as cut: only the text before its first line
    // break can show in one line.
    for (const Case &c : {Case{"1.2.0", false}, Case{QString(200, '9'), true}, Case{"1.2.0\nbeta\nrc", true}}) {
        SCOPED_TRACE(c.version.toStdString());
        UpdateNotice::instance().announce(c.version, QStringLiteral("https://example.org/get"));
        ASSERT_TRUE(waitFor([&] { return item("updateBar")->isVisible(); }));
        ASSERT_TRUE(waitForFrame(window));
        QQuickItem *bar = item("updateBar");
        EXPECT_EQ(bar->height(), 30);
        const QStringList lines = paintedLinesUnder(bar);
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        const QString full = UpdateNotice::instance().barText();
        if (c.cut) {
            EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
            // Without its last character, the ellipsis, the painted line must be the true
            // beginning of the full text.
            EXPECT_TRUE(full.startsWith(lines[0].chopped(1))) << lines[0].toStdString();
            // A lone ellipsis would pass the two checks above, since an empty text begins any
            // other.
            EXPECT_GT(lines[0].size(), 10);
        } else {
            EXPECT_EQ(lines[0], full);
        }
    }
}

TEST_F(AppTest, RowButtonsFavouriteAndCopy)
{
    launch();
    // The word goes in at once, as a paste: no answer for a part of it can
    // come after the word's own and replace the rows under the clicks.
    item("searchField")->setProperty("text", "alarm");
    const int expected = int(awaitTask(dbSearch("alarm")).size());
    // The count can be right before a row has been built, so a visible heart button is awaited as
    // well.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *list = item("resultList");
        return list && countOf(list) == expected
            && visibleItems(root(), "favoriteButton").size() > 0;
    }));
    QQuickItem *list = item("resultList");
    auto *model = qvariant_cast<SearchResultModel *>(as<QQuickItemView>(list)->model());
    ASSERT_NE(model, nullptr);
    const QString key = model->at(0).key();

    // Looked up anew at each use, because a click on the heart rebuilds the row and an earlier
    // pointer could be stale.
    const auto topmost = [&](const char *name) { return topmostItem(root(), name); };
    auto heartColour = [&] { return findItem(topmost("favoriteButton"), "favoriteButtonGlyph")->property("color").value<QColor>(); };
    EXPECT_FALSE(Favorites::instance().isFavorite(key));
    EXPECT_EQ(heartColour(), getTheme(Brightness::Light).dim(50));
    click(topmost("favoriteButton"));
    EXPECT_TRUE(Favorites::instance().isFavorite(key));
    EXPECT_EQ(heartColour(), QColor::fromRgba(favoriteRed));
    click(topmost("favoriteButton"));
    EXPECT_FALSE(Favorites::instance().isFavorite(key)) << "the rebuilt row does the opposite";
    // Black with alpha 0x32, which is 50: the same colour as the light theme's dim(50) before the
    // first click.
    EXPECT_EQ(heartColour(), QColor::fromRgba(0x32000000));

    // Gives a sheet opened by mistake a frame in which to appear before its absence is checked.
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(item("searchBottomSheet"), nullptr) << "the button does not open the sheet";

    // Emptied first, so the text read below can only come from this click.
    QGuiApplication::clipboard()->clear();
    click(topmost("copyButton"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Icon(" + key + ")");
    QQuickItem *snack = item("snackBarText");
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->property("text").toString(), "Icon(" + key + ")\ncopied to clipboard");
}

// The snack bar's message, as painted: each of its two lines cut with an
// ellipsis where the bar is too narrow for it, whole where it is not; a
// message of one line wraps onto the second before it is cut.
TEST_F(AppTest, SnackBarLinesEndInAnEllipsisWhereTheyDoNotFit)
{
    const QString member = QStringLiteral("signal_cellular_connected_no_internet_4_bar");
    const QString snippet = "Icon(Icons." + member + ")";
    const auto painted = [&] { return paintedLinesUnder(item("snackBar")); };
    const auto showCopy = [&] {
        // With its underscores turned into spaces the member name becomes a query of plain words;
        // the topmost row has to be that very member for the snippet to match.
        item("searchField")->setProperty("text", QString(member).replace('_', ' '));
        ASSERT_TRUE(waitFor([&] { return !state()->searching() && !visibleItems(root(), "copyButton").isEmpty(); }));
        click(topmostItem(root(), "copyButton"));
        ASSERT_TRUE(waitFor([&] { return !painted().isEmpty(); }));
        ASSERT_TRUE(waitForFrame(window));
    };

    // The same message is shown at two widths: at 1000 it fits whole, at 400 its first line does
    // not.
    launch(1000, 700);
    showCopy();
    EXPECT_EQ(painted(), (QStringList{snippet, "copied to clipboard"}));
    close();

    launch(400, 700);
    showCopy();
    QStringList lines = painted();
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_TRUE(snippet.startsWith(lines[0].chopped(1))) << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), 10);
    // The lines are cut separately: the second stays whole though the first was too long.
    EXPECT_EQ(lines[1], "copied to clipboard");

    // A message of one line.
    const QString long1 = QStringLiteral("The icon index could not be installed: ") + QString(120, 'x');
    auto *host = qvariant_cast<SnackBarHost *>(page()->property("snackBarHost"));
    ASSERT_NE(host, nullptr);
    // 159 characters without a line break, shown through the page's own host, so the wrap is the
    // bar's doing.
    host->show(long1, QVariant(), std::chrono::milliseconds(3000));
    // The copy message may still be up, and it has two lines too; only the ellipsis on the second
    // line tells the new message from it.
    ASSERT_TRUE(waitFor([&] { return painted().size() == 2 && painted()[1].endsWith(QChar(0x2026)); }))
        << painted().join('|').toStdString();
    lines = painted();
    // The painted lines are joined with nothing between them, so no character may be lost where
    // the text wraps.
    EXPECT_TRUE(long1.startsWith(lines[0] + lines[1].chopped(1))) << lines.join('|').toStdString();
}

TEST_F(AppTest, GridModeAndTheSizeChooser)
{
    launch(800, 700);
    type("arrow");
    click(item("viewToggle"));
    ASSERT_TRUE(waitFor([&] { return item("resultGrid") != nullptr && countOf(item("resultGrid")) > 0; }));
    QQuickItem *grid = item("resultGrid");
    EXPECT_EQ(grid->width(), 800);
    // The columns are the width over the icon size, rounded: 800 / 70 is 11.4, so 11 columns of
    // about 72.7 each.
    EXPECT_NEAR(cellWidthOf(grid), 800.0 / 11, 1e-6);
    EXPECT_TRUE(visibleItems(root(), "favoriteButton").isEmpty()) << "no buttons at 70";
    EXPECT_TRUE(visibleItems(root(), "memberLabel").isEmpty());
    EXPECT_FALSE(Settings::isListView());

    // A favourite shows the small heart.
    auto *model = qvariant_cast<SearchResultModel *>(as<QQuickItemView>(grid)->model());
    // Added behind the view's back, not by a click, so the grid has to notice the change itself.
    // The cell paints this heart; it is no item that could be looked up by name.
    Favorites::instance().add(model->at(0).key());
    auto heartsDrawn = [&] {
        const QList<QQuickItem *> cells = visibleItems(root(), "cellTap");
        return std::count_if(cells.begin(), cells.end(), [](QQuickItem *c) { return as<ResultCell>(c)->drawsHeart(); });
    };
    ASSERT_TRUE(waitFor([&] { return heartsDrawn() == 1; }));

    testing::internal::CaptureStdout();
    longPress(item("viewToggle"));
    const std::string out = testing::internal::GetCapturedStdout();
    // (The database's own lines may come between the searches' answers.)
    EXPECT_NE(out.find("onLongPress: grid\n60\n80\n110\n150\n210\n"), std::string::npos) << out;
    EXPECT_FALSE(state()->isListView()) << "a long press does not toggle";

    ASSERT_TRUE(waitFor([&] { return item("sizeButton140") != nullptr; }));
    // The check mark stands before the size in use, and 140 has none yet.
    EXPECT_EQ(textOf(item("sizeButton70")), "\u2713 70");
    EXPECT_EQ(textOf(item("sizeButton140")), "140");
    // While the sheet slides in its buttons are still moving, and a click could miss.
    ASSERT_TRUE(waitFor([&] { return sizeChooserOpened(); })) << "the sheet's slide-in";
    click(item("sizeButton140"));
    EXPECT_EQ(Settings::gridViewIconSize(), 140);
    ASSERT_TRUE(waitFor([&] { return item("sizeButton140") == nullptr; })) << "the sheet closes";
    ASSERT_TRUE(waitFor([&] { return !visibleItems(root(), "memberLabel").isEmpty(); }));
    // 800 / 140 is 5.7, which rounds up to 6 columns, so a cell may be narrower than the icon size
    // asked for.
    EXPECT_NEAR(cellWidthOf(item("resultGrid")), 800.0 / 6, 1e-6);
    EXPECT_FALSE(visibleItems(root(), "copyButton").isEmpty());

    // A cell's buttons do only their own work; a tap elsewhere opens the sheet.
    model = qvariant_cast<SearchResultModel *>(as<QQuickItemView>(item("resultGrid"))->model());
    const QString second = model->at(1).key();
    // The second visible button belongs to the model's row 1. That row is not a favourite yet, as
    // only row 0 was added above, so this tap turns it on.
    click(visibleItems(root(), "favoriteButton").at(1));
    EXPECT_TRUE(Favorites::instance().isFavorite(second));
    click(visibleItems(root(), "copyButton").at(1));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Icon(" + second + ")");
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(item("searchBottomSheet"), nullptr);
    click(visibleItems(root(), "cellTap").at(1));
    ASSERT_TRUE(waitFor([&] { return item("searchBottomSheet") != nullptr; }));
    QTest::keyClick(window, Qt::Key_Escape);
    // A closed sheet may be gone or may remain with an openness of 0; either will do.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *sheet = item("searchBottomSheet");
        return !sheet || sheet->property("openness").toDouble() == 0;
    }));

    // Resizing the window changes the columns at once.
    window->resize(420, 700);
    // 420 / 140 is exactly 3 columns, with the icon size chosen above still in force.
    ASSERT_TRUE(waitFor([&] { return std::abs(cellWidthOf(item("resultGrid")) - 420.0 / 3) < 1e-6; }));
}

TEST_F(AppTest, GridInAWindowNarrowerThanHalfAnIcon)
{
    // Stored before launch, so the window starts in grid mode with this size and needs no clicks.
    storeInt("gridviewIconSize", 200);
    storeBool("isListView", false);
    launch(320, 500);
    type("add");
    ASSERT_TRUE(waitFor([&] { return item("resultGrid") && countOf(item("resultGrid")) > 0; }));
    QQuickItem *grid = item("resultGrid");
    grid->setWidth(60); // narrower than the window allows
    ASSERT_TRUE(waitForFrame(window));
    // 60 / 200 is 0.3, which rounds to no column at all; one is kept, as wide as the grid, or
    // there would be nothing to divide the width by.
    EXPECT_NEAR(cellWidthOf(grid), 60, 1e-6);
}

TEST_F(AppTest, StoredDarkThemeFollowsTheFirstLightBuild)
{
    storeBool("isDark", true);
    launch();
    // The window is first built light even though dark is stored; the stored value arrives later,
    // hence the wait below.
    EXPECT_FALSE(darkWhenCreated);
    ASSERT_TRUE(waitFor([&] { return appThemeSwitcher().isDark(); }));
    EXPECT_EQ(window->color(), getTheme(Brightness::Dark).backgroundColor);
}

TEST_F(AppTest, SwitchingTheThemeRestylesAtOnceThenStores)
{
    launch();
    EXPECT_EQ(window->color(), getTheme(Brightness::Light).backgroundColor);
    appThemeSwitcher().setDark(true);
    // No wait stands between the switch and this check, so the colour must change within the call
    // itself.
    EXPECT_EQ(window->color(), getTheme(Brightness::Dark).backgroundColor) << "before the store is written";
    platform::PreferenceStore *store = awaitTask(platform::PreferenceStore::getInstance());
    ASSERT_TRUE(waitFor([&] { return store->getBool("isDark") == true; }));
    // Leaves the switcher light again, as the test found it.
    appThemeSwitcher().setDark(false);
}

TEST_F(AppTest, PushedSetAndWordPages)
{
    launch();
    auto *stack = as<QQuickStackView>(findItem(root(), "pageStack"));
    ASSERT_NE(stack, nullptr);
    const QVariantMap setPageProperties{{"title", "FontAwesomeIcons"}, {"package", "FontAwesomeIcons"}};
    // The properties choose the page's mode: a package gives Package here, an initialSearch gives
    // Query further down.
    auto *setPage = pushSearchPage(shell(), setPageProperties);
    ASSERT_NE(setPage, nullptr);
    auto *setState = stateOf<SearchPageState>(setPage);
    EXPECT_EQ(setState->mode(), SearchPageState::Mode::Package);
    const qsizetype all = awaitTask(dbListPackage("FontAwesomeIcons")).size();
    ASSERT_TRUE(waitFor([&] { return setState->results()->count() == all; }));
    // Searched for under this page only: the pages below it in the stack have items of the same
    // names.
    EXPECT_TRUE(findItem(setPage, "backButton")->isVisible());
    EXPECT_EQ(textOf(findItem(setPage, "titleLabel")), "FontAwesomeIcons");
    EXPECT_NE(findItem(setPage, "bodySearchBar"), nullptr);

    const QVariantMap wordPageProperties{{"title", "Search"}, {"initialSearch", "arrow"}};
    auto *wordPage = pushSearchPage(shell(), wordPageProperties);
    auto *wordState = stateOf<SearchPageState>(wordPage);
    EXPECT_EQ(wordState->mode(), SearchPageState::Mode::Query);
    ASSERT_TRUE(waitFor([&] { return !wordState->loading(); }));
    QQuickItem *field = findItem(wordPage, "searchField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(textOf(field), "arrow");
    EXPECT_FALSE(findItem(wordPage, "titleLabel")->isVisible()) << "the field stands in the app bar instead";
    // The main page, the set's page and the word's page: a push keeps those beneath it.
    EXPECT_EQ(stack->depth(), 3);

    // A stack in its push transition takes no clicks.
    ASSERT_TRUE(waitFor([&] { return !stack->isBusy(); }));
    click(findItem(wordPage, "backButton"));
    // Back takes off one page, so the set's page is on top again and not the main one.
    ASSERT_TRUE(waitFor([&] { return stack->depth() == 2; }));
}

} // namespace
