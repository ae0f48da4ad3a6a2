#include "font_registry.h"

#include "asset_bundle.h"

#include <QFile>
#include <QThreadPool>
#include <QTextStream>

namespace orbelin::platform {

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
    QMutexLocker lock(&m_mutex);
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

int FontRegistry::indexOf(const QString &package, bool hasPackage, const QString &family)
{
    const QList<FontManifestRow> &all = rows(); // parsed once, never changed after
    for (int i = 0; i < all.size(); ++i) {
        const FontManifestRow &row = all[i];
        if (row.family != family)
            continue;
        if (hasPackage ? row.package == package : row.package.isEmpty())
            return i;
    }
    return -1;
}

QByteArray FontRegistry::fileData(int index)
{
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_files.constFind(index); it != m_files.constEnd())
            return *it;
    }
    // Read without the lock, so that one thread's read of a large font does
    // not hold up another thread that needs a different one. Two threads
    // that read the same file keep the first copy.
    const QByteArray data = resourceBytes(resourcePath(m_rows[index].path));
    QMutexLocker lock(&m_mutex);
    if (!m_files.contains(index))
        m_files.insert(index, data);
    return m_files.value(index);
}

int FontRegistry::loadedCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_files.size());
}

QRawFont FontRegistry::font(const QString &package, bool hasPackage, const QString &family, int pixelSize)
{
    return fontAt(indexOf(package, hasPackage, family), pixelSize);
}

QRawFont FontRegistry::fontAt(int index, int pixelSize)
{
    if (index < 0 || pixelSize <= 0)
        return {};
    // Per thread: (row, size) -> font. The fonts of one thread never leave it.
    thread_local QHash<quint64, QRawFont> sized;
    const quint64 key = (quint64(quint32(index)) << 32) | quint32(pixelSize);
    if (auto it = sized.constFind(key); it != sized.constEnd())
        return *it;
    const QRawFont font = loadFontAt(index, pixelSize);
    sized.insert(key, font);
    return font;
}

QRawFont FontRegistry::loadFontAt(int index, int pixelSize)
{
    if (index < 0 || index >= rowCount() || pixelSize <= 0)
        return {};
    QRawFont font;
    const QByteArray data = fileData(index);
    if (!data.isEmpty())
        font.loadFromData(data, pixelSize, QFont::PreferNoHinting);
    return font;
}

void FontRegistry::loadAllFiles()
{
    const qsizetype count = rows().size();
    for (qsizetype i = 0; i < count; ++i)
        fileData(int(i));
}

void preloadIconFonts()
{
    static const bool started = [] {
        FontRegistry *registry = &FontRegistry::instance();
        // The global pool finishes its tasks before the registry goes away
        // at exit: it is made after it, and so destroyed before it.
        QThreadPool::globalInstance()->start([registry] { registry->loadAllFiles(); });
        return true;
    }();
    Q_UNUSED(started);
}

} // namespace orbelin::platform
