/*
 * Checks how icon names become search words and how those words are stored in a SQLite index. The
 * first tests call the pure splitting functions on tables of examples. The fixture tests build an
 * index from lists of keys, compare the progress lines it prints, then query the tables directly
 * through the shared handle _db. Such a query needs an open database, so it comes after a build or
 * an explicit open. The later tests cover batch commits, rollback, a full rebuild, clearing, and
 * opening twice.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "db_fixture.h"
#include "icon_index.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

platform::SqliteHost &host()
{
    return platform::SqliteHost::instance();
}

// Dereferences _db without a check, so a build or _openDatabase must have set it first; after
// clearDatabase it is empty.
platform::SqlRows rowsOf(const QString &sql, const QVariantList &arguments = {})
{
    return awaitTask(host().rawQuery(*_db, sql, arguments));
}

// The table name is joined into the SQL because SQLite cannot bind an identifier as a parameter. A
// count without GROUP BY yields one row even for an empty table, so first() has a row to read.
qint64 countOf(const QString &table)
{
    return rowsOf(QStringLiteral("SELECT count(*) AS n FROM ") + table).first().value(u"n").toLongLong();
}

// Lists an icon's words by row id, which is the order of insertion. A replaced row gets a new id
// and moves back: for "remove red eye" the "re" of "remove" gives way to the "re" of "red", so
// "re" is listed after "red".
QStringList wordsOf(const QString &package, const QString &icon)
{
    QStringList words;
    for (const platform::SqlRow &row :
         rowsOf(QStringLiteral("SELECT word FROM iconidx JOIN icon ON icon._id = iconidx.iconid JOIN package ON "
                               "package._id = icon.packageId WHERE packageName = ? AND icon = ? ORDER BY iconidx._id"),
                {package, icon}))
        words.append(row.value(u"word").toString());
    return words;
}

// The first n catalogue keys.
QStringList catalogueKeys(qsizetype n)
{
    QStringList keys;
    for (const auto &entry : iconIndex()) {
        // Tested before appending, so n = 0 gives an empty list. A catalogue with fewer than n
        // entries gives a shorter list, which callers have to check.
        if (keys.size() == n)
            break;
        keys.append(QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())));
    }
    return keys;
}

} // namespace

TEST(SearchWords, WorkedExamples)
{
    struct Case {
        const char *given;
        const char *split; // after splitWithCapital, lower case
        const char *words;
    };
    // A character equal to its own upper case gets a space before it, except at the start. In
    // "timer 10" the space, the 1 and the 0 each gain one, which makes three spaces before the 1.
    // Each word is then followed by its prefixes down to two characters, while a one-character
    // word such as "y" stands alone. Repeats stay in this text: "remove red eye" has "re" twice.
    const Case cases[] = {
        {"access alarm", "access  alarm", "access acces acce acc ac alarm alar ala al"},
        {"yinYang", "yin yang", "yin yi yang yan ya"},
        {"WAVES", "w a v e s", "waves wave wav wa"},
        {"timer 10", "timer   1 0", "timer time tim ti 1 0"},
        {"from158Deg", "from 1 5 8 deg", "from fro fr 1 5 8 deg de"},
        {"remove red eye", "remove  red  eye", "remove remov remo rem re red re eye ey"},
        {"yCombinator", "y combinator", "y combinator combinato combinat combina combin combi comb com co"},
    };
    for (const Case &c : cases) {
        // splitWithCapital keeps the case of its input, so the result is lowered here to match the
        // table.
        EXPECT_EQ(splitWithCapital(QString::fromUtf8(c.given)).toLower(), QString::fromUtf8(c.split)) << c.given;
        EXPECT_EQ(createIndex(QString::fromUtf8(c.given)), QString::fromUtf8(c.words)) << c.given;
    }
}

TEST(SearchWords, SplitWithCapital)
{
    struct Case {
        QString text;
        QString split;
    };
    // Case is kept here. The space and the underscore have no lower case, so they count as
    // capitals and are split off like letters: "a_b" becomes "a _b".
    const Case cases[] = {
        {QStringLiteral("yinYang"), QStringLiteral("yin Yang")},
        {QStringLiteral("access alarm"), QStringLiteral("access  alarm")},
        {QStringLiteral("WAVES"), QStringLiteral("W A V E S")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("a_b"), QStringLiteral("a _b")},
        // whole code points: a character outside the BMP that has no case
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), QString::fromUtf8("a \xF0\x9F\x98\x80" "b")},
        // upper-casing changes the sharp s (to "SS"), so it is no capital
        {QString::fromUtf8("stra\xC3\x9F" "e"), QString::fromUtf8("stra\xC3\x9F" "e")},
        {QString::fromUtf8("\xC3\xA9t\xC3\x89"), QString::fromUtf8("\xC3\xA9t \xC3\x89")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitWithCapital(c.text), c.split) << c.text.toStdString();
}

// The words the sheet's chips and the index both take from a name.
TEST(SearchWords, NameWords)
{
    struct Case {
        QString name;
        QStringList words;
    };
    // Splitting "access alarm" leaves two spaces in a row, hence the empty word between the two
    // names. Callers have to expect it; the text from createIndex shows no trace of it.
    const Case cases[] = {
        {QStringLiteral("yinYang"), {"yin", "yang"}},
        {QStringLiteral("WAVES"), {"waves"}}, // in capitals: one word
        {QStringLiteral("WAVES2"), {"waves", "2"}},
        {QStringLiteral("from158Deg"), {"from", "1", "5", "8", "deg"}},
        {QStringLiteral("access alarm"), {"access", "", "alarm"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameWords(c.name), c.words) << c.name.toStdString();
}

class IndexBuild : public DbTest {};

TEST_F(IndexBuild, AddsEachIconWithItsWordsAndLines)
{
    // The fifth key repeats the first, to show that a duplicate neither fails nor advances the
    // running number. The number counts icons added, so it ends at 4. The names are indexed with
    // underscores read as spaces: access_alarm gives the words of "access alarm".
    QStringList lines = consoleLinesOf([] {
        awaitTask(orbelin::detail::makeIndexOf({QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.remove_red_eye"),
                                       QStringLiteral("CryptoFontIcons.WAVES"), QStringLiteral("Icons.timer_10"),
                                       QStringLiteral("Icons.access_alarm")}));
    });
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("makeIndex start"),
                         QStringLiteral("1"),
                         QStringLiteral("access_alarm -> access acces acce acc ac alarm alar ala al"),
                         QStringLiteral("2"),
                         QStringLiteral("remove_red_eye -> remove remov remo rem re red re eye ey"),
                         QStringLiteral("3"),
                         QStringLiteral("WAVES -> waves wave wav wa"),
                         QStringLiteral("4"),
                         QStringLiteral("timer_10 -> timer time tim ti 1 0"),
                         QStringLiteral("makeIndex done"),
                     }))
        << "an icon already there is skipped without a line";

    // Ids follow the first appearance of each set among the keys, so Icons comes before
    // CryptoFontIcons although its keys lie on both sides of it.
    const platform::SqlRows sets = rowsOf(QStringLiteral("SELECT _id, packageName, license FROM package ORDER BY _id"));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].value(u"packageName").toString(), QStringLiteral("Icons"));
    EXPECT_EQ(sets[0].value(u"license").toString(),
              QString::fromStdString(packageInfoMap().find("Icons")->license));
    EXPECT_EQ(sets[1].value(u"packageName").toString(), QStringLiteral("CryptoFontIcons"));
    EXPECT_EQ(countOf(QStringLiteral("icon")), 4);

    // A repeated word of one icon leaves one row: the later insert replaced the earlier.
    EXPECT_EQ(wordsOf(QStringLiteral("Icons"), QStringLiteral("remove_red_eye")),
              (QStringList{QStringLiteral("remove"), QStringLiteral("remov"), QStringLiteral("remo"),
                           QStringLiteral("rem"), QStringLiteral("red"), QStringLiteral("re"),
                           QStringLiteral("eye"), QStringLiteral("ey")}));
    EXPECT_EQ(wordsOf(QStringLiteral("CryptoFontIcons"), QStringLiteral("WAVES")),
              (QStringList{QStringLiteral("waves"), QStringLiteral("wave"), QStringLiteral("wav"),
                           QStringLiteral("wa")}));
}

TEST_F(IndexBuild, WritesBatchesOf51)
{
    // 102 icons: two full batches and an empty final one.
    const QStringList keys = catalogueKeys(102);
    // Stops here if the catalogue is too short, since keys[50] and the counts below rely on 102
    // keys.
    ASSERT_EQ(keys.size(), 102);
    const QStringList lines = consoleLinesOf([&] { awaitTask(orbelin::detail::makeIndexOf(keys)); });

    const qsizetype firstSeparator = lines.indexOf(QStringLiteral("-----------"));
    // indexOf gives -1 when there is no separator, and the line before it is read below, so a
    // missing one has to end the test.
    ASSERT_GT(firstSeparator, 0);
    // start, then two lines per icon
    EXPECT_EQ(firstSeparator, 1 + 2 * 51) << "the 51st icon ends the first batch";
    // keys[50] is the 51st key. section drops the set's name up to the first dot, leaving the icon
    // name that opens the printed line.
    EXPECT_TRUE(lines[firstSeparator - 1].startsWith(keys[50].section(QLatin1Char('.'), 1) + QStringLiteral(" -> ")));
    EXPECT_EQ(lines.indexOf(QStringLiteral("-----------"), firstSeparator + 1), firstSeparator + 1 + 2 * 51);
    EXPECT_EQ(lines.count(QStringLiteral("-----------")), 2);
    EXPECT_EQ(lines.last(), QStringLiteral("makeIndex done"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("-----------")) << "the empty final batch prints nothing";
    EXPECT_EQ(countOf(QStringLiteral("icon")), 102);
    EXPECT_EQ(rowsOf(QStringLiteral("PRAGMA synchronous")).first().values().first().toInt(), 2)
        << "after the build, writes wait for the disk again";
}

TEST_F(IndexBuild, AFailingBatchRollsBackAloneAndEndsTheBuild)
{
    QStringList keys = catalogueKeys(70);
    // Index 59 falls in the second batch, which holds indexes 51 to 69. Eight good icons precede
    // it there, so the rollback has rows to undo.
    keys[59] = QStringLiteral("NoSuchSet.thing");
    const auto [lines, error] = consoleLinesAndError([&] { awaitTask(orbelin::detail::makeIndexOf(keys)); });
    // Rethrowing a null exception_ptr is undefined, so the test must stop here if the build did
    // not fail.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::out_of_range);
    EXPECT_EQ(countOf(QStringLiteral("icon")), 51) << "the first batch stays committed, the second is rolled back";
    // Looks for words whose icon is gone: the rollback has to cover both tables, not just icon.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) AS n FROM iconidx WHERE iconid NOT IN (SELECT _id FROM icon)"))
                  .first()
                  .value(u"n")
                  .toLongLong(),
              0);
    EXPECT_FALSE(lines.contains(QStringLiteral("makeIndex done")));
    EXPECT_EQ(rowsOf(QStringLiteral("PRAGMA synchronous")).first().values().first().toInt(), 2)
        << "a failed build, too, leaves writes waiting for the disk";
}

TEST_F(IndexBuild, GenerateIndexRebuildsTheWholeCatalogue)
{
    // The set is known but the icon is not in the catalogue, so it can only be listed at the end
    // if the old contents survived the rebuild.
    indexKeys({QStringLiteral("MdiIcons.noSuchIcon")});
    writeBytes(infoPath(), "kept");
    const QStringList lines = consoleLinesOf([] { awaitTask(generateIndex(), 300000); });
    const qsizetype icons = qsizetype(iconIndex().size());
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("path = ") + dbPath());
    EXPECT_EQ(lines[1], QStringLiteral("makeIndex start"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("makeIndex done"));
    EXPECT_EQ(lines.last(), QStringLiteral("path = ") + dbPath());
    // Integer division counts the full batches: 110 icons would give 2 separators, with 8 icons
    // left for the final batch.
    EXPECT_EQ(lines.count(QStringLiteral("-----------")), icons / 51);
    // With an exact multiple of 51 the final batch is empty, and the line before "makeIndex done"
    // is rightly the last full batch's separator, so the check would not hold.
    if (icons % 51 != 0) {
        EXPECT_NE(lines[lines.size() - 3], QStringLiteral("-----------")) << "the final batch prints no hyphens";
    }
    EXPECT_EQ(countOf(QStringLiteral("icon")), icons);
    EXPECT_EQ(readBytes(infoPath()), QByteArray("kept"));

    // The old file is gone, and the sets come in catalogue order.
    QStringList setsWithIcons;
    // Collects each set at its first appearance in the catalogue, the order in which the build
    // gives out package ids.
    for (const auto &entry : iconIndex()) {
        const std::string_view set = splitIconKey(entry.key).setKey;
        const QString name = QString::fromUtf8(set.data(), qsizetype(set.size()));
        if (!setsWithIcons.contains(name))
            setsWithIcons.append(name);
    }
    EXPECT_EQ(awaitTask(dbGetPackageNames()), setsWithIcons);
    // The real licence is used so that a leftover entry would equal the value searched for; with
    // another licence the check could pass without proving anything.
    const QString mdiLicense = QString::fromStdString(packageInfoMap().find("MdiIcons")->license);
    EXPECT_FALSE(awaitTask(dbListPackage(QStringLiteral("MdiIcons")))
                     .contains(SearchResult{QStringLiteral("MdiIcons"), QStringLiteral("noSuchIcon"), mdiLicense}));
}

TEST_F(IndexBuild, ClearThenOpenGivesTheEmptySchema)
{
    indexKeys({QStringLiteral("Icons.add")});
    writeBytes(infoPath(), "kept");
    awaitTask(clearDatabase());
    EXPECT_FALSE(_db.has_value());
    EXPECT_FALSE(QFile::exists(dbPath()));
    EXPECT_EQ(readBytes(infoPath()), QByteArray("kept"));

    // The two clock readings bracket the open, so updateTime must be in milliseconds since the
    // epoch and lie between them, ends included.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    awaitTask(_openDatabase());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // Row order in sqlite_master is the order of creation. The filter leaves out SQLite's own
    // entries, such as the sequence table that autoincrement brings and the automatic index behind
    // the primary key of versions.
    QStringList schema;
    for (const platform::SqlRow &row :
         rowsOf(QStringLiteral("SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        schema.append(row.value(u"sql").toString());
    // SQLite keeps each statement's text without its closing ";".
    EXPECT_EQ(schema,
              (QStringList{
                  QStringLiteral("CREATE TABLE versions (id STRING PRIMARY KEY, version INT, updateTime INT)"),
                  QStringLiteral("CREATE TABLE icon (_id integer primary key autoincrement, packageId INT, icon TEXT)"),
                  QStringLiteral("CREATE UNIQUE INDEX idx_icon ON icon (packageId, icon)"),
                  QStringLiteral("CREATE TABLE iconidx (_id integer primary key autoincrement, word STRING, packageId "
                                 "INT, iconid INTEGER)"),
                  QStringLiteral("CREATE UNIQUE INDEX idx_icon_word ON iconidx (word, packageId, iconid)"),
                  QStringLiteral("CREATE TABLE package (_id integer primary key autoincrement, packageName TEXT, "
                                 "license STRING)"),
                  QStringLiteral("CREATE UNIQUE INDEX idx_package ON package (packageName)"),
              }));
    EXPECT_EQ(rowsOf(QStringLiteral("PRAGMA user_version")).first().values().first().toInt(), 1);
    const platform::SqlRows versions = rowsOf(QStringLiteral("SELECT id, version, updateTime FROM versions"));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0].value(u"id"), QVariant(QStringLiteral("db")));
    EXPECT_EQ(versions[0].value(u"version"), QVariant(qint64(1)));
    EXPECT_GE(versions[0].value(u"updateTime").toLongLong(), before);
    EXPECT_LE(versions[0].value(u"updateTime").toLongLong(), after);
    // versions is left out because a fresh database already holds its one row there.
    for (const char *table : {"package", "icon", "iconidx"})
        EXPECT_EQ(countOf(QString::fromUtf8(table)), 0) << table;
    EXPECT_TRUE(awaitTask(dbGetPackageNames()).isEmpty());
}

TEST_F(IndexBuild, OpeningAnOpenDatabaseTouchesNothing)
{
    awaitTask(_openDatabase());
    const platform::SqlDatabase first = *_db;
    // The open connection keeps working on the removed file. A second real open would create a
    // file at this path again, so its absence below shows that the call returned early.
    QFile::remove(dbPath());
    awaitTask(_openDatabase());
    EXPECT_EQ(*_db, first);
    EXPECT_FALSE(QFile::exists(dbPath()));
}
