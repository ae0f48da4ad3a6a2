#include "catalogue_types.h"

namespace orbelin {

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
    if (field == "iconCount")
        return std::int64_t(iconCount);
    if (field == "fontSize")
        return fontSize;
    if (field == "font" && font)
        return *font;
    throw MissingFieldError(field);
}

std::string IconSetInfo::text(std::string_view field) const
{
    return std::get<std::string>((*this)[field]);
}

} // namespace orbelin
