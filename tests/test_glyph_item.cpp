#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRawFont>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "font_registry.h"
#include "fresh_process.h"
#include "glyph_item.h"
#include "icon_index.h"

using orbelin::platform::FontRegistry;
using orbelin::platform::GlyphItem;

namespace {

QVariantMap glyphMap(const orbelin::IconGlyph &g)
{
    QVariantMap m;
    m.insert("codePoint", uint(g.codePoint));
    m.insert("fontFamily", QString::fromUtf8(g.fontFamily.data(), qsizetype(g.fontFamily.size())));
    if (g.fontPackage)
        m.insert("fontPackage", QString::fromUtf8(g.fontPackage->data(), qsizetype(g.fontPackage->size())));
    m.insert("matchTextDirection", g.matchTextDirection);
    return m;
}

// A window of the test's own in which glyph items are drawn by the scene
// graph, as the screens draw them.
class Stage {
public:
    Stage()
    {
        window.resize(400, 400);
        window.setColor(Qt::white);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the test window did not show");
    }

    // A glyph item of the scene, made as QML makes it, at (x, y) in this
    // window or in another one.
    std::unique_ptr<GlyphItem> make(const QVariant &glyph, qreal side, qreal x = 100, qreal y = 100,
                                    QQuickWindow *in = nullptr)
    {
        auto item = std::make_unique<GlyphItem>();
        QQmlEngine::setContextForObject(item.get(), engine.rootContext());
        item->setParentItem((in ? in : &window)->contentItem());
        item->setPosition({x, y});
        item->setSize(side);
        item->setWidth(side);
        item->setHeight(side);
        item->setGlyph(glyph);
        return item;
    }

    QImage grab() { return window.grabWindow().convertToFormat(QImage::Format_ARGB32); }

    QQmlEngine engine;
    QQuickWindow window;
};

// What one item drew, in black on white: the square it covers.
QImage render(GlyphItem &item, int side = 48)
{
    auto *window = item.window();
    item.setSize(side);
    item.setWidth(side);
    item.setHeight(side);
    QImage all = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    return all.copy(QRectF(item.position(), QSizeF(side, side)).toAlignedRect());
}

// How much a pixel is covered by black ink on the white window, 0 to 255.
int ink(QRgb px)
{
    return 255 - std::min({qRed(px), qGreen(px), qBlue(px)});
}

int paintedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += ink(img.pixel(x, y)) > 0;
    return n;
}

// The bounds of what was painted, in the picture's pixels.
QRect inkBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (ink(img.pixel(x, y)) > 60)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Mean alpha difference of two pictures of one size, from 0 to 1.
double alphaDistance(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(ink(a.pixel(x, y)) - ink(b.pixel(x, y))) / 255.0;
    return sum / (a.width() * a.height());
}

Stage &stage()
{
    static Stage *s = new Stage;
    return *s;
}

} // namespace

// Fonts load once per process, for whichever test draws first.
TEST(GlyphItem, FontsLoadOnFirstUseOnly)
{
    orbelin::test::inFreshProcess([] {
        EXPECT_EQ(FontRegistry::instance().loadedCount(), 0);
        auto item = stage().make(glyphMap(*orbelin::iconIndex().find("Icons.add")), 48);
        EXPECT_GT(paintedPixels(render(*item)), 50);
        EXPECT_EQ(FontRegistry::instance().loadedCount(), 1);
    });
}

