// The keyboard through the screens, with real key events on the window:
// Tab and Shift+Tab reach every control in reading order and show the
// style's focus look, Space and Enter press what they reach as a click does,
// and the detail sheet, the drawer and the grid-size chooser hand the focus
// back to where it was when they close.

#include <QPointer>
#include <functional>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "maker.h"
#include "model/settings.h"
#include "pages_test_support.h"
#include "settings_rows.h"
#include "ui/frame/keyboard.h"
#include "ui/settings/other_apps.h"
#include "ui/sheet/bottomsheet.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

class KeyboardTest : public DrawerRun {
protected:
    void SetUp() override
    {
        DrawerRun::SetUp();
        // A home page and a mail address give their rows an action, and so
        // a place in the Tab order.
        setMakerForTesting(Maker{{}, "https://maker.test/", "feedback@maker.test"});
        setOtherAppsOriginForTesting(server.url(""));
        server.route("/otherapps/info.php?app=obn&o=m&v=1.1.0", HttpTestServer::response(200, "application/json", R"([{"title":"A","desc":"a"}])"));
    }
    void TearDown() override
    {
        setOtherAppsOriginForTesting({});
        setMakerForTesting(std::nullopt);
        DrawerRun::TearDown();
    }

    QQuickItem *focused() const { return window->activeFocusItem(); }
    QString focusName() const
    {
        QQuickItem *f = focused();
        return f ? f->objectName() : QStringLiteral("<none>");
    }

    void tab(bool back = false)
    {
        QTest::keyClick(window, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // The names of the items n presses of Tab (or Shift+Tab) reach, in turn.
    QStringList walk(int n, bool back = false)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            tab(back);
            out << focusName();
        }
        return out;
    }
    // Tabs until the item of that name has the focus.
    bool tabTo(const QString &name, int limit = 60)
    {
        for (int i = 0; i < limit && focusName() != name; ++i)
            tab();
        return focusName() == name;
    }

    // Whether the focused control shows the focus look: it knows it came by
    // the keyboard, and its focus ring shows (the screenshot tests read how
    // it is painted).
    static bool showsFocusLook(QQuickItem *control)
    {
        if (!control || !hasVisualFocus(control))
            return false;
        QList<QQuickItem *> rings;
        findVisibleItems(control, QStringLiteral("focusRing"), &rings);
        return !rings.isEmpty();
    }

    // The detail sheet over the main page, opened as a cell opens it, and
    // up with its chips measured.
    QPointer<QObject> openSheet(const SearchResult &item)
    {
        QPointer<QObject> sheet = openSearchBottomSheet(page(), item, true);
        EXPECT_TRUE(sheet);
        if (sheet) {
            EXPECT_TRUE(waitFor([&] {
                auto *st = sheet->findChild<SearchBottomSheetState *>();
                return sheet->property("openness").toDouble() == 1.0 && st->revisionForTesting() >= 2;
            }));
        }
        return sheet;
    }

    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }
    QString fieldText() const { return textOf(item("searchField")); }
};

TEST_F(KeyboardTest, MainPageInReadingOrderWithTheFocusLook)
{
    launch(1000, 700);
    ASSERT_EQ(focusName(), "searchField") << "the page opens ready for typing";
    EXPECT_EQ(walk(5), (QStringList{"clearButton", "menuButton", "viewToggle", "searchField", "clearButton"}))
        << "the field's clear button, then the bar from the left, then the field again";
    EXPECT_TRUE(showsFocusLook(focused()));
    EXPECT_EQ(walk(3, true), (QStringList{"searchField", "viewToggle", "menuButton"}))
        << "the clear button only shows while the field is in use";

    // A click leaves the keyboard focus where it was: typing goes on.
    ASSERT_TRUE(tabTo("searchField"));
    typeText("ab");
    click(item("viewToggle"));
    EXPECT_EQ(focusName(), "searchField");
    QTest::keyClick(window, 'c');
    EXPECT_EQ(fieldText(), "abc");
    click(item("viewToggle"));

    // The clear button pressed from the keyboard empties the field and
    // leaves the keys in it.
    tab();
    ASSERT_EQ(focusName(), "clearButton");
    EXPECT_TRUE(showsFocusLook(focused()));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(fieldText(), "");
    EXPECT_EQ(focusName(), "searchField");
}

