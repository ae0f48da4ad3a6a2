#pragma once

// Value types of the icon catalogue and the read-only ordered map that holds
// them. The data itself lives in generated/icon_index.cpp as literal rows.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orbelin_export.h"

namespace orbelin {

// One glyph of an icon font. Two glyphs with equal fields are the same value.
struct IconGlyph {
    char32_t codePoint = 0;
    std::string_view fontFamily;
    // none for the toolkit's own set, whose font no package ships
    std::optional<std::string_view> fontPackage;
    bool matchTextDirection = false;

    friend bool operator==(const IconGlyph &, const IconGlyph &) = default;
};

// One literal row of the generated icon table. It holds offsets into the
// table's texts and an index into its fonts, no pointers: the table is
// plain read-only data that the loader neither relocates nor copies.
struct IconRow {
    std::uint32_t key; // offset of the key's text
    char32_t codePoint;
    std::uint16_t font; // index into the table's fonts
    std::uint8_t keyLength;
    bool matchTextDirection;
};

// One font of the icon table: family and package as offsets into its texts.
struct IconFontRow {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t family;
    std::uint32_t package; // kNone: none
};

// The generated icon table: its rows, the texts they point into (each text
// ends with a NUL) and the fonts they name.
struct IconTable {
    const IconRow *rows;
    std::size_t count;
    const char *texts;
    const IconFontRow *fonts;

    std::string_view key(std::size_t i) const { return {texts + rows[i].key, rows[i].keyLength}; }
    IconGlyph glyph(std::size_t i) const
    {
        const IconRow &row = rows[i];
        const IconFontRow &font = fonts[row.font];
        IconGlyph g;
        g.codePoint = row.codePoint;
        g.fontFamily = texts + font.family;
        if (font.package != IconFontRow::kNone)
            g.fontPackage = std::string_view(texts + font.package);
        g.matchTextDirection = row.matchTextDirection;
        return g;
    }
};

// One font file a package ships.
struct IconFontFile {
    std::string name;
    std::int64_t size = 0;

    friend bool operator==(const IconFontFile &, const IconFontFile &) = default;
};

struct IconFontFileRow {
    const char *name;
    std::int64_t size;
};

// One literal row of the generated set table.
struct IconSetRow {
    const char *key;
    const char *name;
    const char *license;
    const char *page;
    const char *version;
    int iconCount;
    const IconFontFileRow *fonts; // nullptr: the record has no "font" field
    std::size_t fontCount;
    std::int64_t fontSize;
};

// A field value of an icon set record: text, integer or list of font files.
using IconSetValue = std::variant<std::string, std::int64_t, std::vector<IconFontFile>>;

// Thrown when a record is asked for a field it does not have.
class ORBELIN_EXPORT MissingFieldError : public std::out_of_range {
public:
    explicit MissingFieldError(std::string_view field);
};

// One icon set's package record. Its fields keep the record's order:
// name, license, page, version, iconCount, font (absent for "Icons"), fontSize.
class ORBELIN_EXPORT IconSetInfo {
public:
    explicit IconSetInfo(const IconSetRow &row);

    std::string name;
    std::string license;
    std::string page;
    std::string version;
    int iconCount = 0;
    std::optional<std::vector<IconFontFile>> font;
    std::int64_t fontSize = 0;

    // The field names this record has, in order.
    std::vector<std::string_view> fieldNames() const;
    bool hasField(std::string_view field) const;
    // Reads a field by name; throws MissingFieldError for one it lacks.
    IconSetValue operator[](std::string_view field) const;
    // Reads a text field by name; throws MissingFieldError for one it lacks
    // and std::bad_variant_access when the field is not text.
    std::string text(std::string_view field) const;
};

// A read-only map with text keys that iterates in insertion order.
// Lookups hash the key; the table is open-addressed over entry indices.
template<typename V>
class OrderedMap {
public:
    struct Entry {
        std::string_view key;
        V value;
    };

