#include "font_registry.h"

#include <QFile>
#include <QTextStream>

namespace orbelin::platform {

namespace {
constexpr int kBaseSize = 64;
}

FontRegistry &FontRegistry::instance()
{
    static FontRegistry registry;
    return registry;
}

QString FontRegistry::resourcePath(const QString &relativePath)
{
    return QStringLiteral(":/fonts/") + relativePath;
}

QString FontRegistry::manifestResource()
{
    return QStringLiteral(":/assets/fonts/manifest.tsv");
}

const QList<FontManifestRow> &FontRegistry::rows()
{
    if (m_parsed)
        return m_rows;
    m_parsed = true;
    QFile file(manifestResource());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return m_rows;
    QTextStream in(&file);
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) { // column names
            header = false;
            continue;
        }
        const QStringList cols = line.split(u'\t');
        if (cols.size() < 5)
            continue;
        FontManifestRow row;
        row.package = cols[0] == QStringLiteral("-") ? QString() : cols[0];
        row.family = cols[1];
        row.path = cols[2];
        row.source = cols[3];
        row.license = cols[4];
        if (cols.size() > 5)
            row.licenseText = cols[5];
        m_rows.push_back(row);
    }
    return m_rows;
}

const FontManifestRow *FontRegistry::find(const QString &package, bool hasPackage, const QString &family)
{
    for (const FontManifestRow &row : rows()) {
        if (row.family != family)
            continue;
        if (hasPackage ? row.package == package : row.package.isEmpty())
            return &row;
    }
    return nullptr;
}

QRawFont FontRegistry::font(const QString &package, bool hasPackage, const QString &family, int pixelSize)
{
    const FontManifestRow *row = find(package, hasPackage, family);
    if (!row || pixelSize <= 0)
        return {};
    const int index = int(row - m_rows.constData());
    const quint64 sizedKey = (quint64(index) << 32) | quint32(pixelSize);
    if (auto it = m_sized.constFind(sizedKey); it != m_sized.constEnd())
        return *it;

    auto base = m_loaded.constFind(index);
    if (base == m_loaded.constEnd()) {
        QRawFont loaded;
        QFile file(resourcePath(row->path));
        if (file.open(QIODevice::ReadOnly))
            loaded.loadFromData(file.readAll(), kBaseSize, QFont::PreferNoHinting);
        base = m_loaded.insert(index, loaded);
    }
    QRawFont sized = *base;
    if (sized.isValid() && pixelSize != kBaseSize)
        sized.setPixelSize(pixelSize);
    m_sized.insert(sizedKey, sized);
    return sized;
}

} // namespace orbelin::platform