TEST_F(KeyboardTest, SpaceAndEnterPressAsAClickDoes)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("viewToggle"));
    QQuickItem *toggle = focused();
    QSignalSpy clicked(toggle, SIGNAL(clicked()));
    bool list = state()->isListView();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyPress(window, key, mods);
        EXPECT_TRUE(isPressed(toggle)) << "pressed while the key is down";
        EXPECT_EQ(state()->isListView(), list) << "nothing happens before the key is released";
        QTest::keyRelease(window, key, mods);
        EXPECT_FALSE(isPressed(toggle));
        EXPECT_EQ(state()->isListView(), !list) << "one press, one toggle";
        list = !list;
        EXPECT_EQ(focused(), toggle);
    }
    EXPECT_EQ(clicked.size(), 3);
    // Enter with Ctrl is no press.
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.size(), 3);
}

TEST_F(KeyboardTest, SheetKeepsTabInsideAndGivesTheFocusBackOnClosing)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("searchField"));
    typeText("ab");
    const SearchResult item{"MdiIcons", "numeric9PlusBox", "MIT"};

    // Tab goes round the sheet's own controls in reading order.
    QPointer<QObject> sheet = openSheet(item);
    ASSERT_TRUE(sheet);
    const QStringList round{"favoriteButton", "copyButton", "chip_numeric", "chip_plus", "chip_box",
                            "homeButton", "openPackageButton"};
    EXPECT_EQ(focusName(), "favoriteButton") << "opened after a key, it shows the focus on its first control";
    EXPECT_EQ(walk(7), round.mid(1) + QStringList{"favoriteButton"});
    EXPECT_TRUE(showsFocusLook(focused()));
    QStringList backwards = round;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(walk(7, true), backwards);
    ASSERT_TRUE(tabTo("chip_plus"));
    EXPECT_TRUE(showsFocusLook(focused())) << "a chip shows the focus look too";

    // Escape: the field has the keys again at once.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(focusName(), "searchField");
    QTest::keyClick(window, 'c');
    EXPECT_EQ(fieldText(), "abc");
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    // A click outside: the same.
    sheet = openSheet(item);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(focusName(), "favoriteButton");
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, 80));
    EXPECT_EQ(focusName(), "searchField");
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(fieldText(), "ab");
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    // Opened from a control the keyboard had reached, the sheet gives it
    // back with its focus look.
    ASSERT_TRUE(tabTo("viewToggle"));
    sheet = openSheet(item);
    ASSERT_TRUE(sheet);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(focusName(), "viewToggle");
    EXPECT_TRUE(showsFocusLook(focused()));
}

