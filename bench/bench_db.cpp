// The icon database against plain SQLite on the same file, each pair
// measured in one run, interleaved and repeated:
//
// - dbSearch, from the call to the list on the UI thread, against the same
//   SQL plus one package lookup per row through the SQLite C API;
// - the index build over the whole catalogue against one transaction that
//   inserts the same rows with prepared statements.
//
// Each benchmark prints the ratio (ours / baseline) of its rounds with the
// minimum, the median and the maximum; the table at the end sums them up.
// The index build runs twice: in a folder on the disk (TMPDIR) and in one
// in memory, which shows what its commits wait for the disk.
//
// - the prebuilt index unpacked as a first start unpacks it, its bzip2
//   blocks on several threads, against libbz2 reading the same stream in
//   one call into one buffer.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <bzlib.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app_dirs.h"
#include "asset_bundle.h"
#include "bzip2.h"
#include "db.h"
#include "icon_index.h"
#include "model/settings.h"
#include "preference_store.h"
#include "task_waiter.h"
#include "register_plugins.h"

using namespace orbelin;

namespace {

using platform::awaitTask;

// The routines print a line per step; the benchmark's own output should stay readable.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A second scratch folder in memory, where no commit waits for a disk.
QTemporaryDir &memoryScratch()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/bench_db-XXXXXX"));
    return dir;
}

void useDirectory(const QString &name, QTemporaryDir &base = scratch())
{
    _db.reset();
    platform::setDatabasesDirectoryOverride(base.filePath(name));
}

struct Ratios {
    std::string name;
    std::vector<double> ratios;
    double oursMedianMs = 0;
    double baseMedianMs = 0;
};
std::vector<Ratios> &table()
{
    static std::vector<Ratios> rows;
    return rows;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(benchmark::State &state, const std::string &name, const std::vector<double> &ours,
            const std::vector<double> &base)
{
    Ratios row{name, {}, median(ours), median(base)};
    for (std::size_t i = 0; i < ours.size(); ++i)
        row.ratios.push_back(ours[i] / base[i]);
    state.counters["ratio_min"] = *std::min_element(row.ratios.begin(), row.ratios.end());
    state.counters["ratio_median"] = median(row.ratios);
    state.counters["ratio_max"] = *std::max_element(row.ratios.begin(), row.ratios.end());
    state.counters["ours_ms"] = row.oursMedianMs;
    state.counters["base_ms"] = row.baseMedianMs;
    table().push_back(std::move(row));
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// The baseline search: the statement and the lookup prepared once, bound
// and stepped per call.
class CApiSearch {
public:
    explicit CApiSearch(const QString &path)
    {
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db,
              "open");
        check(sqlite3_prepare_v2(m_db,
                                 "SELECT icon.packageId, icon FROM icon LEFT JOIN iconidx ON icon._id = "
                                 "iconidx.iconid WHERE word=? LIMIT 0, ?",
                                 -1, &m_search, nullptr),
              m_db, "prepare");
        check(sqlite3_prepare_v2(m_db, "SELECT packageName FROM package WHERE _id = ?", -1, &m_lookup, nullptr),
              m_db, "prepare");
    }
    ~CApiSearch()
    {
        sqlite3_finalize(m_search);
        sqlite3_finalize(m_lookup);
        sqlite3_close(m_db);
    }

    // The rows of the index word (and their set keys), filtered by the
    // other words as dbSearch filters them.
    QList<SearchResult> search(const QString &query, int limit)
    {
        const QStringList words = query.split(QLatin1Char(' '));
        const QByteArray word = words.first().toUtf8();
        QList<SearchResult> results;
        sqlite3_bind_text(m_search, 1, word.constData(), int(word.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_search, 2, limit);
        int rc;
        while ((rc = sqlite3_step(m_search)) == SQLITE_ROW) {
            sqlite3_bind_int64(m_lookup, 1, sqlite3_column_int64(m_search, 0));
            QString set;
            if (sqlite3_step(m_lookup) == SQLITE_ROW)
                set = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_lookup, 0)),
                                        sqlite3_column_bytes(m_lookup, 0));
            sqlite3_reset(m_lookup);
            const QString icon = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_search, 1)),
                                                   sqlite3_column_bytes(m_search, 1));
            bool hasAll = true;
            if (words.size() >= 2) {
                for (const QString &w : words)
                    hasAll = hasAll && icon.contains(w);
            }
            if (hasAll)
                results.append(SearchResult{set, icon, QString()});
        }
        check(rc, m_db, "step");
        sqlite3_reset(m_search);
        return results;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_search = nullptr;
    sqlite3_stmt *m_lookup = nullptr;
};

const char *const kQueries[] = {"alarm", "ar", "a", "access alarm"};