TEST(GlyphItem, DrawsNothingWithoutAGlyphItsFontHas)
{
    const QVariantMap add = glyphMap(*orbelin::iconIndex().find("Icons.add"));
    QVariantMap missingCodePoint = add;
    missingCodePoint["codePoint"] = 0x1F600u;
    QVariantMap latinLetter = add; // a system font has it; the icon font has not
    latinLetter["codePoint"] = uint('Q');
    QVariantMap unknownFamily = add;
    unknownFamily["fontFamily"] = "NoSuchFont";
    QVariantMap wrongPackage = add; // same family, but a package that ships no such font
    wrongPackage["fontPackage"] = "some_package";

    struct Case {
        const char *what;
        QVariant glyph;
    };
    const Case cases[] = {
        {"none", QVariant()},
        {"null", QVariant::fromValue(nullptr)},
        {"missing code point", missingCodePoint},
        {"letter the font lacks", latinLetter},
        {"unknown family", unknownFamily},
        {"wrong package", wrongPackage},
    };
    for (const Case &c : cases) {
        auto item = stage().make(c.glyph, 48);
        EXPECT_EQ(paintedPixels(stage().grab()), 0) << c.what;
        EXPECT_FALSE(item->drawsGlyph()) << c.what;
        EXPECT_EQ(item->implicitWidth(), 48) << c.what;
        EXPECT_EQ(item->implicitHeight(), 48) << c.what;
    }
}

TEST(GlyphItem, AGlyphThatGoesAwayIsNoLongerDrawn)
{
    auto item = stage().make(glyphMap(*orbelin::iconIndex().find("Icons.add")), 48);
    EXPECT_GT(paintedPixels(stage().grab()), 50);
    item->setGlyph(QVariant());
    EXPECT_EQ(paintedPixels(stage().grab()), 0);
}

// A heart that shows only for favourites: set while hidden, drawn once shown.
TEST(GlyphItem, AGlyphSetWhileHiddenDrawsWhenShown)
{
    auto item = stage().make(QVariant(), 48);
    item->setVisible(false);
    item->setGlyph(glyphMap(*orbelin::iconIndex().find("Icons.favorite")));
    EXPECT_EQ(paintedPixels(stage().grab()), 0);
    item->setVisible(true);
    EXPECT_GT(paintedPixels(stage().grab()), 50);
    item->setVisible(false);
    EXPECT_EQ(paintedPixels(stage().grab()), 0);
}

TEST(GlyphItem, MirrorsOnlyGlyphsThatFollowTheTextDirection)
{
    auto draw = [](const char *key, bool rtl) {
        auto item = stage().make(glyphMap(*orbelin::iconIndex().find(key)), 40);
        item->setRightToLeft(rtl);
        return render(*item, 40);
    };
    const QImage back = draw("Icons.arrow_back", false);
    const QImage backRtl = draw("Icons.arrow_back", true);
    // Rasterising may differ by a shade at the edges; compare coverage.
    EXPECT_GT(alphaDistance(back, backRtl), 0.05);
    EXPECT_LT(alphaDistance(back.mirrored(true, false), backRtl), 0.02);

    // "alarm" is not mirrored: the same picture either way.
    EXPECT_LT(alphaDistance(draw("Icons.alarm", false), draw("Icons.alarm", true)), 0.001);
}

TEST(GlyphItem, ColourIsUsed)
{
    auto item = stage().make(glyphMap(*orbelin::iconIndex().find("Icons.favorite")), 48);
    item->setColor(QColor(255, 0, 0));
    const QImage img = render(*item);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb px = img.pixel(x, y);
            red += qRed(px) == 255 && qGreen(px) == 0 && qBlue(px) == 0;
        }
    EXPECT_GT(red, 100);
}

TEST(GlyphItem, AChangeOfColourIsDrawn)
{
    auto item = stage().make(glyphMap(*orbelin::iconIndex().find("Icons.favorite")), 48);
    auto redPixels = [&] {
        const QImage img = render(*item);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                red += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60;
        return red;
    };
    EXPECT_EQ(redPixels(), 0);
    item->setColor(QColor(255, 0, 0));
    EXPECT_GT(redPixels(), 100);
    item->setColor(Qt::black);
    EXPECT_EQ(redPixels(), 0);
    EXPECT_GT(paintedPixels(render(*item)), 100);
}