// What a key opens (the detail sheet, the drawer, the grid-size chooser)
// shows the focus on its first control at once; what the mouse opens takes
// the keys too (Tab walks it, not the page beneath) but shows no focus look.
TEST_F(KeyboardTest, WhatAKeyOpensShowsTheFocusOnItsFirstControl)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("searchField"));
    typeText("ab");
    if (state()->isListView())
        state()->toggleViewMode();
    ASSERT_TRUE(waitFor([&] { return item("cellTap") != nullptr; }));

    // The detail sheet, from a grid cell.
    ASSERT_TRUE(tabTo("cellTap"));
    QQuickItem *cell = focused();
    QTest::keyClick(window, Qt::Key_Return);
    QObject *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = item("searchBottomSheet")) != nullptr; }));
    EXPECT_EQ(focusName(), "favoriteButton");
    EXPECT_TRUE(showsFocusLook(focused()));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return item("searchBottomSheet") == nullptr; }));
    ASSERT_EQ(focused(), cell);
    click(cell);
    ASSERT_TRUE(waitFor([&] { return item("searchBottomSheet") != nullptr; }));
    EXPECT_FALSE(showsFocusLook(item("favoriteButton")));
    EXPECT_TRUE(focused() == item("searchBottomSheet") || item("searchBottomSheet")->isAncestorOf(focused()))
        << focusName().toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return item("searchBottomSheet") == nullptr; }));

    // The grid-size chooser, by the context-menu key and by a long press.
    const auto chooserOpen = [&] {
        QObject *c = shell()->findChild<QObject *>("gridSizeSheet");
        return c && isOpened(c);
    };
    const QString inUse = QStringLiteral("sizeButton%1").arg(Settings::gridViewIconSize());
    ASSERT_TRUE(tabTo("viewToggle"));
    QTest::keyClick(window, Qt::Key_Menu);
    ASSERT_TRUE(waitFor(chooserOpen));
    EXPECT_EQ(focusName(), inUse) << "the size in use";
    EXPECT_TRUE(showsFocusLook(focused()));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    QTest::mousePress(window, Qt::LeftButton, {}, centreOf(item("viewToggle")));
    ASSERT_TRUE(waitFor(chooserOpen));
    QTest::mouseRelease(window, Qt::LeftButton, {}, centreOf(item("viewToggle")));
    EXPECT_FALSE(showsFocusLook(item(inUse)));
    tab();
    EXPECT_TRUE(focusName().startsWith("sizeButton")) << focusName().toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));

    // The drawer, by Space on its button and by a click.
    ASSERT_TRUE(tabTo("menuButton"));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    ASSERT_TRUE(waitFor([&] { return drawerState() && !drawerState()->packageNames().isEmpty(); }));
    EXPECT_EQ(focusName(), "packageButton_" + drawerState()->packageNames().first());
    EXPECT_TRUE(showsFocusLook(focused()));
    QTest::keyClick(window, Qt::Key_Escape);
    waitForDrawerClosed();
    openDrawer();
    ASSERT_TRUE(waitFor([&] { return drawerState() && !drawerState()->packageNames().isEmpty(); }));
    EXPECT_FALSE(showsFocusLook(item("packageButton_" + drawerState()->packageNames().first())));
    tab();
    EXPECT_TRUE(focusName().startsWith("packageButton_")) << focusName().toStdString();
}

TEST_F(KeyboardTest, AChipPressedByEnterOpensItsWordAndTheSheetHasTheKeysAgainAfter)
{
    launch(1000, 700);
    QPointer<QObject> sheet = openSheet({"MdiIcons", "numeric9PlusBox", "MIT"});
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tabTo("chip_plus"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    auto *query = stateOf<SearchPageState>(currentPage());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->searchText(), "plus");
    // The word's page has the keys, not the sheet beneath it.
    QQuickItem *onTop = currentPage();
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(onTop->isAncestorOf(focused())) << focusName().toStdString();

    goBack();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(focusName(), "chip_plus") << "back where the keys were";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); }));
}

TEST_F(KeyboardTest, ChipsBeyondTheSheetsEdgeScrollIntoViewWhenReached)
{
    launch(320, 700);
    // Chips much wider than a narrow sheet.
    QPointer<QObject> sheet = openSheet({"MdiIcons", "checkboxMultipleBlankCircleOutline", "MIT"});
    ASSERT_TRUE(sheet);
    QQuickItem *area = findItem(qobject_cast<QQuickItem *>(sheet.data()), "chipsArea");
    ASSERT_GT(area->property("contentWidth").toDouble(), area->width() + 50);
    for (const char *chip : {"chip_outline", "chip_checkbox"}) {
        SCOPED_TRACE(chip);
        ASSERT_TRUE(tabTo(chip));
        const QRectF shown = focused()->mapRectToItem(area, focused()->boundingRect());
        EXPECT_GE(shown.left(), -0.5);
        EXPECT_LE(shown.right(), area->width() + 0.5);
    }
}

