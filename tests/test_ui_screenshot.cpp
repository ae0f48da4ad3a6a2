// Screenshots of the main page in a real window on an X server, in light and
// dark, with checks that the Material surfaces and the glyphs are painted.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QStyleHints>
#include <algorithm>
#include <gtest/gtest.h>

#include "main.h"
#include "ui/controls/hover_tips.h"
#include "font_registry.h"
#include "glyph_item.h"
#include "icon_index.h"
#include "model/settings.h"
#include "model/theme.h"
#include "ui/sheet/bottomsheet.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_cell.h"
#include "ui_test_support.h"
#include "pixel_checks.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// The theme's colour of a surface, as the screens draw it.
QRgb themed(bool dark, QColor ThemeData::*surface)
{
    return (getTheme(dark ? Brightness::Dark : Brightness::Light).*surface).rgba();
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return colourDistance(a, b) <= tolerance;
}

class ScreenshotTest : public UiFixture, public AppRun {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // A tooltip is no part of these pictures.
        HoverTips::setDelayForTesting(-1);
    }
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
        HoverTips::setDelayForTesting(HoverTips::defaultDelay());
    }

    // Grabs the window once its animations have run out.
    QImage shoot(const QString &name)
    {
        QImage img = keptShot(window, QStringLiteral(ORBELIN_SCREENSHOT_DIR "/%1.png").arg(name));
        EXPECT_FALSE(img.isNull());
        return img;
    }

    QRect sceneRect(QQuickItem *item) const
    {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return r.toAlignedRect();
    }

    // A result cell's glyph square, in the window.
    QRect glyphSquareOf(QQuickItem *cell) const
    {
        return cell->mapRectToScene(as<ResultCell>(cell)->glyphSquare()).toAlignedRect();
    }

    void checkMainPageWithResults(const QImage &img, QRgb bar, QRgb background, QRgb field)
    {
        // The app bar, in the theme's primary colour, flat: no shadow
        // below it.
        EXPECT_TRUE(near(img.pixel(img.width() / 2, 4), bar)) << std::hex << img.pixel(img.width() / 2, 4);
        EXPECT_TRUE(near(img.pixel(img.width() / 2 + 40, 50), bar));
        // The search field's surface, raised over the page.
        QQuickItem *fieldItem = item("searchField");
        const QRect f = sceneRect(fieldItem);
        EXPECT_TRUE(near(img.pixel(f.center().x(), f.center().y()), field)) << std::hex << img.pixel(f.center());
        // A shadow under the raised field: darker than the page just below it.
        const QRgb belowField = img.pixel(f.center().x(), f.bottom() + 3);
        EXPECT_LT(qGray(belowField), qGray(background) - 2) << std::hex << belowField;
        // The page background between the texts and the buttons of a row:
        // the first row's, where the list keeps more built below its edge.
        QQuickItem *row = topmostItem(root(), "rowGlyph");
        const QRect g = sceneRect(row);
        EXPECT_TRUE(near(img.pixel(img.width() * 2 / 3, g.center().y()), background))
            << std::hex << img.pixel(img.width() * 2 / 3, g.center().y());
        // The glyph of the first result is drawn.
        EXPECT_GT(inked(img, g, background), 60);
        // Its name beside it too, and its licence in the text colour.
        QQuickItem *name = topmostItem(root(), "memberLabel");
        EXPECT_GT(inked(img, sceneRect(name), background), 20);
        QQuickItem *licence = topmostItem(root(), "licenseBox");
        EXPECT_GT(inked(img, sceneRect(licence).adjusted(2, 2, -2, -2), background), 10);
    }
};

