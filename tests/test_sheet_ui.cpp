/*
 * Drives the detail sheet inside a running application with synthetic clicks, keys, drags and
 * wheel turns, and checks what it shows, copies, opens and leaves behind when it closes. A test
 * opens a sheet through the fixture, finds its parts by object name in the item tree, and reads
 * the sheet's state object for values that are not visible on screen. Sheets are held in QPointers
 * because closing one destroys it, and the pointer turning null is how the tests see that.
 * Whatever animates or answers late is awaited with a time limit before the next step, since a
 * click made too early would land on moving items.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "glyph_item.h"
#include "icon_index.h"
#include "model/favorites.h"
#include "painted_text.h"
#include "running_app.h"
#include "ui/sheet/bottomsheet.h"
#include "url_launcher.h"
#include "util/uiutil.h"
#include "waiting.h"

using orbelin::Favorites;
using orbelin::SearchResult;
using orbelin::test::RunningApp;

namespace {

// Searches the item tree: views make their items without a QObject parent.
QQuickItem *child(QObject *parent, const char *name)
{
    // The cast also yields null for a null parent, so a failed lookup can be passed on as the
    // parent of the next one.
    auto *root = qobject_cast<QQuickItem *>(parent);
    if (!root)
        return nullptr;
    for (QQuickItem *item : root->childItems()) {
        // An item is tested before its own descendants, and the first match in child order wins.
        // The starting item itself is not tested.
        if (item->objectName() == QLatin1String(name))
            return item;
        if (QQuickItem *found = child(item, name))
            return found;
    }
    return nullptr;
}

// The state the sheet made for itself.
orbelin::SearchBottomSheetState *stateOf(QObject *sheet)
{
    // This follows QObject parents, not visual ones, so the state has to be a QObject descendant
    // of the sheet to be found.
    return sheet->findChild<orbelin::SearchBottomSheetState *>();
}

// The detail sheet over the real main page of the real application.
class SheetUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<RunningApp>();
        // URLs are recorded instead of being handed to the desktop, and true reports each as
        // opened. The lambda holds this fixture's address, so it must be taken out again before
        // the fixture is destroyed.
        orbelin::platform::UrlLauncher::instance().setOpenerForTesting([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
    }
    // The launcher is a single instance that outlives the fixture; an empty opener drops the
    // lambda while the list it writes to still exists.
    void TearDown() override { orbelin::platform::UrlLauncher::instance().setOpenerForTesting({}); }

    // Opens the sheet and waits until it is up and its chips row measured.
    QPointer<QObject> open(const SearchResult &item, bool showLink = true, QQuickItem *page = nullptr)
    {
        QPointer<QObject> sheet = orbelin::openSearchBottomSheet(page ? page : app->mainPage(), item, showLink);
        // An ASSERT macro returns without a value and can't be used in a function returning a
        // pointer, so the failure is recorded here and the early return is written out.
        EXPECT_TRUE(sheet);
        if (!sheet)
            return sheet;
        // Full openness alone is not enough: values such as the chips' lead are settled only once
        // the revision has reached 2. A timeout is recorded as a failure, but the sheet is still
        // returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->property("openness").toDouble() == 1.0 && stateOf(sheet)->revisionForTesting() >= 2; }, 5000));
        return sheet;
    }

    void click(QQuickItem *item)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which continues with its
        // next statement.
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        // The click goes to the window at the item's centre, so an item lying on top would receive
        // it, as with a real pointer. A 40 by 40 item at scene position (10, 20) is clicked at
        // (30, 40).
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, at);
    }

    // Waits until the stack holds depth pages and stands still.
    bool settle(int depth)
    {
        // The main page counts, so depth 1 means nothing lies over it. The depth can already match
        // while the stack still reports busy, hence both conditions.
        return QTest::qWaitFor([&] { return app->depth() == depth && !app->stack()->property("busy").toBool(); }, 5000);
    }

    std::unique_ptr<RunningApp> app;
    QStringList opened;
};

// A member whose chips are many, so that they are wider than a narrow sheet.
QString longestMember()
{
    QString best;
    qsizetype most = 0;
    // The number of chips stands in for their total width. Only a strictly larger count replaces
    // the best, so the first of equals is kept, and the result is empty if the index has no member
    // of this set.
    for (const auto &entry : orbelin::iconIndex()) {
        const auto parts = orbelin::splitIconKey(entry.key);
        if (parts.setKey != "MdiIcons")
            continue;
        // The length is passed along because the member is a piece of a longer key and need not
        // end in a null character.
        const QString member = QString::fromUtf8(parts.member.data(), qsizetype(parts.member.size()));
        const qsizetype n = orbelin::buildChips(member, 0).size();
        if (n > most) {
            most = n;
            best = member;
        }
    }
    return best;
}

} // namespace

TEST_F(SheetUiTest, OpensOverThePageWithTheSetsFacts)
{
    QPointer<QObject> sheet = open({"MdiIcons", "numeric9PlusBox", "MIT"});
    auto *sheetItem = qobject_cast<QQuickItem *>(sheet.data());
    ASSERT_NE(sheetItem, nullptr);
    EXPECT_EQ(sheetItem->parentItem(), app->mainPage());
    // These heights are exact: 380 with the link parts, and 350 for the sheet below that is opened
    // without them.
    EXPECT_EQ(child(sheet, "sheetPanel")->height(), 380);
    EXPECT_EQ(child(sheet, "upperBox")->height(), 194);
    for (const char *name : {"pageLine", "homeButton", "openPackageButton", "favoriteButton", "copyButton"})
        EXPECT_TRUE(child(sheet, name)->isVisible()) << name;
    // The text is compared literally, so a change in the set's icon count or size has to be
    // followed here.
    EXPECT_EQ(child(sheet, "countLine")->property("text"), QStringLiteral("5145 icons / 842 KB"));
    // The sheet stands at the window's foot.
    const QQuickItem *panel = child(sheet, "sheetPanel");
    EXPECT_EQ(panel->mapToScene(QPointF(0, panel->height())).y(), app->window()->height());

    // The first sheet has not been closed; the lookups below start from the new one and so can't
    // find the parts of the other.
    QPointer<QObject> icons = open({"Icons", "access_alarm", "BSD"}, false);
    EXPECT_EQ(child(icons, "sheetPanel")->height(), 350);
    for (const char *name : {"pageLine", "homeButton", "openPackageButton"})
        EXPECT_FALSE(child(icons, name)->isVisible()) << name;
    EXPECT_EQ(child(icons, "countLine")->property("text"), QStringLiteral("985 icons"));
}

// The card's shadow is a layer that Qt Quick's software renderer (the one
// these tests run on) does not draw; the card's content draws all the same.
TEST_F(SheetUiTest, TheCardsContentDrawsWithoutShaderEffects)
{
    QPointer<QObject> sheet = open({"Icons", "alarm", "BSD"});
    QQuickItem *upper = child(sheet, "upperBox");
    ASSERT_NE(upper, nullptr);
    // The card's rectangle is widened to whole pixels and used to crop the window's image, which
    // takes one scene unit as one image pixel.
    const QRect box = upper->mapRectToScene(QRectF(0, 0, upper->width(), upper->height())).toAlignedRect();
    const QImage shot = app->window()->grabWindow().convertToFormat(QImage::Format_RGB32).copy(box);
    // A point just inside the corner gives the card's background. A pixel counts as drawn when its
    // grey value is more than 100 below it: on a face of 250, anything under 150.
    const QRgb face = shot.pixel(2, 2);
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            drawn += qGray(shot.pixel(x, y)) < qGray(face) - 100;
    EXPECT_GT(drawn, 500) << "the glyph, the snippet and the chips";
}

TEST_F(SheetUiTest, ChipsStandInTheMiddleOrScrollFromTheLeft)
{
    QPointer<QObject> sheet = open({"Icons", "access_alarm", "BSD"});
    QQuickItem *area = child(sheet, "chipsArea");
    QQuickItem *row = child(sheet, "chipsRow");
    const double lead = stateOf(sheet)->chipsLead();
    ASSERT_GT(lead, 0);
    // The chips' own width, without the lead, is centred in the area.
    const double chipsWidth = row->width() - lead;
    // With an area 400 wide and a row of 350 that includes a lead of 50, the chips take 300, and
    // (400 - 300) / 2 gives 50 again.
    EXPECT_NEAR(lead, (area->width() - chipsWidth) / 2, 0.5);
    const QQuickItem *first = child(sheet, "chip_access");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->mapToItem(area, QPointF(0, 0)).x(), lead, 0.5);
    EXPECT_TRUE(child(sheet, "chip_alarm"));

    // Chips wider than the sheet start at its left edge and scroll.
    app->window()->resize(320, app->window()->height());
    // The new width must have reached the scene before the next sheet opens, so that its chips are
    // measured against 320 and not the old width.
    ASSERT_TRUE(orbelin::test::waitForFrame(app->window()));
    const QString member = longestMember();
    QPointer<QObject> wide = open({"MdiIcons", member, "MIT"});
    EXPECT_EQ(stateOf(wide)->chipsLead(), 0) << member.toStdString();
    QQuickItem *wideArea = child(wide, "chipsArea");
    EXPECT_GT(wideArea->property("contentWidth").toDouble(), wideArea->width());
    EXPECT_EQ(wideArea->property("contentX").toDouble(), 0);
    // A mouse wheel scrolls the row sideways.
    const QPointF at = wideArea->mapToScene(QPointF(wideArea->width() / 2, wideArea->height() / 2));
    // One notch of a plain vertical wheel: no pixel delta and an angle delta of -120 on the y
    // axis, which the chips area has to turn into sideways movement.
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(app->window(), &wheel);
    EXPECT_GT(wideArea->property("contentX").toDouble(), 0);
}

// The set's name line and its page line run across the whole card and are
// cut only when they are longer than it is wide; the snippet is never cut:
// one longer than the card goes on in a second line, each line centred,
// between the glyph and the chips, and what it shows is what is copied. In
// a narrow window and in a wide one, with a member name that fits and one
// that does not fit the narrow card.
TEST_F(SheetUiTest, TextsTakeTheCardsWidthAndOnlyTheSnippetIsNeverCut)
{
    const SearchResult fits{"MdiIcons", "pictureInPictureBottomRightOutline", "MIT"};
    const SearchResult tooLong{"CommunityMaterialIcons", "checkbox_multiple_marked_circle_outline", "MIT"};
    struct Case {
        int windowWidth;
        SearchResult item;
        int snippetLines;
    };
    // The shorter snippet has 49 characters and the longer 68, and only the longer one in the
    // narrow window needs a second line.
    for (const Case &c : {Case{400, fits, 1}, Case{400, tooLong, 2}, Case{1000, fits, 1}, Case{1000, tooLong, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(c.windowWidth).arg(c.item.icon).toStdString());
        app->window()->resize(c.windowWidth, 700);
        // The page follows the window's resize with a delay, and the card's expected width is
        // derived from the window's.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->mainPage()->width() == c.windowWidth; }, 2000));
        QPointer<QObject> sheet = open(c.item);
        ASSERT_TRUE(sheet);
        const double cardWidth = child(sheet, "sheetCard")->width();
        EXPECT_EQ(cardWidth, c.windowWidth - 8);
        for (const char *name : {"titleLine", "pageLine"}) {
            SCOPED_TRACE(name);
            QQuickItem *line = child(sheet, name);
            ASSERT_TRUE(line && line->isVisible());
            EXPECT_EQ(line->width(), cardWidth);
            // The implicit width is what the whole text would need, so this fails both for a
            // needless cut and for text that overflows without one.
            EXPECT_EQ(line->property("truncated").toBool(), line->implicitWidth() > cardWidth)
                << line->implicitWidth() << " wide";
        }

        QQuickItem *snippet = child(sheet, "snippet");
        ASSERT_TRUE(snippet && snippet->isVisible());
        EXPECT_EQ(snippet->width(), cardWidth);
        const QStringList lines = orbelin::test::paintedLines(snippet);
        EXPECT_EQ(lines.size(), c.snippetLines) << lines.join('|').toStdString();
        // The lines are joined with nothing between them, so a wrap that lost or added a character
        // would show up in the comparison.
        const QString shown = lines.join(QString());
        EXPECT_EQ(shown.toStdString(), "Icon(" + c.item.key().toStdString() + ")");
        // Each line in the middle of the card: laid out across it, and
        // drawn centred there.
        auto *text = qobject_cast<QQuickText *>(snippet);
        const QTextLayout &layout = QQuickTextPrivate::get(text)->layout;
        EXPECT_TRUE(layout.textOption().alignment() & Qt::AlignHCenter);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The line's width is the room it was given, not that of its text, so this centres the
            // box while the alignment flag above centres the text in it. The natural width is the
            // text's own.
            EXPECT_NEAR(line.x() + line.width() / 2, cardWidth / 2, 0.5) << "line " << i;
            EXPECT_LE(line.naturalTextWidth(), cardWidth) << "line " << i;
        }
        // Below the glyph, above the chips.
        const QRectF box = snippet->mapRectToItem(child(sheet, "upperBox"), snippet->boundingRect());
        const QQuickItem *glyph = child(sheet, "sheetGlyph");
        EXPECT_GE(box.top(), glyph->y() + glyph->height());
        // Chips are named after their words, so the first word of the member leads to the first
        // chip. The temporary byte array lives until the call has returned.
        const QQuickItem *firstChip = child(sheet, ("chip_" + orbelin::chipWords(c.item.icon).first()).toUtf8().constData());
        ASSERT_NE(firstChip, nullptr);
        EXPECT_LE(box.top() + snippet->property("contentHeight").toDouble(),
                  firstChip->mapToItem(child(sheet, "upperBox"), QPointF(0, 0)).y());

        // Emptied first, so that the text found afterwards can only come from this click.
        QGuiApplication::clipboard()->clear();
        click(child(sheet, "copyButton"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == shown; }, 2000))
            << QGuiApplication::clipboard()->text().toStdString();
        QTest::keyClick(app->window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
    }
}

TEST_F(SheetUiTest, FavouriteButtonTogglesTheHeartAndTheSheetStays)
{
    QPointer<QObject> sheet = open({"Icons", "alarm", "BSD"});
    QQuickItem *button = child(sheet, "favoriteButton");
    click(button);
    // The shared favourites and the sheet's own state are checked separately, since the heart
    // could follow one without the other.
    EXPECT_TRUE(Favorites::instance().isFavorite(QStringLiteral("Icons.alarm")));
    EXPECT_TRUE(stateOf(sheet)->isFavorite());
    auto *heart = button->findChild<orbelin::platform::GlyphItem *>();
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->color(), QColor::fromRgba(orbelin::favoriteRed));
    // Favorites is a single instance, so the second click also removes the entry that the first
    // one added.
    click(button);
    EXPECT_FALSE(Favorites::instance().isFavorite(QStringLiteral("Icons.alarm")));
    EXPECT_NE(heart->color(), QColor::fromRgba(orbelin::favoriteRed));
    // A closing that the click had started would need a frame to move the openness away from 1.0.
    ASSERT_TRUE(orbelin::test::waitForFrame(app->window()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->property("openness").toDouble(), 1.0) << "the sheet stays open, not closing";
}

TEST_F(SheetUiTest, CopyPutsTheSnippetOnTheClipboardWithASnackBarInTheSheet)
{
    QPointer<QObject> sheet = open({"Icons", "access_alarm", "BSD"});
    click(child(sheet, "copyButton"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == QStringLiteral("Icon(Icons.access_alarm)"); }, 2000));
    // The sheet has a snack bar host of its own, and the message must appear there and not on the
    // page behind it.
    orbelin::SnackBarHost *sheetHost = orbelin::findPageFrame(child(sheet, "sheetFrame"));
    orbelin::SnackBarHost *pageHost = orbelin::findPageFrame(app->mainPage());
    ASSERT_TRUE(sheetHost && pageHost);
    EXPECT_NE(sheetHost, pageHost);
    EXPECT_TRUE(sheetHost->shown());
    EXPECT_EQ(sheetHost->text(), QStringLiteral("Icon(Icons.access_alarm)\ncopied to clipboard"));
    EXPECT_FALSE(pageHost->shown());
    EXPECT_TRUE(sheet);
}

TEST_F(SheetUiTest, OpenPackageLiesOverTheSheetWhichShowsAgainUnchanged)
{
    QPointer<QObject> sheet = open({"MdiIcons", "numeric9PlusBox", "MIT"});
    orbelin::SearchBottomSheetState *state = stateOf(sheet);
    // Lead, revision and position are noted before the package page covers the sheet; an unchanged
    // revision afterwards shows that the state was not updated again in between.
    const double lead = state->chipsLead();
    const int revision = state->revisionForTesting();
    QQuickItem *panel = child(sheet, "sheetPanel");
    const double y = panel->y();

    click(child(sheet, "openPackageButton"));
    ASSERT_TRUE(settle(2));
    QQuickItem *packagePage = app->currentPage();
    EXPECT_EQ(packagePage->property("title"), QStringLiteral("MdiIcons"));
    EXPECT_FALSE(app->mainPage()->isVisible()); // and the sheet on it with it
    ASSERT_TRUE(sheet);

    click(child(app->currentPage(), "backButton"));
    ASSERT_TRUE(settle(1));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(qobject_cast<QQuickItem *>(sheet.data())->isVisible());
    EXPECT_EQ(stateOf(sheet), state);
    EXPECT_EQ(state->chipsLead(), lead);
    EXPECT_EQ(state->revisionForTesting(), revision);
    EXPECT_EQ(panel->y(), y);
    // It has the keys again: Escape closes it.
    QTest::keyClick(app->window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
}

TEST_F(SheetUiTest, AChipOpensASearchForItsWord)
{
    QPointer<QObject> sheet = open({"MdiIcons", "numeric9PlusBox", "MIT"});
    // The member is split into words and the chip carries this one in lower case, which is also
    // the text the search receives.
    click(child(sheet, "chip_plus"));
    ASSERT_TRUE(settle(2));
    QQuickItem *queryPage = app->currentPage();
    QObject *pageState = queryPage->property("pageState").value<QObject *>();
    EXPECT_EQ(queryPage->property("title"), QStringLiteral("Search"));
    EXPECT_EQ(pageState->property("searchText"), QStringLiteral("plus"));
    auto *results = pageState->property("results").value<QObject *>();
    // Results arrive after the page is already in place, so the count is awaited, with a longer
    // limit than the other steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return results->property("count").toInt() > 0; }, 10000));

    click(child(app->currentPage(), "backButton"));
    ASSERT_TRUE(settle(1));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(qobject_cast<QQuickItem *>(sheet.data())->isVisible());
}

TEST_F(SheetUiTest, HomeButtonOpensThePackagePage)
{
    QPointer<QObject> sheet = open({"MdiIcons", "numeric9PlusBox", "MIT"});
    const QString page = stateOf(sheet)->page();
    click(child(sheet, "homeButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 2000));
    // Comparing the whole list also catches a page that is opened twice by one click.
    EXPECT_EQ(opened, QStringList{page});
    EXPECT_TRUE(sheet);
}

TEST_F(SheetUiTest, EachOpeningMakesANewSheetOnItsPage)
{
    QPointer<QObject> first = open({"Icons", "access_alarm", "BSD"});
    ASSERT_TRUE(first);
    auto *sheet = qobject_cast<QQuickItem *>(first.data());
    // The visual parent decides where the sheet is drawn, the QObject parent who deletes it; both
    // have to be the page.
    EXPECT_EQ(sheet->parentItem(), app->mainPage());
    EXPECT_EQ(sheet->parent(), app->mainPage()) << "a page that goes takes its sheet along";
    EXPECT_EQ(stateOf(sheet)->item().icon, QStringLiteral("access_alarm"));
    // Watched, not compared by address: a new state may take the old one's.
    QPointer<orbelin::SearchBottomSheetState> firstState = stateOf(sheet);
    QTest::keyClick(app->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
    EXPECT_TRUE(firstState.isNull()) << "the state goes with its sheet";

    QPointer<QObject> second = open({"MdiIcons", "numeric9PlusBox", "MIT"}, false);
    ASSERT_TRUE(second);
    ASSERT_NE(stateOf(second), nullptr);
    EXPECT_EQ(stateOf(second)->item().package, QStringLiteral("MdiIcons"));
    EXPECT_FALSE(stateOf(second)->showLink());

    // An item in no window opens none.
    QQmlEngine bare;
    QQmlComponent component(&bare);
    component.setData("import QtQuick\nItem {}", QUrl());
    std::unique_ptr<QObject> lone(component.create());
    ASSERT_TRUE(lone);
    EXPECT_EQ(orbelin::openSearchBottomSheet(qobject_cast<QQuickItem *>(lone.get()), {"Icons", "add", "BSD"}, true),
              nullptr);
}

TEST_F(SheetUiTest, ATapOutsideOrEscapeClosesTheSheet)
{
    QPointer<QObject> sheet = open({"Icons", "access_alarm", "BSD"});
    // A point 80 px below the window's top lies above the panel, which stands at the foot.
    QTest::mouseClick(app->window(), Qt::LeftButton, {}, QPoint(app->window()->width() / 2, 80));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
    // The tap may only close the sheet; a deeper stack would mean that it also reached something
    // on the page beneath.
    EXPECT_EQ(app->depth(), 1);

    QPointer<QObject> again = open({"Icons", "access_alarm", "BSD"});
    QTest::keyClick(app->window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.isNull(); }, 2000));

    // Dragged down a little it settles back; dragged far it goes.
    QPointer<QObject> dragged = open({"Icons", "access_alarm", "BSD"});
    QQuickItem *panel = child(dragged, "sheetPanel");
    const auto drag = [&](int distance) {
        // The grip is taken from the panel's present position, so a second drag is right only once
        // the panel has come to rest.
        QPoint at = panel->mapToScene(QPointF(panel->width() / 3, 160)).toPoint();
        QTest::mousePress(app->window(), Qt::LeftButton, {}, at);
        // Slowly: 5 px each 16 ms, well below the speed of a flick.
        for (int moved = 0; moved < distance; moved += 5) {
            // A distance of 60 makes 12 steps and 250 makes 50, at roughly 310 px a second, so the
            // distance and not the speed decides.
            at.ry() += 5;
            QTest::mouseMove(app->window(), at, 16);
        }
        QTest::mouseRelease(app->window(), Qt::LeftButton, {}, at, 16);
    };
    const double restingY = panel->y();
    drag(60);
    // Being back at exactly the old position is also what the next drag needs to start from.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->y() == restingY; }, 2000));
    ASSERT_TRUE(dragged);
    drag(250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dragged.isNull(); }, 2000));
}