// Every search page that opens has its field ready for typing: the main
// page at start, a set's page from the drawer, a word's page from a chip.
// The field shows its glyph and clear button, without the keyboard's focus
// look; the page below gets its keys back where they were.
TEST_F(KeyboardTest, AnOpeningSearchPageHasItsFieldReadyForTyping)
{
    launch(1000, 700);
    const auto fieldOf = [](QQuickItem *p) { return findItem(p, "searchField"); };
    ASSERT_EQ(focused(), fieldOf(page())) << focusName().toStdString();
    EXPECT_FALSE(showsFocusLook(focused()));
    EXPECT_FALSE(KeyFocus::byKeyboard(focused()));
    EXPECT_TRUE(item("clearButton")->isVisible()) << "the field in use shows its clear button";
    typeText("ab");
    EXPECT_EQ(fieldText(), "ab");

    QQuickItem *setPage = openFromDrawer("packageButton_Icons");
    ASSERT_NE(setPage, nullptr);
    ASSERT_TRUE(waitFor([&] { return fieldOf(setPage) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return focused() == fieldOf(setPage); })) << focusName().toStdString();
    typeText("cd");
    EXPECT_EQ(textOf(fieldOf(setPage)), "cd");

    const QVariantMap properties{{"title", "Search"}, {"initialSearch", "plus"}};
    pushSearchPage(shell(), properties);
    ASSERT_TRUE(waitFor([&] { return depth() == 3 && !stack()->isBusy(); }));
    QQuickItem *wordPage = currentPage();
    EXPECT_EQ(focused(), fieldOf(wordPage)) << focusName().toStdString();
    QTest::keyClick(window, Qt::Key_End);
    typeText("s");
    EXPECT_EQ(textOf(fieldOf(wordPage)), "pluss");

    // Escape in a field with text empties it; in the empty field it goes
    // back, and the keys land where they were.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(textOf(fieldOf(wordPage)), "");
    EXPECT_EQ(depth(), 3);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    EXPECT_EQ(focused(), fieldOf(setPage));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(textOf(fieldOf(setPage)), "");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
    EXPECT_EQ(focused(), fieldOf(page()));
    EXPECT_EQ(fieldText(), "ab");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(fieldText(), "") << "the main page's field empties too";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(focused(), fieldOf(page()));
    typeText("ab");

    // Keys the user has put elsewhere while a field was still to show (on
    // a control of the page, in the drawer) stay there.
    ASSERT_TRUE(tabTo("menuButton"));
    EXPECT_FALSE(KeyFocus::giveOnOpening(fieldOf(page()), page()));
    EXPECT_EQ(focusName(), "menuButton");
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    QQuickItem *inDrawer = focused();
    ASSERT_NE(inDrawer, nullptr);
    EXPECT_FALSE(KeyFocus::giveOnOpening(fieldOf(page()), page()));
    EXPECT_EQ(focused(), inDrawer);
}

