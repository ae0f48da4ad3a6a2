/*
 * Indexes the literal icon rows by key and turns set rows into records that can be read by field
 * name. The IconIndex constructor stores row numbers in a slot table, and findRow must hash and
 * step exactly as it does to meet them again. The key texts stay in the table, which has to
 * outlive the index, whereas a set record copies its texts.
 */
#include "catalogue_types.h"

namespace orbelin {

namespace {

// A quick hash of a key: a word at a time, then mixed.
std::size_t hashKey(const char *data, std::size_t len)
{
    // Seeding with the length keeps apart keys that differ only in trailing zero bytes, which the
    // zero-filled tail below would otherwise make equal.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (len > i)
        std::memcpy(&tail, data + i, len - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return std::size_t(h);
}

} // namespace

IconIndex::IconIndex(const IconTable &table)
    : table_(table)
{
    const std::size_t count = table.count;
    // Slots hold 16-bit row numbers and 0xFFFF marks a free one, so no row may reach that number.
    if (count >= kEmpty)
        throw std::length_error("icon table too large for its index");
    // A power of two lets a mask replace the modulo, and the spare room keeps at least one slot
    // free, which ends every probe. For 100 rows the bound is 126, giving 128 slots.
    std::size_t cap = 16;
    while (cap < count + count / 4 + 1)
        cap <<= 1;
    slots_.assign(cap, kEmpty);
    const std::size_t mask = cap - 1;
    for (std::size_t r = 0; r < count; ++r) {
        const std::string_view key = table.key(r);
        std::size_t i = hashKey(key.data(), key.size()) & mask;
        bool duplicate = false;
        for (; slots_[i] != kEmpty; i = (i + 1) & mask) {
            if (table.key(slots_[i]) == key) {
                duplicate = true;
                break;
            }
        }
        // A repeated key gets no slot, yet its row still counts in size() and shows up in
        // iteration.
        if (!duplicate)
            slots_[i] = std::uint16_t(r);
    }
}

std::size_t IconIndex::findRow(std::string_view key) const
{
    // Without slots the mask would wrap to all ones and the probe would read out of bounds.
    if (slots_.empty())
        return npos;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashKey(key.data(), key.size()) & mask; slots_[i] != kEmpty; i = (i + 1) & mask) {
        if (table_.key(slots_[i]) == key)
            return slots_[i];
    }
    return npos;
}

std::optional<IconGlyph> IconIndex::find(std::string_view key) const
{
    const std::size_t row = findRow(key);
    if (row != npos)
        return table_.glyph(row);
    return std::nullopt;
}

MissingFieldError::MissingFieldError(std::string_view field)
    : std::out_of_range("icon set record has no field \"" + std::string(field) + "\"")
{
}

IconSetInfo::IconSetInfo(const IconSetRow &row)
    : name(row.name)
    , license(row.license)
    , page(row.page)
    , version(row.version)
    , iconCount(row.iconCount)
    , fontSize(row.fontSize)
{
    // A null pointer leaves the field absent, while a non-null one with a count of zero gives a
    // present but empty list.
    if (row.fonts) {
        std::vector<IconFontFile> files;
        files.reserve(row.fontCount);
        for (std::size_t i = 0; i < row.fontCount; ++i)
            files.push_back(IconFontFile{row.fonts[i].name, row.fonts[i].size});
        font = std::move(files);
    }
}

std::vector<std::string_view> IconSetInfo::fieldNames() const
{
    if (font)
        return {"name", "license", "page", "version", "iconCount", "font", "fontSize"};
    return {"name", "license", "page", "version", "iconCount", "fontSize"};
}

bool IconSetInfo::hasField(std::string_view field) const
{
    for (auto f : fieldNames())
        if (f == field)
            return true;
    return false;
}

IconSetValue IconSetInfo::operator[](std::string_view field) const
{
    if (field == "name")
        return name;
    if (field == "license")
        return license;
    if (field == "page")
        return page;
    if (field == "version")
        return version;
    // Widened because the variant's only integer type is 64-bit.
    if (field == "iconCount")
        return std::int64_t(iconCount);
    if (field == "fontSize")
        return fontSize;
    // An absent font falls through to the throw, in step with fieldNames().
    if (field == "font" && font)
        return *font;
    throw MissingFieldError(field);
}

std::string IconSetInfo::text(std::string_view field) const
{
    return std::get<std::string>((*this)[field]);
}

} // namespace orbelin