    OrderedMap() = default;

    void reserve(std::size_t n)
    {
        entries_.reserve(n);
        std::size_t cap = 16;
        while (cap < n * 2)
            cap <<= 1;
        slots_.assign(cap, kEmpty);
    }

    // Inserts in order; an existing key keeps its first value.
    void insert(std::string_view key, V value)
    {
        if (slots_.empty() || (entries_.size() + 1) * 2 > slots_.size())
            grow();
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            std::uint32_t s = slots_[i];
            if (s == kEmpty) {
                slots_[i] = static_cast<std::uint32_t>(entries_.size());
                entries_.push_back(Entry{key, std::move(value)});
                return;
            }
            if (entries_[s].key == key)
                return;
        }
    }

    // The value under key, or nullptr.
    const V *find(std::string_view key) const
    {
        if (slots_.empty())
            return nullptr;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            std::uint32_t s = slots_[i];
            if (s == kEmpty)
                return nullptr;
            if (entries_[s].key == key)
                return &entries_[s].value;
        }
    }

    std::optional<V> get(std::string_view key) const
    {
        if (const V *v = find(key))
            return *v;
        return std::nullopt;
    }

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry &operator[](std::size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    // FNV-1a, 64 bit
    static std::size_t hash(std::string_view s)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void grow()
    {
        std::size_t cap = slots_.empty() ? 16 : slots_.size() * 2;
        slots_.assign(cap, kEmpty);
        std::size_t mask = cap - 1;
        for (std::uint32_t idx = 0; idx < entries_.size(); ++idx) {
            std::size_t i = hash(entries_[idx].key) & mask;
            while (slots_[i] != kEmpty)
                i = (i + 1) & mask;
            slots_[i] = idx;
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
};

// The icon table's map: icon key to glyph, in catalogue order. It indexes
// the literal rows where they lie; the only memory its build touches is one
// small slot table, so the first read stays cheap.
class ORBELIN_EXPORT IconIndex {
public:
    struct Entry {
        std::string_view key;
        IconGlyph value;
    };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Entry;

        Iterator() = default;
        Iterator(const IconTable *table, std::size_t at) : table_(table), at_(at) {}
        Entry operator*() const { return Entry{table_->key(at_), table_->glyph(at_)}; }
        Iterator &operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++at_;
            return old;
        }
        friend bool operator==(const Iterator &, const Iterator &) = default;

    private:
        const IconTable *table_ = nullptr;
        std::size_t at_ = 0;
    };

    static constexpr std::size_t npos = std::size_t(-1);

    // Indexes the table's rows; a key that comes twice keeps its first row.
    explicit IconIndex(const IconTable &table);

    // The glyph under key, or none.
    std::optional<IconGlyph> find(std::string_view key) const;
    std::optional<IconGlyph> get(std::string_view key) const { return find(key); }
    bool contains(std::string_view key) const { return findRow(key) != npos; }
    // The row number under key, or npos.
    std::size_t findRow(std::string_view key) const;

    std::size_t size() const { return table_.count; }
    bool empty() const { return table_.count == 0; }
    Entry operator[](std::size_t i) const { return Entry{table_.key(i), table_.glyph(i)}; }
    Iterator begin() const { return Iterator(&table_, 0); }
    Iterator end() const { return Iterator(&table_, table_.count); }

private:
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    IconTable table_;
    std::vector<std::uint16_t> slots_;
};

using PackageInfoMap = OrderedMap<IconSetInfo>;

// Splits an icon key at its first "." into set key and member; a key
// without "." gives the whole text as set key and an empty member.
struct IconKeyParts {
    std::string_view setKey;
    std::string_view member;
};
inline IconKeyParts splitIconKey(std::string_view key)
{
    auto dot = key.find('.');
    if (dot == std::string_view::npos)
        return {key, {}};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

} // namespace orbelin
