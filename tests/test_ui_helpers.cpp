/*
 * Checks the small helpers behind the user interface: text formatting, copying a snippet, theme
 * colours, grid arithmetic and glyph lookup. The copy tests follow one path: from an item up
 * through its parents to the nearest SnackBarHost, with the snippet going to the clipboard and a
 * message to that host. Colours are compared as 0xAARRGGBB numbers, so alpha is part of each such
 * check. The clipboard and themeFontSize are shared by the whole process, so tests set the first
 * themselves and put the second back. Clipboard, timer and deferred deletion checks need a
 * QGuiApplication.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "async_helpers.h"
#include "notified.h"
#include "model/theme.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/results/grid_metrics.h"
#include "ui/search/help_view.h"
#include "util/fileutil.h"
#include "util/uiutil.h"

using namespace orbelin;
using orbelin::test::awaitTask;
using orbelin::test::notifiedBy;

namespace {

// Reduces a colour to eight bits a channel, so two QColor values that differ only in spec or finer
// precision compare equal.
QRgb rgba(const QColor &c)
{
    return c.rgba();
}

TEST(PrettyFileSize, UnitsAndRounding)
{
    struct Case {
        qint64 bytes;
        const char *text;
    };
    // The unit follows from the byte count before rounding, which is why 1048575 stays "1024 KB"
    // and does not become "1.0 MB". KB values are rounded to whole numbers, MB and GB to one
    // decimal: 1535 / 1024 is 1.499 and gives 1, 1536 / 1024 is 1.5 and gives 2. Negative counts
    // stay in bytes here, and GB is the last unit.
    const Case cases[] = {
        {0, "0 B"},
        {-5, "-5 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {2560, "3 KB"}, // a half rounds away from zero, not to the even 2
        {862480, "842 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1048576 + 1048576 / 2, "1.5 MB"},
        {1048576 + 1048576 / 4, "1.3 MB"}, // 1.25: away from zero
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {1073741824LL + 1073741824LL / 2, "1.5 GB"},
        {1073741824LL * 1024, "1024.0 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prettyFileSize(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST(Snippet, TakesThePartsAsTheyAre)
{
    EXPECT_EQ(codeSnippet("Icons", "access_alarm"), "Icon(Icons.access_alarm)");
    EXPECT_EQ(copiedMessage("Icons", "access_alarm"), "Icon(Icons.access_alarm)\ncopied to clipboard");
    // The quote inside the name must come through unescaped: the parts are joined as given.
    EXPECT_EQ(codeSnippet("MdiIcons", "ab\"c"), "Icon(MdiIcons.ab\"c)");
}

// A page frame as a page declares it: an item with its snack bar host as a
// child.
struct Frame {
    QQuickItem page;
    QQuickItem content;
    QQuickItem cell;
    // Declared last so that it is destroyed first and leaves the page's child list. Were the page
    // destroyed before it, the page would delete this member as its QObject child.
    SnackBarHost host;
    Frame()
    {
        // The host hangs on the page as a QObject child, while content and cell are tied by
        // setParentItem alone. A search from the cell therefore climbs visual parents and looks
        // among each one's QObject children.
        host.setParent(&page);
        content.setParentItem(&page);
        cell.setParentItem(&content);
    }
};

TEST(FindPageFrame, TakesTheNearestFrameOnTheWayUp)
{
    // A sheet's frame inside the page's: its own controls find it, the
    // page's content above it finds the page's.
    Frame outer;
    QQuickItem sheet;
    QQuickItem button;
    // Locals die in reverse order, so this host goes before the sheet it is a child of.
    SnackBarHost sheetHost;
    sheet.setParentItem(&outer.content);
    sheetHost.setParent(&sheet);
    button.setParentItem(&sheet);
    EXPECT_EQ(findPageFrame(&button), &sheetHost);
    EXPECT_EQ(findPageFrame(&sheet), &sheetHost);
    EXPECT_EQ(findPageFrame(&outer.content), &outer.host);
    EXPECT_EQ(findPageFrame(&outer.cell), &outer.host);

    // A popup's item has the popup, no item, as its owner, which holds the
    // popup's frame.
    QObject popup;
    SnackBarHost popupHost(&popup);
    QQuickItem popupItem;
    // Sets the QObject parent only; parentItem() stays null. The search must go on from the item
    // to its QObject owner or it would end here.
    popupItem.setParent(&popup);
    QQuickItem field(&popupItem);
    EXPECT_EQ(findPageFrame(&field), &popupHost);

    QQuickItem lonely;
    EXPECT_EQ(findPageFrame(&lonely), nullptr);
    EXPECT_EQ(findPageFrame(nullptr), nullptr);
}

TEST(CopyToClipboard, WritesTheSnippetThenShowsTheBarForThreeSeconds)
{
    Frame frame;
    // Different text first, so a snippet left over from another test cannot satisfy the check
    // below.
    QGuiApplication::clipboard()->setText("something else");
    // The cell lies two levels below the page that holds the host, so the search has to climb
    // through content.
    awaitTask(copyToClipboard(&frame.cell, "Icons", "access_alarm", "Apache"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Icon(Icons.access_alarm)");
    EXPECT_TRUE(frame.host.shown());
    EXPECT_EQ(frame.host.text(), "Icon(Icons.access_alarm)\ncopied to clipboard");
    EXPECT_EQ(frame.host.durationMs(), 3000);
    // Leaves up to half a second between showing the bar and this line, so a slow machine does not
    // fail the test.
    EXPECT_GT(frame.host.remainingMs(), 2500);
    EXPECT_EQ(frame.host.glyph(), glyphValue("MdiIcons.clipboardCheck"));
}

TEST(CopyToClipboard, LicenceChangesNothing)
{
    // Two frames give each copy its own host, so the first message is still there to compare with
    // the second.
    Frame a, b;
    awaitTask(copyToClipboard(&a.cell, "Icons", "add", "MIT"));
    const QString first = QGuiApplication::clipboard()->text();
    awaitTask(copyToClipboard(&b.cell, "Icons", "add", "GPL"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), first);
    EXPECT_EQ(a.host.text(), b.host.text());
}

TEST(CopyToClipboard, SecondCopyShowsItsOwnBar)
{
    Frame frame;
    awaitTask(copyToClipboard(&frame.cell, "Icons", "add", "BSD"));
    // The count is taken after the first copy and compared by difference, so the check does not
    // depend on where counting starts.
    const int messages = frame.host.shownCountForTesting();
    awaitTask(copyToClipboard(&frame.cell, "Icons", "remove", "BSD"));
    EXPECT_EQ(frame.host.shownCountForTesting(), messages + 1);
    EXPECT_EQ(frame.host.text(), "Icon(Icons.remove)\ncopied to clipboard");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Icon(Icons.remove)");
}

TEST(CopyToClipboard, WithoutAPageFrameFailsAfterTheWrite)
{
    QQuickItem lonely;
    // No host is found above this item, and the std::runtime_error has to come out of the awaited
    // call, not be swallowed.
    EXPECT_THROW(awaitTask(copyToClipboard(&lonely, "Icons", "add", "BSD")), std::runtime_error);
}

TEST(SnackBarHost, HidesAfterItsTime)
{
    SnackBarHost host;
    host.show("x", {}, std::chrono::milliseconds(30));
    EXPECT_TRUE(host.shown());
    // Waiting this way keeps events running, which the host's timer needs, and returns as soon as
    // the bar is gone. The 2000 ms are only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.shown(); }, 2000));
}

TEST(SnackBarHost, TellsOnlyWhatChanged)
{
    SnackBarHost host;
    const QMetaObject &own = SnackBarHost::staticMetaObject;
    // Returns the names of the host's own properties that notified during one show(). The expected
    // lists below are in alphabetical order.
    const auto show = [&](const QString &text, const QVariant &glyph) {
        return notifiedBy(&host, own, [&] { host.show(text, glyph, std::chrono::seconds(10)); });
    };
    EXPECT_EQ(show("a", 1), QStringList({"glyph", "shown", "text"}));
    EXPECT_EQ(show("a", 1), QStringList()) << "the same message again";
    // Repeating a message notifies nothing but still counts as shown, so the counter and the
    // signals are separate evidence.
    EXPECT_EQ(host.shownCountForTesting(), 2);
    EXPECT_EQ(show("b", 1), QStringList({"text"}));
    EXPECT_EQ(show("b", 2), QStringList({"glyph"}));
    // Hiding leaves text and glyph as they were; only shown changes, and a second hide changes
    // nothing.
    EXPECT_EQ(notifiedBy(&host, own, [&] { host.hide(); }), QStringList({"shown"}));
    EXPECT_EQ(notifiedBy(&host, own, [&] { host.hide(); }), QStringList());
    EXPECT_EQ(host.remainingMs(), 0);

    // A binding over the host sees each message whole.
    QProperty<QString> seen;
    // While the host is hidden the binding reads only shown, so text becomes a dependency once
    // shown turns true. The last text was "b", so a stale read after the next message would not
    // give "c".
    seen.setBinding([&] { return host.bindableShown().value() ? host.bindableText().value() : QString(); });
    EXPECT_EQ(seen.value(), QString());
    host.show("c", 2, std::chrono::seconds(10));
    EXPECT_EQ(seen.value(), QStringLiteral("c"));
}

TEST(FavoriteIcon, RedOrFaintByTheme)
{
    EXPECT_EQ(rgba(favoriteIconColor(true, false)), 0xFFF44336u);
    EXPECT_EQ(rgba(favoriteIconColor(true, true)), 0xFFF44336u);
    // Alpha 0x32 is 50 of 255, about a fifth: black on the light theme, white on the dark one.
    EXPECT_EQ(rgba(favoriteIconColor(false, false)), 0x32000000u);
    EXPECT_EQ(rgba(favoriteIconColor(false, true)), 0x32FFFFFFu);
}

TEST(LicenseBox, RedOnlyForExactlyGpl)
{
    EXPECT_EQ(rgba(licenseBorderColor("GPL")), 0xFFF44336u);
    // The match is exact: other case, a leading space, a prefix or a version suffix all give the
    // grey border.
    for (const char *other : {"MIT", "BSD", "Apache", "", "gpl", "Gpl", "LGPL", "GPL-3.0", " GPL"})
        EXPECT_EQ(rgba(licenseBorderColor(other)), 0xFF9E9E9Eu) << other;
}

TEST(Theme, QmlReadsTheSwitchersThemeTyped)
{
    platform::ThemeSwitcher switcher(Brightness::Light, [](Brightness b) { return QVariant::fromValue(getTheme(b)); });
    Theme theme(switcher);
    ASSERT_NE(theme.current(), nullptr);
    EXPECT_EQ(theme.current()->data(), getTheme(Brightness::Light));
    QSignalSpy changed(&theme, &Theme::currentChanged);
    switcher.rebuild();
    EXPECT_EQ(changed.size(), 0) << "the same theme built again";

    // A QPointer turns null when its object is deleted, which lets the end of the test tell a
    // delayed deletion from an immediate one.
    QPointer<ThemeColors> light = theme.current();
    switcher.setBrightnessWithoutStoring(Brightness::Dark);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_NE(theme.current(), nullptr);
    EXPECT_TRUE(theme.current()->isDark());
    EXPECT_EQ(theme.current()->data(), getTheme(Brightness::Dark));
    // Bindings that still hold the light one may read it until they let go.
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->isDark());
    // Runs the pending deleteLater() calls directly, since no event loop is there to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(light.isNull());
}

TEST(Theme, TableEntries)
{
    const ThemeData light = getTheme(Brightness::Light);
    const ThemeData dark = getTheme(Brightness::Dark);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    EXPECT_EQ(rgba(light.primaryColor), 0xFF2196F3u);
    EXPECT_EQ(rgba(light.accentColor), 0xFF40C4FFu);
    EXPECT_EQ(rgba(dark.accentColor), 0xFF40C4FFu) << "the app's light blue, not the style's pink";

    // Alpha 0x78 is 120, so this style is translucent while the other two are opaque.
    EXPECT_EQ(rgba(light.bodyText1.color), 0x78000000u);
    EXPECT_EQ(rgba(dark.bodyText1.color), 0x78FFFFFFu);
    EXPECT_EQ(rgba(light.bodyText2.color), 0xFF000000u);
    EXPECT_EQ(rgba(dark.bodyText2.color), 0xFFFFFFFFu);
    EXPECT_EQ(rgba(light.subtitle1.color), 0xFF000000u);
    EXPECT_EQ(rgba(dark.subtitle1.color), 0xFFFFFFFFu);
    for (const ThemeData *t : {&light, &dark}) {
        EXPECT_EQ(t->bodyText1.size, 14.0);
        EXPECT_EQ(t->bodyText2.size, 14.0);
        EXPECT_EQ(t->subtitle1.size, 14.0);
        EXPECT_EQ(t->buttonTheme.minWidth, 88);
        EXPECT_EQ(t->buttonTheme.height, 36);
    }
    EXPECT_EQ(rgba(light.buttonColor), 0xFF64B5F6u);
    EXPECT_EQ(rgba(dark.buttonColor), 0xFF2196F3u);
    // The theme's buttonColor and its buttonTheme's buttonColor are separate values; it is
    // highlightColor that matches the former in both themes.
    EXPECT_EQ(rgba(light.buttonTheme.buttonColor), 0xFFE0E0E0u);
    EXPECT_EQ(rgba(dark.buttonTheme.buttonColor), 0xFF424242u);
    EXPECT_EQ(rgba(light.buttonTheme.highlightColor), 0xFF64B5F6u);
    EXPECT_EQ(rgba(dark.buttonTheme.highlightColor), 0xFF2196F3u);

    // The search glyphs: the dim colour at alpha 100.
    EXPECT_EQ(rgba(light.dim(100)), 0x64000000u);
    EXPECT_EQ(rgba(dark.dim(100)), 0x64FFFFFFu);
}

TEST(Theme, FontSizeReachesAllThreeStyles)
{
    const double saved = themeFontSize;
    themeFontSize = 17;
    const ThemeData t = getTheme(Brightness::Dark);
    // Put back before the checks; t keeps the 17 it was built with. The final comparison relies on
    // the saved size being 14.
    themeFontSize = saved;
    EXPECT_EQ(t.bodyText1.size, 17);
    EXPECT_EQ(t.bodyText2.size, 17);
    EXPECT_EQ(t.subtitle1.size, 17);
    EXPECT_EQ(getTheme(Brightness::Dark), darkThemeWithSize(14)) << "built anew on every call";
}

TEST(GridMetrics, ColumnsAndGlyphsByIconSize)
{
    struct Case {
        double width;
        int size;
        int columns;
        double glyph;
        double top, bottom;
        bool labels, buttons;
    };
    // Columns are width / size rounded, but at least 1: 800 / 140 is 5.71 and gives 6, 90 / 200 is
    // 0.45 and gives 1. The glyph is a share of the resulting cell side, not of the requested
    // size: 0.45 at 100 and 200, 0.4 at 140, otherwise 0.6. So 140 gives 133.33 * 0.4 = 53.33.
    const Case cases[] = {
        {800, 50, 16, 30, 0, 0, false, false},
        {800, 70, 11, 800.0 / 11 * 0.6, 0, 0, false, false},
        {735, 70, 11, 735.0 / 11 * 0.6, 0, 0, false, false}, // 10.5 rounds up
        {800, 100, 8, 45, 20, 5, false, true},
        {800, 140, 6, 800.0 / 6 * 0.4, 10, 20, true, true},
        {800, 200, 4, 90, 20, 30, true, true},
        {800, 120, 7, 800.0 / 7 * 0.6, 0, 0, true, true}, // not an offered size
        {800, 99, 8, 60, 0, 0, false, false},
        {90, 200, 1, 90 * 0.45, 20, 30, true, true}, // narrower than half an icon
    };
    for (const Case &c : cases) {
        const GridMetrics m = gridMetrics(c.width, c.size);
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.size);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_DOUBLE_EQ(m.cellSide, c.width / c.columns);
        EXPECT_NEAR(m.glyphSize, c.glyph, 1e-9);
        EXPECT_EQ(m.topInset, c.top);
        EXPECT_EQ(m.bottomInset, c.bottom);
        EXPECT_EQ(m.showLabels, c.labels);
        EXPECT_EQ(m.showButtons, c.buttons);
    }
    EXPECT_NEAR(gridMetrics(800, 70).glyphSize, 43.64, 0.005);
    // S = 100 at 800: cards of 92 (the square of 100 less the margins); the
    // glyph of 45 centred in the band from 20 below the top to 5 above the foot.
    const GridMetrics at100 = gridMetrics(800, 100);
    EXPECT_DOUBLE_EQ(at100.glyphX, (92 - 45) / 2.0);
    // That makes 20 + 22 / 2 = 31 down against 23.5 across: the unequal insets push the glyph
    // below the middle.
    EXPECT_DOUBLE_EQ(at100.glyphY, 20 + (92 - 20 - 5 - 45) / 2.0);
    EXPECT_DOUBLE_EQ(gridMetrics(800, 70).glyphY, gridMetrics(800, 70).glyphX) << "no insets: centred";
    EXPECT_NEAR(gridMetrics(800, 140).glyphSize, 53.33, 0.005);
    EXPECT_EQ(gridColumns(0, 70), 1);
    EXPECT_EQ(gridColumns(34, 70), 1);
}

TEST(GridMetrics, ViewCellsAlwaysFitTheColumns)
{
    for (int w = 100; w <= 3000; ++w)
        for (int s : {50, 70, 100, 140, 200}) {
            const GridMetrics m = gridMetrics(w, s);
            // A view fits floor(width / cell) columns. If rounding made that quotient 10.999
            // instead of 11, a column would be lost, so viewCellSide must never err upwards, yet
            // stay within 1e-9 of the true side.
            ASSERT_GE(int(std::floor(w / m.viewCellSide)), m.columns) << w << " " << s;
            ASSERT_NEAR(m.viewCellSide, m.cellSide, 1e-9);
        }
}

TEST(HelpView, LineAndShimmer)
{
    EXPECT_EQ(helpLine(), "Search from 20417 icons");
    const auto light = shimmerColors(false);
    const auto dark = shimmerColors(true);
    // The outer two colours are the same opaque base, and the middle one is the translucent
    // highlight.
    EXPECT_EQ(rgba(light[0]), 0xFF000000u);
    EXPECT_EQ(rgba(light[1]), 0x42000000u);
    EXPECT_EQ(rgba(light[2]), 0xFF000000u);
    EXPECT_EQ(rgba(dark[0]), 0xFFFFFFFFu);
    EXPECT_EQ(rgba(dark[1]), 0x4DFFFFFFu);
    EXPECT_EQ(rgba(dark[2]), 0xFFFFFFFFu);

    // The band laid over the base colour looks like the highlight laid
    // over the background.
    for (bool isDark : {false, true}) {
        const QColor bg = getTheme(isDark ? Brightness::Dark : Brightness::Light).backgroundColor;
        const QColor band = shimmerBandColor(isDark, bg);
        const QColor base = shimmerColors(isDark)[0];
        const QColor hi = shimmerColors(isDark)[1];
        // Ordinary alpha blending for one channel. In light, the highlight is black at 66 / 255,
        // so a background channel of 1.0 comes out near 0.74, and the band over opaque black must
        // give the same.
        auto over = [](const QColor &top, const QColor &below, auto channel) {
            return top.alphaF() * channel(top) + (1 - top.alphaF()) * channel(below);
        };
        // The unary plus turns each lambda into a function pointer; without it the three have
        // different types and the list would not compile.
        for (auto channel : {+[](const QColor &c) { return c.redF(); }, +[](const QColor &c) { return c.greenF(); },
                             +[](const QColor &c) { return c.blueF(); }})
            EXPECT_NEAR(over(band, base, channel), over(hi, bg, channel), 1.0 / 255) << isDark;
    }
}

TEST(Catalogue, GlyphMapsForGlyphItem)
{
    const QVariantMap add = glyphValue("Icons.add").toMap();
    EXPECT_EQ(add.value("fontFamily").toString(), "MaterialIcons");
    EXPECT_TRUE(add.contains("codePoint"));
    EXPECT_FALSE(add.contains("fontPackage")) << "the toolkit's own set has no package";
    // An unknown key yields an invalid QVariant, not an empty map, so callers can test it with
    // isValid().
    EXPECT_FALSE(glyphValue("Icons.no_such_icon").isValid());
    EXPECT_FALSE(glyphValue("").isValid());
}

} // namespace
