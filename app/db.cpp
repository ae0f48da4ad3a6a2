#include "db.h"

#include <QDateTime>
#include <QHash>
#include <any>
#include <optional>
#include <stdexcept>
#include <vector>

#include "asset_bundle.h"
#include "console.h"
#include "catalogue_lookup.h"
#include "index_installer.h"
#include "uncaught.h"

namespace orbelin {

std::optional<platform::SqlDatabase> _db;

// The file, its schema and its installation.

namespace {

using platform::printLine;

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

const QString kAllPackages = QStringLiteral("SELECT _id, packageName FROM package");

// The checksum the build recorded of the shipped index's content.
const QString kContentSumAsset = QStringLiteral("assets/dbsum.txt");

platform::SqliteHost &host()
{
    return platform::SqliteHost::instance();
}

// The installations of "icon.db", which the opens wait for.
IndexInstaller &installer()
{
    static IndexInstaller one;
    return one;
}

// A failed installation left no usable index: queries fail with
// IndexUnavailable, and why.
bool s_indexMissing = false;
std::string s_missingReason;
bool s_missingInRepair = false;
std::exception_ptr s_missingCause;

// Whether a run's index is checked whole after its first answer (tests
// switch it off), and whether that check has begun.
bool s_checkEnabled = true;
bool s_checkBegun = false;

// One file of the index: its path, and the generation of the file in place
// there when it was seen.
struct IndexFile {
    QString path;
    quint64 generation = 0;
    friend bool operator==(const IndexFile &, const IndexFile &) = default;
};
// The file the last installation left in place, found usable or put there:
// an index with its sets.
std::optional<IndexFile> s_installed;
// The file _db is open on.
IndexFile s_opened;
// A file that an earlier run left and this run's installation vouched for
// by the info file alone, without opening it: its first open checks it.
std::optional<IndexFile> s_unchecked;
// The file this build's installation put in place or found there by its
// info text: the shipped index, which the build's checksum describes.
std::optional<IndexFile> s_shipped;

QCoro::Task<QString> databasePath()
{
    co_return (co_await IndexFiles::inDatabasesDirectory()).database;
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

// The set keys of one connection's file by row number: read when the file
// is opened, completed by lookups of rows added since. A committed row
// number never changes its set within one file; lookups run outside
// transactions only (queries wait for them), so a row that a rollback takes
// back is never cached.
using PackageNames = QHash<qint64, QString>;

PackageNames &packageNamesOf(platform::SqlSession &session)
{
    std::any &data = session.connectionData();
    if (!data.has_value())
        data = PackageNames();
    return *std::any_cast<PackageNames>(&data);
}

// Reads every set into the cache; fails as the statement does.
void readPackageNames(platform::SqlSession &session)
{
    PackageNames &names = packageNamesOf(session);
    session.forEachRow(kAllPackages, {}, [&names](const platform::SqlCursor &row) {
        names.insert(row.integer(0), row.text(1));
    });
}

void cachePackageNames(platform::SqlSession &session)
{
    try {
        readPackageNames(session);
    } catch (const platform::SqliteError &) {
        // No such table yet: the lookups find out for themselves.
    }
}

} // namespace

QCoro::Task<void> _openDatabase()
{
    IndexInstaller &installs = installer();
    while (!_db) {
        if (installs.isInstalling()) {
            co_await installs.installsEnded();
            continue;
        }
        const quint64 generation = installs.generation();
        const QString path = co_await databasePath();
        const platform::SqlDatabase db = co_await host().openDatabase(path, 1, &createTables);
        const platform::SessionWork cache = &cachePackageNames;
        co_await host().runJob(db, cache);
        if (_db || !installs.isCurrent(generation)) {
            // Another open came first, or the file was replaced meanwhile:
            // nobody holds this connection.
            co_await host().closeDatabase(db);
            continue;
        }
        _db = db;
        s_opened = IndexFile{path, generation};
        s_indexMissing = false;
    }
}

namespace {

// copyDatabaseFromAsset's work; replacing: the file in place is damaged and
// goes whatever the info file says.
QCoro::Task<void> installIndex(bool replacing)
{
    // Opens of the file wait until the installation has ended.
    IndexInstaller::Installation installation(installer());
    s_indexMissing = false;
    s_installed.reset();
    s_unchecked.reset();
    s_shipped.reset();
    QString dbPath;
    std::exception_ptr failure;
    try {
        const IndexFiles files = co_await IndexFiles::inDatabasesDirectory();
        dbPath = files.database;
        // Begun as the program started, or now. Another instance starting
        // at the same moment installs first; this one then finds its files
        // in place.
        co_await installation.prepare(files, replacing);
        if (installation.isNeeded()) {
            printLine(QStringLiteral("deflating archive: ") + dbPath);
            co_await installation.putDatabase();
            // Whatever follows, the file is a new one now: the next query
            // opens it.
            _db.reset();
            installation.putInfo();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const bool usable = !dbPath.isEmpty() && co_await IndexInstaller::Installation::isUsable(dbPath);
        s_indexMissing = !_db && !usable;
        if (s_indexMissing) {
            s_missingReason = platform::messageOf(failure);
            s_missingInRepair = false;
            s_missingCause = failure;
        }
        if (usable)
            s_installed = IndexFile{dbPath, installer().generation()};
        std::rethrow_exception(failure);
    }
    s_installed = IndexFile{dbPath, installer().generation()};
    s_shipped = s_installed;
    if (!installation.isNeeded())
        s_unchecked = s_installed;
    printLine(dbPath);
}

} // namespace

QCoro::Task<void> copyDatabaseFromAsset()
{
    co_await installIndex(false);
}

namespace {

QCoro::Task<void> prepareInDatabasesDirectory()
{
    try {
        installer().prepare(co_await IndexFiles::inDatabasesDirectory());
    } catch (...) {
        // The installation meets the same failure and tells it.
    }
}

} // namespace

void prepareDatabaseFromAsset()
{
    platform::startDetached(prepareInDatabasesDirectory());
}

QStringList indexContentQueries()
{
    return {QStringLiteral("SELECT _id, packageName, license FROM package ORDER BY _id"),
            QStringLiteral("SELECT _id, packageId, icon FROM icon ORDER BY _id"),
            QStringLiteral("SELECT _id, word, packageId, iconid FROM iconidx ORDER BY _id")};
}

QCoro::Task<bool> installationWaitsForAnotherInstance()
{
    co_await installer().waitsOrEnded();
    co_return installer().waitsForOther();
}

bool iconIndexMissing()
{
    return s_indexMissing;
}

void detail::setIndexCheckForTesting(bool enabled)
{
    s_checkEnabled = enabled;
    s_checkBegun = false;
}

// Search and listing.

namespace {

const QString kSearch = QStringLiteral(
    "SELECT icon.packageId, icon FROM icon LEFT JOIN iconidx ON icon._id = iconidx.iconid WHERE word=? LIMIT 0, ?");
const QString kSearchInSet = QStringLiteral(
    "SELECT icon.packageId, icon FROM icon LEFT JOIN iconidx ON icon._id = iconidx.iconid WHERE word=? AND "
    "iconidx.packageId=? LIMIT 0, ?");
const QString kPackageIdOfName = QStringLiteral("SELECT _id FROM package WHERE packageName = ?");
const QString kPackageNameOfId = QStringLiteral("SELECT packageName FROM package WHERE _id = ?");
const QString kListPackage = QStringLiteral("SELECT packageId, icon FROM icon WHERE packageId=?");
const QString kAllIcons = QStringLiteral("SELECT packageId, icon FROM icon");
const QString kHasWords =
    QStringLiteral("SELECT EXISTS (SELECT 1 FROM iconidx) AND EXISTS (SELECT 1 FROM icon)");

// _db as a query finds it; the installer may have dropped it meanwhile.
platform::SqlDatabase openDb()
{
    if (!_db)
        throw std::runtime_error("the icon database is not open");
    return *_db;
}

QString licenseOf(const QString &package)
{
    const IconSetInfo *info = packageInfoOf(package);
    if (!info)
        throw std::out_of_range("the catalogue has no icon set \"" + package.toStdString() + "\"");
    return QString::fromStdString(info->license);
}

QString packageNameIn(platform::SqlSession &session, qint64 id)
{
    PackageNames &names = packageNamesOf(session);
    const auto known = names.constFind(id);
    if (known != names.constEnd())
        return *known;
    QString name;
    bool found = false;
    session.forEachRow(kPackageNameOfId, {id}, [&](const platform::SqlCursor &row) {
        if (!found)
            name = row.text(0);
        found = true;
    });
    if (found)
        names.insert(id, name);
    return name;
}

std::optional<qint64> packageIdIn(platform::SqlSession &session, const QString &package)
{
    std::optional<qint64> id;
    session.forEachRow(kPackageIdOfName, {package}, [&id](const platform::SqlCursor &row) {
        if (!id)
            id = row.integer(0);
    });
    return id;
}

// A query that found nothing asks whether there is anything to find: an
// index whose words or icons are gone (emptied while the program runs) is
// damaged, as one with a table dropped is.
void requireWords(platform::SqlSession &session)
{
    bool present = false;
    session.forEachRow(kHasWords, {}, [&present](const platform::SqlCursor &row) { present = row.integer(0) != 0; });
    if (!present)
        throw platform::SqliteError::damage("the index has no words or no icons");
}

// The search itself, on the host's thread: the index rows, then their set
// keys from the cache.
void searchIn(platform::SqlSession &session, const QStringList &words, int limit, const QString &package,
              QList<SearchResult> *results)
{
    const QString &indexWord = words.first();
    QString sql = kSearch;
    QVariantList arguments{indexWord, limit};
    if (!package.isEmpty()) {
        if (const std::optional<qint64> packageId = packageIdIn(session, package)) {
            sql = kSearchInSet;
            arguments = {indexWord, *packageId, limit};
        }
    }
    struct Row {
        qint64 packageId;
        QString icon;
    };
    std::vector<Row> rows;
    session.forEachRow(sql, arguments, [&rows](const platform::SqlCursor &row) {
        rows.push_back(Row{row.integer(0), row.text(1)});
    });
    if (rows.empty())
        requireWords(session);

    // Every word of a text of two or more is tested against each name, but
    // each only once: a word said again asks nothing more of a name (a long
    // paste may say a few words thousands of times).
    const bool filtered = words.size() >= 2;
    QStringList distinct;
    if (filtered && !rows.empty()) {
        distinct = words;
        distinct.removeDuplicates();
    }

    QHash<qint64, QPair<QString, QString>> sets; // row number -> set key, licence
    for (const Row &row : rows) {
        auto set = sets.constFind(row.packageId);
        if (set == sets.constEnd()) {
            const QString setKey = packageNameIn(session, row.packageId);
            set = sets.insert(row.packageId, {setKey, licenseOf(setKey)});
        }
        if (filtered) {
            bool hasAll = true;
            for (const QString &word : std::as_const(distinct))
                hasAll = hasAll && row.icon.contains(word, Qt::CaseSensitive);
            if (!hasAll)
                continue;
        }
        results->append(SearchResult{set->first, row.icon, set->second});
    }
}

// The file that a repair of a damaged index put in place: a file the repair
// installed itself is not mended again. Known by its path too, so that a
// repair of one index says nothing of another.
std::optional<IndexFile> s_repaired;

QCoro::Task<void> repairDamage(quint64 generation, std::string why);

// The index cannot serve this run, as a query is told.
[[noreturn]] void failAsMissing()
{
    throw IndexUnavailable(s_missingReason, s_missingInRepair, s_missingCause);
}

QCoro::Task<bool> isNoIndexAnyMore(quint64 generation);

// Opens the file for a query; fails with IndexUnavailable when a failed
// installation left no index to open. An installation or a repair under way
// (another query's) is waited for first, and decides.
QCoro::Task<void> openForQuery()
{
    IndexInstaller &installs = installer();
    for (int attempt = 0; !_db; ++attempt) {
        while (installs.isInstalling())
            co_await installs.installsEnded();
        if (s_indexMissing)
            failAsMissing();
        // No co_await inside a braced list: g++ 12 miscompiles it.
        const QString path = co_await databasePath();
        const IndexFile file{path, installs.generation()};
        if (s_unchecked == file) {
            // Checked before the open, which would write a schema into a
            // file that has none. One that is no usable index is installed
            // again.
            if (co_await IndexInstaller::Installation::isUsableUnlessBusy(file.path)) {
                if (s_unchecked == file)
                    s_unchecked.reset();
            } else {
                co_await repairDamage(file.generation, "it is no usable index");
                continue;
            }
        }
        // A file that cannot be opened as an index (one that a failed
        // installation left, say) is damage as a query's is; the second time
        // it is no file a repair could mend.
        std::optional<platform::SqliteError> failure;
        try {
            co_await _openDatabase();
        } catch (const platform::SqliteError &error) {
            if (error.isBusy() || attempt > 0)
                throw;
            failure = error;
        }
        if (!failure)
            break;
        if (!co_await isNoIndexAnyMore(file.generation))
            throw *failure;
        co_await repairDamage(file.generation, failure->what());
    }
}

// A damaged file found by a query: told once on stderr, with the info file
// gone so that the next start installs the prebuilt index should this run
// not get that far, and installed again at once. When it cannot be, the
// index counts as missing for the rest of the run.
QCoro::Task<void> repairDamage(quint64 generation, std::string why)
{
    IndexInstaller &installs = installer();
    const QString path = co_await databasePath();
    if (!installs.isCurrent(generation))
        co_return; // another query's repair has put a new file in place, or is doing so
    IndexInstaller::forgetInstalledInfo();
    std::exception_ptr failure;
    if (s_repaired == IndexFile{path, installs.generation()}) {
        failure = std::make_exception_ptr(std::runtime_error("its new copy is damaged too"));
    } else {
        platform::printErrorLine(QStringLiteral("the icon index is damaged and is installed again: ")
                                 + QString::fromStdString(why));
        _db.reset();
        try {
            // Whatever the info file says: it may not have gone (a folder
            // that cannot be written).
            co_await installIndex(true);
            s_repaired = IndexFile{path, installs.generation()};
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure)
        co_return;
    // Unless the installation got as far as putting a new file in place,
    // the damaged one stays, and no query opens it again.
    const std::string reason =
        "the icon index is damaged and could not be installed again: " + platform::messageOf(failure);
    if (generation == installs.generation()) {
        _db.reset();
        s_indexMissing = true;
        s_missingReason = reason;
        s_missingInRepair = true;
        s_missingCause = failure;
    }
    throw IndexUnavailable(reason, true, failure);
}

// Whether the file in place is no usable index any more: emptied, written
// over, or without one of its tables, which SQLite tells only as a statement
// it cannot compile ("no such table"). A file replaced meanwhile counts too:
// the query runs again on the new one.
QCoro::Task<bool> isNoIndexAnyMore(quint64 generation)
{
    const QString path = co_await databasePath();
    if (!installer().isCurrent(generation))
        co_return true;
    co_return !co_await IndexInstaller::Installation::isUsable(path);
}

// Once a run, after the first answer, SQLite checks the file the queries
// read, whole, on a thread of its own at the lowest priority: damage that no
// query has met (in pages a search never reads, or inside the word index,
// where a search finds nothing of a word) is repaired as a query's is. The
// shipped index is also held against the checksum the build recorded for
// its sets, icons and words: rows changed with valid SQL pass SQLite's check
// but not that one. A check that could not run tells nothing; nor does a
// verdict on a file that is no longer the one open.
QCoro::Task<void> checkIndexOnce(IndexFile file)
{
    // Only a file the installation put in place or vouched for is the
    // shipped index; a bundle without the checksum asks for none.
    QByteArray shipped;
    if (s_shipped == file) {
        try {
            shipped = platform::readAssetString(kContentSumAsset).trimmed().toUtf8();
        } catch (const std::exception &) {
        }
    }
    // Named: g++ 12 destroys a temporary of a co_await operand twice.
    const QStringList digestQueries = shipped.isEmpty() ? QStringList() : indexContentQueries();
    platform::FileCheck check;
    try {
        check = co_await host().checkIntegrity(file.path, digestQueries);
    } catch (const platform::SqliteError &) {
        co_return;
    }
    std::string damage;
    if (check.verdict != u"ok")
        damage = "SQLite's check found: " + check.verdict.toStdString();
    else if (!shipped.isEmpty() && check.digest != shipped)
        damage = "its sets, icons or words differ from the shipped index";
    if (damage.empty() || !_db || s_opened != file || !installer().isCurrent(file.generation))
        co_return;
    try {
        co_await repairDamage(file.generation, damage);
    } catch (const IndexUnavailable &) {
        // No index from now on: the next query fails with the reason, and
        // the page tells it.
    }
}

// Awaits one query's job on the open index; work must start from nothing,
// since it may run twice: when it finds the file damaged, the index is
// installed again and the job runs once more, on the new file.
QCoro::Task<void> runQuery(platform::SessionWork work)
{
    std::string damage;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const quint64 generation = installer().generation();
        // The sets are read as the file opens: a file that an installation
        // left with its sets and that opened without any has lost its tables
        // since (emptied before this run's first query, say). They are read
        // once more first, in case the open met a lock.
        const bool setsExpected = s_installed == s_opened && s_opened.generation == generation;
        bool setsLost = false;
        const platform::SessionWork checked = [&work, setsExpected, &setsLost](platform::SqlSession &session) {
            if (setsExpected && packageNamesOf(session).isEmpty()) {
                readPackageNames(session);
                setsLost = packageNamesOf(session).isEmpty();
            }
            if (!setsLost)
                work(session);
        };
        std::optional<platform::SqliteError> failure;
        try {
            co_await host().runJob(openDb(), checked);
        } catch (const platform::SqliteError &error) {
            if (error.isBusy())
                throw;
            failure = error;
        }
        if (setsLost)
            damage = "the file has no icon sets";
        else if (!failure)
            co_return;
        else if (failure->isDamage() || co_await isNoIndexAnyMore(generation))
            damage = failure->what();
        else
            throw *failure;
        co_await repairDamage(generation, damage);
        co_await openForQuery();
    }
    throw IndexUnavailable("the icon index is damaged: " + damage, true);
}

} // namespace

QCoro::Task<QList<SearchResult>> dbSearch(QString query, std::optional<QString> package, int limit)
{
    QList<SearchResult> results;
    co_await openForQuery();
    printLine(QStringLiteral("running query"));
    const QStringList words = query.split(QLatin1Char(' '));
    const QString setKey = package.value_or(QString());
    const platform::SessionWork search = [&words, limit, &setKey, &results](platform::SqlSession &session) {
        results.clear();
        searchIn(session, words, limit, setKey, &results);
    };
    co_await runQuery(search);
    printLine(query + QStringLiteral(" found ") + QString::number(results.size()));
    if (!s_checkBegun && s_checkEnabled) {
        s_checkBegun = true;
        platform::startDetached(checkIndexOnce(s_opened));
    }
    co_return results;
}

QCoro::Task<void> dbPrepareSearch(QString text)
{
    static std::optional<quint64> preparedFor; // the file generation made ready
    static bool preparing = false;
    if (preparing || preparedFor == installer().generation() || s_indexMissing)
        co_return;
    preparing = true;
    try {
        co_await openForQuery();
        const quint64 generation = installer().generation();
        // The statement prepared; then, as a job of its own that a search
        // typed meanwhile goes before, the icons' rows (which every search
        // looks up one by one) read into the connection's cache.
        const platform::SessionWork prepare = [&text](platform::SqlSession &session) {
            session.forEachRow(kSearch, {text, 1}, [](const platform::SqlCursor &) {});
        };
        co_await host().runJob(openDb(), prepare);
        const platform::SessionWork readIcons = [](platform::SqlSession &session) {
            session.forEachRow(kAllIcons, {}, [](const platform::SqlCursor &) {});
        };
        co_await host().runJob(openDb(), readIcons);
        preparedFor = generation;
    } catch (...) {
        // The search that follows tells what went wrong: it meets the same,
        // and a failure that left no index stays for the run
        // (iconIndexMissing()), for every search after it to fail with.
    }
    preparing = false;
}

QCoro::Task<QList<SearchResult>> dbListPackage(QString package)
{
    QList<SearchResult> results;
    co_await openForQuery();
    QStringList icons;
    const platform::SessionWork list = [&package, &icons](platform::SqlSession &session) {
        icons.clear();
        const std::optional<qint64> packageId = packageIdIn(session, package);
        const QVariantList arguments{packageId ? QVariant(*packageId) : QVariant()};
        session.forEachRow(kListPackage, arguments,
                           [&icons](const platform::SqlCursor &row) { icons.append(row.text(1)); });
        if (packageId && icons.isEmpty())
            requireWords(session);
    };
    co_await runQuery(list);
    const QString license = licenseOf(package);
    results.reserve(icons.size());
    for (const QString &icon : std::as_const(icons))
        results.append(SearchResult{package, icon, license});
    co_return results;
}

QCoro::Task<QStringList> dbGetPackageNames()
{
    QStringList names;
    co_await openForQuery();
    const platform::SessionWork list = [&names](platform::SqlSession &session) {
        names.clear();
        session.forEachRow(QStringLiteral("SELECT packageName FROM package ORDER BY _id"), {},
                           [&names](const platform::SqlCursor &row) { names.append(row.text(0)); });
    };
    co_await runQuery(list);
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

// The index build.

namespace {

const QString kIconExists = QStringLiteral("SELECT icon FROM icon WHERE packageId = ? and icon = ?");
const QString kInsertPackage = QStringLiteral("INSERT OR REPLACE INTO package (packageName, license) VALUES (?, ?)");
const QString kInsertIcon = QStringLiteral("INSERT OR REPLACE INTO icon (packageId, icon) VALUES (?, ?)");
const QString kInsertWord =
    QStringLiteral("INSERT OR REPLACE INTO iconidx (word, packageId, iconid) VALUES (?, ?, ?)");

// A batch is written once it holds this many icons.
constexpr qsizetype kBatchSize = 51;

// The set's "package" row number, the row inserted first when missing.
qint64 packageIdOrInsertIn(platform::SqlSession &session, const QString &package, const QString &license)
{
    if (const std::optional<qint64> known = packageIdIn(session, package))
        return *known;
    session.execute(kInsertPackage, {package, license});
    return session.lastInsertRowId();
}

// The set rows that one transaction of the index build has looked up or
// inserted: they stand while it is open, since every other write to the
// file waits for it, and a row id a rolled-back transaction gave is never
// asked for again, as transactions' ids are never reused. Only the batch's
// transaction, on the host's thread, reads and writes it.
struct KnownSets {
    platform::SqlTransaction transaction;
    QHash<QString, qint64> ids;
};

KnownSets &knownSets()
{
    static KnownSets sets;
    return sets;
}

// One icon and its words, through the session of a transaction; the lines
// it would print go to lines.
void addIconIn(platform::SqlSession &session, qint64 packageId, const QString &icon, QStringList *lines)
{
    bool exists = false;
    session.forEachRow(kIconExists, {packageId, icon}, [&exists](const platform::SqlCursor &) { exists = true; });
    if (exists)
        return;
    session.execute(kInsertIcon, {packageId, icon});
    const qint64 iconId = session.lastInsertRowId();
    lines->append(QString::number(iconId));
    const QString words = createIndex(QString(icon).replace(QLatin1Char('_'), QLatin1Char(' ')));
    lines->append(icon + QStringLiteral(" -> ") + words);
    for (const QString &word : words.split(QLatin1Char(' ')))
        session.execute(kInsertWord, {word, packageId, iconId});
}

// The lines of one icon, written at once: the same bytes as line by line.
void printLines(const QStringList &lines)
{
    if (!lines.isEmpty())
        printLine(lines.join(QLatin1Char('\n')));
}

// A batch's transaction: each queued icon in turn, through it.
QCoro::Task<void> addBatch(const QList<PackageIcon> *queue, platform::SqlTransaction txn)
{
    for (const PackageIcon &entry : *queue)
        co_await dbAddIcon(entry.package, entry.icon, txn);
}

QCoro::Task<void> writeBatch(QList<PackageIcon> *queue, bool full)
{
    // One trip: every step of the batch runs on the host's thread, each
    // awaited in turn.
    const platform::TransactionCallback add = [queue](platform::SqlTransaction txn) { return addBatch(queue, txn); };
    co_await host().transactionOnHost(openDb(), add);
    queue->clear();
    if (full)
        printLine(QStringLiteral("-----------"));
}

QCoro::Task<void> setSynchronous(QString mode)
{
    const platform::SessionWork set = [&mode](platform::SqlSession &session) {
        session.execute(QStringLiteral("PRAGMA synchronous = ") + mode);
    };
    co_await host().runJob(openDb(), set);
}

// One commit with the disk synced, which writes out every page that the
// unsynced commits before it left in the system's cache.
QCoro::Task<void> syncDatabase()
{
    const platform::SessionWork touch = [](platform::SqlSession &session) {
        const platform::SqlRows rows = session.rawQuery(QStringLiteral("PRAGMA user_version"));
        const int version = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
        session.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    };
    co_await host().runTransactionJob(openDb(), touch);
}

} // namespace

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
    s_indexMissing = false; // the build makes a new index
    s_installed.reset();
    s_unchecked.reset(); // the file is this run's own from now on
    s_shipped.reset();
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
    // The index is made from the catalogue, so its batches need not each wait
    // for the disk: they commit without a sync, and one synced commit at the
    // end makes the whole file durable (a sync writes out every page of the
    // file). An index cut short by a power loss fails the usability check at
    // the first query of the next run and is installed again.
    co_await setSynchronous(QStringLiteral("OFF"));
    std::exception_ptr failure;
    try {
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
    } catch (...) {
        failure = std::current_exception();
    }
    if (_db) {
        co_await setSynchronous(QStringLiteral("FULL"));
        if (!failure)
            co_await syncDatabase();
    }
    if (failure)
        std::rethrow_exception(failure);
    printLine(QStringLiteral("makeIndex done"));
}

QCoro::Task<void> dbAddIcon(QString package, QString icon, platform::SqlTransaction txn)
{
    const QString license = licenseOf(package);
    const qint64 packageId = co_await getOrInsertPackageId(package, license, txn);
    QStringList lines;
    const platform::SessionWork add = [packageId, &icon, &lines](platform::SqlSession &session) {
        addIconIn(session, packageId, icon, &lines);
    };
    std::exception_ptr failure;
    try {
        co_await host().runJob(txn, add);
    } catch (...) {
        failure = std::current_exception();
    }
    printLines(lines);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<qint64> getOrInsertPackageId(QString package, QString license, platform::SqlTransaction txn)
{
    KnownSets &known = knownSets();
    if (known.transaction != txn)
        known = KnownSets{txn, {}};
    else if (const auto id = known.ids.constFind(package); id != known.ids.constEnd())
        co_return *id;
    qint64 id = 0;
    const platform::SessionWork find = [&package, &license, &id](platform::SqlSession &session) {
        id = packageIdOrInsertIn(session, package, license);
    };
    co_await host().runJob(txn, find);
    if (known.transaction == txn)
        known.ids.insert(package, id);
    co_return id;
}

QStringList nameWords(const QString &name)
{
    // A name in capitals ("WAVES") stays one word.
    const QString text = splitWithCapital(name == name.toUpper() ? name.toLower() : name).toLower();
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

QString createIndex(const QString &name)
{
    QStringList words;
    for (const QString &piece : nameWords(name)) {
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
