#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRawFont>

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

TEST(FontCoverage, EveryCatalogueCodePointIsInItsFont)
{
    std::vector<std::string> missing;
    for (const auto &e : orbelin::iconIndex()) {
        const auto &g = e.value;
        const QString family = QString::fromUtf8(g.fontFamily.data(), qsizetype(g.fontFamily.size()));
        const QString package = g.fontPackage ? QString::fromUtf8(g.fontPackage->data(), qsizetype(g.fontPackage->size())) : QString();
        // Only sets whose font the app carries yet.
        if (!FontRegistry::instance().find(package, g.fontPackage.has_value(), family))
            continue;
        QRawFont font = FontRegistry::instance().font(package, g.fontPackage.has_value(), family, 64);
        if (!font.isValid() || !font.supportsCharacter(uint(g.codePoint)))
            missing.emplace_back(e.key);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " rows without a glyph, first " << missing.front();
}