// Glyphs share their pictures within a window; pictures that no longer
// show make room for new ones, and every glyph is drawn, whether its
// picture goes on a page with others (many pages, dropped and made again)
// or is too large for one. Three screens of glyphs, one after the other.
TEST(GlyphItem, EveryGlyphDrawsThroughScreensOfManyGlyphs)
{
    QQuickWindow window;
    window.resize(1000, 1000);
    window.setColor(Qt::white);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto &index = orbelin::iconIndex();
    for (const int side : {60, 190}) {
        const int step = side + 8, perRow = 990 / step;
        std::size_t next = 0;
        for (int screen = 0; screen < 3; ++screen) {
            std::vector<std::unique_ptr<GlyphItem>> items;
            while (items.size() < std::size_t(perRow * perRow) && next < index.size()) {
                const auto entry = index[next++];
                if (entry.value.fontPackage) // the toolkit's own set only: one font
                    continue;
                const int i = int(items.size());
                items.push_back(stage().make(glyphMap(entry.value), side, 5.0 + (i % perRow) * step,
                                             5.0 + (i / perRow) * step, &window));
            }
            const QImage all = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
            for (const auto &item : items) {
                SCOPED_TRACE("side " + std::to_string(side) + ", screen " + std::to_string(screen) + ", glyph at "
                             + std::to_string(int(item->x())) + "," + std::to_string(int(item->y())));
                ASSERT_TRUE(item->drawsGlyph());
                EXPECT_GT(paintedPixels(all.copy(QRectF(item->position(), QSizeF(side, side)).toAlignedRect())),
                          side * side / 72);
            }
        }
    }
}

// A glyph draws in each window that shows it, also once another window
// that showed it has gone, and after it moves from one window to another.
TEST(GlyphItem, DrawsInEveryWindowThatShowsIt)
{
    const QVariantMap add = glyphMap(*orbelin::iconIndex().find("Icons.add"));
    auto first = std::make_unique<QQuickWindow>();
    QQuickWindow second;
    for (QQuickWindow *w : {first.get(), &second}) {
        w->resize(200, 200);
        w->setColor(Qt::white);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    auto inFirst = stage().make(add, 48, 50, 50, first.get());
    auto inSecond = stage().make(add, 48, 50, 50, &second);
    EXPECT_GT(paintedPixels(render(*inFirst)), 50);
    EXPECT_GT(paintedPixels(render(*inSecond)), 50);

    inFirst.reset();
    first.reset();
    inSecond->setColor(QColor(0, 0, 1)); // drawn again, not only kept on screen
    EXPECT_GT(paintedPixels(render(*inSecond)), 50);

    QQuickWindow third;
    third.resize(200, 200);
    third.setColor(Qt::white);
    third.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&third));
    inSecond->setParentItem(third.contentItem());
    EXPECT_GT(paintedPixels(render(*inSecond)), 50);
    EXPECT_EQ(paintedPixels(second.grabWindow().convertToFormat(QImage::Format_ARGB32)), 0);
}

