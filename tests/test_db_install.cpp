#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db_fixture.h"
#include "waiting.h"
#include "tmpfs.h"
#include "icon_index.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

const QByteArray kInfo = "prebuilt 1";

class Install : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_prebuilt = indexFileOf({QStringLiteral("Icons.alarm"), QStringLiteral("MdiIcons.alarmLight")});
        m_older = indexFileOf({QStringLiteral("Icons.add")});
        provideAssets(m_prebuilt, kInfo);
        QDir().mkpath(databasesDir());
    }

    QStringList install()
    {
        return consoleLinesOf([] { awaitTask(copyDatabaseFromAsset()); });
    }

    QStringList installLines() const
    {
        return {QStringLiteral("deflating archive: ") + dbPath(), dbPath()};
    }

    // What an earlier run installed, then bytes over it: a start vouches for
    // the file by its info alone and keeps it; the first query finds it no
    // index, tells so in one line, installs the prebuilt one and answers.
    void expectInstalledAtFirstQuery(const QByteArray &bytes, const char *name)
    {
        QFile::remove(dbPath());
        install();
        _db.reset();
        writeBytes(dbPath(), bytes);
        writeBytes(infoPath(), kInfo);
        EXPECT_EQ(install(), QStringList{dbPath()}) << name;
        EXPECT_EQ(readBytes(dbPath()), bytes) << name;
        testing::internal::CaptureStderr();
        QStringList sets;
        const QStringList lines = consoleLinesOf([&] { sets = awaitTask(dbGetPackageNames()); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sets, (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")})) << name;
        EXPECT_EQ(lines, installLines()) << name;
        EXPECT_EQ(err, "the icon index is damaged and is installed again: it is no usable index\n") << name;
        EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << name;
        EXPECT_EQ(readBytes(infoPath()), kInfo) << name;
        _db.reset();
    }

    QByteArray m_prebuilt;
    QByteArray m_older;
};

} // namespace

TEST_F(Install, FirstStartInstallsAndTheNextQueryUsesTheCopy)
{
    EXPECT_EQ(install(), installLines());
    EXPECT_EQ(readBytes(dbPath()), m_prebuilt);
    EXPECT_EQ(readBytes(infoPath()), kInfo);
    EXPECT_LE(QFileInfo(dbPath()).lastModified(), QFileInfo(infoPath()).lastModified());
    EXPECT_EQ(awaitTask(dbGetPackageNames()), (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")}));
    EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << "the open ran no creation steps";
    EXPECT_EQ(QDir(databasesDir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("dbinfo.txt"), QStringLiteral("icon.db")}))
        << "no temporary file is left behind";
}

TEST_F(Install, Decisions)
{
    struct Case {
        const char *name;
        bool database;                  // an older index in place
        std::optional<QByteArray> info; // the stored text, if any
        bool installs;
    };
    const Case cases[] = {
        {"info only", false, kInfo, true},
        {"database only", true, std::nullopt, true},
        {"both, same text", true, kInfo, false},
        {"both, text with a trailing newline", true, kInfo + '\n', true},
        {"both, other text", true, QByteArray("prebuilt 0"), true},
        {"both, text not UTF-8", true, QByteArray("\xff\xfe"), true},
    };
    for (const Case &c : cases) {
        QFile::remove(dbPath());
        QFile::remove(infoPath());
        if (c.database)
            writeBytes(dbPath(), m_older);
        if (c.info)
            writeBytes(infoPath(), *c.info);
        const QStringList lines = install();
        if (c.installs) {
            EXPECT_EQ(lines, installLines()) << c.name;
            EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << c.name;
            EXPECT_EQ(readBytes(infoPath()), kInfo) << c.name;
        } else {
            EXPECT_EQ(lines, QStringList{dbPath()}) << c.name;
            EXPECT_EQ(readBytes(dbPath()), m_older) << c.name;
            EXPECT_EQ(readBytes(infoPath()), *c.info) << c.name;
        }
    }
}

TEST_F(Install, InstallationDropsTheHandleAndAnUpToDateOneKeepsIt)
{
    writeBytes(dbPath(), m_older);
    writeBytes(infoPath(), kInfo);
    awaitTask(_openDatabase());
    const platform::SqlDatabase open = *_db;
    install();
    ASSERT_TRUE(_db.has_value());
    EXPECT_EQ(*_db, open);

    writeBytes(infoPath(), "prebuilt 0");
    install();
    EXPECT_FALSE(_db.has_value());
    EXPECT_EQ(awaitTask(dbGetPackageNames()), (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")}));
}

TEST_F(Install, AFileThatIsNoUsableIndexCountsAsMissing)
{
    const QByteArray emptyIndex = [this] {
        const QString scratch = m_tmp.filePath(QStringLiteral("empty"));
        platform::setDatabasesDirectoryOverride(scratch);
        _db.reset();
        awaitTask(_openDatabase()); // the schema without a single set, as a query during an installation leaves it
        _db.reset();
        platform::setDatabasesDirectoryOverride(databasesDir());
        return readBytes(scratch + QStringLiteral("/icon.db"));
    }();
    QByteArray versionZero = m_older;
    versionZero[60] = versionZero[61] = versionZero[62] = versionZero[63] = 0; // the header's user version

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not SQLite", QByteArray(8192, 'x')},
        {"empty file", QByteArray()},
        {"empty index", emptyIndex},
        {"user version 0", versionZero},
    };
    for (const Case &c : cases)
        expectInstalledAtFirstQuery(c.bytes, c.name);

    // A SQLite file without the index's tables.
    const QString bare = m_tmp.filePath(QStringLiteral("bare.db"));
    awaitTask(platform::SqliteHost::instance().openDatabase(bare, 1, {}));
    awaitTask(platform::SqliteHost::instance().queryFile(bare, QStringLiteral("PRAGMA user_version")));
    expectInstalledAtFirstQuery(readBytes(bare), "no tables");
}

TEST_F(Install, StaleJournalsOfTheOldFileGo)
{
    writeBytes(dbPath(), m_older);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        writeBytes(dbPath() + QLatin1String(suffix), "stale");
    install();
    EXPECT_EQ(QDir(databasesDir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("dbinfo.txt"), QStringLiteral("icon.db")}));
    EXPECT_EQ(awaitTask(dbGetPackageNames()), (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")}));
}

TEST_F(Install, FailuresLeaveTheFilesAsTheyWere)
{
    // No info asset: nothing printed, nothing touched.
    writeBytes(infoPath(), "prebuilt 0");
    const QString bundle = m_tmp.filePath(QStringLiteral("bundle"));
    QFile::remove(bundle + QStringLiteral("/assets/dbinfo.txt"));
    auto [lines, error] = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    EXPECT_TRUE(error);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(QFile::exists(dbPath()));

    // A broken archive: fails after its first line.
    writeBytes(bundle + QStringLiteral("/assets/dbinfo.txt"), kInfo);
    writeBytes(bundle + QStringLiteral("/assets/db.bz2"), "BZh9 not really");
    writeBytes(dbPath(), m_older);
    std::tie(lines, error) = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    EXPECT_TRUE(error);
    EXPECT_EQ(lines, QStringList{QStringLiteral("deflating archive: ") + dbPath()});
    EXPECT_EQ(readBytes(dbPath()), m_older);
    EXPECT_EQ(readBytes(infoPath()), QByteArray("prebuilt 0"));
    EXPECT_EQ(QDir(QFileInfo(dbPath()).path()).entryList({QStringLiteral("icon.db.*")}, QDir::Files), QStringList())
        << "the part unpacked before the fault is removed";

}

TEST_F(Install, TheShippedAssetHoldsTheCatalogue)
{
    platform::setAssetDirectoryForTesting({});
    EXPECT_EQ(install(), installLines());
    EXPECT_EQ(readBytes(infoPath()), readBytes(QStringLiteral(":/assets/dbinfo.txt")));

    QList<SearchResult> found;
    consoleLinesOf([&] { found = awaitTask(dbSearch(QStringLiteral("alarm"))); });
    const SearchResult alarm{QStringLiteral("Icons"), QStringLiteral("alarm"),
                             QString::fromStdString(packageInfoMap().find("Icons")->license)};
    EXPECT_TRUE(found.contains(alarm));
    for (const SearchResult &r : found)
        EXPECT_TRUE(iconIndex().contains(r.key().toStdString())) << r.key().toStdString();

    const platform::SqlRows icons = awaitTask(
        platform::SqliteHost::instance().rawQuery(*_db, QStringLiteral("SELECT count(*) AS n FROM icon")));
    EXPECT_EQ(icons.first().value(u"n").toLongLong(), qint64(iconIndex().size()));
}

namespace {

// Every name the directory holds, hidden ones included.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList setsOf(const QList<SearchResult> &results)
{
    QStringList keys;
    for (const SearchResult &r : results)
        keys.append(r.key());
    return keys;
}

// The message of an error, for a failure's text.
std::string whatOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "an error that is no std::exception";
    }
}

// Every kind of query fails with IndexUnavailable and the reason, printing
// nothing: none pretends to have found nothing.
void expectEveryQueryFailsWith(const std::string &reason)
{
    const std::function<void()> queries[] = {
        [] { awaitTask(dbSearch(QStringLiteral("alarm"))); },
        [] { awaitTask(dbListPackage(QStringLiteral("Icons"))); },
        [] { awaitTask(dbGetPackageNames()); },
    };
    for (const auto &query : queries) {
        auto [lines, error] = consoleLinesAndError(query);
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'|').toStdString();
        try {
            std::rethrow_exception(error);
        } catch (const IndexUnavailable &e) {
            EXPECT_EQ(std::string(e.what()), reason);
        } catch (...) {
            ADD_FAILURE() << "not IndexUnavailable: " << whatOf(error);
        }
    }
}

} // namespace

// What lies in the place of either file and is none (a folder, a named
// pipe) would keep every installation from putting the file there: it is
// moved aside, kept as it was, told in one line that says where it went,
// and the index is installed; the next start finds it in place.
TEST_F(Install, WhatIsNoFileInEitherPlaceIsMovedAsideAndTheIndexInstalled)
{
    struct Case {
        const char *name;
        bool database; // in the database's place, else the info file's
        bool folder;   // a folder with a file in it, else a named pipe
    };
    const Case cases[] = {
        {"a folder at icon.db", true, true},
        {"a named pipe at icon.db", true, false},
        {"a folder at dbinfo.txt", false, true},
        {"a named pipe at dbinfo.txt", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(databasesDir()).removeRecursively();
        QDir().mkpath(databasesDir());
        _db.reset();
        writeBytes(dbPath(), m_older);
        writeBytes(infoPath(), kInfo);
        const QString place = c.database ? dbPath() : infoPath();
        QFile::remove(place);
        if (c.folder)
            writeBytes(place + QStringLiteral("/kept.txt"), "the user's");
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(place).constData(), 0600), 0);

        testing::internal::CaptureStderr();
        auto [lines, error] = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(error) << whatOf(error);
        EXPECT_EQ(lines, installLines());
        const QStringList aside = QDir(databasesDir()).entryList({QFileInfo(place).fileName() + QStringLiteral(".aside-*")},
                                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1) << entriesOf(databasesDir()).join(u' ').toStdString();
        const QString moved = databasesDir() + u'/' + aside.first();
        EXPECT_EQ(err, (place + QStringLiteral(" is not a regular file: moved it aside to ") + moved + u'\n').toStdString());
        if (c.folder)
            EXPECT_EQ(readBytes(moved + QStringLiteral("/kept.txt")), QByteArray("the user's"));
        else
            EXPECT_TRUE(QFileInfo(moved).exists() && !QFileInfo(moved).isFile());
        EXPECT_EQ(readBytes(dbPath()), m_prebuilt);
        EXPECT_EQ(readBytes(infoPath()), kInfo);
        EXPECT_EQ(awaitTask(dbGetPackageNames()), (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")}));
        // Cleared for good: the next start installs nothing.
        _db.reset();
        EXPECT_EQ(install(), QStringList{dbPath()});
    }
}

TEST(StrictUtf8, CutAndMalformedSequencesFail)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"plain", "prebuilt 1", QStringLiteral("prebuilt 1")},
        {"two-byte character", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"byte-order mark kept", "\xEF\xBB\xBFx", QString(QChar(0xFEFF)) + QLatin1Char('x')},
        {"cut two-byte tail", "prebuilt 1\xC3", std::nullopt},
        {"cut three-byte tail", "prebuilt 1\xE2\x82", std::nullopt},
        {"cut four-byte tail", "prebuilt 1\xF0\x9F\x98", std::nullopt},
        {"lone lead byte of four", "\xF0", std::nullopt},
        {"cut in the middle", "a\xE2\x82" "b", std::nullopt},
        {"lone continuation byte", "a\x80", std::nullopt},
        {"overlong encoding", "\xC0\xAF", std::nullopt},
        {"surrogate encoded", "\xED\xA0\x80", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::decodeUtf8(c.bytes), c.text) << c.name;
}