// Ctrl+F puts the keys into the search field of the page on top, its text
// selected and with the focus look, from wherever they are on the page;
// what lies open over the page (the detail sheet, the drawer, the
// grid-size chooser) keeps them.
TEST_F(KeyboardTest, CtrlFPutsTheKeysInTheSearchFieldWithItsTextSelected)
{
    launch(1000, 700);
    typeText("ab");
    const auto find = [&] { QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier); };
    ASSERT_TRUE(tabTo("menuButton"));
    find();
    QQuickItem *field = item("searchField");
    EXPECT_EQ(focused(), field);
    EXPECT_EQ(field->property("selectedText").toString(), "ab");
    EXPECT_TRUE(KeyFocus::byKeyboard(field)) << "with the focus look";
    typeText("c");
    EXPECT_EQ(fieldText(), "c") << "typing replaces the selected text";

    // Over the page: the sheet, the drawer and the chooser keep the keys.
    QPointer<QObject> sheet = openSheet({"MdiIcons", "numeric9PlusBox", "MIT"});
    ASSERT_TRUE(sheet);
    ASSERT_EQ(focusName(), "favoriteButton");
    find();
    EXPECT_EQ(focusName(), "favoriteButton");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));

    ASSERT_TRUE(tabTo("menuButton"));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    QQuickItem *inDrawer = focused();
    find();
    EXPECT_EQ(focused(), inDrawer);
    EXPECT_TRUE(drawer()->isOpened());
    QTest::keyClick(window, Qt::Key_Escape);
    waitForDrawerClosed();

    if (state()->isListView())
        state()->toggleViewMode();
    ASSERT_TRUE(tabTo("viewToggle"));
    QTest::keyClick(window, Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] {
        QObject *c = shell()->findChild<QObject *>("gridSizeSheet");
        return c && isOpened(c);
    }));
    QQuickItem *inChooser = focused();
    find();
    EXPECT_EQ(focused(), inChooser);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));

    // A pushed page: its own field, not the main page's.
    pushSearchPage(shell(), {{"title", "Search"}, {"initialSearch", "plus"}});
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    QQuickItem *wordPage = currentPage();
    tab(true);
    ASSERT_EQ(focusName(), "backButton");
    find();
    EXPECT_EQ(focused(), findItem(wordPage, "searchField"));
    EXPECT_EQ(focused()->property("selectedText").toString(), "plus");
}

TEST_F(KeyboardTest, AWordsPageHasItsFieldInTheBarBetweenBackAndToggle)
{
    launch(1000, 700);
    const QVariantMap properties{{"title", "Search"}, {"initialSearch", "plus"}};
    pushSearchPage(shell(), properties);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    QQuickItem *wordPage = currentPage();
    ASSERT_EQ(focusName(), "searchField") << "the page opens ready for typing";
    tab(true);
    QStringList reached{focusName()};
    for (int i = 0; i < 3; ++i) {
        tab();
        ASSERT_TRUE(wordPage->isAncestorOf(focused())) << focusName().toStdString();
        reached << focusName();
    }
    EXPECT_EQ(reached, (QStringList{"backButton", "searchField", "clearButton", "viewToggle"}));
    tab(true);
    tab(true);
    tab(true);
    ASSERT_EQ(focusName(), "backButton");
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
}

// Alt+Left, the system's key for going back, goes back from a pushed page
// as its back button does, closes a detail sheet open on it first, as
// Escape does, and does nothing on the main page.
TEST_F(KeyboardTest, TheBackKeyGoesBackFromAPage)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("menuButton"));
    const QVariantMap properties{{"title", "Search"}, {"initialSearch", "plus"}};
    pushSearchPage(shell(), properties);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));

    QPointer<QObject> sheet = openSearchBottomSheet(currentPage(), {"MdiIcons", "numeric9PlusBox", "MIT"}, true);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
    ASSERT_EQ(focusName(), "favoriteButton");
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));
    EXPECT_EQ(depth(), 2) << "the sheet closed, the page stays";

    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
    EXPECT_EQ(focusName(), "menuButton") << "back on the main page, where the keys were";
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(depth(), 1);
    EXPECT_FALSE(stack()->isBusy()) << "no page is leaving";
}

