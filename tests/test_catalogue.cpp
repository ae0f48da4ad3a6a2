#include <gtest/gtest.h>

#include <set>
#include <string>

#include "icon_index.h"

using namespace orbelin;

namespace {

const IconGlyph &glyphOf(std::string_view key)
{
    const IconGlyph *g = iconIndex().find(key);
    if (!g)
        throw std::runtime_error("no glyph for " + std::string(key));
    return *g;
}

} // namespace

TEST(CatalogueLaziness, ReadingTheCountBuildsNeitherMap)
{
    EXPECT_EQ(numIcons, 20417);
    EXPECT_FALSE(catalogue_detail::iconIndexBuilt());
    EXPECT_FALSE(catalogue_detail::packageInfoMapBuilt());
}

TEST(CatalogueLaziness, EachMapIsBuiltOnceAndAlone)
{
    const IconIndex *first = &iconIndex();
    EXPECT_TRUE(catalogue_detail::iconIndexBuilt());
    EXPECT_FALSE(catalogue_detail::packageInfoMapBuilt());
    EXPECT_EQ(first, &iconIndex());

    const PackageInfoMap *sets = &packageInfoMap();
    EXPECT_TRUE(catalogue_detail::packageInfoMapBuilt());
    EXPECT_EQ(sets, &packageInfoMap());
}

TEST(IconLookup, ExactAndCaseSensitive)
{
    struct Case {
        const char *key;
        bool found;
    };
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
    const Case cases[] = {
        {"threesixty", 0xE577}, {"four_k", 0xE072},       {"add", 0xE145},
        {"class_", 0xE86E},     {"content_copy", 0xE14D}, {"favorite", 0xE87D},
        {"zoom_out_map", 0xE56B}, {"error", 0xE000},      {"spa", 0xEB4C},
    };
    for (const Case &c : cases) {
        const IconGlyph &g = glyphOf(std::string("Icons.") + c.member);
        EXPECT_EQ(g.codePoint, c.codePoint) << c.member;
        EXPECT_EQ(g.fontFamily, "MaterialIcons") << c.member;
        EXPECT_FALSE(g.fontPackage.has_value()) << c.member;
    }
}

TEST(IconLookup, ToolkitSetShapeAndMirroring)
{
    const IconIndex &index = iconIndex();
    ASSERT_GE(index.size(), 985u);
    EXPECT_EQ(index[0].key, "Icons.threesixty");
    EXPECT_EQ(index[1].key, "Icons.threed_rotation");
    EXPECT_EQ(index[2].key, "Icons.four_k");
    EXPECT_EQ(index[3].key, "Icons.ac_unit");
    EXPECT_EQ(index[984].key, "Icons.zoom_out_map");

    int mirrored = 0;
    std::set<char32_t> codePoints;
    char32_t lowest = 0x10FFFF, highest = 0;
    for (std::size_t i = 0; i < 985; ++i) {
        const IconGlyph &g = index[i].value;
        mirrored += g.matchTextDirection;
        codePoints.insert(g.codePoint);
        lowest = std::min(lowest, g.codePoint);
        highest = std::max(highest, g.codePoint);
    }
    EXPECT_EQ(mirrored, 71);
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
        while (set < sets.size() && sets[set].key != setKey)
            ++set;
        ASSERT_LT(set, sets.size()) << "set out of order at row " << row + 1;
        std::size_t run = 0;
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
        EXPECT_EQ(sum, e.value.fontSize) << e.key;
    }
    EXPECT_EQ(licences, (std::map<std::string, int>{{"BSD", 17}, {"MIT", 11}, {"Apache", 1}}));

    EXPECT_EQ(sets.find("icons"), nullptr);
    EXPECT_EQ(sets.find(""), nullptr);
}