TEST_F(ScreenshotTest, MainPageInLightAndDark)
{
    launch(1000, 700);
    EXPECT_EQ(shell()->objectName(), "appShell");

    // The help view's line on an empty field.
    QImage help = shoot("main_help_light");
    QQuickItem *line = item("helpLine");
    ASSERT_NE(line, nullptr);
    EXPECT_GT(inked(help, sceneRect(line), themed(false, &ThemeData::backgroundColor)), 80);

    type("arrow");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "rowGlyph").size() > 3; }));
    const QImage light = shoot("main_list_light");
    checkMainPageWithResults(light, themed(false, &ThemeData::primaryColor), themed(false, &ThemeData::backgroundColor),
                             themed(false, &ThemeData::searchFieldColor));

    appThemeSwitcher().setDark(true);
    const QImage dark = shoot("main_list_dark");
    checkMainPageWithResults(dark, themed(true, &ThemeData::primaryColor), themed(true, &ThemeData::backgroundColor),
                             themed(true, &ThemeData::searchFieldColor));
}

TEST_F(ScreenshotTest, GridCardsInLightAndDark)
{
    storeBool("isListView", false);
    storeInt("gridviewIconSize", 140);
    launch(1000, 700);
    type("arrow");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "cellTap").size() > 3; }));
    for (bool dark : {false, true}) {
        appThemeSwitcher().setDark(dark);
        const QImage img = shoot(dark ? "main_grid_dark" : "main_grid_light");
        const QRgb background = themed(dark, &ThemeData::backgroundColor);
        const QRgb card = themed(dark, &ThemeData::cardColor);
        // The first cell on screen: the grid also keeps the row below its edge built.
        const QRect g = glyphSquareOf(topmostItem(root(), "cellTap"));
        // The card's surface beside the glyph, and the glyph on it.
        EXPECT_TRUE(near(img.pixel(g.left() - 4, g.center().y()), card)) << std::hex << img.pixel(g.left() - 4, g.center().y());
        EXPECT_GT(inked(img, g, card), 200);
        // Between two cards: the page.
        QQuickItem *cellGrid = item("resultGrid");
        const QRect gridRect = sceneRect(cellGrid);
        const int side = int(cellGrid->property("cellWidth").toDouble());
        EXPECT_TRUE(near(img.pixel(gridRect.left() + side, gridRect.top() + side / 2), background, 20))
            << std::hex << img.pixel(gridRect.left() + side, gridRect.top() + side / 2);
        EXPECT_FALSE(visibleItems(root(), "memberLabel").isEmpty());
    }
}

TEST_F(ScreenshotTest, SnackBarAndSizeChooser)
{
    launch(1000, 700);
    type("alarm");
    ASSERT_TRUE(waitFor([&] { return visibleItems(root(), "copyButton").size() > 3; }));
    click(topmostItem(root(), "copyButton"));
    // The bar shows for three seconds: its shot is taken once the bar
    // itself has come to rest, whatever else still moves.
    QQuickItem *bar = nullptr;
    ASSERT_TRUE(waitFor([&] { return (bar = item("snackBar")) && bar->opacity() == 1; }));
    const QImage snack = settledShot(window, sceneRect(bar));
    snack.save(QStringLiteral(ORBELIN_SCREENSHOT_DIR "/snack_bar_light.png"));
    QQuickItem *text = item("snackBarText");
    ASSERT_NE(text, nullptr);
    const QRect t = sceneRect(text);
    // The bar's dark surface at the page's foot, with its two lines on it.
    const QRgb snackBar = themed(false, &ThemeData::snackBarColor);
    EXPECT_TRUE(near(snack.pixel(snack.width() - 10, t.center().y()), snackBar)) << std::hex << snack.pixel(snack.width() - 10, t.center().y());
    EXPECT_GT(inked(snack, t, snackBar), 100);

    click(item("viewToggle"));
    longPress(item("viewToggle"));
    ASSERT_TRUE(waitFor([&] { return item("sizeButton70") != nullptr; }));
    const QImage sheet = shoot("grid_size_chooser_light");
    QQuickItem *button = item("sizeButton70");
    const QRect b = sceneRect(button);
    EXPECT_EQ(b.width(), window->width());
    // The sheet's white surface beside the marked label, over a dimmed page.
    const QRgb lightCard = themed(false, &ThemeData::cardColor);
    EXPECT_TRUE(near(sheet.pixel(b.left() + 20, b.center().y()), lightCard, 10)) << std::hex << sheet.pixel(b.left() + 20, b.center().y());
    EXPECT_GT(inked(sheet, b, lightCard), 30);
    EXPECT_LT(qGray(sheet.pixel(sheet.width() / 2, 30)), qGray(themed(false, &ThemeData::primaryColor)))
        << "the page beneath is dimmed";

    // The open sheet follows a change of theme.
    appThemeSwitcher().setDark(true);
    const QImage dark = shoot("grid_size_chooser_dark");
    const QRgb darkCard = themed(true, &ThemeData::cardColor);
    EXPECT_TRUE(near(dark.pixel(b.left() + 20, b.center().y()), darkCard, 10)) << std::hex << dark.pixel(b.left() + 20, b.center().y());
    EXPECT_GT(inked(dark, b, darkCard), 30) << "light labels on the dark sheet";
    EXPECT_LT(qGray(dark.pixel(dark.width() / 2, 30)), qGray(themed(true, &ThemeData::primaryColor)))
        << "the page beneath is dimmed";
}