// Escape and the mouse's back button (Qt::BackButton, which is
// Qt::XButton1) leave a pushed page as its back arrow does, over the page's
// body and over its bar, whichever way the page was opened; the keys land
// where they were on the main page, with their look.
TEST_F(KeyboardTest, EscapeAndTheMouseBackButtonLeaveAPushedPage)
{
    launch(1000, 700);
    const auto push = [&](const QVariantMap &properties) {
        pushSearchPage(shell(), properties);
    };
    struct Opening {
        const char *page;
        std::function<void()> open;
    };
    const std::vector<Opening> openings{
        {"word page", [&] { push({{"title", "Search"}, {"initialSearch", "plus"}}); }},
        {"set page", [&] { push({{"title", "MdiIcons"}, {"package", "MdiIcons"}}); }},
        {"favourites", [&] { openFromDrawer("favoritesButton"); }},
        {"settings", [&] { openFromDrawer("settingsButton"); }},
    };
    enum class Way { Escape, BackButtonOverBody, BackButtonOverBar };
    for (const Opening &opening : openings) {
        for (Way way : {Way::Escape, Way::BackButtonOverBody, Way::BackButtonOverBar}) {
            SCOPED_TRACE(std::string(opening.page) + " " + std::to_string(int(way)));
            ASSERT_TRUE(tabTo("menuButton"));
            opening.open();
            ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
            QQuickItem *top = currentPage();
            if (way == Way::Escape) {
                // A field with text is emptied by the first Escape.
                QQuickItem *field = findItem(top, "searchField");
                if (field && !textOf(field).isEmpty()) {
                    QTest::keyClick(window, Qt::Key_Escape);
                    EXPECT_EQ(textOf(field), "");
                    EXPECT_EQ(depth(), 2);
                }
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                QQuickItem *bar = findItem(top, "appBar");
                const QPoint at = way == Way::BackButtonOverBar
                    ? bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint()
                    : top->mapToScene(QPointF(top->width() / 2, top->height() * 0.6)).toPoint();
                QTest::mouseClick(window, Qt::BackButton, {}, at);
            }
            ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
            EXPECT_EQ(focusName(), "menuButton") << "back on the main page, where the keys were";
            EXPECT_TRUE(showsFocusLook(focused()));
        }
    }
}

// What lies open over a page closes first, as it does today, and the page
// stays; on the main page Escape and the back button leave nothing.
TEST_F(KeyboardTest, EscapeAndTheBackButtonCloseWhatIsOpenFirst)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("menuButton"));
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::mouseClick(window, Qt::BackButton, {}, centreOf(page()));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(focusName(), "menuButton");

    const QVariantMap properties{{"title", "Search"}, {"initialSearch", "plus"}};
    pushSearchPage(shell(), properties);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    QQuickItem *wordPage = currentPage();

    // The detail sheet, by Escape and by the back button.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Escape" : "back button");
        QPointer<QObject> sheet = openSearchBottomSheet(wordPage, {"MdiIcons", "numeric9PlusBox", "MIT"}, true);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
        if (byKey)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, 120));
        EXPECT_EQ(depth(), 2) << "the sheet closes, the page stays";
        ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));
    }

    // The grid-size chooser.
    auto *wordState = stateOf<SearchPageState>(wordPage);
    if (wordState->isListView())
        wordState->toggleViewMode();
    ASSERT_TRUE(tabTo("viewToggle"));
    QTest::keyClick(window, Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] {
        QObject *c = shell()->findChild<QObject *>("gridSizeSheet");
        return c && isOpened(c);
    }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(depth(), 2) << "the chooser closes, the page stays";
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    wordState->toggleViewMode();
    goBack();

    // A drop-down's open list on the settings page.
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    QQuickItem *dropDown = findItem(findItem(settings, "maxSearchResultsRow"), "dropDown");
    ASSERT_NE(dropDown, nullptr);
    auto *popup = dropDown->property("popup").value<QObject *>();
    dropDown->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return isOpened(popup); }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(depth(), 2) << "the list closes, the page stays";
    ASSERT_TRUE(waitFor([&] { return !as<QQuickPopup>(popup)->isVisible(); }));
}

