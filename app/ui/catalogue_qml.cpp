/*
 * Looks up glyphs and icon sets and hands them to QML as QVariant maps. Each lookup encodes its
 * key as UTF-8 and queries by string view; a miss returns an invalid QVariant. Optional fields
 * enter the map only when the record has them.
 */
#include "catalogue_qml.h"

#include <QVariantList>
#include <QVariantMap>

#include "icon_index.h"

namespace orbelin {

namespace {
// A string_view need not end in a null, so its length is passed along.
QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

QVariant glyphValue(const QString &key)
{
    // The bytes need a named owner: the view passed to get() points into them.
    const QByteArray utf8 = key.toUtf8();
    const std::optional<IconGlyph> g = iconIndex().get(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!g)
        return {};
    QVariantMap m;
    m.insert(QStringLiteral("codePoint"), uint(g->codePoint));
    m.insert(QStringLiteral("fontFamily"), fromView(g->fontFamily));
    if (g->fontPackage)
        m.insert(QStringLiteral("fontPackage"), fromView(*g->fontPackage));
    m.insert(QStringLiteral("matchTextDirection"), g->matchTextDirection);
    return m;
}

int CatalogueQml::numIcons() const
{
    return orbelin::numIcons;
}

QVariant CatalogueQml::packageInfo(const QString &setKey) const
{
    const QByteArray utf8 = setKey.toUtf8();
    const std::optional<IconSetInfo> info = packageInfoMap().get(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!info)
        return {};
    QVariantMap m;
    m.insert(QStringLiteral("name"), QString::fromStdString(info->name));
    m.insert(QStringLiteral("license"), QString::fromStdString(info->license));
    m.insert(QStringLiteral("page"), QString::fromStdString(info->page));
    m.insert(QStringLiteral("version"), QString::fromStdString(info->version));
    m.insert(QStringLiteral("iconCount"), info->iconCount);
    // Without a font list the key is left out, so QML can tell "no list" (undefined) from an empty
    // one.
    if (info->font) {
        QVariantList fonts;
        for (const IconFontFile &f : *info->font)
            fonts.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(f.name)},
                                     {QStringLiteral("size"), qint64(f.size)}});
        m.insert(QStringLiteral("font"), fonts);
    }
    m.insert(QStringLiteral("fontSize"), qint64(info->fontSize));
    return m;
}

} // namespace orbelin