TEST_F(Install, InfoFilesThatDifferOrCannotBeRead)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> make; // makes the info file at the path
    };
    const Case cases[] = {
        {"a cut UTF-8 tail", [](const QString &p) { writeBytes(p, kInfo + "\xC3"); }},
        {"the text and much more", [](const QString &p) { writeBytes(p, kInfo + QByteArray(1 << 20, ' ')); }},
        {"a named pipe", [](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }},
        {"unreadable", [](const QString &p) {
             writeBytes(p, kInfo);
             QFile::setPermissions(p, QFileDevice::Permissions());
         }},
    };
    for (const Case &c : cases) {
        QFile::remove(infoPath());
        writeBytes(dbPath(), m_older);
        c.make(infoPath());
        if (QByteArrayView(c.name) == "unreadable" && QFile(infoPath()).open(QIODevice::ReadOnly))
            continue; // permissions do not hold for this user
        EXPECT_EQ(install(), installLines()) << c.name;
        EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << c.name;
        EXPECT_EQ(readBytes(infoPath()), kInfo) << c.name;
    }
}

TEST_F(Install, IndexesWithoutIconsWordsOrKnownSetsAreReplaced)
{
    const QByteArray unknownSet = indexFileOf({QStringLiteral("Icons.add")});
    struct Case {
        const char *name;
        QString damage; // run on a copy of the older index
    };
    const Case cases[] = {
        {"sets but no icons", QStringLiteral("DELETE FROM icon")},
        {"icons but no words", QStringLiteral("DELETE FROM iconidx")},
        {"a set the catalogue lacks", QStringLiteral("UPDATE package SET packageName = 'NoSuchSet'")},
    };
    const QString scratch = m_tmp.filePath(QStringLiteral("scratch.db"));
    for (const Case &c : cases) {
        writeBytes(scratch, unknownSet);
        awaitTask(platform::SqliteHost::instance().queryFile(scratch, c.damage));
        expectInstalledAtFirstQuery(readBytes(scratch), c.name);
    }
}