TEST_F(KeyboardTest, DrawerWalksEverySetAndGivesTheFocusBack)
{
    launch(1000, 500);
    ASSERT_TRUE(tabTo("menuButton"));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    ASSERT_TRUE(waitFor([&] { return drawerState() && drawerState()->packageNames().size() == 29; }));

    // Opened by a key, the first set's button has the focus; then every
    // set in the database's order, then the two foot buttons, each scrolled
    // into view when reached.
    QStringList expected;
    for (const QString &set : drawerState()->packageNames())
        expected << "packageButton_" + set;
    EXPECT_EQ(focusName(), expected.first());
    EXPECT_TRUE(showsFocusLook(focused()));
    expected << "favoritesButton" << "settingsButton" << expected.takeFirst();
    QQuickItem *list = item("packageList");
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        tab();
        reached << focusName();
        if (focusName().startsWith("packageButton_")) {
            const QRectF shown = focused()->mapRectToItem(list, focused()->boundingRect());
            EXPECT_GE(shown.top(), -0.5) << focusName().toStdString();
            EXPECT_LE(shown.bottom(), list->height() + 0.5) << focusName().toStdString();
        }
    }
    EXPECT_EQ(reached, expected);
    EXPECT_TRUE(showsFocusLook(focused()));

    // Escape closes it and the menu button has the keys again.
    QTest::keyClick(window, Qt::Key_Escape);
    waitForDrawerClosed();
    EXPECT_TRUE(waitFor([&] { return focusName() == "menuButton"; })) << focusName().toStdString();
    EXPECT_TRUE(showsFocusLook(focused()));

    // Enter on a foot button: the page it opens has the keys.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    tab(true);
    ASSERT_EQ(focusName(), "settingsButton");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return depth() == 2 && !stack()->isBusy(); }));
    waitForDrawerClosed();
    EXPECT_EQ(currentPage()->objectName(), "settingsPage");
    tab();
    EXPECT_EQ(focusName(), "backButton");
    EXPECT_TRUE(currentPage()->isAncestorOf(focused()));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return depth() == 1 && !stack()->isBusy(); }));
    EXPECT_EQ(focusName(), "menuButton") << "back on the main page, where the keys were";
}

TEST_F(KeyboardTest, GridSizeChooserByKeyboardAndTheFocusBack)
{
    launch(1000, 700);
    ASSERT_TRUE(tabTo("viewToggle"));
    if (state()->isListView())
        QTest::keyClick(window, Qt::Key_Space);
    ASSERT_FALSE(state()->isListView());

    // The context-menu key is the keyboard's long press.
    QTest::keyClick(window, Qt::Key_Menu);
    QQuickItem *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = item("gridSizeSheet")) || shell()->findChild<QObject *>("gridSizeSheet"); }));
    QObject *chooser = shell()->findChild<QObject *>("gridSizeSheet");
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitFor([&] { return isOpened(chooser); }));
    ASSERT_EQ(Settings::gridViewIconSize(), 70);
    EXPECT_EQ(focusName(), "sizeButton70") << "opened by a key, the size in use has the focus";
    EXPECT_TRUE(showsFocusLook(focused()));
    EXPECT_EQ(walk(5), (QStringList{"sizeButton100", "sizeButton140", "sizeButton200", "sizeButton50", "sizeButton70"}));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    EXPECT_TRUE(waitFor([&] { return focusName() == "viewToggle"; })) << focusName().toStdString();
    EXPECT_TRUE(showsFocusLook(focused()));
    EXPECT_EQ(Settings::gridViewIconSize(), 70) << "dismissed: nothing stored";

    // So is Shift+F10, for keyboards without that key.
    QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] {
        QObject *c = shell()->findChild<QObject *>("gridSizeSheet");
        return c && isOpened(c);
    }));
    ASSERT_TRUE(tabTo("sizeButton140"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(Settings::gridViewIconSize(), 140);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    // The focus goes back once the chooser has gone and the grid has its new size.
    waitFor([&] { return focusName() == "viewToggle"; }, 1000);
    EXPECT_EQ(focusName(), "viewToggle");
}

// Down and Up walk the buttons of the size chooser and of the drawer as
// Tab and Shift+Tab do, round the ends too.
TEST_F(KeyboardTest, ArrowsWalkTheChooserAndTheDrawer)
{
    launch(1000, 500);
    auto walkByArrows = [&](const std::vector<Qt::Key> &keys) {
        QStringList reached;
        for (Qt::Key key : keys) {
            QTest::keyClick(window, key);
            reached << focusName();
        }
        return reached;
    };

    ASSERT_TRUE(tabTo("viewToggle"));
    if (state()->isListView())
        QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] {
        QObject *c = shell()->findChild<QObject *>("gridSizeSheet");
        return c && isOpened(c);
    }));
    ASSERT_TRUE(tabTo("sizeButton50"));
    EXPECT_EQ(walkByArrows({Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}),
              (QStringList{"sizeButton70", "sizeButton100", "sizeButton70", "sizeButton50", "sizeButton200"}));
    EXPECT_TRUE(showsFocusLook(focused()));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell()->findChild<QObject *>("gridSizeSheet"); }));
    EXPECT_EQ(Settings::gridViewIconSize(), 70) << "walking chooses nothing";

    ASSERT_TRUE(tabTo("menuButton"));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return drawer()->isOpened(); }));
    ASSERT_TRUE(waitFor([&] { return drawerState() && drawerState()->packageNames().size() == 29; }));
    const QStringList sets = drawerState()->packageNames();
    ASSERT_EQ(focusName(), "packageButton_" + sets[0]);
    EXPECT_EQ(walkByArrows({Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}),
              (QStringList{"packageButton_" + sets[1], "packageButton_" + sets[2], "packageButton_" + sets[1],
                           "packageButton_" + sets[0], "settingsButton"}));
    EXPECT_TRUE(showsFocusLook(focused()));
    EXPECT_TRUE(drawer()->isOpened()) << "walking opens nothing";
}