// Rounds of a few calls of each, in turn; the ratio of each round's means.
void BM_SearchAgainstCApi(benchmark::State &state)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    const int limit = int(state.range(1));
    useDirectory(QStringLiteral("installed"));
    QuietStdout quiet;
    awaitTask(copyDatabaseFromAsset());
    awaitTask(_openDatabase());
    CApiSearch base(platform::databasesDirectory() + QStringLiteral("/icon.db"));

    constexpr int kRounds = 21;
    constexpr int kCallsPerRound = 50;
    // Warm both: the statements prepared, the pages in the cache.
    for (int i = 0; i < kCallsPerRound; ++i) {
        awaitTask(dbSearch(query, std::nullopt, limit));
        base.search(query, limit);
    }
    std::vector<double> ours;
    std::vector<double> baseline;
    qsizetype found = 0;
    qsizetype foundBase = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kCallsPerRound; ++i)
                found = awaitTask(dbSearch(query, std::nullopt, limit)).size();
            ours.push_back(double(t.nsecsElapsed()) / 1e6 / kCallsPerRound);
            t.restart();
            for (int i = 0; i < kCallsPerRound; ++i)
                foundBase = base.search(query, limit).size();
            baseline.push_back(double(t.nsecsElapsed()) / 1e6 / kCallsPerRound);
        }
    }
    if (found != foundBase)
        state.SkipWithError("the baseline found other rows");
    state.counters["results"] = double(found);
    report(state,
           "dbSearch \"" + query.toStdString() + "\" limit " + std::to_string(limit) + " (" + std::to_string(found)
               + " results)",
           ours, baseline);
}
BENCHMARK(BM_SearchAgainstCApi)
    ->ArgsProduct({{0, 1, 2, 3}, {100, 500}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The rows the index build writes for the catalogue, made ahead of time.
struct IndexRows {
    struct Set {
        QByteArray name;
        QByteArray license;
    };
    struct Icon {
        int set; // 1-based, as the rows are numbered
        QByteArray member;
        QList<QByteArray> words;
    };
    std::vector<Set> sets;
    std::vector<Icon> icons;
};

const IndexRows &catalogueRows()
{
    static const IndexRows rows = [] {
        IndexRows r;
        QHash<QByteArray, int> setIds;
        for (const auto &entry : iconIndex()) {
            const QString key = QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size()));
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            const QByteArray set = key.left(dot).toUtf8();
            const QString member = key.mid(dot + 1);
            int id = setIds.value(set);
            if (!id) {
                r.sets.push_back({set, QByteArray::fromStdString(packageInfoMap().find(set.toStdString())->license)});
                id = int(r.sets.size());
                setIds.insert(set, id);
            }
            IndexRows::Icon icon{id, member.toUtf8(), {}};
            QStringList words = createIndex(QString(member).replace(QLatin1Char('_'), QLatin1Char(' ')))
                                    .split(QLatin1Char(' '));
            words.removeDuplicates(); // a repeated word replaces its row, leaving one
            for (const QString &w : words)
                icon.words.append(w.toUtf8());
            r.icons.push_back(std::move(icon));
        }
        return r;
    }();
    return rows;
}

