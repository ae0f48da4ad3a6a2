#pragma once

// Catalogue lookups by the keys that Qt code holds as QString.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

#include "icon_index.h"

namespace orbelin {

// The glyph under an icon key "<Set>.<member>", or none.
inline std::optional<IconGlyph> iconGlyphOf(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    return iconIndex().get(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// The package record of a set key, or nullptr for a set the catalogue lacks.
inline const IconSetInfo *packageInfoOf(const QString &setKey)
{
    const QByteArray utf8 = setKey.toUtf8();
    return packageInfoMap().find(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace orbelin