TEST_F(KeyboardTest, SettingsRowsInReadingOrderScrolledIntoViewAndPressedByKeys)
{
    launch(1000, 400);
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    tab();
    EXPECT_EQ(focusName(), "backButton");
    const QStringList expected = QStringList{"darkModeRow"} + preferenceRowNames()
        + QStringList{"platformsRow", "developerRow", "appRow"};
    QStringList reached;
    QList<QQuickItem *> items;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        tab();
        QQuickItem *f = focused();
        // A drop-down and a switch are known by their row.
        QString name = f->objectName();
        for (QQuickItem *p = f; p; p = p->parentItem())
            if (p->objectName().endsWith("Row")) {
                name = p->objectName();
                break;
            }
        reached << name;
        items << f;
        EXPECT_TRUE(showsFocusLook(f)) << name.toStdString();
        QQuickItem *scroller = findItem(settings, "settingsScroller");
        const QRectF shown = f->mapRectToItem(scroller, f->boundingRect());
        EXPECT_GE(shown.top(), -0.5) << name.toStdString();
        EXPECT_LE(shown.bottom(), scroller->height() + 0.5) << name.toStdString();
    }
    EXPECT_EQ(reached, expected) << "the version row, which does nothing, is no stop";
    ASSERT_EQ(items.size(), expected.size());

    // Space on the switch flips the theme; Enter flips it back.
    for (qsizetype i = 1; i < items.size(); ++i)
        tab(true);
    ASSERT_EQ(focused(), items[0]);
    const bool dark = appThemeSwitcher().isDark();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(appThemeSwitcher().isDark(), !dark);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(appThemeSwitcher().isDark(), dark);

    // Enter on a drop-down opens its list; Escape shuts it and keeps the value.
    const qsizetype limit = expected.indexOf("maxSearchResultsRow");
    ASSERT_GT(limit, 0);
    for (qsizetype i = 0; i < limit; ++i)
        tab();
    ASSERT_EQ(focused(), items[limit]);
    auto *popup = focused()->property("popup").value<QObject *>();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return isOpened(popup); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !as<QQuickPopup>(popup)->isVisible(); }));
    EXPECT_EQ(Settings::maxSearchResults(), 100);
    EXPECT_EQ(focused(), items[limit]);
    // Down and Enter in the open list pick the next value.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return isOpened(popup); }));
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !as<QQuickPopup>(popup)->isVisible(); }));
    EXPECT_EQ(Settings::maxSearchResults(), 200);
    EXPECT_EQ(focused()->property("displayText").toString(), "200");
    EXPECT_EQ(focused(), items[limit]);
}

} // namespace
