/*
 * Checks icon search and the set lookups against a small database that the fixture fills and then
 * closes. Searches go through one helper, which waits for the asynchronous answer and keeps the
 * console lines printed meanwhile, so a test can check results and output together. Results are
 * mostly compared as ordered key lists, so a change in row order fails as well. The tests follow a
 * query from the index word through the row limit to the filtering words, then turn to lookups by
 * set, a database locked by a second connection, and preparing the index.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <sqlite3.h>

#include "db_fixture.h"
#include "icon_index.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// The set must be a key of packageInfoMap(), because the found entry is read without a check.
QString licenseOf(const char *set)
{
    return QString::fromStdString(packageInfoMap().find(set)->license);
}

SearchResult result(const char *set, const char *icon)
{
    return SearchResult{QString::fromUtf8(set), QString::fromUtf8(icon), licenseOf(set)};
}

QStringList keysOf(const QList<SearchResult> &results)
{
    QStringList keys;
    for (const SearchResult &r : results)
        keys.append(r.key());
    return keys;
}

class Search : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The order matters: results are expected in this order, and the set ids follow the first
        // mention of each set, so MdiIcons is 2 and FontAwesomeIcons is 3.
        indexKeys({
            QStringLiteral("Icons.access_alarm"),
            QStringLiteral("Icons.access_alarms"),
            QStringLiteral("Icons.alarm"),
            QStringLiteral("Icons.alarm_add"),
            QStringLiteral("Icons.add_alarm"),
            QStringLiteral("MdiIcons.accessAlarm"),
            QStringLiteral("MdiIcons.alarmLight"),
            QStringLiteral("FontAwesomeIcons.yinYang"),
            QStringLiteral("Icons.timer_10"),
        });
        _db.reset(); // each search opens the file itself
    }

    QList<SearchResult> search(const QString &query, std::optional<QString> package = std::nullopt,
                               int limit = defaultSearchRowLimit)
    {
        QList<SearchResult> found;
        // Each call replaces m_lines, so check the lines of one search before starting the next.
        m_lines = consoleLinesOf([&] { found = awaitTask(dbSearch(query, package, limit)); });
        return found;
    }

    QStringList m_lines;
};

// Seven of the nine fixture icons, in the order SetUp indexes them; yinYang and timer_10 have no
// such word.
const QStringList kAllAlarms{
    QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.access_alarms"), QStringLiteral("Icons.alarm"),
    QStringLiteral("Icons.alarm_add"),    QStringLiteral("Icons.add_alarm"),     QStringLiteral("MdiIcons.accessAlarm"),
    QStringLiteral("MdiIcons.alarmLight"),
};

} // namespace

TEST_F(Search, OneWordFindsEveryIconWithThatIndexWord)
{
    const QList<SearchResult> found = search(QStringLiteral("alarm"));
    EXPECT_EQ(keysOf(found), kAllAlarms);
    EXPECT_EQ(found.first(), result("Icons", "access_alarm"));
    EXPECT_EQ(found.last(), result("MdiIcons", "alarmLight"));
    EXPECT_EQ(m_lines, (QStringList{QStringLiteral("running query"), QStringLiteral("alarm found 7")}));

    // The start of a word is enough: "ya" reaches the Yang of yinYang, just as "alarm" reaches
    // access_alarms.
    EXPECT_EQ(keysOf(search(QStringLiteral("ya"))), QStringList{QStringLiteral("FontAwesomeIcons.yinYang")});
    EXPECT_TRUE(search(QStringLiteral("10")).isEmpty()) << "a number is indexed digit by digit";
}

TEST_F(Search, QueryShapes)
{
    struct Case {
        const char *query;
        QStringList keys;
    };
    // Traced for "access Alarm": the index word "access" picks access_alarm, access_alarms and
    // accessAlarm, then "Alarm" with its capital leaves only accessAlarm.
    const Case cases[] = {
        // index words are lower case
        {"Alarm", {}},
        // the other words filter the member names, case-sensitively
        {"access alarm", {QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.access_alarms")}},
        {"access Alarm", {QStringLiteral("MdiIcons.accessAlarm")}},
        {"alarm add", {QStringLiteral("Icons.alarm_add"), QStringLiteral("Icons.add_alarm")}},
        // a blank after: the empty second word is in every name, but the
        // first word must now be spelt so in the name as well
        {"alarm ", {QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.access_alarms"),
                    QStringLiteral("Icons.alarm"), QStringLiteral("Icons.alarm_add"), QStringLiteral("Icons.add_alarm"),
                    QStringLiteral("MdiIcons.alarmLight")}},
        // a word said again filters as once, and the first word is still
        // spelt so in the name
        {"access alarm access alarm", {QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.access_alarms")}},
        {"alarm alarm", {QStringLiteral("Icons.access_alarm"), QStringLiteral("Icons.access_alarms"),
                         QStringLiteral("Icons.alarm"), QStringLiteral("Icons.alarm_add"),
                         QStringLiteral("Icons.add_alarm"), QStringLiteral("MdiIcons.alarmLight")}},
        // a blank before: the index word is empty
        {" alarm", {}},
        {"nothing", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keysOf(search(QString::fromUtf8(c.query))), c.keys) << '"' << c.query << '"';
        // The query is echoed as typed, blanks included, and a search without results still
        // reports "found 0".
        EXPECT_EQ(m_lines.last(), QString::fromUtf8(c.query) + QStringLiteral(" found ")
                                      + QString::number(c.keys.size()));
    }
}

TEST_F(Search, WithinOneSet)
{
    EXPECT_EQ(keysOf(search(QStringLiteral("alarm"), QStringLiteral("MdiIcons"))),
              (QStringList{QStringLiteral("MdiIcons.accessAlarm"), QStringLiteral("MdiIcons.alarmLight")}));
    // A set the database lacks, and the empty set key, search every set.
    EXPECT_EQ(keysOf(search(QStringLiteral("alarm"), QStringLiteral("WeatherIcons"))), kAllAlarms);
    // This passes an optional that holds a null string, which is a different argument from the
    // std::nullopt default.
    EXPECT_EQ(keysOf(search(QStringLiteral("alarm"), QString())), kAllAlarms);
}

TEST_F(Search, RowLimitComesBeforeTheFilter)
{
    // More icons with the index word "arrow" than the smallest limit on
    // offer, in catalogue order.
    QStringList arrows;
    for (const auto entry : iconIndex()) {
        const QString key = QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size()));
        // "MdiIcons.arrow" is 14 characters long, so index 14 is the first one after it. A capital
        // there, as in arrowLeft, means "arrow" is a whole word; the size check keeps at(14) in
        // range.
        if (key.startsWith(QLatin1String("MdiIcons.arrow")) && key.size() > 14 && key.at(14).isUpper())
            arrows.append(key);
        if (arrows.size() == 60)
            break;
    }
    // Stops here if the catalogue yields too few, since arrows[55] and the 50-row slices below
    // rely on the full list.
    ASSERT_EQ(arrows.size(), 60);
    indexKeys(arrows);
    _db.reset();
    // The limit is the caller's; the stored preference is not read here.
    Settings::setMaxSearchResults(1);
    EXPECT_EQ(keysOf(search(QStringLiteral("arrow"), std::nullopt, 50)), arrows.mid(0, 50));
    EXPECT_EQ(keysOf(search(QStringLiteral("arrow"), QStringLiteral("MdiIcons"), 2)), arrows.mid(0, 2));
    EXPECT_EQ(keysOf(search(QStringLiteral("arrow"))), arrows) << "the default limit is above 60";
    // A word only a row beyond the limit holds finds nothing: the limit cut
    // that row before the words were matched.
    const QString beyond = arrows[55].mid(QStringLiteral("MdiIcons.").size());
    // If one of the first 50 names contained the text too, it would pass the filter and the empty
    // result below could not be expected.
    for (const QString &key : arrows.mid(0, 50))
        ASSERT_FALSE(key.contains(beyond)) << key.toStdString();
    EXPECT_TRUE(search(QStringLiteral("arrow ") + beyond, std::nullopt, 50).isEmpty());
    // With a limit of 100 all 60 rows reach the filter, so the row at index 55 is found. Only
    // containment is checked, as a longer name may hold the same text.
    EXPECT_TRUE(keysOf(search(QStringLiteral("arrow ") + beyond, std::nullopt, 100)).contains(arrows[55]));
}

TEST_F(Search, ListsAndLookups)
{
    const QList<SearchResult> listed = awaitTask(dbListPackage(QStringLiteral("MdiIcons")));
    EXPECT_EQ(listed, (QList<SearchResult>{result("MdiIcons", "accessAlarm"), result("MdiIcons", "alarmLight")}));
    // WeatherIcons is merely absent from the database and lists nothing, while a wholly unknown
    // set throws through awaitTask.
    EXPECT_TRUE(awaitTask(dbListPackage(QStringLiteral("WeatherIcons"))).isEmpty());
    EXPECT_THROW(awaitTask(dbListPackage(QStringLiteral("NoSuchSet"))), std::out_of_range);

    EXPECT_EQ(awaitTask(dbGetPackageNames()),
              (QStringList{QStringLiteral("Icons"), QStringLiteral("MdiIcons"), QStringLiteral("FontAwesomeIcons")}));
    // The id and name lookups do not open the database themselves; they work here because the
    // listing calls above ran first.
    EXPECT_EQ(awaitTask(getPackageId(QStringLiteral("MdiIcons"))), std::optional<qint64>(2));
    EXPECT_EQ(awaitTask(getPackageId(QStringLiteral("WeatherIcons"))), std::nullopt);
    EXPECT_EQ(awaitTask(getPackageName(3)), QStringLiteral("FontAwesomeIcons"));
    // An unknown id gives an empty name, whereas an unknown set gives no id at all.
    EXPECT_EQ(awaitTask(getPackageName(99)), QString());
}

TEST_F(Search, LookupsNeedAnOpenDatabase)
{
    // Without this the throws below could have some cause other than the closed database.
    ASSERT_FALSE(_db.has_value());
    EXPECT_ANY_THROW(awaitTask(getPackageId(QStringLiteral("Icons"))));
    EXPECT_ANY_THROW(awaitTask(getPackageName(1)));
}

TEST(SearchResultRecord, KeyJoinsSetAndMember)
{
    const SearchResult r{QStringLiteral("Icons"), QStringLiteral("access_alarm"), QStringLiteral("BSD")};
    EXPECT_EQ(r.key(), QStringLiteral("Icons.access_alarm"));
    const QVariant v = QVariant::fromValue(r);
    EXPECT_EQ(v.value<SearchResult>(), r);
}

TEST_F(Search, ASearchWaitsForAnotherProgramsLockAndAnswersOnceItGoes)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The commit runs from this thread's event loop, so it depends on awaitTask turning that loop
    // while the search waits. The callback uses the connection, which must therefore stay open
    // until the search has answered.
    QTimer::singleShot(300, [other] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); });
    EXPECT_EQ(keysOf(search(QStringLiteral("alarm"))), kAllAlarms);
    // The wait adds no console line of its own.
    EXPECT_EQ(m_lines, (QStringList{QStringLiteral("running query"), QStringLiteral("alarm found 7")}));
    sqlite3_close(other);
}

// Getting the index ready as the first letter comes prints nothing, and the
// searches after it answer and print as ever.
TEST_F(Search, GettingReadyPrintsNothingAndChangesNoAnswer)
{
    EXPECT_TRUE(consoleLinesOf([] { awaitTask(dbPrepareSearch(QStringLiteral("a"))); }).isEmpty());
    EXPECT_EQ(keysOf(search(QStringLiteral("alarm"))), kAllAlarms);
    EXPECT_EQ(m_lines, (QStringList{QStringLiteral("running query"), QStringLiteral("alarm found 7")}));
    // No fixture icon has a word starting with "b", and preparing for it after a search must not
    // disturb the next one.
    EXPECT_TRUE(consoleLinesOf([] { awaitTask(dbPrepareSearch(QStringLiteral("b"))); }).isEmpty());
    EXPECT_EQ(keysOf(search(QStringLiteral("ya"))), QStringList{QStringLiteral("FontAwesomeIcons.yinYang")});
}
