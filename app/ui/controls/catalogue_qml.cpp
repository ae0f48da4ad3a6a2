#include "catalogue_qml.h"

#include <QHash>
#include <QThreadPool>
#include <QVariantMap>

#include "glyph_item.h"
#include "catalogue_lookup.h"

namespace orbelin {

namespace {
QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The catalogue's few family and package names, each made a string once:
// they are views into its static tables, so their addresses tell them apart.
QString interned(std::string_view s)
{
    thread_local QHash<const char *, QString> strings;
    auto it = strings.constFind(s.data());
    if (it == strings.constEnd())
        it = strings.insert(s.data(), fromView(s));
    return *it;
}

// The glyph as the map that GlyphItem draws.
QVariant glyphMap(const std::optional<IconGlyph> &g)
{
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

} // namespace

QVariant glyphSpecValue(const QString &key)
{
    const std::optional<IconGlyph> g = iconGlyphOf(key);
    if (!g)
        return {};
    platform::GlyphSpec spec;
    spec.codePoint = g->codePoint;
    spec.family = interned(g->fontFamily);
    spec.hasPackage = g->fontPackage.has_value();
    if (spec.hasPackage)
        spec.package = interned(*g->fontPackage);
    spec.mirror = g->matchTextDirection;
    return QVariant::fromValue(spec);
}

QVariant glyphValue(const QString &key)
{
    return glyphMap(iconGlyphOf(key));
}

QVariant fixedGlyphValue(const QString &key)
{
    // A few dozen keys at most, each looked up once.
    static QHash<QString, QVariant> glyphs;
    auto it = glyphs.constFind(key);
    if (it == glyphs.constEnd()) {
        const QByteArray utf8 = key.toUtf8();
        it = glyphs.insert(key, glyphMap(fixedGlyph(std::string_view(utf8.constData(), size_t(utf8.size())))));
    }
    return *it;
}

void prepareIconIndex()
{
    static const bool started = [] {
        QThreadPool::globalInstance()->start([] { iconIndex(); });
        return true;
    }();
    Q_UNUSED(started);
}

int CatalogueQml::numIcons() const
{
    return orbelin::numIcons;
}

} // namespace orbelin
