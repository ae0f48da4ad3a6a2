#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "font_registry.h"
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

QImage render(GlyphItem &item, int side = 48)
{
    item.setSize(side);
    item.setWidth(side);
    item.setHeight(side);
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    item.paint(&p);
    return img;
}

int paintedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

// Mean alpha difference of two pictures of one size, from 0 to 1.
double alphaDistance(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) / 255.0;
    return sum / (a.width() * a.height());
}

} // namespace

TEST(GlyphItem, FontsLoadOnFirstUseOnly)
{
    EXPECT_EQ(FontRegistry::instance().loadedCount(), 0);
    GlyphItem item;
    item.setGlyph(glyphMap(*orbelin::iconIndex().find("Icons.add")));
    EXPECT_GT(paintedPixels(render(item)), 50);
    EXPECT_EQ(FontRegistry::instance().loadedCount(), 1);
}

TEST(GlyphItem, DrawsNothingWithoutAGlyphItsFontHas)
{
    const QVariantMap add = glyphMap(*orbelin::iconIndex().find("Icons.add"));
    QVariantMap missingCodePoint = add;
    missingCodePoint["codePoint"] = 0x1F600u;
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
        {"unknown family", unknownFamily},
        {"wrong package", wrongPackage},
    };
    for (const Case &c : cases) {
        GlyphItem item;
        item.setGlyph(c.glyph);
        EXPECT_EQ(paintedPixels(render(item)), 0) << c.what;
        EXPECT_FALSE(item.drawsGlyph()) << c.what;
        EXPECT_EQ(item.implicitWidth(), 48) << c.what;
        EXPECT_EQ(item.implicitHeight(), 48) << c.what;
    }
}

TEST(GlyphItem, MirrorsOnlyGlyphsThatFollowTheTextDirection)
{
    auto draw = [](const char *key, bool rtl) {
        GlyphItem item;
        item.setRightToLeft(rtl);
        item.setGlyph(glyphMap(*orbelin::iconIndex().find(key)));
        return render(item, 40);
    };
    const QImage back = draw("Icons.arrow_back", false);
    const QImage backRtl = draw("Icons.arrow_back", true);
    // Rasterising may differ by a shade at the edges; compare coverage.
    EXPECT_GT(alphaDistance(back, backRtl), 0.05);
    EXPECT_LT(alphaDistance(back.mirrored(true, false), backRtl), 0.02);

    // "alarm" is not mirrored: the same picture either way.
    EXPECT_EQ(draw("Icons.alarm", false), draw("Icons.alarm", true));
}

TEST(GlyphItem, ColourIsUsed)
{
    GlyphItem item;
    item.setColor(QColor(255, 0, 0));
    item.setGlyph(glyphMap(*orbelin::iconIndex().find("Icons.favorite")));
    const QImage img = render(item);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb px = img.pixel(x, y);
            if (qAlpha(px) == 255)
                red += qRed(px) == 255 && qGreen(px) == 0 && qBlue(px) == 0;
        }
    EXPECT_GT(red, 100);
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