// The painted extent of a glyph item along the row through its middle and
// the column through its middle, against its square: how far the ink
// reaches left, right, up and down.
struct Reach {
    int left, right, top, bottom;
};

Reach inkReach(const QImage &img, const QRect &square, QRgb surface, int margin)
{
    Reach r{square.center().x(), square.center().x(), square.center().y(), square.center().y()};
    const QRect area = square.adjusted(-margin, -margin, margin, margin).intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (colourDistance(img.pixel(x, y), surface) > 80) {
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

class SetGridScreenshotTest : public ScreenshotTest {
protected:
    void openSet(const QString &setKey)
    {
        auto *drawer = page()->property("drawer").value<QObject *>();
        ASSERT_NE(drawer, nullptr);
        QMetaObject::invokeMethod(drawer, "openPackage", Q_ARG(QVariant, setKey));
        // The main page shows its help on an empty field: the one grid is the set's.
        ASSERT_TRUE(waitFor([&] {
            return topGrid() && topGrid()->property("count").toInt() > 20 && !item("pageStack")->property("busy").toBool();
        })) << "the page has slid in";
    }

    void closeSet()
    {
        const QList<QQuickItem *> back = visibleItems(root(), "backButton");
        ASSERT_FALSE(back.isEmpty());
        click(back.last());
        ASSERT_TRUE(waitFor([&] { return topGrid() == nullptr; }));
    }

    // The set page's grid on top: the page pushed last.
    QQuickItem *topGrid() const
    {
        const QList<QQuickItem *> grids = visibleItems(root(), "resultGrid");
        return grids.isEmpty() ? nullptr : grids.last();
    }

    void setIconSize(int size)
    {
        Settings::setGridViewIconSize(size);
        ASSERT_TRUE(waitFor([&] { return topGrid() && topGrid()->property("iconSize").toInt() == size; }));
    }

    // The cell of a member on screen, scrolled to if need be.
    QQuickItem *cellOf(const QString &member)
    {
        QQuickItem *grid = topGrid();
        auto *results = grid->property("results").value<SearchResultModel *>();
        int row = -1;
        for (int i = 0; i < results->count(); ++i)
            if (results->at(i).icon == member)
                row = i;
        EXPECT_GE(row, 0) << member.toStdString();
        auto *view = as<QQuickItemView>(grid);
        view->positionViewAtIndex(row, QQuickItemView::Center);
        return view->itemAtIndex(row);
    }
};

// The sets with glyphs wider than their square and line boxes taller than
// their em, at the smallest and the largest size, in both themes: the wide
// glyph reaches past its square on both sides and is not cut; a tall line
// box's glyph stays within its square.
TEST_F(SetGridScreenshotTest, WideAndTallGlyphsAreDrawnWhole)
{
    storeBool("isListView", false);
    storeInt("gridviewIconSize", 50);
    launch(1000, 700);
    struct SetCase {
        const char *set;
        const char *member;
        bool wide;
    };
    const SetCase cases[] = {{"FontAwesomeIcons", "apper", true}, {"WeatherIcons", "wiDaySunny", false}};
    for (const SetCase &c : cases) {
        openSet(c.set);
        for (int size : {50, 200}) {
            setIconSize(size);
            for (bool dark : {false, true}) {
                appThemeSwitcher().setDark(dark);
                QQuickItem *cell = cellOf(c.member);
                ASSERT_NE(cell, nullptr);
                const QString name = QStringLiteral("%1_grid_%2_%3").arg(c.set).arg(size).arg(dark ? "dark" : "light");
                SCOPED_TRACE(name.toStdString());
                const QImage img = shoot(name);
                const QRect square = glyphSquareOf(cell);
                const QRgb card = themed(dark, &ThemeData::cardColor);
                const Reach reach = inkReach(img, square, card, square.width() / 2);
                const QRectF box = cell->mapRectToScene(as<ResultCell>(cell)->glyphBox());
                if (c.wide) {
                    EXPECT_LT(reach.left, square.left() - 1) << "past the square's left edge";
                    EXPECT_GT(reach.right, square.right() + 1) << "past its right edge";
                    // Not cut: the ink fills the advance but for the side bearings.
                    EXPECT_LT(reach.left, box.left() + box.width() * 0.1);
                    EXPECT_GT(reach.right, box.right() - box.width() * 0.1);
                } else {
                    // A tall line box: the glyph sits in the middle of its
                    // square, not high (the labels below are not looked at).
                    const Reach inside = inkReach(img, square, card, square.height() / 8);
                    const double middle = (inside.top + inside.bottom) / 2.0;
                    EXPECT_NEAR(middle, square.center().y(), square.height() * 0.06) << "centred, not high";
                }
            }
        }
        appThemeSwitcher().setDark(false);
        closeSet();
    }
}

// The box of what is painted in area in other colours than the surface,
// outside the other items' rects, and how many pixels that is. Any tint
// counts, so that the thin tip of a point is seen where the font's outline
// says it ends.
struct Ink {
    QRect box;
    int pixels = 0;
};

Ink inkIn(const QImage &img, const QRect &area, QRgb surface, const QList<QRect> &others = {})
{
    Ink ink;
    const QRect r = area.intersected(img.rect());
    int left = r.right() + 1, right = r.left() - 1, top = r.bottom() + 1, bottom = r.top() - 1;
    const auto other = [&](int x, int y) {
        return std::any_of(others.begin(), others.end(), [&](const QRect &o) { return o.contains(x, y); });
    };
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (colourDistance(img.pixel(x, y), surface) > 24 && !other(x, y)) {
                ++ink.pixels;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (ink.pixels)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

// Where a row's glyph outline lies in the window, worked out from its font
// apart from the drawing: the pen at the left of the glyph box (the advance
// across, the line box down), on the line box's baseline.
QRectF outlineIn(const QString &key, const QRectF &glyphBox, int pixelSize)
{
    const auto glyph = iconIndex().find(key.toStdString());
    if (!glyph || !glyph->fontPackage)
        return {};
    const auto text = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
    const QRawFont font = platform::FontRegistry::instance().font(text(*glyph->fontPackage), true,
                                                                   text(glyph->fontFamily), pixelSize);
    const char32_t cp = glyph->codePoint;
    const quint32 index = font.glyphIndexesForString(QString::fromUcs4(&cp, 1)).value(0);
    if (index == 0)
        return {};
    return font.pathForGlyph(index).boundingRect().translated(glyphBox.left(), glyphBox.top() + font.ascent());
}

// A glyph drawn in its square, read from the screenshot: all of it where the
// font puts its outline (nothing cut off, nothing stray), the outline within
// `bounds`, and its middle near the square's. The ink is read where the
// surface lies plain (`plain`: inside the card's rounded edge, `others`: the
// card's buttons and labels left out), and what of the outline reaches past
// that is not looked at. `offCentre`: a drawing that lies off its em's
// middle by design.
void expectGlyphWhole(const QImage &img, const QString &key, const QRect &square, const QRectF &glyphBox,
                      const QRect &bounds, const QRect &plain, const QList<QRect> &others, QRgb surface,
                      bool offCentre = false)
{
    SCOPED_TRACE(key.toStdString());
    const int side = square.width();
    const QRectF outline = outlineIn(key, glyphBox, side);
    ASSERT_FALSE(outline.isEmpty()) << "the font has no glyph";
    EXPECT_TRUE(QRectF(bounds).adjusted(-0.5, -0.5, 0.5, 0.5).contains(outline)) << "reaches into its neighbours";
    // The outline and a margin round it, which must stay bare.
    const int margin = 3 + side / 16;
    const QRect area = outline.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(plain);
    const QRectF seen = outline.intersected(QRectF(plain));
    const Ink ink = inkIn(img, area, surface, others);
    ASSERT_GT(ink.pixels, side * side / 100) << "nothing drawn";
    const double tolerance = 1.5 + side / 50.0;
    EXPECT_NEAR(ink.box.left(), seen.left(), tolerance);
    EXPECT_NEAR(ink.box.right() + 1, seen.right(), tolerance);
    EXPECT_NEAR(ink.box.top(), seen.top(), tolerance);
    EXPECT_NEAR(ink.box.bottom() + 1, seen.bottom(), tolerance);
    if (!offCentre) {
        const QPointF middle = QRectF(ink.box).center() + QPointF(0.5, 0.5);
        EXPECT_NEAR(middle.x(), QRectF(square).center().x(), 1.5 + side * 0.11) << "centred across";
        EXPECT_NEAR(middle.y(), QRectF(square).center().y(), 1.5 + side * 0.11) << "centred down";
    }
}

// The five sets that used to draw nothing, at the smallest and the largest
// size: every cell shows its glyph, whole and centred in its square, in both
// themes on the first screen and in light all the way down; so does one
// detail sheet of each set.
TEST_F(SetGridScreenshotTest, CollectionSetsDrawEveryGlyphWholeAndCentred)
{
    storeBool("isListView", false);
    storeInt("gridviewIconSize", 50);
    launch(1000, 700);
    struct SetCase {
        const char *set;
        int rows;
        const char *sheetMember; // a wide one, where the set has one
        bool sheetDark;
    };
    const SetCase cases[] = {{"Iconic", 151, "search", false},   {"MfgLabs", 153, "users", true},
                             {"Meteocons", 47, "celcius", false}, {"Linecons", 48, "wallet", true},
                             {"ModernPictograms", 91, "user_pair", false}};
    // A quarter of a ring in its em's upper right corner: turned about the
    // em's middle, it spins.
    const QString offCentre = QStringLiteral("MfgLabs.spinner1");
    for (const SetCase &c : cases) {
        openSet(c.set);
        for (int size : {50, 200}) {
            setIconSize(size);
            QQuickItem *grid = topGrid();
            auto *results = qvariant_cast<SearchResultModel *>(grid->property("model"));
            ASSERT_NE(results, nullptr);
            const QRect view = sceneRect(grid);
            const double cardMargin = grid->property("metrics").value<GridMetrics>().cardMargin;
            QSet<QString> seen;
            // The cells wholly in view, in the screenshot; returns how many.
            const auto checkCells = [&](const QImage &img, bool dark) {
                int n = 0;
                for (QQuickItem *cell : visibleItems(grid, "cellTap")) {
                    const QRect cellRect = sceneRect(cell);
                    if (!view.contains(cellRect))
                        continue;
                    const QString key = results->at(cell->property("index").toInt()).key();
                    seen.insert(key);
                    ++n;
                    const int inside = int(cardMargin) + 2;
                    QList<QRect> others;
                    for (const char *part : {"heartButton", "copyButton"})
                        if (auto *button = cell->property(part).value<QQuickItem *>(); button && button->isVisible())
                            others.append(sceneRect(button));
                    for (const char *label : {"memberLabel", "setLabel"})
                        if (QQuickItem *text = findItem(cell, label); text && text->isVisible())
                            others.append(sceneRect(text));
                    expectGlyphWhole(img, key, glyphSquareOf(cell),
                                     cell->mapRectToScene(as<ResultCell>(cell)->glyphBox()), cellRect,
                                     cellRect.adjusted(inside, inside, -inside, -inside), others,
                                     themed(dark, &ThemeData::cardColor), key == offCentre);
                }
                return n;
            };
            for (bool dark : {true, false}) {
                appThemeSwitcher().setDark(dark);
                const QString name = QStringLiteral("%1_grid_%2_%3").arg(c.set).arg(size).arg(dark ? "dark" : "light");
                SCOPED_TRACE(name.toStdString());
                EXPECT_GE(checkCells(shoot(name), dark), 10);
            }
            while (seen.size() < c.rows) {
                const qsizetype before = seen.size();
                as<QQuickItemView>(grid)->positionViewAtIndex(int(before), QQuickItemView::Beginning);
                ASSERT_TRUE(waitForFrame(window));
                SCOPED_TRACE(QStringLiteral("%1 at %2 from row %3").arg(c.set).arg(size).arg(before).toStdString());
                checkCells(window->grabWindow().convertToFormat(QImage::Format_RGB32), false);
                ASSERT_GT(seen.size(), before) << "no further row came into view";
            }
            EXPECT_EQ(seen.size(), c.rows) << "every row's cell was looked at";
        }
        closeSet();

        {
            const bool dark = c.sheetDark;
            appThemeSwitcher().setDark(dark);
            QPointer<QObject> sheet = openSearchBottomSheet(page(), {c.set, c.sheetMember, "BSD"}, true);
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
            auto *glyph = qobject_cast<platform::GlyphItem *>(findItem(qobject_cast<QQuickItem *>(sheet.data()), "sheetGlyph"));
            ASSERT_NE(glyph, nullptr);
            const QImage img = shoot(QStringLiteral("%1_sheet_%2").arg(c.set).arg(dark ? "dark" : "light"));
            const QRect square = sceneRect(glyph);
            // The sheet's upper box: wide glyphs reach past the square across;
            // the snippet's line lies just below it.
            const QRect around = square.adjusted(-square.width() / 2, -2, square.width() / 2, 2);
            expectGlyphWhole(img, QStringLiteral("%1.%2").arg(c.set, c.sheetMember), square,
                             glyph->mapRectToScene(glyph->glyphBox()), around, around, {},
                             getTheme(dark ? Brightness::Dark : Brightness::Light).cardColor.rgb());
            QMetaObject::invokeMethod(sheet, "close");
            ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->property("visible").toBool(); }));
        }
        appThemeSwitcher().setDark(false);
    }
}

TEST_F(ScreenshotTest, DetailSheetDrawsAWideGlyphWhole)
{
    launch(1000, 700);
    for (bool dark : {false, true}) {
        appThemeSwitcher().setDark(dark);
        QPointer<QObject> sheet = openSearchBottomSheet(page(), {"FontAwesomeIcons", "apper", "CC BY 4.0"}, true);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitFor([&] { return sheet->property("openness").toDouble() == 1.0; }));
        auto *glyph = qobject_cast<platform::GlyphItem *>(findItem(qobject_cast<QQuickItem *>(sheet.data()), "sheetGlyph"));
        ASSERT_NE(glyph, nullptr);
        const QImage img = shoot(dark ? "sheet_apper_dark" : "sheet_apper_light");
        const QRect square = sceneRect(glyph);
        ASSERT_GE(square.width(), 100);
        const QRgb card = getTheme(dark ? Brightness::Dark : Brightness::Light).cardColor.rgb();
        const Reach reach = inkReach(img, square, card, 60);
        EXPECT_LT(reach.left, square.left() - 5) << "\"apper\" reaches past the square on the left";
        EXPECT_GT(reach.right, square.right() + 5) << "and on the right: its last letter is there";
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->property("visible").toBool(); }));
    }
}

} // namespace
