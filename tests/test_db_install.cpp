#include <gtest/gtest.h>

#include <QFileInfo>

#include "db_fixture.h"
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
    for (const Case &c : cases) {
        writeBytes(dbPath(), c.bytes);
        writeBytes(infoPath(), kInfo);
        EXPECT_EQ(install(), installLines()) << c.name;
        EXPECT_EQ(readBytes(dbPath()), m_prebuilt) << c.name;
    }

    // A SQLite file without the index's tables.
    QFile::remove(dbPath());
    awaitTask(platform::SqliteHost::instance().openDatabase(dbPath(), 1, {}));
    EXPECT_EQ(install(), installLines());
    EXPECT_EQ(readBytes(dbPath()), m_prebuilt);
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

    // The database cannot be written: the info file is not written either,
    // so the next start tries again.
    provideAssets(m_prebuilt, kInfo);
    QFile::remove(dbPath());
    QDir().mkpath(dbPath());
    std::tie(lines, error) = consoleLinesAndError([] { awaitTask(copyDatabaseFromAsset()); });
    EXPECT_TRUE(error);
    EXPECT_EQ(readBytes(infoPath()), QByteArray("prebuilt 0"));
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