// Everything but the first page zeroed: the schema reads, the tables do not.
QByteArray damagedCopyOf(QByteArray index)
{
    const int pageSize = (uchar(index[16]) << 8) | uchar(index[17]);
    if (index.size() <= pageSize)
        throw std::runtime_error("an index of one page");
    index.replace(pageSize, index.size() - pageSize, QByteArray(index.size() - pageSize, '\0'));
    return index;
}

// A query that finds the index damaged installs it again at once and
// answers from the new copy, telling so in one line on stderr.
TEST_F(Install, ADamagedIndexIsInstalledAgainAndTheQueryAnswers)
{
    writeBytes(dbPath(), damagedCopyOf(m_prebuilt));
    writeBytes(infoPath(), kInfo);
    const QStringList alarms{QStringLiteral("Icons.alarm"), QStringLiteral("MdiIcons.alarmLight")};

    testing::internal::CaptureStderr();
    QList<SearchResult> found;
    const QStringList lines = consoleLinesOf([&] { found = awaitTask(dbSearch(QStringLiteral("alarm"))); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(setsOf(found), alarms);
    EXPECT_EQ(lines, QStringList{QStringLiteral("running query")} + installLines()
                         + QStringList{QStringLiteral("alarm found 2")});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(QByteArrayView(err).startsWith("the icon index is damaged and is installed again: ")) << err;
    EXPECT_EQ(readBytes(dbPath()), m_prebuilt);
    EXPECT_EQ(readBytes(infoPath()), kInfo);

    // The other queries use the new copy as well.
    EXPECT_EQ(awaitTask(dbGetPackageNames()), (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons")}));
}

// An index that loses its tables, or their rows, while the program runs is
// damaged like one with corrupt pages: the next query that meets the loss
// installs the index again, tells so in one line, and answers from the new
// copy.
TEST_F(Install, AnIndexThatLosesItsTablesIsInstalledAgainAndAnswers)
{
    const QByteArray noTables = [this] {
        const QString scratch = m_tmp.filePath(QStringLiteral("no-tables.db"));
        awaitTask(platform::SqliteHost::instance().openDatabase(scratch, 1, {}));
        return readBytes(scratch);
    }();
    const auto dropTable = [this](const char *table) {
        return [this, table] {
            awaitTask(platform::SqliteHost::instance().queryFile(dbPath(), QStringLiteral("DROP TABLE ")
                                                                               + QLatin1String(table)));
        };
    };
    struct Case {
        const char *name;
        std::function<void()> damage;
        bool openBefore; // the queries had the file open when it lost its tables
    };
    const Case cases[] = {
        {"emptied while open", [this] { ASSERT_EQ(::truncate(qPrintable(dbPath()), 0), 0); }, true},
        {"emptied before the first query", [this] { ASSERT_EQ(::truncate(qPrintable(dbPath()), 0), 0); }, false},
        {"a SQLite file without tables written over it", [&] { writeBytes(dbPath(), noTables); }, true},
        {"the words deleted", [this] {
             awaitTask(platform::SqliteHost::instance().queryFile(dbPath(), QStringLiteral("DELETE FROM iconidx")));
         }, true},
        {"the icons deleted", [this] {
             awaitTask(platform::SqliteHost::instance().queryFile(dbPath(), QStringLiteral("DELETE FROM icon")));
         }, true},
        {"iconidx dropped", dropTable("iconidx"), true},
        {"icon dropped", dropTable("icon"), true},
        {"package dropped", dropTable("package"), true},
    };
    const QStringList alarms{QStringLiteral("Icons.alarm"), QStringLiteral("MdiIcons.alarmLight")};
    const QStringList sets{QStringLiteral("Icons"), QStringLiteral("MdiIcons")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _db.reset();
        QFile::remove(dbPath());
        install();
        if (c.openBefore) {
            EXPECT_EQ(setsOf(awaitTask(dbSearch(QStringLiteral("alarm")))), alarms);
        }
        c.damage();

        testing::internal::CaptureStderr();
        QList<SearchResult> found;
        QStringList names;
        const std::exception_ptr error = consoleLinesAndError([&] {
                                             found = awaitTask(dbSearch(QStringLiteral("alarm")));
                                             names = awaitTask(dbGetPackageNames());
                                         }).second;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(error) << whatOf(error);
        EXPECT_EQ(setsOf(found), alarms);
        EXPECT_EQ(names, sets);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(QByteArrayView(err).startsWith("the icon index is damaged and is installed again: ")) << err;
        EXPECT_TRUE(readBytes(dbPath()) == m_prebuilt) << "the index installed again";
        EXPECT_EQ(readBytes(infoPath()), kInfo);
        EXPECT_FALSE(iconIndexMissing());
    }
}

// Damage that no search meets, found once a run by SQLite's own check of
// the whole file after the first answer, and repaired as a query's: a word
// changed inside the word index, where a search of it finds nothing and no
// error, and random bytes in pages of the word table that searches never
// read. The shipped index, as a user has it.
TEST_F(Install, DamageOnlyTheCheckSeesIsRepairedAfterTheFirstAnswer)
{
    platform::setAssetDirectoryForTesting({});
    // The leaf pages of one table or index, and the file's page size.
    const auto leavesOf = [this](const char *name) {
        QList<qint64> pages;
        const platform::SqlRows rows = awaitTask(platform::SqliteHost::instance().queryFile(
            dbPath(), QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"),
            {QString::fromLatin1(name)}));
        for (const platform::SqlRow &row : rows)
            pages.append(row.value(u"pageno").toLongLong());
        return pages;
    };
    // The file changed through SQLite itself: valid pages, valid SQL, so
    // only the build's checksum of the content tells.
    const auto changedBySql = [this](const QByteArray &bytes, const char *sql) {
        const QString scratch = dbPath() + QStringLiteral(".scratch");
        writeBytes(scratch, bytes);
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(qPrintable(scratch), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        EXPECT_GT(sqlite3_changes(db), 0) << sql;
        sqlite3_close(db);
        const QByteArray changed = readBytes(scratch);
        QFile::remove(scratch);
        return changed;
    };
    struct Case {
        const char *name;
        std::function<QByteArray(QByteArray)> damage;
        bool alarmsLost; // whether a search of "alarm" finds nothing before the repair
        const char *why; // what the repair's line on stderr says first
    };
    const Case cases[] = {
        {"a word changed in the word index",
         [&](QByteArray bytes) {
             const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
             for (const qint64 page : leavesOf("idx_icon_word")) {
                 QByteArray content = bytes.mid((page - 1) * pageSize, pageSize);
                 content.replace("alarm", "alxrm");
                 bytes.replace((page - 1) * pageSize, pageSize, content);
             }
             return bytes;
         },
         true, "SQLite's check found: "},
        {"64 KB of random bytes in the word table",
         [&](QByteArray bytes) {
             const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
             const QList<qint64> pages = leavesOf("iconidx");
             EXPECT_GT(pages.size(), 200);
             std::mt19937 random(35);
             for (qint64 done = 0; done < 64 * 1024; ++done)
                 bytes[(pages[100] - 1) * pageSize + done] = char(random());
             return bytes;
         },
         false, "SQLite's check found: "},
        {"every \"alarm\" word renamed with valid SQL",
         [&](const QByteArray &bytes) {
             return changedBySql(bytes, "UPDATE iconidx SET word = 'alxrm' WHERE word = 'alarm'");
         },
         true, "its sets, icons or words differ from the shipped index"},
        {"an icon's name changed with valid SQL",
         [&](const QByteArray &bytes) {
             return changedBySql(bytes, "UPDATE icon SET icon = 'alarm_x' WHERE icon = 'alarm_on'");
         },
         false, "its sets, icons or words differ from the shipped index"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _db.reset();
        QFile::remove(dbPath());
        install();
        const QByteArray shipped = readBytes(dbPath());
        writeBytes(dbPath(), c.damage(shipped));
        ASSERT_NE(readBytes(dbPath()), shipped);
        EXPECT_EQ(install(), QStringList{dbPath()}) << "the info file vouches for the damaged file";
        consoleLinesOf([&] {
            EXPECT_EQ(awaitTask(dbSearch(QStringLiteral("alarm"))).isEmpty(), c.alarmsLost) << "without the check";
        });
        orbelin::detail::setIndexCheckForTesting(true);

        testing::internal::CaptureStderr();
        QList<SearchResult> alarms;
        const QStringList lines = consoleLinesOf([&] {
            EXPECT_FALSE(awaitTask(dbSearch(QStringLiteral("bell"))).isEmpty()) << "the first answer";
            EXPECT_TRUE(waitFor([&] { return readBytes(dbPath()) == shipped; })) << "the index installed again";
            // Once the installation has ended, on the new file.
            alarms = awaitTask(dbSearch(QStringLiteral("alarm")));
        });
        const QStringList later = consoleLinesOf([&] { awaitTask(dbSearch(QStringLiteral("alarm"))); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, QStringList({QStringLiteral("running query"), QStringLiteral("bell found 69")})
                             + installLines()
                             + QStringList({QStringLiteral("running query"), QStringLiteral("alarm found 41")}));
        EXPECT_EQ(alarms.size(), 41);
        EXPECT_EQ(later.size(), 2) << "a search as any other: " << later.join(u'|').toStdString();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(QByteArrayView(err).startsWith(std::string("the icon index is damaged and is installed again: ")
                                                   + c.why))
            << err;
        EXPECT_FALSE(iconIndexMissing());
        orbelin::detail::setIndexCheckForTesting(false);
    }
}

// When the new copy is damaged too, the query fails with the reason, told
// once on stderr; the queries after it fail the same way without a line
// on either stream (they do not pretend to have found nothing), and the
// next start installs again.
TEST_F(Install, AnIndexThatCannotBeMendedFailsWithItsReasonFromThenOn)
{
    provideAssets(damagedCopyOf(m_prebuilt), kInfo);
    writeBytes(dbPath(), damagedCopyOf(m_prebuilt));
    writeBytes(infoPath(), kInfo);

    testing::internal::CaptureStderr();
    auto [lines, error] = consoleLinesAndError([] { awaitTask(dbSearch(QStringLiteral("alarm"))); });
    ASSERT_TRUE(error);
    const std::string reason = whatOf(error);
    EXPECT_TRUE(QByteArrayView(reason).startsWith("the icon index is damaged and could not be installed again"))
        << reason;
    EXPECT_TRUE(iconIndexMissing());
    expectEveryQueryFailsWith(reason);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line for the damage: " << err;
    EXPECT_FALSE(QFile::exists(infoPath())) << "the next start installs again";
}

// A damaged index in a folder that cannot be written: the repair fails with
// the cause the system gave, not as a copy found damaged too (the info file
// that could not be removed first still vouched for the damaged one).
TEST_F(Install, ARepairThatCannotWriteSaysWhy)
{
    Tmpfs fs(databasesDir(), "size=4m");
    if (!fs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << fs.error() << "): the read-only folder is not tried";
    writeBytes(dbPath(), damagedCopyOf(m_prebuilt));
    writeBytes(infoPath(), kInfo);
    ASSERT_TRUE(fs.remountReadOnly());
    testing::internal::CaptureStderr();
    const std::exception_ptr error = consoleLinesAndError([] { awaitTask(dbSearch(QStringLiteral("alarm"))); }).second;
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error);
    const std::string reason = whatOf(error);
    EXPECT_NE(reason.find("Read-only file system"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("damaged too"), std::string::npos) << reason;
    EXPECT_TRUE(iconIndexMissing());
}

// Only copies named as the installer names its own go; a user's files
// beside the index stay, whatever their names.
TEST_F(Install, CopiesLeftByAKilledInstallGo)
{
    writeBytes(databasesDir() + QStringLiteral("/icon.db.orbelin-Ab3xYz"), QByteArray(1 << 20, 'x'));
    writeBytes(databasesDir() + QStringLiteral("/dbinfo.txt.orbelin-Qq9wEr"), "half");
    const QStringList kept{QStringLiteral("icon.db.backup"), QStringLiteral("icon.db.keep.me"),
                           QStringLiteral("icon.db.orbelin-toolong"), QStringLiteral("dbinfo.txt.Qq9wEr")};
    for (const QString &name : kept)
        writeBytes(databasesDir() + u'/' + name, "not a copy");
    install();
    QStringList expected = kept + QStringList{QStringLiteral("dbinfo.txt"), QStringLiteral("icon.db")};
    expected.sort();
    EXPECT_EQ(entriesOf(databasesDir()), expected);
    for (const QString &name : kept)
        EXPECT_EQ(readBytes(databasesDir() + u'/' + name), "not a copy");
}

// Instances of the program started at the same moment in one home: each
// ends with a working index and finds icons, and a user's file beside the
// index stays.
TEST_F(Install, InstancesStartingTogetherAllEndWithAWorkingIndex)
{
    platform::setAssetDirectoryForTesting({}); // the shipped index, as the program has it
    constexpr int kRounds = 5;
    constexpr int kInstances = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString dir = home.filePath(QStringLiteral("databases"));
        writeBytes(dir + QStringLiteral("/icon.db.backup"), "the user's");
        std::vector<std::unique_ptr<QProcess>> instances;
        for (int i = 0; i < kInstances; ++i) {
            instances.push_back(std::make_unique<QProcess>());
            instances.back()->start(QStringLiteral(ORBELIN_INSTALL_AND_SEARCH),
                                    {dir, home.filePath(QStringLiteral("preferences%1.ini").arg(i))});
        }
        for (auto &p : instances) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            const QByteArray out = p->readAllStandardOutput();
            EXPECT_TRUE(out.contains("\nfound ")) << "every instance finds icons: " << out.toStdString();
        }
        EXPECT_EQ(entriesOf(dir), (QStringList{QStringLiteral("dbinfo.txt"), QStringLiteral("icon.db"),
                                               QStringLiteral("icon.db.backup")}));
        EXPECT_EQ(readBytes(dir + QStringLiteral("/icon.db.backup")), "the user's");
    }
}

TEST_F(Install, TheDatabaseIsInPlaceBeforeTheInfoFile)
{
    // What the directory sees, in order: each file arrives by one rename of
    // a complete copy, the database first.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(databasesDir()).constData(),
                                IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE),
              0);
    install();
    QStringList events;
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            const QString name = QString::fromUtf8(event->name);
            if (event->mask & IN_MOVED_TO)
                events.append(QStringLiteral("renamed to ") + name);
            else if ((event->mask & IN_CREATE) && (name == u"icon.db" || name == u"dbinfo.txt"))
                events.append(QStringLiteral("written in place ") + name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(events, (QStringList{QStringLiteral("renamed to icon.db"), QStringLiteral("renamed to dbinfo.txt")}));
}

TEST_F(Install, TheEventLoopTurnsDuringAFullInstall)
{
    platform::setAssetDirectoryForTesting({});
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    clock.start();
    timer.start();
    EXPECT_EQ(install(), installLines());
    timer.stop();
    const qint64 total = clock.elapsed();
    longestGap = std::max(longestGap, total - last);
    // Decompressing and writing take a while; none of it on this thread: a
    // loop held up by it would fire its late timer once, not again and
    // again. How long the loop may wait is bench_db's and bench_screen's
    // to say, not a test's.
    EXPECT_GE(ticks, 3) << "the install took " << total << " ms, the longest wait " << longestGap << " ms";
}

namespace {

// Queries a page could start while the main page installs.
struct Asked {
    QStringList names;
    QList<SearchResult> listed;
};

QCoro::Task<QStringList> names()
{
    co_return co_await dbGetPackageNames();
}

} // namespace

TEST_F(Install, QueriesDuringAnInstallationAnswerFromTheInstalledIndex)
{
    struct Case {
        const char *name;
        bool upgrade;       // an older index with other info in place, else a first start
        bool queriesFirst;  // the queries' opens start before the installation
    };
    const Case cases[] = {
        {"first start, queries during", false, false},
        {"first start, queries just before", false, true},
        {"upgrade, queries during", true, false},
        {"upgrade, queries just before", true, true},
    };
    const QStringList installedSets{QStringLiteral("Icons"), QStringLiteral("MdiIcons")};
    const QList<SearchResult> installedMdi{SearchResult{
        QStringLiteral("MdiIcons"), QStringLiteral("alarmLight"),
        QString::fromStdString(packageInfoMap().find("MdiIcons")->license)}};
    for (const Case &c : cases) {
        _db.reset();
        for (const QString &name : entriesOf(databasesDir()))
            QFile::remove(databasesDir() + QLatin1Char('/') + name);
        if (c.upgrade) {
            writeBytes(dbPath(), m_older);
            writeBytes(infoPath(), "prebuilt 0");
        }
        Asked asked;
        const QStringList lines = consoleLinesOf([&] {
            std::optional<QCoro::Task<void>> installing;
            if (!c.queriesFirst)
                installing.emplace(copyDatabaseFromAsset());
            QCoro::Task<QStringList> drawer = names();
            QCoro::Task<QList<SearchResult>> setPage = dbListPackage(QStringLiteral("MdiIcons"));
            if (c.queriesFirst)
                installing.emplace(copyDatabaseFromAsset());
            awaitTask(std::move(*installing));
            asked.names = awaitTask(std::move(drawer));
            asked.listed = awaitTask(std::move(setPage));
        });
        EXPECT_EQ(lines, installLines()) << c.name;
        EXPECT_EQ(asked.names, installedSets) << c.name;
        EXPECT_EQ(asked.listed, installedMdi) << c.name;
        EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << c.name;
        // A later query sees the same file.
        EXPECT_EQ(awaitTask(dbGetPackageNames()), installedSets) << c.name;
    }
}

TEST_F(Install, AFailedInstallationKeepsAUsableIndexInPlace)
{
    // A read-only folder with a stale info file: the older index is used.
    Tmpfs fs(databasesDir(), "size=4m");
    if (!fs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << fs.error() << "): the read-only folder is not tried";
    writeBytes(dbPath(), m_older);
    writeBytes(infoPath(), "prebuilt 0");
    ASSERT_TRUE(fs.remountReadOnly());
    auto [lines, error] = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    ASSERT_TRUE(error);
    EXPECT_NE(whatOf(error).find("Read-only file system"), std::string::npos) << whatOf(error);
    EXPECT_FALSE(iconIndexMissing());
    EXPECT_EQ(awaitTask(dbGetPackageNames()), QStringList{QStringLiteral("Icons")});
}

// Without an index the queries fail with the installation's reason, and
// print nothing: they do not pretend to have found nothing.
TEST_F(Install, WithoutAnIndexQueriesFailWithTheReason)
{
    // The databases folder replaced by a file.
    QDir(databasesDir()).removeRecursively();
    writeBytes(databasesDir(), "a file");
    auto [lines, error] = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(iconIndexMissing());
    expectEveryQueryFailsWith(whatOf(error));
    EXPECT_EQ(readBytes(databasesDir()), QByteArray("a file"));
}

TEST_F(Install, AFullDiskFailsWithItsReasonAndLeavesNothing)
{
    QDir(databasesDir()).removeRecursively();
    Tmpfs fs(databasesDir(), "size=1m");
    if (!fs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << fs.error() << "): the full disk is not tried";
    platform::setAssetDirectoryForTesting({}); // the shipped index, several megabytes
    auto [lines, error] = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    ASSERT_TRUE(error);
    EXPECT_NE(whatOf(error).find("No space left on device"), std::string::npos) << whatOf(error);
    EXPECT_TRUE(iconIndexMissing());
    EXPECT_TRUE(entriesOf(databasesDir()).isEmpty()) << entriesOf(databasesDir()).join(u' ').toStdString();
}