// Fonts whose files carry one name (both Material Design Icons fonts, the
// Font Awesome styles) stay apart: a glyph is drawn from the file its
// (package, family) selects, and the other file neither stands in for a code
// point this one lacks nor lends its own shape.
TEST(GlyphItem, DrawnFromTheFileItsPackageSelects)
{
    struct Font {
        const char *package;
        const char *family;
    };
    const Font mdi{"material_design_icons_kestrix", "Material Design Icons"};
    const Font mdi3{"community_material_icon", "MaterialDesignIconFont"};
    const Font solid{"font_awesome_kestrix", "FontAwesomeSolid"};
    const Font regular{"font_awesome_kestrix", "FontAwesomeRegular"};
    const std::pair<Font, Font> pairs[] = {{mdi, mdi3}, {mdi3, mdi}, {solid, regular}, {regular, solid}};
    constexpr int side = 48;
    FontRegistry &fonts = FontRegistry::instance();
    auto indexOf = [](const QRawFont &font, char32_t c) {
        return font.glyphIndexesForString(QString::fromUcs4(&c, 1)).value(0);
    };
    // The glyph as the file's outline draws it where the item puts it.
    auto reference = [&](const QRawFont &font, char32_t c) {
        const quint32 index = indexOf(font, c);
        const qreal advance = font.advancesForGlyphIndexes({index}).value(0).x();
        const qreal lineBox = font.ascent() + font.descent();
        QImage img(side, side, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate((side - advance) / 2, (side - lineBox) / 2 + font.ascent());
        p.fillPath(font.pathForGlyph(index), Qt::black);
        return img;
    };
    for (const auto &[own, other] : pairs) {
        SCOPED_TRACE(std::string(own.family) + " beside " + other.family);
        const QRawFont a = fonts.font(own.package, true, own.family, side);
        const QRawFont b = fonts.font(other.package, true, other.family, side);
        ASSERT_TRUE(a.isValid() && b.isValid());
        // A code point of this font that the other lacks or draws otherwise.
        char32_t chosen = 0;
        for (const auto &[from, to] : {std::pair{0xE000u, 0xF8FFu}, std::pair{0xF0000u, 0xF2000u}}) {
            for (char32_t c = from; c < to && !chosen; ++c) {
                if (!a.supportsCharacter(uint(c)) || a.pathForGlyph(indexOf(a, c)).isEmpty())
                    continue;
                if (!b.supportsCharacter(uint(c)) || alphaDistance(reference(a, c), reference(b, c)) > 0.15)
                    chosen = c;
            }
        }
        ASSERT_NE(chosen, 0u);
        auto item = stage().make(QVariantMap{{"codePoint", uint(chosen)}, {"fontFamily", own.family},
                                             {"fontPackage", own.package}},
                                 side);
        ASSERT_TRUE(item->drawsGlyph());
        const QImage drawn = render(*item, side);
        // Edges differ by the part of a pixel the pen is moved to sit on one.
        EXPECT_LT(alphaDistance(drawn, reference(a, chosen)), 0.05);
        if (b.supportsCharacter(uint(chosen))) {
            EXPECT_GT(alphaDistance(drawn, reference(b, chosen)), 0.1);
        }
    }
}

// Wide glyphs and fonts whose line box is taller than their em: each glyph
// lies where its advance and the line box centred in the square put it, and
// what reaches past the square is drawn, not cut.
TEST(GlyphItem, DrawnWholeAndCentredOnAdvanceAndLineBox)
{
    struct Row {
        const char *key;
        bool wide; // wider than its square
    };
    const Row rows[] = {
        {"FontAwesomeIcons.apper", true},       {"FontAwesomeIcons.applePay", true},
        {"FontAwesomeIcons.aviato", true},      {"FontAwesomeIcons.angrycreative", true},
        {"FontAwesomeIcons.aws", true},         {"WeatherIcons.wiDaySunny", false},
        {"WeatherIcons.wiNightRainWind", false}, {"WeatherIcons.wiTowardsE", false},
        {"IcoFontIcons.thermometer", false},    {"IcoFontIcons.birdWings", false},
        {"Zocial.spotify", false},              {"Zocial.reddit", false},
        {"Icons.add", false},
    };
    constexpr qreal x0 = 150, y0 = 150;
    for (const int side : {50, 100}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.key) + " at " + std::to_string(side));
            const auto entry = orbelin::iconIndex().find(row.key);
            ASSERT_TRUE(entry.has_value());
            const QVariantMap map = glyphMap(*entry);
            auto item = stage().make(map, side, x0, y0);
            ASSERT_TRUE(item->drawsGlyph());

            // Where the font puts the glyph's outline, worked out apart.
            const QRawFont font = FontRegistry::instance().font(
                map.value("fontPackage").toString(), map.contains("fontPackage"), map.value("fontFamily").toString(), side);
            const quint32 index = font.glyphIndexesForString(QString::fromUcs4(&entry->codePoint, 1)).value(0);
            const qreal advance = font.advancesForGlyphIndexes({index}).value(0).x();
            const qreal lineBox = font.ascent() + font.descent();
            const QPointF baseline(x0 + (side - advance) / 2, y0 + (side - lineBox) / 2 + font.ascent());
            const QRectF outline = font.pathForGlyph(index).boundingRect().translated(baseline);

            const QRect ink = inkBounds(stage().grab());
            ASSERT_FALSE(ink.isEmpty());
            const qreal tolerance = 2 + side / 50.0;
            EXPECT_NEAR(ink.left(), outline.left(), tolerance);
            EXPECT_NEAR(ink.right() + 1, outline.right(), tolerance);
            EXPECT_NEAR(ink.top(), outline.top(), tolerance);
            EXPECT_NEAR(ink.bottom() + 1, outline.bottom(), tolerance);
            if (row.wide) {
                EXPECT_LT(ink.left(), x0 - 1) << "reaches past the square's left edge";
                EXPECT_GT(ink.right(), x0 + side) << "and past its right edge";
            }
        }
    }
}

