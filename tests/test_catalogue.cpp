/*
 * Checks the icon catalogue's lookups and per-set records against fixed expected numbers, then
 * draws chosen glyphs with the carried fonts and inspects the pixels. The lookup tests read
 * iconIndex() and packageInfoMap(), two lazily built maps that the whole process shares, so the
 * laziness tests depend on what has already run there. The drawing tests go from a key to its
 * glyph through glyphOf, to a font file through carriedFontFile, to a positioned path through
 * drawGlyph, and to a black and white image through DrawnGlyph::image. The row counts, run starts
 * and totals in different tests describe the same data and have to be changed together.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <utility>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "fresh_process.h"
#include "icon_index.h"

using namespace orbelin;

namespace {

// Throws when the key is absent, so a test that uses it needs no check of its own: the exception
// ends the test and its message names the key. Tests that expect a miss call find, get or contains
// on the index directly.
IconGlyph glyphOf(std::string_view key)
{
    std::optional<IconGlyph> g = iconIndex().find(key);
    if (!g)
        throw std::runtime_error("no glyph for " + std::string(key));
    return *g;
}

// The font file the app carries for a glyph, as the font manifest names it.
QString carriedFontFile(const IconGlyph &g)
{
    // The root is fixed at compile time, so the result does not depend on the working directory.
    // An empty string comes back both when the manifest cannot be opened and when no row matches;
    // drawGlyph turns either into an exception, because no valid font loads from an empty path.
    const QString root = QStringLiteral(ORBELIN_SOURCE_DIR "/");
    QFile manifest(root + QStringLiteral("assets/fonts/manifest.tsv"));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A glyph without a package is matched by a dash in the manifest's first column. FontsPerSet
    // uses the same dash for its own grouping.
    const QString package = g.fontPackage ? QString::fromUtf8(g.fontPackage->data(), qsizetype(g.fontPackage->size()))
                                          : QStringLiteral("-");
    const QString family = QString::fromUtf8(g.fontFamily.data(), qsizetype(g.fontFamily.size()));
    bool header = true;
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        // The first line that is neither blank nor a comment is the column header: exchange yields
        // true for it once and false from then on. Comments above the header do not use the flag
        // up, since they are skipped earlier. The size test guards the reads of columns 0 to 2.
        if (std::exchange(header, false) || cols.size() < 3)
            continue;
        if (cols[0] == package && cols[1] == family)
            return root + cols[2];
    }
    return {};
}

// A row's glyph as the carried font draws it at `size` pixels, centred in a square of
// that size the way an icon cell centres it: its advance across, its em box down.
struct DrawnGlyph {
    QPainterPath path; // in the square's coordinates
    QRectF box;        // its advance across and its line box down, in the square

    // The path is already placed for one square, so size has to be the value given to drawGlyph.
    // Antialiasing is left off, as is QPainter's default, so a pixel is either black or white and
    // two images can be compared exactly. The rule is set on a copy of the path, which lets one
    // DrawnGlyph be drawn under both fill rules.
    QImage image(Qt::FillRule rule, int size) const
    {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the white has to go in before anything is
        // painted or counted.
        img.fill(Qt::white);
        QPainter p(&img);
        QPainterPath filled = path;
        filled.setFillRule(rule);
        p.fillPath(filled, Qt::black);
        return img;
    }
};

// Two failures are kept apart: a font file that does not load throws, while a font that loads but
// has no glyph for the code point gives an empty path and box. The second kind draws as a blank
// image, which the callers catch through paintedCount or isEmpty.
DrawnGlyph drawGlyph(std::string_view key, int size)
{
    const IconGlyph g = glyphOf(key);
    const QString file = carriedFontFile(g);
    const QRawFont font(file, size);
    if (!font.isValid())
        throw std::runtime_error("no carried font for " + std::string(key));
    const char32_t cp = g.codePoint;
    // The string is built from one UCS-4 value because many sets use code points above 0xFFFF.
    // 0xF01C9, for instance, takes two UTF-16 units in a QString.
    const QList<quint32> index = font.glyphIndexesForString(QString::fromUcs4(&cp, 1));
    DrawnGlyph d;
    if (index.isEmpty() || index[0] == 0)
        return d;
    const qreal advance = font.advancesForGlyphIndexes(index).value(0).x();
    // With size 100, ascent 90, descent 20 and advance 60, top is (100 - 110) / 2 = -5 and the
    // left edge is 20, so the box runs from -5 to 105 down and from 20 to 80 across.
    const qreal top = (size - (font.ascent() + font.descent())) / 2;
    d.box = QRectF((size - advance) / 2, top, advance, font.ascent() + font.descent());
    // pathForGlyph puts the origin on the baseline, so the path moves down by the ascent as well
    // as by top. In the example above the baseline lands at -5 + 90 = 85.
    d.path = font.pathForGlyph(index[0]).translated(d.box.left(), top + font.ascent());
    return d;
}

bool painted(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

int paintedCount(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += painted(img, x, y);
    return n;
}

} // namespace

// The maps are built once per process, by whichever test reads them first.
TEST(CatalogueLaziness, ReadingTheCountBuildsNeitherMap)
{
    // The body runs in a process of its own because an earlier test in this one may have built
    // either map, and then the two false expectations could not hold.
    orbelin::test::inFreshProcess([] {
        EXPECT_EQ(numIcons, 20417);
        EXPECT_FALSE(catalogue_detail::iconIndexBuilt());
        EXPECT_FALSE(catalogue_detail::packageInfoMapBuilt());
    });
}

TEST(CatalogueLaziness, EachMapIsBuiltOnceAndAlone)
{
    orbelin::test::inFreshProcess([] {
        // The order matters: the set records must still be unbuilt when checked after the first
        // iconIndex() call, so packageInfoMap() is called only afterwards. Comparing addresses
        // shows that a second call returns the same object and not an equal copy.
        const IconIndex *first = &iconIndex();
        EXPECT_TRUE(catalogue_detail::iconIndexBuilt());
        EXPECT_FALSE(catalogue_detail::packageInfoMapBuilt());
        EXPECT_EQ(first, &iconIndex());

        const PackageInfoMap *sets = &packageInfoMap();
        EXPECT_TRUE(catalogue_detail::packageInfoMapBuilt());
        EXPECT_EQ(sets, &packageInfoMap());
    });
}

TEST(CatalogueLaziness, FixedGlyphsBuildNoMap)
{
    // Found among their own set's rows, the same glyph the index holds.
    const std::optional<IconGlyph> search = fixedGlyph("Icons.search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->codePoint, 0xE8B6u);
    EXPECT_TRUE(fixedGlyph("MdiIcons.heart"));
    EXPECT_TRUE(fixedGlyph("BrandIcons.github"));
    EXPECT_TRUE(fixedGlyph("FontAwesomeIcons.addressBook"));
    // The key names its set up to the first dot, whole: FontAwesome is not
    // FontAwesomeIcons.
    for (const char *absent : {"Icons.Search", "Icons.", "Icons", "FontAwesome.addressBook", "NoSet.add", ".add", ""})
        EXPECT_FALSE(fixedGlyph(absent)) << absent;
    // This test runs in the shared process, so both expectations need every test before it there
    // to have left the maps unbuilt. The comparisons with iconIndex() come last because they build
    // the index themselves.
    EXPECT_FALSE(catalogue_detail::iconIndexBuilt());
    EXPECT_FALSE(catalogue_detail::packageInfoMapBuilt());
    EXPECT_EQ(search, iconIndex().get("Icons.search"));
    EXPECT_EQ(fixedGlyph("BrandIcons.github"), iconIndex().get("BrandIcons.github"));
}

TEST(IconLookup, ExactAndCaseSensitive)
{
    struct Case {
        const char *key;
        bool found;
    };
    // The misses are near ones: wrong case on either side of the dot, a trailing space or dot, a
    // set or a member alone. A lookup that trimmed, folded case or matched prefixes would find at
    // least one of them.
    const Case cases[] = {
        {"Icons.add", true},         {"icons.add", false},   {"Icons.Add", false},
        {"Icons.add ", false},       {"Icons", false},       {"", false},
        {"Icons.class_", true},      {"Icons.class", false}, {"OMIcons.", false},
        {".add", false},             {"Icons.add.", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(iconIndex().contains(c.key), c.found) << c.key;
    EXPECT_FALSE(iconIndex().get("Icons.nothing").has_value());
}

TEST(IconLookup, ToolkitSetTellingRows)
{
    struct Case {
        const char *member;
        char32_t codePoint;
    };
    // The rows for error and spa hold the lowest and highest code points of the set, 0xE000 and
    // 0xEB4C, the same two ends that ToolkitSetShapeAndMirroring finds by scanning.
    const Case cases[] = {
        {"threesixty", 0xE577}, {"four_k", 0xE072},       {"add", 0xE145},
        {"class_", 0xE86E},     {"content_copy", 0xE14D}, {"favorite", 0xE87D},
        {"zoom_out_map", 0xE56B}, {"error", 0xE000},      {"spa", 0xEB4C},
    };
    for (const Case &c : cases) {
        const IconGlyph g = glyphOf(std::string("Icons.") + c.member);
        EXPECT_EQ(g.codePoint, c.codePoint) << c.member;
        EXPECT_EQ(g.fontFamily, "MaterialIcons") << c.member;
        EXPECT_FALSE(g.fontPackage.has_value()) << c.member;
    }
}

TEST(IconLookup, ToolkitSetShapeAndMirroring)
{
    const IconIndex &index = iconIndex();
    // An assertion and not an expectation, since the reads below go up to index 984 and must not
    // run past the end. The set fills rows 0 to 984, which makes 985.
    ASSERT_GE(index.size(), 985u);
    // The first three rows stand outside the alphabetical order. The sorted stretch begins with
    // ac_unit at index 3, which is why the loop at the end of the test starts at 4 and compares
    // backwards.
    EXPECT_EQ(index[0].key, "Icons.threesixty");
    EXPECT_EQ(index[1].key, "Icons.threed_rotation");
    EXPECT_EQ(index[2].key, "Icons.four_k");
    EXPECT_EQ(index[3].key, "Icons.ac_unit");
    EXPECT_EQ(index[984].key, "Icons.zoom_out_map");

    int mirrored = 0;
    std::set<char32_t> codePoints;
    char32_t lowest = 0x10FFFF, highest = 0;
    for (std::size_t i = 0; i < 985; ++i) {
        const IconGlyph g = index[i].value;
        mirrored += g.matchTextDirection;
        codePoints.insert(g.codePoint);
        lowest = std::min(lowest, g.codePoint);
        highest = std::max(highest, g.codePoint);
    }
    EXPECT_EQ(mirrored, 71);
    // As many distinct code points as rows means that no two names in this set share a glyph.
    EXPECT_EQ(codePoints.size(), 985u);
    EXPECT_EQ(lowest, 0xE000u);
    EXPECT_EQ(highest, 0xEB4Cu);

    EXPECT_TRUE(glyphOf("Icons.arrow_back").matchTextDirection);
    EXPECT_TRUE(glyphOf("Icons.wrap_text").matchTextDirection);
    EXPECT_FALSE(glyphOf("Icons.add").matchTextDirection);

    // Rows 4 on are sorted by character code.
    for (std::size_t i = 4; i < 985; ++i)
        EXPECT_LT(index[i - 1].key, index[i].key) << index[i].key;
}

TEST(IconGlyphValue, EqualityIsByValue)
{
    IconGlyph a{0xE145, "MaterialIcons", std::nullopt, false};
    IconGlyph b = a;
    EXPECT_EQ(a, b);
    b.matchTextDirection = true;
    EXPECT_NE(a, b);
    // Resetting b first leaves the package as the only difference, so the next check cannot pass
    // on the mirroring flag changed earlier.
    b = a;
    b.fontPackage = "pkg";
    EXPECT_NE(a, b);
    EXPECT_EQ(glyphOf("Icons.add"), a);
}

TEST(SetRecords, OrderAndRunsAgree)
{
    const PackageInfoMap &sets = packageInfoMap();
    ASSERT_EQ(sets.size(), 29u);
    EXPECT_EQ(sets[0].key, "Icons");
    EXPECT_EQ(sets[28].key, "BrandIcons");

    int total = 0;
    for (const auto &e : sets)
        total += e.value.iconCount;
    EXPECT_EQ(total, numIcons);

    // The sets present in the index come in runs, in the records' order,
    // each as long as its record says.
    std::size_t row = 0, set = 0;
    const IconIndex &index = iconIndex();
    while (row < index.size()) {
        auto setKey = splitIconKey(index[row].key).setKey;
        // The position only moves forward. Records with no rows in the index are passed over, but
        // a set that comes too early, or that returns for a second run, is searched for until the
        // records run out and fails the assertion below.
        while (set < sets.size() && sets[set].key != setKey)
            ++set;
        ASSERT_LT(set, sets.size()) << "set out of order at row " << row + 1;
        std::size_t run = 0;
        // The bound is tested before the key is read, as the last run ends with the index. The
        // condition holds at least once for each run, so the outer loop always advances.
        while (row < index.size() && splitIconKey(index[row].key).setKey == setKey) {
            ++run;
            ++row;
        }
        EXPECT_EQ(run, std::size_t(sets[set].value.iconCount)) << setKey;
        ++set;
    }
}

TEST(SetRecords, Fields)
{
    const PackageInfoMap &sets = packageInfoMap();
    const IconSetInfo &icons = *sets.find("Icons");
    EXPECT_EQ(icons.fieldNames(),
              (std::vector<std::string_view>{"name", "license", "page", "version", "iconCount", "fontSize"}));
    // The font field is absent here and not an empty list. Reading it by name throws just as an
    // unknown name does, and fieldNames() leaves it out, giving six names where the sets with
    // fonts have seven.
    EXPECT_FALSE(icons.font.has_value());
    EXPECT_THROW(icons["font"], MissingFieldError);
    EXPECT_THROW(icons["nothing"], MissingFieldError);
    EXPECT_EQ(icons.text("name"), "Icons");
    EXPECT_EQ(icons.text("page"), "");
    EXPECT_EQ(icons.text("version"), "");
    EXPECT_EQ(std::get<std::int64_t>(icons["iconCount"]), 985);
    EXPECT_EQ(std::get<std::int64_t>(icons["fontSize"]), 0);

    struct Case {
        const char *set;
        const char *name;
        const char *license;
        const char *version;
        int count;
        std::size_t fonts;
        std::int64_t fontSize;
    };
    // The counts have to match the run starts in RunsKeysAndExtremes. Zocial, for example, starts
    // at row 19660 and the next set at 19763, a difference of 103.
    const Case cases[] = {
        {"MdiIcons", "material_design_icons_kestrix", "MIT", "4.0.5145", 5145, 1, 862480},
        {"CommunityMaterialIcons", "community_material_icon", "MIT", "3.5.95", 3595, 1, 531476},
        {"FontAwesomeIcons", "font_awesome_kestrix", "MIT", "8.8.1", 1591, 3, 369436},
        {"OMIcons", "outline_material_icons", "Apache", "0.1.1", 1010, 1, 169828},
        {"AmazingNeoIcons", "amazingneoicons", "BSD", "0.0.3", 113, 2, 578592},
        {"CryptoFontIcons", "crypto_font_icons", "MIT", "0.1.0+1", 88, 1, 29256},
        {"Brandico", "kestrixicon", "BSD", "1.0.3", 45, 15, 557548},
        {"Zocial", "kestrixicon", "BSD", "1.0.3", 103, 15, 557548},
        {"BrandIcons", "kestrix_brand_icons", "MIT", "1.1.0", 655, 1, 334844},
    };
    for (const Case &c : cases) {
        const IconSetInfo *info = sets.find(c.set);
        ASSERT_NE(info, nullptr) << c.set;
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->license, c.license);
        EXPECT_EQ(info->version, c.version);
        EXPECT_EQ(info->iconCount, c.count);
        ASSERT_TRUE(info->font.has_value()) << c.set;
        EXPECT_EQ(info->font->size(), c.fonts) << c.set;
        EXPECT_EQ(info->fontSize, c.fontSize) << c.set;
        EXPECT_EQ(info->page, std::string(ORBELIN_TEST_REGISTRY) + "/packages/" + c.name);
        EXPECT_EQ(info->fieldNames().size(), 7u);
    }

    EXPECT_EQ(sets.find("MdiIcons")->font->front().name, "materialdesignicons-webfont.ttf");
    EXPECT_EQ(sets.find("CommunityMaterialIcons")->font->front().name, "materialdesignicons-webfont.ttf");

    // The fifteen-font lists are equal but each record holds its own.
    const auto &brandico = *sets.find("Brandico")->font;
    const auto &zocial = *sets.find("Zocial")->font;
    EXPECT_EQ(brandico, zocial);
    EXPECT_NE(&brandico.front(), &zocial.front());
    EXPECT_EQ(brandico.front(), (IconFontFile{"Maki.ttf", 13860}));
    EXPECT_EQ(brandico.back(), (IconFontFile{"ModernPictograms.ttf", 19912}));

    std::map<std::string, int> licences;
    for (const auto &e : sets) {
        ++licences[e.value.license];
        std::int64_t sum = 0;
        if (e.value.font)
            for (const auto &f : *e.value.font)
                sum += f.size;
        // A record without fonts sums to 0, so this also holds for Icons, whose fontSize is 0. The
        // licence counts below add up the same way: 17 + 11 + 1 = 29, the number of sets.
        EXPECT_EQ(sum, e.value.fontSize) << e.key;
    }
    EXPECT_EQ(licences, (std::map<std::string, int>{{"BSD", 17}, {"MIT", 11}, {"Apache", 1}}));

    EXPECT_EQ(sets.find("icons"), nullptr);
    EXPECT_EQ(sets.find(""), nullptr);
}

TEST(WholeCatalogue, RunsKeysAndExtremes)
{
    const IconIndex &index = iconIndex();
    ASSERT_EQ(index.size(), std::size_t(numIcons));
    EXPECT_EQ(index[0].key, "Icons.threesixty");
    EXPECT_EQ(index[index.size() - 1].key, "BrandIcons.zorin");

    // 1-based rows at which the set changes.
    const std::vector<std::size_t> changes = {
        986,   6131,  9726,  11317, 12327, 14422, 15964, 16034, 16522, 16635,
        16915, 17198, 17286, 17331, 17602, 17886, 18520, 18554, 18705, 18880,
        18928, 18991, 19038, 19191, 19282, 19575, 19660, 19763};
    std::vector<std::size_t> seen;
    std::set<std::string_view> keys;
    // Shortest starts at 1000 so that the first key replaces it. Dots counts the keys with exactly
    // one dot; when it equals the index size, every key splits into set and member in only one
    // way.
    std::size_t longest = 0, shortest = 1000, dots = 0;
    char32_t highest = 0;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const auto key = index[i].key;
        keys.insert(key);
        dots += std::count(key.begin(), key.end(), '.') == 1;
        longest = std::max(longest, key.size());
        shortest = std::min(shortest, key.size());
        highest = std::max(highest, index[i].value.codePoint);
        // The test on i keeps index[i - 1] in range, and i + 1 turns the index into a 1-based row.
        // The first set causes no change, so 29 sets give 28 entries: Icons has 985 rows, so the
        // first change is at row 986, and the 5145 rows that follow put the next at 6131.
        if (i > 0 && splitIconKey(key).setKey != splitIconKey(index[i - 1].key).setKey)
            seen.push_back(i + 1);
    }
    EXPECT_EQ(seen, changes);
    EXPECT_EQ(keys.size(), index.size());
    EXPECT_EQ(dots, index.size());
    EXPECT_EQ(longest, 62u);
    EXPECT_EQ(shortest, 8u);
    EXPECT_EQ(highest, 0xFF1D6u);
    // Keys of the two extreme lengths: the first has 22 + 1 + 39 = 62 characters, the others have
    // 8, as in Icons.hd with 5 + 1 + 2.
    for (const char *k : {"CommunityMaterialIcons.checkbox_multiple_marked_circle_outline", "Icons.hd", "Icons.tv",
                          "Icons.wc", "Maki.bar", "Maki.bus"})
        EXPECT_TRUE(index.contains(k)) << k;
}

TEST(WholeCatalogue, SharedGlyphsAndCasePairs)
{
    const IconIndex &index = iconIndex();
    struct GlyphKey {
        char32_t cp;
        std::string family, package;
        bool mirror;
        // The defaulted comparison orders by all four fields in turn, which std::map needs. Names
        // fall together only when code point, family, package and mirroring all agree.
        auto operator<=>(const GlyphKey &) const = default;
    };
    std::map<GlyphKey, std::vector<std::string_view>> byGlyph;
    for (const auto &e : index)
        byGlyph[{e.value.codePoint, std::string(e.value.fontFamily),
                 e.value.fontPackage ? std::string(*e.value.fontPackage) : std::string("\x01none"),
                 e.value.matchTextDirection}]
            .push_back(e.key);
    // The 20417 keys less the repeats: one glyph with 65 names accounts for 64 and three glyphs
    // with two names for 3, which leaves 20350. The breakdown by set below checks those same
    // groups.
    EXPECT_EQ(byGlyph.size(), 20350u);

    std::map<std::string, int> sharedBySet;
    for (const auto &[glyph, ks] : byGlyph) {
        if (ks.size() < 2)
            continue;
        std::set<std::string_view> sets;
        for (auto k : ks)
            sets.insert(splitIconKey(k).setKey);
        ASSERT_EQ(sets.size(), 1u) << "a glyph shared across sets: " << ks.front();
        sharedBySet[std::string(*sets.begin()) + ":" + std::to_string(ks.size())]++;
    }
    EXPECT_EQ(sharedBySet, (std::map<std::string, int>{{"WeatherIcons:65", 1}, {"AmazingNeoIcons:2", 3}}));
    EXPECT_EQ(index.find("WeatherIcons.wiDaySunny")->codePoint, 0xF00Du);

    const std::pair<const char *, const char *> casePairs[] = {
        {"barcode", "barCode"},       {"businessman", "businessMan"}, {"heartbeat", "heartBeat"},
        {"megaphone", "megaPhone"},   {"paperclip", "paperClip"},     {"snowmobile", "snowMobile"},
    };
    for (auto [a, b] : casePairs) {
        auto ga = index.find(std::string("IcoFontIcons.") + a);
        auto gb = index.find(std::string("IcoFontIcons.") + b);
        ASSERT_TRUE(ga && gb) << a;
        EXPECT_NE(*ga, *gb) << a;
    }
    // No other keys differ only in case.
    std::map<std::string, int> folded;
    // Each key is lowered and counted under its lowered form. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (const auto &e : index) {
        std::string f(e.key);
        for (auto &c : f)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        folded[f]++;
    }
    int pairs = 0;
    // A key with no twin adds 0 and a pair adds 1, so the sum of 6 is fully used up by the six
    // pairs listed above; a seventh anywhere in the index would raise it.
    for (const auto &[k, n] : folded)
        pairs += n - 1;
    EXPECT_EQ(pairs, 6);
}

TEST(WholeCatalogue, FontsPerSet)
{
    std::map<std::string, std::set<std::pair<std::string, std::string>>> fonts;
    int mirrored = 0;
    for (const auto &e : iconIndex()) {
        auto set = std::string(splitIconKey(e.key).setKey);
        fonts[set].insert({std::string(e.value.fontFamily),
                           e.value.fontPackage ? std::string(*e.value.fontPackage) : std::string("-")});
        if (e.value.matchTextDirection) {
            ++mirrored;
            EXPECT_EQ(set, "Icons") << e.key;
        }
    }
    EXPECT_EQ(mirrored, 71);
    ASSERT_EQ(fonts.size(), 29u);
    for (const auto &[set, families] : fonts) {
        // Only one set spreads its glyphs over several families, three of them, in line with the
        // three font files in its record. Even there all families must come from one package.
        EXPECT_EQ(families.size(), set == "FontAwesomeIcons" ? 3u : 1u) << set;
        const std::string package = families.begin()->second;
        for (const auto &f : families)
            EXPECT_EQ(f.second, package) << set;
        // Compares two truth values, so it fails both when another set lacks a package and when
        // Icons has one. For the other sets the package must equal the record's name, which ties
        // the index to the set records.
        EXPECT_EQ(package == "-", set == "Icons") << set;
        if (set != "Icons") {
            EXPECT_EQ(package, packageInfoMap().find(set)->name) << set;
        }
    }
}

TEST(WholeCatalogue, TellingRowsOfEverySet)
{
    struct Case {
        const char *key;
        char32_t codePoint;
    };
    // Code points repeat between sets: 0xE900 stands for wifi, activity and googlecloud in three
    // of them. A code point means something only together with its family and package, so a row
    // cannot be checked by its number alone.
    const Case cases[] = {
        {"MdiIcons.abTesting", 0xF01C9},
        {"MdiIcons.zodiacVirgo", 0xF0A88},
        {"MdiIcons.vectorSquare", 0xF0001},
        {"MdiIcons.imageMinus", 0xF1419},
        {"CommunityMaterialIcons.access_point", 0xF002},
        {"CommunityMaterialIcons.access_point_network_off", 0xFBBD},
        {"FontAwesomeIcons.fiveHundredPx", 0xF26E},
        {"FontAwesomeIcons.addressBook", 0xF2B9},
        {"IcoFontIcons.angryMonster", 0xE800},
        {"IcoFontIcons.barcode", 0xE963},
        {"LineAwesomeIcons.caret_square_right_1", 0xE800},
        {"LineAwesomeIcons.martini_glass", 0xF000},
        {"EvilIcons.archive", 0xF100},
        {"EvilIcons.fchevron_left", 0xF10C},
        {"EvaIcons.wifi", 0xE900},
        {"EvaIcons.wifiOff", 0xE90D},
        {"AmazingNeoIcons.abacus", 0xF101},
        {"AmazingNeoIcons.angle_right_alt_double", 0xF138},
        {"FeatherIcons.activity", 0xE900},
        {"FeatherIcons.arrowDownCircle", 0xE90C},
        {"WeatherIcons.wiDayCloudyGusts", 0xF000},
        {"WeatherIcons.wiMoonAltNew", 0xF0EB},
        {"CryptoFontIcons.BTC_ALT", 0xF00D},
        {"CryptoFontIcons.ZEC", 0xF057},
        {"Brandico.facebook_1", 0xF300},
        {"Brandico.codepen", 0xF32C},
        {"Elusive.youtube", 0xE90E},
        {"Entypo.cc_remix", 0xE8EA},
        {"FontAwesome.lemon", 0xE8A0},
        {"Fontelico.spin1", 0xE830},
        {"Iconic.dial", 0xE896},
        {"LineariconsFree.home", 0xE867},
        {"Linecons.wallet", 0xE82F},
        {"Maki.warehouse", 0xE840},
        {"Meteocons.clouds_flash", 0xE82E},
        {"MfgLabs.anchor", 0xE824},
        {"ModernPictograms.facebook", 0xF300},
        {"Typicons.vimeo", 0xE924},
        {"WebSymbols.facebook_rect", 0xF301},
        {"Zocial.lkdto", 0xE866},
        {"BrandIcons.googlecloud", 0xE900},
        {"BrandIcons.aboutDotMe", 0xE909},
    };
    for (const Case &c : cases) {
        auto g = iconIndex().find(c.key);
        ASSERT_TRUE(g.has_value()) << c.key;
        EXPECT_EQ(g->codePoint, c.codePoint) << c.key;
    }
}

// Rows whose glyphs were mended in the carried fonts: each case fails if its mend is lost.
TEST(CarriedGlyphs, RowsGivenAGlyphDrawIt)
{
    // Found by looking: Web Symbols draws these brand marks at the very code points of
    // the LineariconsFree rows; the three Zocial rows are ones an earlier font lacked.
    for (const char *key : {"LineariconsFree.vkontakte_rect", "LineariconsFree.skype",
                            "LineariconsFree.odnoklassniki_rect", "LineariconsFree.linkedin_rect",
                            "LineariconsFree.youtube", "Zocial.aim", "Zocial.hackernews", "Zocial.login"}) {
        const QImage img = drawGlyph(key, 100).image(Qt::WindingFill, 100);
        // At least a twentieth of the square has to be black, here more than 500 of 10000 pixels.
        // A glyph missing from the font draws nothing and counts 0.
        EXPECT_GT(paintedCount(img), 100 * 100 / 20) << key;
    }
}

TEST(CarriedGlyphs, AnAliasDrawsItsOwnGlyph)
{
    // The collection gives asl-interpreting a glyph of its own (the one it files under
    // "deaf"), not the signing hands of american-sign-language-interpreting.
    const QImage alias = drawGlyph("FontAwesome.asl_interpreting", 100).image(Qt::WindingFill, 100);
    const QImage hands =
        drawGlyph("FontAwesome.american_sign_language_interpreting", 100).image(Qt::WindingFill, 100);
    // Both counts come before the comparison because a blank image would also differ from a drawn
    // one, and the inequality would then prove nothing.
    EXPECT_GT(paintedCount(alias), 100 * 100 / 20);
    EXPECT_GT(paintedCount(hands), 100 * 100 / 20);
    EXPECT_FALSE(alias == hands) << "asl_interpreting draws the signing hands";
}

TEST(CarriedGlyphs, HolesShow)
{
    const QImage instagram = drawGlyph("EvilIcons.sc_instagram", 100).image(Qt::WindingFill, 100);
    EXPECT_FALSE(painted(instagram, 50, 50)) << "the lens of a camera, not a filled square";
    EXPECT_GT(paintedCount(instagram), 100 * 100 / 20);

    // Glyphs whose contours do not overlap: drawn under the non-zero rule, they show
    // every hole the even-odd rule shows.
    struct Case {
        const char *key;
        int size;
    };
    // The size decides how fine a hole can be seen, as a gap narrower than a pixel can vanish
    // without antialiasing. The painted threshold grows with it: 500 pixels at 100, 8000 at 400.
    const Case cases[] = {
        {"EvilIcons.sc_instagram", 100},
        {"FontAwesome.behance_squared", 100}, // the bar over the e
        {"FontAwesomeIcons.githubSquare", 400}, // the dots of the tail
    };
    for (const Case &c : cases) {
        const DrawnGlyph d = drawGlyph(c.key, c.size);
        const QImage nonZero = d.image(Qt::WindingFill, c.size);
        EXPECT_GT(paintedCount(nonZero), c.size * c.size / 20) << c.key;
        // A hole wound the same way as its outline has winding number 2: the non-zero rule fills
        // it and the even-odd rule leaves it open, so the images differ. Wound the opposite way it
        // comes to 0 and is open under both.
        EXPECT_TRUE(nonZero == d.image(Qt::OddEvenFill, c.size)) << c.key << " fills a hole it draws";
    }
}

TEST(CarriedGlyphs, DrawingsStayInTheirBox)
{
    // These SVG drawings reach past their box; what lies outside is cut off.
    for (const std::string key : {"BrandIcons.kentico", "BrandIcons.python", "BrandIcons.treehouse",
                                  "BrandIcons.tripadvisor"}) {
        const DrawnGlyph d = drawGlyph(key, 100);
        ASSERT_FALSE(d.path.isEmpty()) << key;
        // The box is the advance wide and ascent plus descent high, widened by half a pixel on
        // each side to allow for rounding in outlines that touch the edge.
        EXPECT_TRUE(d.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.path.boundingRect())) << key;
    }
}