// The baseline build: a new file with the same schema, then every row in
// one transaction through prepared statements.
void bulkInsert(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                          nullptr),
          db, "open");
    const char *schema =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE versions (id STRING PRIMARY KEY, version INT, updateTime INT);"
        "CREATE TABLE icon (_id integer primary key autoincrement, packageId INT, icon TEXT);"
        "CREATE UNIQUE INDEX idx_icon ON icon (packageId, icon);"
        "CREATE TABLE iconidx (_id integer primary key autoincrement, word STRING, packageId INT, iconid INTEGER);"
        "CREATE UNIQUE INDEX idx_icon_word ON iconidx (word, packageId, iconid);"
        "CREATE TABLE package (_id integer primary key autoincrement, packageName TEXT, license STRING);"
        "CREATE UNIQUE INDEX idx_package ON package (packageName);"
        "INSERT INTO versions (id, version, updateTime) VALUES ('db', 1, 0);"
        "PRAGMA user_version = 1;"
        "COMMIT;";
    check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), db, "schema");
    sqlite3_stmt *set = nullptr;
    sqlite3_stmt *icon = nullptr;
    sqlite3_stmt *word = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO package (packageName, license) VALUES (?, ?)", -1, &set, nullptr), db,
          "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO icon (packageId, icon) VALUES (?, ?)", -1, &icon, nullptr), db,
          "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO iconidx (word, packageId, iconid) VALUES (?, ?, ?)", -1, &word,
                             nullptr),
          db, "prepare");
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    const IndexRows &rows = catalogueRows();
    for (const IndexRows::Set &s : rows.sets) {
        sqlite3_bind_text(set, 1, s.name.constData(), int(s.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(set, 2, s.license.constData(), int(s.license.size()), SQLITE_STATIC);
        check(sqlite3_step(set), db, "insert");
        sqlite3_reset(set);
    }
    for (const IndexRows::Icon &i : rows.icons) {
        sqlite3_bind_int(icon, 1, i.set);
        sqlite3_bind_text(icon, 2, i.member.constData(), int(i.member.size()), SQLITE_STATIC);
        check(sqlite3_step(icon), db, "insert");
        sqlite3_reset(icon);
        const sqlite3_int64 iconId = sqlite3_last_insert_rowid(db);
        for (const QByteArray &w : i.words) {
            sqlite3_bind_text(word, 1, w.constData(), int(w.size()), SQLITE_STATIC);
            sqlite3_bind_int(word, 2, i.set);
            sqlite3_bind_int64(word, 3, iconId);
            check(sqlite3_step(word), db, "insert");
            sqlite3_reset(word);
        }
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(set);
    sqlite3_finalize(icon);
    sqlite3_finalize(word);
    sqlite3_close(db);
}

// Range 0: the scratch folder on the disk; 1: one in memory, which leaves
// out what the build's 401 commits wait for the disk.
void BM_IndexBuildAgainstBulkInsert(benchmark::State &state)
{
    const bool inMemory = state.range(0) == 1;
    QTemporaryDir &base = inMemory ? memoryScratch() : scratch();
    if (!base.isValid()) {
        state.SkipWithError("no folder in memory here");
        return;
    }
    QuietStdout quiet;
    catalogueRows();
    constexpr int kRounds = 5;
    std::vector<double> ours;
    std::vector<double> baseline;
    int run = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            useDirectory(QStringLiteral("build%1").arg(++run), base);
            QElapsedTimer t;
            t.start();
            awaitTask(makeIndex(), 10 * 60 * 1000);
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            _db.reset();

            const QString dir = base.filePath(QStringLiteral("bulk%1").arg(run));
            QDir().mkpath(dir);
            t.restart();
            bulkInsert(dir + QStringLiteral("/icon.db"));
            baseline.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["icons"] = double(iconIndex().size());
    report(state,
           "index build (" + std::to_string(iconIndex().size()) + " icons" + (inMemory ? ", in memory)" : ")"),
           ours, baseline);
}
BENCHMARK(BM_IndexBuildAgainstBulkInsert)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rounds of one unpacking each way, in turn, the order turned every round.
void BM_UnpackIndexAgainstLibbz2(benchmark::State &state)
{
    const QByteArray packed = platform::resourceBytes(QStringLiteral(":/assets/db.bz2"));
    QByteArray plain(64 << 20, Qt::Uninitialized);
    const auto libbz2 = [&] {
        unsigned int length = unsigned(plain.size());
        if (BZ2_bzBuffToBuffDecompress(plain.data(), &length, const_cast<char *>(packed.constData()),
                                       unsigned(packed.size()), 0, 0)
            != BZ_OK)
            throw std::runtime_error("libbz2 cannot read the prebuilt index");
        return qsizetype(length);
    };
    const auto ours = [&] {
        qsizetype length = 0;
        platform::bzip2DecompressTo(packed, [&](const char *data, qsizetype size) {
            std::memcpy(plain.data() + length, data, size_t(size));
            length += size;
        });
        return length;
    };
    const qsizetype expected = libbz2();
    std::vector<double> oursMs, baseMs;
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            QElapsedTimer t;
            t.start();
            const qsizetype length = oursNow ? ours() : libbz2();
            (oursNow ? oursMs : baseMs).push_back(double(t.nsecsElapsed()) / 1e6);
            if (length != expected)
                state.SkipWithError("the unpacked sizes differ");
        }
        state.SetIterationTime(oursMs.back() / 1e3);
        ++round;
    }
    state.counters["blocks"] = platform::detail::bzip2BlocksApart(packed);
    report(state, "unpack the prebuilt index, libbz2 in one piece", oursMs, baseMs);
}
BENCHMARK(BM_UnpackIndexAgainstLibbz2)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void printTable()
{
    std::printf("\n%-44s %10s %10s %8s %8s %8s\n", "measure", "ours ms", "base ms", "min", "median", "max");
    for (const Ratios &row : table()) {
        std::printf("%-44s %10.3f %10.3f %7.2fx %7.2fx %7.2fx\n", row.name.c_str(), row.oursMedianMs,
                    row.baseMedianMs, *std::min_element(row.ratios.begin(), row.ratios.end()), median(row.ratios),
                    *std::max_element(row.ratios.begin(), row.ratios.end()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    orbelin::shell::registerPluginsWithoutShell();
    platform::PreferenceStore::setFilePathForTesting(scratch().filePath(QStringLiteral("preferences.ini")));
    awaitTask(Settings::loadSettings());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
