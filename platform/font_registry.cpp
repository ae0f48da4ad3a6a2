#include "font_registry.h"

#include <QFile>
#include <QFontDatabase>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>

namespace orbelin::platform {

namespace {

quint32 tableChecksum(const QByteArray &table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// A 'name' table that names the font `family` and nothing else.
QByteArray nameTable(const QString &family)
{
    QString postScript = family;
    postScript.remove(u' ');
    const QList<std::pair<quint16, QString>> names = {
        {1, family}, {2, QStringLiteral("Regular")}, {3, family}, {4, family}, {6, postScript}};
    QByteArray strings;
    QByteArray out;
    putU16(out, 0); // format
    putU16(out, quint16(names.size()));
    putU16(out, quint16(6 + 12 * names.size()));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            putU16(utf16, c.unicode());
        putU16(out, 3);      // Windows
        putU16(out, 1);      // Unicode BMP
        putU16(out, 0x409);  // en-US
        putU16(out, id);
        putU16(out, quint16(utf16.size()));
        putU16(out, quint16(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

// The same font file with its 'name' table replaced, so that the font
// database knows it by `family` alone; empty if the data is no sfnt font.
QByteArray withFamilyName(const QByteArray &data, const QString &family)
{
    if (data.size() < 12)
        return {};
    const quint32 version = qFromBigEndian<quint32>(data.constData());
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return {};
    const int numTables = qFromBigEndian<quint16>(data.constData() + 4);
    if (data.size() < 12 + 16 * numTables)
        return {};
    struct Table {
        QByteArray tag;
        QByteArray bytes;
    };
    QList<Table> tables;
    for (int i = 0; i < numTables; ++i) {
        const char *rec = data.constData() + 12 + 16 * i;
        const QByteArray tag(rec, 4);
        const quint32 offset = qFromBigEndian<quint32>(rec + 8);
        const quint32 length = qFromBigEndian<quint32>(rec + 12);
        if (quint64(offset) + length > quint64(data.size()))
            return {};
        if (tag != "name")
            tables.push_back({tag, data.mid(offset, length)});
    }
    tables.push_back({QByteArrayLiteral("name"), nameTable(family)});
    std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });

    QByteArray out;
    putU32(out, version);
    const quint16 count = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count)
        power *= 2, ++log2;
    putU16(out, count);
    putU16(out, quint16(power * 16));
    putU16(out, log2);
    putU16(out, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * count;
    QByteArray body;
    for (const Table &t : tables) {
        out += t.tag;
        putU32(out, tableChecksum(t.bytes));
        putU32(out, offset + quint32(body.size()));
        putU32(out, quint32(t.bytes.size()));
        body += t.bytes;
        body.append(QByteArray((4 - body.size() % 4) % 4, '\0'));
    }
    return out + body;
}

} // namespace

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

int FontRegistry::findIndex(const QString &package, bool hasPackage, const QString &family)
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

const FontManifestRow *FontRegistry::find(const QString &package, bool hasPackage, const QString &family)
{
    const int index = findIndex(package, hasPackage, family);
    return index < 0 ? nullptr : &m_rows[index];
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
    QByteArray data;
    QFile file(resourcePath(m_rows[index].path));
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QMutexLocker lock(&m_mutex);
    if (!m_files.contains(index))
        m_files.insert(index, data);
    return m_files.value(index);
}

QString FontRegistry::qtFamily(const QString &package, bool hasPackage, const QString &family)
{
    return qtFamilyAt(findIndex(package, hasPackage, family));
}

QString FontRegistry::qtFamilyAt(int index)
{
    if (index < 0 || index >= rows().size())
        return {};
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_qtFamilies.constFind(index); it != m_qtFamilies.constEnd())
            return *it;
    }
    registerFamilies(index);
    QMutexLocker lock(&m_mutex);
    return m_qtFamilies.value(index);
}

QString FontRegistry::familyName(int index)
{
    // A name no system font carries, one per manifest row.
    return QStringLiteral("Orbelin Glyphs %1").arg(index);
}

void FontRegistry::prepareFamilies()
{
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_qtFamilies.contains(i) || m_renamed.contains(i))
                continue;
        }
        const QByteArray renamed = withFamilyName(fileData(i), familyName(i));
        QMutexLocker lock(&m_mutex);
        if (!m_qtFamilies.contains(i) && !m_renamed.contains(i))
            m_renamed.insert(i, renamed);
    }
}

void FontRegistry::registerFamilies(int index)
{
    // Every change of the font database makes each window lay out all its
    // text again and drop every font engine with its glyphs, at the next
    // frame: the fonts that are ready go in together, so that it happens
    // once rather than once for each font.
    QList<int> wanted;
    {
        QMutexLocker lock(&m_mutex);
        const int count = int(m_rows.size());
        for (int i = 0; i < count; ++i)
            if (!m_qtFamilies.contains(i) && (i == index || m_renamed.contains(i)))
                wanted.push_back(i);
    }
    QList<std::pair<int, int>> added; // row index, application font id
    for (const int i : wanted) {
        QByteArray renamed;
        {
            QMutexLocker lock(&m_mutex);
            renamed = m_renamed.take(i);
        }
        if (renamed.isEmpty())
            renamed = withFamilyName(fileData(i), familyName(i));
        added.push_back({i, renamed.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(renamed)});
    }
    for (const auto &[i, id] : added) {
        const QString name = familyName(i);
        // Reading the families back brings the database up to date at once,
        // so that the first text in this font finds it.
        const bool registered
            = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(name) && QFontDatabase::hasFamily(name);
        QMutexLocker lock(&m_mutex);
        m_qtFamilies.insert(i, registered ? name : QString());
        // A copy the worker made meanwhile is of no more use.
        m_renamed.remove(i);
    }
}

int FontRegistry::loadedCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_files.size());
}

QRawFont FontRegistry::font(const QString &package, bool hasPackage, const QString &family, int pixelSize)
{
    const int index = findIndex(package, hasPackage, family);
    if (index < 0 || pixelSize <= 0)
        return {};
    // Per thread: (row, size) -> font. The fonts of one thread never leave it.
    thread_local QHash<quint64, QRawFont> sized;
    const quint64 key = (quint64(quint32(index)) << 32) | quint32(pixelSize);
    if (auto it = sized.constFind(key); it != sized.constEnd())
        return *it;
    QRawFont font;
    const QByteArray data = fileData(index);
    if (!data.isEmpty())
        font.loadFromData(data, pixelSize, QFont::PreferNoHinting);
    sized.insert(key, font);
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
        QPointer<QCoreApplication> app = QCoreApplication::instance();
        // The global pool finishes its tasks before the registry goes away
        // at exit: it is made after it, and so destroyed before it.
        QThreadPool::globalInstance()->start([registry, app] {
            registry->loadAllFiles();
            registry->prepareFamilies();
            if (app)
                QMetaObject::invokeMethod(app, [registry] { registry->registerFamilies(); }, Qt::QueuedConnection);
        });
        return true;
    }();
    Q_UNUSED(started);
}


} // namespace orbelin::platform
