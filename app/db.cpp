#include "db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "asset_bundle.h"
#include "background.h"
#include "bzip2.h"
#include "console.h"
#include "icon_index.h"

namespace orbelin {

std::optional<platform::SqlDatabase> _db;

namespace {

using platform::printLine;

const QString kDatabaseName = QStringLiteral("icon.db");
const QString kInfoName = QStringLiteral("dbinfo.txt");
const QString kInfoAsset = QStringLiteral("assets/dbinfo.txt");
const QString kDatabaseAsset = QStringLiteral("assets/db.bz2");

// The schema of user version 1, in the order a new file gets it.
const char *const kCreateStatements[] = {
    "CREATE TABLE versions (id STRING PRIMARY KEY, version INT, updateTime INT)",
    "CREATE TABLE icon (_id integer primary key autoincrement, packageId INT, icon TEXT);",
    "CREATE UNIQUE INDEX idx_icon ON icon (packageId, icon);",
    "CREATE TABLE iconidx (_id integer primary key autoincrement, word STRING, packageId INT, iconid INTEGER);",
    "CREATE UNIQUE INDEX idx_icon_word ON iconidx (word, packageId, iconid);",
    "CREATE TABLE package (_id integer primary key autoincrement, packageName TEXT, license STRING);",
    "CREATE UNIQUE INDEX idx_package ON package (packageName);",
};

const QString kSearch = QStringLiteral(
    "SELECT icon.packageId, icon FROM icon LEFT JOIN iconidx ON icon._id = iconidx.iconid WHERE word=? LIMIT 0, ?");
const QString kSearchInSet = QStringLiteral(
    "SELECT icon.packageId, icon FROM icon LEFT JOIN iconidx ON icon._id = iconidx.iconid WHERE word=? AND "
    "iconidx.packageId=? LIMIT 0, ?");

// Answers whether "icon.db" is a copy of the index the queries can use: a
// SQLite file at user version 1 with the four tables and at least one set.
// Compiling the statement fails when a table is missing.
const QString kUsableIndex = QStringLiteral(
    "SELECT (SELECT user_version FROM pragma_user_version) AS version, EXISTS (SELECT 1 FROM package) AS sets, "
    "EXISTS (SELECT 1 FROM icon) AS icons, EXISTS (SELECT 1 FROM iconidx) AS words, "
    "EXISTS (SELECT 1 FROM versions) AS versions");

// A batch is written once it holds this many icons.
constexpr qsizetype kBatchSize = 51;

platform::SqliteHost &host()
{
    return platform::SqliteHost::instance();
}

// _db as a query finds it; the installer may have dropped it meanwhile.
platform::SqlDatabase openDb()
{
    if (!_db)
        throw std::runtime_error("the icon database is not open");
    return *_db;
}

QString licenseOf(const QString &package)
{
    const IconSetInfo *info = packageInfoMap().find(package.toStdString());
    if (!info)
        throw std::out_of_range("the catalogue has no icon set \"" + package.toStdString() + "\"");
    return QString::fromStdString(info->license);
}

QCoro::Task<QString> databasePath()
{
    const QString dir = co_await host().databasesPath();
    co_return QDir(dir).filePath(kDatabaseName);
}

QCoro::Task<void> createTables(platform::SqlDatabase db, int /*version*/)
{
    for (std::size_t i = 0; i < std::size(kCreateStatements); ++i)
        co_await host().execute(db, QString::fromUtf8(kCreateStatements[i]));
    // Braced lists stay out of co_await operands: g++ 12 rejects them.
    const platform::SqlValues row{{QStringLiteral("id"), QStringLiteral("db")},
                                  {QStringLiteral("version"), 1},
                                  {QStringLiteral("updateTime"), QDateTime::currentMSecsSinceEpoch()}};
    co_await host().insert(db, QStringLiteral("versions"), row);
}

// The whole file as text; none when it is not UTF-8, which no asset text
// can equal.
std::optional<QString> readInfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return platform::decodeUtf8(file.readAll());
}

void writeInfo(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// Replaces the database file in one rename, so that no reader ever meets a
// half-written file. The old file's journals go first: left behind, SQLite
// would take them for the new file's and play them into it.
void writeDatabase(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QFile stale(path + QLatin1String(suffix));
        if (stale.exists() && !stale.remove())
            throw std::runtime_error("cannot remove " + stale.fileName().toStdString() + ": "
                                     + stale.errorString().toStdString());
    }
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// A file a query left empty, or anything else that is not the index, would
// make every search fail or find nothing; such a file counts as missing.
QCoro::Task<bool> isUsableIndex(QString path)
{
    std::optional<platform::SqlRows> rows;
    try {
        rows = co_await host().queryFile(path, kUsableIndex);
    } catch (const platform::SqliteError &) {
        co_return false;
    }
    co_return !rows->isEmpty() && rows->first().value(u"version").toInt() == 1
        && rows->first().value(u"sets").toInt() == 1;
}

QCoro::Task<void> addBatch(QList<PackageIcon> *queue, platform::SqlTransaction txn, bool full)
{
    for (const PackageIcon &entry : std::as_const(*queue))
        co_await dbAddIcon(entry.package, entry.icon, txn);
    queue->clear();
    if (full)
        printLine(QStringLiteral("-----------"));
}

QCoro::Task<void> writeBatch(QList<PackageIcon> *queue, bool full)
{
    // Named: g++ 12 mishandles a lambda written inside a co_await operand.
    const platform::TransactionCallback add = [queue, full](platform::SqlTransaction txn) {
        return addBatch(queue, txn, full);
    };
    co_await host().transaction(openDb(), add);
}

} // namespace

QCoro::Task<void> _openDatabase()
{
    if (_db)
        co_return;
    const QString path = co_await databasePath();
    _db = co_await host().openDatabase(path, 1, &createTables);
}

QCoro::Task<void> copyDatabaseFromAsset()
{
    const QString dir = co_await host().databasesPath();
    const QString dbPath = QDir(dir).filePath(kDatabaseName);
    const QString infoPath = QDir(dir).filePath(kInfoName);
    const QString assetText = co_await platform::loadAssetString(kInfoAsset);

    bool install = !QFileInfo::exists(dbPath) || !QFileInfo::exists(infoPath) || readInfo(infoPath) != assetText;
    if (!install)
        install = !co_await isUsableIndex(dbPath);

    if (install) {
        printLine(QStringLiteral("deflating archive: ") + dbPath);
        const QByteArray packed = co_await platform::loadAsset(kDatabaseAsset);
        auto decompress = [packed] { return platform::bzip2Decompress(packed); };
        const QByteArray data = co_await platform::runInBackground(std::move(decompress));
        auto write = [dbPath, data] { writeDatabase(dbPath, data); };
        co_await platform::runInBackground(std::move(write));
        writeInfo(infoPath, assetText);
        _db.reset();
    }
    printLine(dbPath);
}

QCoro::Task<QList<SearchResult>> dbSearch(QString query, std::optional<QString> package)
{
    QList<SearchResult> results;
    if (!_db)
        co_await _openDatabase();
    printLine(QStringLiteral("running query"));

    const QStringList words = query.split(QLatin1Char(' '));
    const QString &indexWord = words.first();
    const int limit = detail::searchRowLimit();
    QString sql = kSearch;
    QVariantList arguments{indexWord, limit};
    if (package && !package->isEmpty()) {
        const std::optional<qint64> packageId = co_await getPackageId(*package);
        if (packageId) {
            sql = kSearchInSet;
            arguments = {indexWord, *packageId, limit};
        }
    }

    const platform::SqlRows rows = co_await host().rawQuery(openDb(), sql, arguments);
    for (const platform::SqlRow &row : rows) {
        const QString setKey = co_await getPackageName(row.value(u"packageId").toLongLong());
        const QString license = licenseOf(setKey);
        const QString icon = row.value(u"icon").toString();
        if (words.size() >= 2) {
            bool hasAll = true;
            for (const QString &word : words)
                hasAll = hasAll && icon.contains(word, Qt::CaseSensitive);
            if (!hasAll)
                continue;
        }
        results.append(SearchResult{setKey, icon, license});
    }
    printLine(query + QStringLiteral(" found ") + QString::number(results.size()));
    co_return results;
}

QCoro::Task<QList<SearchResult>> dbListPackage(QString package)
{
    QList<SearchResult> results;
    if (!_db)
        co_await _openDatabase();
    const std::optional<qint64> packageId = co_await getPackageId(package);
    const QVariantList arguments{packageId ? QVariant(*packageId) : QVariant()};
    const platform::SqlRows rows = co_await host().rawQuery(
        openDb(), QStringLiteral("SELECT packageId, icon FROM icon WHERE packageId=?"), arguments);
    const QString license = licenseOf(package);
    for (const platform::SqlRow &row : rows)
        results.append(SearchResult{package, row.value(u"icon").toString(), license});
    co_return results;
}

QCoro::Task<QStringList> dbGetPackageNames()
{
    if (!_db)
        co_await _openDatabase();
    const platform::SqlRows rows =
        co_await host().rawQuery(openDb(), QStringLiteral("SELECT packageName FROM package ORDER BY _id"));
    QStringList names;
    for (const platform::SqlRow &row : rows)
        names.append(row.value(u"packageName").toString());
    co_return names;
}

QCoro::Task<std::optional<qint64>> getPackageId(QString package)
{
    const QStringList columns{QStringLiteral("_id")};
    const QVariantList arguments{package};
    const platform::SqlRows rows = co_await host().query(openDb(), QStringLiteral("package"), columns,
                                                         QStringLiteral("packageName = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().value(u"_id").toLongLong();
}

QCoro::Task<QString> getPackageName(qint64 id)
{
    const QStringList columns{QStringLiteral("packageName")};
    const QVariantList arguments{id};
    const platform::SqlRows rows =
        co_await host().query(openDb(), QStringLiteral("package"), columns, QStringLiteral("_id = ?"), arguments);
    if (rows.isEmpty())
        co_return QString();
    co_return rows.first().value(u"packageName").toString();
}

QCoro::Task<void> generateIndex()
{
    const QString path = co_await databasePath();
    printLine(QStringLiteral("path = ") + path);
    co_await clearDatabase();
    co_await makeIndex();
    printLine(QStringLiteral("path = ") + path);
}

QCoro::Task<void> clearDatabase()
{
    _db.reset();
    const QString path = co_await databasePath();
    co_await host().deleteDatabase(path);
}

QCoro::Task<void> makeIndex()
{
    QStringList keys;
    keys.reserve(qsizetype(iconIndex().size()));
    for (const auto &entry : iconIndex())
        keys.append(QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())));
    co_await detail::makeIndexOf(std::move(keys));
}

QCoro::Task<void> detail::makeIndexOf(QStringList keys)
{
    printLine(QStringLiteral("makeIndex start"));
    if (!_db)
        co_await _openDatabase();
    QList<PackageIcon> queue;
    for (const QString &key : std::as_const(keys)) {
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (dot < 0)
            queue.append(PackageIcon{key, QString()});
        else
            queue.append(PackageIcon{key.left(dot), key.mid(dot + 1)});
        if (queue.size() >= kBatchSize)
            co_await writeBatch(&queue, true);
    }
    co_await writeBatch(&queue, false);
    printLine(QStringLiteral("makeIndex done"));
}

QCoro::Task<void> dbAddIcon(QString package, QString icon, platform::SqlTransaction txn)
{
    const QString license = licenseOf(package);
    const qint64 packageId = co_await getOrInsertPackageId(package, license, txn);
    const QStringList columns{QStringLiteral("icon")};
    const QVariantList arguments{packageId, icon};
    const platform::SqlRows existing = co_await host().query(txn, QStringLiteral("icon"), columns,
                                                             QStringLiteral("packageId = ? and icon = ?"), arguments);
    if (!existing.isEmpty())
        co_return;
    const platform::SqlValues iconRow{{QStringLiteral("packageId"), packageId}, {QStringLiteral("icon"), icon}};
    const qint64 iconId =
        co_await host().insert(txn, QStringLiteral("icon"), iconRow, platform::ConflictAlgorithm::Replace);
    printLine(QString::number(iconId));
    const QString words = createIndex(QString(icon).replace(QLatin1Char('_'), QLatin1Char(' ')));
    printLine(icon + QStringLiteral(" -> ") + words);
    const QStringList pieces = words.split(QLatin1Char(' '));
    for (const QString &word : pieces) {
        const platform::SqlValues wordRow{{QStringLiteral("word"), word},
                                          {QStringLiteral("packageId"), packageId},
                                          {QStringLiteral("iconid"), iconId}};
        co_await host().insert(txn, QStringLiteral("iconidx"), wordRow, platform::ConflictAlgorithm::Replace);
    }
}

QCoro::Task<qint64> getOrInsertPackageId(QString package, QString license, platform::SqlTransaction txn)
{
    const QStringList columns{QStringLiteral("_id")};
    const QVariantList arguments{package};
    const platform::SqlRows rows =
        co_await host().query(txn, QStringLiteral("package"), columns, QStringLiteral("packageName = ?"), arguments);
    if (rows.isEmpty()) {
        const platform::SqlValues row{{QStringLiteral("packageName"), package}, {QStringLiteral("license"), license}};
        co_return co_await host().insert(txn, QStringLiteral("package"), row, platform::ConflictAlgorithm::Replace);
    }
    co_return rows.first().value(u"_id").toLongLong();
}

QString createIndex(const QString &name)
{
    // A name in capitals ("WAVES") stays one word.
    const QString upper = name.toUpper();
    const QString text = splitWithCapital(upper == name ? name.toLower() : name).toLower();
    QStringList words;
    for (const QString &piece : text.split(QLatin1Char(' '))) {
        if (piece.size() == 1)
            words.append(piece);
        for (qsizetype length = piece.size(); length >= 2; --length)
            words.append(piece.left(length));
    }
    return words.join(QLatin1Char(' '));
}

QString splitWithCapital(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p < end) {
        // one whole code point, a surrogate pair included
        const qsizetype n = (p->isHighSurrogate() && p + 1 < end && (p + 1)->isLowSurrogate()) ? 2 : 1;
        const QStringView ch(p, n);
        bool unchanged;
        if (n == 1 && p->unicode() < 0x80)
            unchanged = !(p->unicode() >= 'a' && p->unicode() <= 'z');
        else
            unchanged = ch.toString().toUpper() == ch;
        if (unchanged)
            out.append(QLatin1Char(' '));
        out.append(ch);
        p += n;
    }
    return out.trimmed();
}

} // namespace orbelin