namespace {

QString text(std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); }

// set -> members that draw nothing, as tools/fonts/uncovered.tsv lists them.
std::map<QString, std::set<QString>> listedUncovered()
{
    std::map<QString, std::set<QString>> out;
    QFile file(QStringLiteral(ORBELIN_SOURCE_DIR "/tools/fonts/uncovered.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || std::exchange(header, false))
            continue;
        const QStringList cols = line.split(u'\t');
        if (cols.size() >= 2)
            out[cols[0]].insert(cols[1]);
    }
    return out;
}

QString sample(const std::set<QString> &members)
{
    QStringList some;
    for (const QString &m : members) {
        if (some.size() == 5) {
            some << QStringLiteral("...");
            break;
        }
        some << m;
    }
    return some.join(QStringLiteral(", "));
}

} // namespace

// Every glyph's (package, family) selects a font that loads, also for the sets
// whose font has no glyph to offer.
TEST(FontCoverage, EveryGlyphSelectsALoadableFont)
{
    std::set<QString> broken;
    for (const auto &e : orbelin::iconIndex()) {
        const auto &g = e.value;
        const QString family = text(g.fontFamily);
        const QString package = g.fontPackage ? text(*g.fontPackage) : QString();
        if (!FontRegistry::instance().font(package, g.fontPackage.has_value(), family, 64).isValid())
            broken.insert(package + u'/' + family);
    }
    EXPECT_TRUE(broken.empty()) << sample(broken).toStdString();
}

// The rows that draw nothing are exactly the listed ones, set by set: a glyph lost
// from a font and a listed row that has gained one both fail.
TEST(FontCoverage, RowsWithoutAGlyphAreExactlyTheListedOnes)
{
    const auto listed = listedUncovered();
    ASSERT_FALSE(listed.empty()) << "tools/fonts/uncovered.tsv is missing or empty";

    std::map<QString, std::set<QString>> found;
    std::set<QString> sets;
    for (const auto &e : orbelin::iconIndex()) {
        const auto &g = e.value;
        const auto [setKey, member] = orbelin::splitIconKey(e.key);
        sets.insert(text(setKey));
        const QString package = g.fontPackage ? text(*g.fontPackage) : QString();
        QRawFont font = FontRegistry::instance().font(package, g.fontPackage.has_value(), text(g.fontFamily), 64);
        if (!font.isValid() || !font.supportsCharacter(uint(g.codePoint)))
            found[text(setKey)].insert(text(member));
    }
    for (const QString &set : sets) {
        const std::set<QString> none;
        const auto f = found.find(set);
        const auto l = listed.find(set);
        const std::set<QString> &missing = f == found.end() ? none : f->second;
        const std::set<QString> &expected = l == listed.end() ? none : l->second;
        std::set<QString> lost, gained;
        std::set_difference(missing.begin(), missing.end(), expected.begin(), expected.end(),
                            std::inserter(lost, lost.end()));
        std::set_difference(expected.begin(), expected.end(), missing.begin(), missing.end(),
                            std::inserter(gained, gained.end()));
        EXPECT_TRUE(lost.empty()) << set.toStdString() << ": " << lost.size()
                                  << " rows lost their glyph: " << sample(lost).toStdString();
        EXPECT_TRUE(gained.empty()) << set.toStdString() << ": " << gained.size()
                                    << " listed rows have a glyph now: " << sample(gained).toStdString();
    }
    for (const auto &[set, members] : listed)
        EXPECT_TRUE(sets.count(set)) << "uncovered.tsv names a set the catalogue lacks: " << set.toStdString();
}
