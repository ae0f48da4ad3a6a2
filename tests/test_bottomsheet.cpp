/*
 * Tests the word chips, the size and count texts, and the state object behind the icon sheet. The
 * fixture points the preferences at a temporary file, then loads settings and favourites, and each
 * state is configured before it is completed. The favourites are one shared instance, through
 * which a change in one sheet reaches the others. Rebuilds are observed through a revision
 * counter, and the tests of the delayed measurement wait for timers before they compare it.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "async_helpers.h"
#include "waiting.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "preference_store.h"
#include "ui/sheet/bottomsheet.h"

using orbelin::buildChips;
using orbelin::ChipElement;
using orbelin::Favorites;
using orbelin::SearchBottomSheetState;
using orbelin::SearchResult;
using orbelin::test::awaitTask;
using orbelin::test::waitOutTimers;
using Kind = ChipElement::Kind;

namespace {

// Leaves the blanks out, so the word table can list words alone; spacing is checked on whole
// elements in the next test.
QStringList chipLabels(const QList<ChipElement> &row)
{
    QStringList labels;
    for (const ChipElement &e : row)
        if (e.kind == Kind::Chip)
            labels.append(e.word);
    return labels;
}

ChipElement chip(const char *word)
{
    return {Kind::Chip, 0, QString::fromUtf8(word)};
}
// A blank carries only its width and a chip only its word, with width 0, so whole rows can be
// compared element by element.
ChipElement blank(double width)
{
    return {Kind::Blank, width, {}};
}

// The first argument is the set's key, such as "MdiIcons", which can differ from the package name
// shown in the title.
SearchResult result(const char *package, const char *icon, const char *license)
{
    return {QString::fromUtf8(package), QString::fromUtf8(icon), QString::fromUtf8(license)};
}

// A state as the sheet makes it: configured, then completed.
class SheetStateTest : public ::testing::Test {
protected:
    // The file path has to be set before anything is loaded, or the loads would not read the
    // temporary file. The settings load is a task and is waited for, so that it has ended before
    // the favourites load and the test body starts.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        orbelin::platform::PreferenceStore::setFilePathForTesting(dir.filePath(QStringLiteral("preferences.ini")));
        awaitTask(orbelin::Settings::loadSettings());
        Favorites::instance().load();
    }

    // Makes the calls the QML engine would make, by hand. The scroll view and the chips row are
    // not set here; a test that wants the measurement sets them itself, before or after
    // completion.
    std::unique_ptr<SearchBottomSheetState> open(const SearchResult &item, bool showLink = true)
    {
        auto state = std::make_unique<SearchBottomSheetState>();
        state->setItem(item);
        state->setShowLink(showLink);
        state->classBegin();
        state->componentComplete();
        return state;
    }

    // Made anew for each test and deleted with the fixture, so no preference file passes from one
    // test to the next.
    QTemporaryDir dir;
};

} // namespace

// Words part at underscores, at digits and where a capital follows a small letter; a run of
// capitals stays one word. They are put in lower case, and pieces of one character are dropped:
// "numeric9PlusBox" parts into numeric, 9, Plus, Box and leaves three chips.
TEST(BuildChips, WordRule)
{
    struct Case {
        const char *member;
        QStringList chips;
    };
    const Case cases[] = {
        {"access_alarm", {"access", "alarm"}},
        {"arrow_back_ios", {"arrow", "back", "ios"}},
        {"numeric9PlusBox", {"numeric", "plus", "box"}}, // the lone "9" gets none
        {"pictureInPicture", {"picture", "in", "picture"}}, // repeated words stay
        {"ZEC", {"zec"}},
        {"BTC_ALT", {"btc", "alt"}},
        {"x", {}},
        {"r", {}},
        {"threed_rotation", {"threed", "rotation"}},
        {"fiveHundredPx", {"five", "hundred", "px"}},
        {"a__b", {}},       // empty pieces and one-letter words give nothing
        {"wb_iridescent", {"wb", "iridescent"}},
        {"fourK", {"four"}}, // "K" alone is one letter
    };
    for (const Case &c : cases)
        EXPECT_EQ(chipLabels(buildChips(QString::fromUtf8(c.member), 0)), c.chips) << c.member;
}

TEST(BuildChips, BlanksAndLead)
{
    // A blank of width 5 stands between two chips, never after the last one. A lead of 0 adds no
    // element, while 120.5 adds one blank of that width in front.
    EXPECT_EQ(buildChips(QStringLiteral("access_alarm"), 0), (QList<ChipElement>{chip("access"), blank(5), chip("alarm")}));
    EXPECT_EQ(buildChips(QStringLiteral("access_alarm"), 120.5),
              (QList<ChipElement>{blank(120.5), chip("access"), blank(5), chip("alarm")}));
    EXPECT_EQ(buildChips(QStringLiteral("alarm"), 0), QList<ChipElement>{chip("alarm")});
    // No chip: nothing at all, not even the lead.
    EXPECT_TRUE(buildChips(QStringLiteral("x"), 0).isEmpty());
    EXPECT_TRUE(buildChips(QStringLiteral("x"), 80).isEmpty());
    EXPECT_TRUE(buildChips(QString(), 80).isEmpty());
}

TEST(SheetNumbers, HeightsAndCountLines)
{
    // The comparison is exact, capitals included: "icons" is not the toolkit set and gets the
    // height of the others.
    EXPECT_EQ(orbelin::sheetHeight(QStringLiteral("Icons")), 350);
    EXPECT_EQ(orbelin::sheetHeight(QStringLiteral("MdiIcons")), 380);
    EXPECT_EQ(orbelin::sheetHeight(QStringLiteral("icons")), 380);
    // Sizes are divided by 1024 and rounded: 862480 / 1024 is 842.27 and gives 842, while 1536 /
    // 1024 is 1.5 and gives 2. A size of 0 drops the whole size part with its slash.
    EXPECT_EQ(orbelin::countLine(5145, 862480), QStringLiteral("5145 icons / 842 KB"));
    EXPECT_EQ(orbelin::countLine(985, 0), QStringLiteral("985 icons"));
    EXPECT_EQ(orbelin::countLine(3, 1536), QStringLiteral("3 icons / 2 KB"));
}

TEST_F(SheetStateTest, LinesOfTheToolkitSetAndOfAPackage)
{
    auto icons = open(result("Icons", "access_alarm", "BSD"));
    EXPECT_EQ(icons->sheetHeight(), 350);
    EXPECT_EQ(icons->snippet(), QStringLiteral("Icon(Icons.access_alarm)"));
    EXPECT_EQ(icons->name(), QStringLiteral("Icons"));
    EXPECT_EQ(icons->version(), QString());
    // The grey part is written even without a version, so its single space remains.
    EXPECT_EQ(icons->titleLine(), QStringLiteral("<b>Icons</b><font color=\"#9e9e9e\"> </font>"));
    EXPECT_EQ(icons->licenseLine(), QStringLiteral("License: BSD"));
    EXPECT_FALSE(icons->showsPageLine());
    EXPECT_FALSE(icons->showsHomeButton());
    EXPECT_EQ(icons->countLine(), QStringLiteral("985 icons"));
    EXPECT_TRUE(icons->glyph().isValid());

    // The licence line shows the result's licence, not the record's ("MIT").
    auto mdi = open(result("MdiIcons", "numeric9PlusBox", "GPL"), false);
    EXPECT_EQ(mdi->sheetHeight(), 380);
    EXPECT_EQ(mdi->version(), QStringLiteral("4.0.5145"));
    // The title shows the record's package name, not the key "MdiIcons" that the result carries.
    EXPECT_EQ(mdi->titleLine(),
              QStringLiteral("<b>material_design_icons_kestrix</b><font color=\"#9e9e9e\"> 4.0.5145</font>"));
    EXPECT_EQ(mdi->licenseLine(), QStringLiteral("License: GPL"));
    EXPECT_TRUE(mdi->showsPageLine());
    EXPECT_TRUE(mdi->showsHomeButton());
    EXPECT_TRUE(mdi->page().endsWith(QStringLiteral("/packages/material_design_icons_kestrix")));
    EXPECT_EQ(mdi->countLine(), QStringLiteral("5145 icons / 842 KB"));
    // The link flag governs this button alone: the home button above is shown although this sheet
    // was opened with the flag off.
    EXPECT_FALSE(mdi->showsOpenPackageButton());
    EXPECT_TRUE(open(result("MdiIcons", "abTesting", "MIT"), true)->showsOpenPackageButton());
}

TEST_F(SheetStateTest, UnknownGlyphAndTextsThatLookLikeMarkup)
{
    // A key the catalogue lacks draws no glyph; the rest is built as usual.
    auto missing = open(result("Icons", "no_such_icon", "BSD"));
    EXPECT_FALSE(missing->glyph().isValid());
    EXPECT_EQ(missing->countLine(), QStringLiteral("985 icons"));
    // A set key without a record shows the key and no facts.
    auto unknown = open(result("<i>Nope", "thing", "MIT"));
    // The title is rich text, so the key has to be escaped; unescaped, its <i> would be taken as a
    // tag and vanish from the text.
    EXPECT_EQ(unknown->titleLine(), QStringLiteral("<b>&lt;i&gt;Nope</b><font color=\"#9e9e9e\"> </font>"));
    EXPECT_FALSE(unknown->showsPageLine());
    EXPECT_EQ(unknown->countLine(), QString());
}

TEST_F(SheetStateTest, FavouriteButtonAddsRemovesAndEveryChangeRebuilds)
{
    auto state = open(result("Icons", "alarm", "BSD"));
    // A second sheet on another icon tells a rebuild from a visible change: its revision must move
    // while its signals stay silent.
    auto other = open(result("Icons", "add", "BSD"));
    ASSERT_FALSE(state->isFavorite());
    const int before = other->revisionForTesting();
    // A spy counts only what is emitted after it is made, so all three stand before the first
    // toggle.
    QSignalSpy hearts(state.get(), &SearchBottomSheetState::isFavoriteChanged);
    QSignalSpy otherHearts(other.get(), &SearchBottomSheetState::isFavoriteChanged);
    QSignalSpy otherTitles(other.get(), &SearchBottomSheetState::titleLineChanged);

    state->toggleFavorite();
    EXPECT_TRUE(state->isFavorite());
    EXPECT_TRUE(Favorites::instance().isFavorite(QStringLiteral("Icons.alarm")));
    // A change made anywhere rebuilds every open sheet; each tells only of
    // what changed in it.
    EXPECT_EQ(other->revisionForTesting(), before + 1);
    EXPECT_EQ(hearts.count(), 1);
    EXPECT_EQ(otherHearts.count(), 0);
    EXPECT_EQ(otherTitles.count(), 0);

    state->toggleFavorite();
    EXPECT_FALSE(state->isFavorite());
    EXPECT_FALSE(Favorites::instance().isFavorite(QStringLiteral("Icons.alarm")));

    // Changes the store directly, without either sheet, and the open state must still follow.
    Favorites::instance().add(QStringLiteral("Icons.alarm"));
    EXPECT_TRUE(state->isFavorite());
    // Takes the icon out of the shared instance again, so this test leaves no favourite there.
    Favorites::instance().remove(QStringLiteral("Icons.alarm"));
}

TEST_F(SheetStateTest, CentringMeasuresOnceAfterTheDelay)
{
    // The items need a window to be measured, though it is never shown.
    QQuickWindow window;
    QQuickItem area(window.contentItem());
    QQuickItem row(&area);
    area.setWidth(400);
    row.setWidth(100);

    struct Case {
        double outer;
        double inner;
        // Half of the free width, never below 0: (400 - 100) / 2 is 150, (400 - 399) / 2 is 0.5,
        // and 400 against 650 would give -125 and so becomes 0. These values are exact in binary,
        // so they can be compared without a tolerance.
        double lead;
    };
    // Narrower rows stand in the middle; as wide or wider keep no lead.
    for (const Case c : {Case{400, 100, 150}, Case{400, 399, 0.5}, Case{400, 400, 0}, Case{400, 650, 0}}) {
        area.setWidth(c.outer);
        row.setWidth(c.inner);
        auto state = std::make_unique<SearchBottomSheetState>();
        state->setItem(result("Icons", "access_alarm", "BSD"));
        state->setScrollViewKey(&area);
        state->setChipsRowKey(&row);
        state->classBegin();
        state->componentComplete();
        // The first build has no lead; the measurement comes a moment later
        // and always rebuilds once.
        EXPECT_EQ(state->chipsLead(), 0);
        EXPECT_EQ(state->chips().first().toMap().value("kind"), QStringLiteral("chip"));
        // Taken after the first build, so the wait below sees only the rebuild from the
        // measurement. That rebuild comes even when the lead stays 0; otherwise the last two cases
        // would wait in vain.
        const int built = state->revisionForTesting();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->revisionForTesting() > built; }, 5000));
        EXPECT_EQ(state->chipsLead(), c.lead) << c.outer << " " << c.inner;
        const QVariantMap first = state->chips().first().toMap();
        EXPECT_EQ(first.value("kind"), c.lead > 0 ? QStringLiteral("blank") : QStringLiteral("chip"));
        if (c.lead > 0) {
            EXPECT_EQ(first.value("width").toDouble(), c.lead);
        }
        // Once per opening: a later width change measures nothing.
        row.setWidth(10);
        // Waits out a full delay, so that a second measurement, had the new width started one,
        // would show in the revision.
        waitOutTimers(orbelin::chipsMeasureDelay);
        EXPECT_EQ(state->revisionForTesting(), built + 1);
    }
}

TEST_F(SheetStateTest, NothingIsMeasuredOnceTheRowIsGone)
{
    QQuickWindow window;
    // On the heap, so the test can delete it early. The row is its child and goes with it, which
    // leaves both items the state was given destroyed.
    auto *area = new QQuickItem(window.contentItem());
    auto *row = new QQuickItem(area);
    area->setWidth(400);
    row->setWidth(100);

    auto state = open(result("Icons", "access_alarm", "BSD"));
    state->setScrollViewKey(area);
    state->setChipsRowKey(row);
    delete area; // the sheet closed within the millisecond
    // Read after the deletion and before the timer is due. Since a measurement rebuilds even with
    // a lead of 0, an unchanged revision shows that none took place.
    const int built = state->revisionForTesting();
    waitOutTimers(orbelin::chipsMeasureDelay);
    EXPECT_EQ(state->revisionForTesting(), built);
    EXPECT_EQ(state->chipsLead(), 0);

    // Items not laid out in any window are not measured either.
    QQuickItem looseArea;
    // These items outlive the wait, so only the lack of a window can keep them from being
    // measured.
    QQuickItem looseRow(&looseArea);
    looseArea.setWidth(400);
    auto other = open(result("Icons", "access_alarm", "BSD"));
    other->setScrollViewKey(&looseArea);
    other->setChipsRowKey(&looseRow);
    const int otherBuilt = other->revisionForTesting();
    waitOutTimers(orbelin::chipsMeasureDelay);
    EXPECT_EQ(other->revisionForTesting(), otherBuilt);

    // A state that goes before its timer fires leaves nothing behind.
    open(result("Icons", "access_alarm", "BSD")).reset();
    // Nothing is compared here: the wait gives a leftover callback the chance to run on the
    // destroyed state, and the test passes if the process survives it.
    waitOutTimers(orbelin::chipsMeasureDelay);
}
