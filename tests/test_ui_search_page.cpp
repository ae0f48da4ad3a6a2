#include <QSignalSpy>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

#include "db.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "model_checks.h"
#include "os_info.h"
#include "ui/search/search_page.h"
#include "ui/search/update_notice.h"
#include "notified.h"
#include "ui_test_support.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

class SearchPageTest : public UiFixture {
protected:
    // A page's state as its QML creates it.
    std::unique_ptr<SearchPageState> makePage(std::optional<QString> package = std::nullopt,
                                              std::optional<QString> word = std::nullopt)
    {
        auto st = std::make_unique<SearchPageState>();
        st->setTitle(word ? QStringLiteral("Search") : package.value_or(QStringLiteral("Orbelin")));
        if (package)
            st->setSetKeyValue(*package);
        if (word)
            st->setInitialSearchValue(*word);
        st->start();
        return st;
    }

    // The main page once its index is installed and its update check has
    // ended, so that neither prints anything later.
    std::unique_ptr<SearchPageState> readyMainPage()
    {
        auto st = makePage();
        EXPECT_TRUE(waitFor([&] { return !st->loading() && !UpdateNotice::instance().checking(); }));
        return st;
    }

    // Every answer the page takes in its order, as the model showed it.
    static std::shared_ptr<QList<QList<SearchResult>>> recordResults(SearchPageState &st)
    {
        auto seen = std::make_shared<QList<QList<SearchResult>>>();
        QObject::connect(st.results(), &QAbstractItemModel::rowsInserted, st.results(), [seen, &st] {
            if (st.results()->count() > 0)
                seen->append(st.results()->results());
        });
        return seen;
    }

    // The SQLite host answers in order and hands its answers to the UI
    // thread in that order: once this answer is here, every query sent
    // before it has been answered, and what the page did with its answer
    // (up to its next query) is done.
    static void drain(const QString &text, std::optional<QString> package = std::nullopt)
    {
        awaitTask(dbSearch(text, package));
    }
};

TEST_F(SearchPageTest, MainPageShowsSpinnerUntilTheDatabaseIsInstalled)
{
    // A first start: no index in place yet.
    const QString databases = dir.filePath(QStringLiteral("databases"));
    ASSERT_TRUE(QDir(databases).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(databases));
    auto st = makePage();
    EXPECT_EQ(st->mode(), SearchPageState::Mode::Main);
    EXPECT_TRUE(st->loading());
    ASSERT_TRUE(waitFor([&] { return !st->loading(); }));
    EXPECT_TRUE(st->showsHelp());
    EXPECT_TRUE(st->showLink());
    EXPECT_TRUE(st->searchFieldInBody());
    EXPECT_EQ(st->results()->count(), 0);
}

TEST_F(SearchPageTest, MainPageRulesForEmptyOneAndTwoCharacters)
{
    auto st = readyMainPage();

    st->searchFor("a");
    drain("a");
    EXPECT_FALSE(st->showsHelp()) << "one character: an empty result area, not the help view";
    EXPECT_EQ(st->results()->count(), 0);

    st->searchFor("ar");
    const QList<SearchResult> expected = awaitTask(dbSearch("ar"));
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(waitFor([&] { return st->results()->results() == expected; }));

    st->searchFor("");
    EXPECT_TRUE(st->showsHelp());
    EXPECT_EQ(st->results()->count(), 0);
}

// A change keeps the results shown for the moment its answer takes, which
// then replaces them, and empties them should it take longer: the window
// neither shows an emptied area that the answer was about to fill nor an
// older text's results for long.
TEST_F(SearchPageTest, EveryChangeEmptiesTheResultsUnlessItsAnswerComesFirst)
{
    auto st = readyMainPage();
    st->searchFor("arrow");
    ASSERT_TRUE(waitFor([&] { return st->results()->count() > 0; }));
    const QList<SearchResult> arrows = awaitTask(dbSearch("arrows"));
    ASSERT_FALSE(arrows.isEmpty());
    st->searchFor("arrows");
    ASSERT_TRUE(waitFor([&] { return st->results()->results() == arrows; }));

    // An answer held up by another program's lock.
    platform::SqliteHost::instance().setBusyTimeout(std::chrono::seconds(3));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(dir.filePath(QStringLiteral("databases/icon.db"))), &other), SQLITE_OK);
    // Once the run's integrity check, begun by the first answer, has read the file.
    sqlite3_busy_timeout(other, 20000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    st->searchFor("arrow");
    EXPECT_EQ(st->results()->results(), arrows) << "kept for the moment an answer takes";
    EXPECT_TRUE(waitFor([&] { return st->results()->count() == 0; }, 1000)) << "emptied once it takes longer";
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const QList<SearchResult> expected = awaitTask(dbSearch("arrow"));
    EXPECT_TRUE(waitFor([&] { return st->results()->results() == expected; }));
    platform::SqliteHost::instance().setBusyTimeout(std::chrono::seconds(5));
}

TEST_F(SearchPageTest, LateAnswerForAnOlderTextIsDropped)
{
    auto st = readyMainPage();
    auto seen = recordResults(*st);
    const QList<SearchResult> abc = awaitTask(dbSearch("arrow"));
    ASSERT_FALSE(abc.isEmpty());
    const QList<SearchResult> ab = awaitTask(dbSearch("ar"));
    ASSERT_NE(ab, abc);

    st->searchFor("ar");
    st->searchFor("arro");
    st->searchFor("arrow");
    ASSERT_TRUE(waitFor([&] { return st->results()->results() == abc; }));
    drain("ar");
    drain("arro");
    EXPECT_EQ(st->results()->results(), abc);
    for (const QList<SearchResult> &shown : *seen)
        EXPECT_EQ(shown, abc) << "the answer for \"ar\" was shown";
}

// One search at a time: the texts typed while it runs are never searched,
// only the field's latest is, with its console lines.
TEST_F(SearchPageTest, TextsTypedWhileASearchRunsAreSkipped)
{
    auto st = readyMainPage();
    const QList<SearchResult> arrow = awaitTask(dbSearch("arrow"));
    const QList<SearchResult> ar = awaitTask(dbSearch("ar"));
    testing::internal::CaptureStdout();
    for (const char *text : {"ar", "arr", "arro", "arrow"})
        st->searchFor(text);
    const bool settled = waitFor([&] { return !st->searching(); });
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(settled);
    EXPECT_EQ(st->results()->results(), arrow);
    EXPECT_EQ(out.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"running query", QStringLiteral("ar found %1").arg(ar.size()), "running query",
                           QStringLiteral("arrow found %1").arg(arrow.size())}));
}

TEST_F(SearchPageTest, ClearingDropsTheAnswerInFlight)
{
    auto st = readyMainPage();
    st->searchFor("arrow");
    st->clearSearch();
    EXPECT_EQ(st->searchText(), "");
    drain("arrow");
    EXPECT_EQ(st->results()->count(), 0);
    EXPECT_TRUE(st->showsHelp());
}

TEST_F(SearchPageTest, PackagePageListsItsSetAndSearchesWithin)
{
    auto st = makePage(QStringLiteral("FontAwesomeIcons"));
    EXPECT_EQ(st->mode(), SearchPageState::Mode::Package);
    EXPECT_FALSE(st->showLink());
    EXPECT_TRUE(st->loading());
    const QList<SearchResult> all = awaitTask(dbListPackage("FontAwesomeIcons"));
    ASSERT_TRUE(waitFor([&] { return !st->loading(); }));
    EXPECT_EQ(st->results()->results(), all);
    EXPECT_FALSE(st->showsHelp());

    st->searchFor("a");
    drain("a", QStringLiteral("FontAwesomeIcons"));
    EXPECT_EQ(st->results()->count(), 0);

    st->searchFor("arrow");
    const QList<SearchResult> within = awaitTask(dbSearch("arrow", QStringLiteral("FontAwesomeIcons")));
    ASSERT_FALSE(within.isEmpty());
    ASSERT_TRUE(waitFor([&] { return st->results()->results() == within; }));
    for (const SearchResult &r : within)
        EXPECT_EQ(r.package, "FontAwesomeIcons");

    // Clearing, also with an answer in flight, shows the whole set again.
    st->searchFor("arrow");
    st->clearSearch();
    drain("arrow", QStringLiteral("FontAwesomeIcons"));
    EXPECT_EQ(st->results()->results(), all);
}

// The results tell every change as Qt's model tester expects of a model:
// filled by an answer and replaced by the next, their hearts told changed
// by the favourites, emptied by a text too short and by clearing; a set's
// page filled with its set, searched within and cleared back to the set.
TEST_F(SearchPageTest, TheResultsTellEachChangeAsAModelMust)
{
    auto st = readyMainPage();
    {
        ModelChecked checked(st->results());
        for (const char *text : {"ar", "arrow"}) {
            st->searchFor(text);
            const QList<SearchResult> expected = awaitTask(dbSearch(text));
            ASSERT_FALSE(expected.isEmpty());
            ASSERT_TRUE(waitFor([&] { return st->results()->results() == expected; }));
        }
        const QString key = st->results()->at(0).key();
        Favorites::instance().add(key);
        Favorites::instance().remove(key);
        st->searchFor("a");
        drain("a");
        EXPECT_EQ(st->results()->count(), 0);
        st->searchFor("arrow");
        ASSERT_TRUE(waitFor([&] { return st->results()->count() > 0; }));
        st->clearSearch();
        EXPECT_EQ(st->results()->count(), 0);
    }
    auto set = makePage(QStringLiteral("FontAwesomeIcons"));
    ModelChecked checked(set->results());
    const QList<SearchResult> all = awaitTask(dbListPackage("FontAwesomeIcons"));
    ASSERT_TRUE(waitFor([&] { return set->results()->results() == all; }));
    set->searchFor("arrow");
    const QList<SearchResult> within = awaitTask(dbSearch("arrow", QStringLiteral("FontAwesomeIcons")));
    ASSERT_TRUE(waitFor([&] { return set->results()->results() == within; }));
    set->clearSearch();
    EXPECT_EQ(set->results()->results(), all);
}

TEST_F(SearchPageTest, QueryPageSearchesItsWordAtOnce)
{
    auto st = makePage(std::nullopt, QStringLiteral("arrow"));
    EXPECT_EQ(st->mode(), SearchPageState::Mode::Query);
    EXPECT_FALSE(st->searchFieldInBody());
    EXPECT_EQ(st->searchText(), "arrow");
    EXPECT_TRUE(st->loading());
    const QList<SearchResult> expected = awaitTask(dbSearch("arrow"));
    ASSERT_TRUE(waitFor([&] { return !st->loading(); }));
    EXPECT_EQ(st->results()->results(), expected);
    // The field echoing the text it was given changes nothing.
    st->searchFor("arrow");
    EXPECT_EQ(st->results()->results(), expected);

    st->clearSearch();
    EXPECT_TRUE(st->showsHelp());
}

TEST_F(SearchPageTest, QueryPageClearedBeforeItsAnswerKeepsTheSpinner)
{
    auto st = makePage(std::nullopt, QStringLiteral("arrow"));
    st->clearSearch();
    drain("arrow");
    EXPECT_TRUE(st->loading());
    st->searchFor("x");
    drain("x");
    EXPECT_TRUE(st->loading()) << "one character is never answered";
    st->searchFor("add");
    ASSERT_TRUE(waitFor([&] { return !st->loading(); }));
}

TEST_F(SearchPageTest, ToggleFlipsAndStoresTheMode)
{
    auto st = readyMainPage();
    EXPECT_TRUE(st->isListView()) << "list by default";
    EXPECT_EQ(st->toggleGlyphKey(), "Icons.format_list_bulleted");
    st->toggleViewMode();
    EXPECT_FALSE(st->isListView());
    EXPECT_EQ(st->toggleGlyphKey(), "Icons.view_module");
    EXPECT_FALSE(Settings::isListView());

    // A page opened later reads the stored mode; an open one keeps its own.
    auto later = makePage(QStringLiteral("Icons"));
    EXPECT_FALSE(later->isListView());
    later->toggleViewMode();
    EXPECT_FALSE(st->isListView());
}

// A binding to one of the page's properties hears of its changes only.
TEST_F(SearchPageTest, EachChangeTellsThePropertiesItChanged)
{
    const QMetaObject &own = SearchPageState::staticMetaObject;
    {
        SearchPageState st;
        EXPECT_EQ(notifiedBy(&st, own, [&] { st.setTitle("Icons"); }), QStringList({"title"}));
        EXPECT_EQ(notifiedBy(&st, own, [&] { st.setTitle("Icons"); }), QStringList());
        EXPECT_EQ(notifiedBy(&st, own, [&] { st.setSetKeyValue(QStringLiteral("Icons")); }),
                  QStringList({"mode", "searchFieldName", "setKey", "showLink", "showsHelp"}));
        EXPECT_EQ(notifiedBy(&st, own, [&] { st.setSetKeyValue(QStringLiteral("Icons")); }), QStringList());
    }
    {
        SearchPageState st;
        EXPECT_EQ(notifiedBy(&st, own, [&] { st.setInitialSearchValue(QStringLiteral("add")); }),
                  QStringList({"initialSearch", "mode", "searchFieldInBody"}));
        const QStringList started = notifiedBy(&st, own, [&] { st.start(); });
        EXPECT_TRUE(started.contains("searchText")) << started.join(' ').toStdString();
        EXPECT_FALSE(started.contains("loading")) << "the word's answer is still to come";
        EXPECT_EQ(notifiedBy(&st, own, [&] { ASSERT_TRUE(waitFor([&] { return !st.loading(); })); }),
                  QStringList({"loading"}));
    }

    auto st = readyMainPage();
    const auto after = [&](auto action) { return notifiedBy(st.get(), own, action); };
    EXPECT_EQ(after([&] { st->toggleViewMode(); }), QStringList({"isListView", "toggleGlyphKey", "toggleName", "toggleToolTip"}));
    EXPECT_EQ(after([&] { st->searchFor("a"); }), QStringList({"searchText", "showsHelp"}));
    EXPECT_EQ(after([&] {
        st->searchFor("ar");
        ASSERT_TRUE(waitFor([&] { return st->results()->count() > 0; }));
    }),
              QStringList({"searchText"}))
        << "the answer changes the results only";
    EXPECT_EQ(after([&] { st->searchFor("ar"); }), QStringList()) << "the field's echo";
    EXPECT_EQ(after([&] { st->clearSearch(); }), QStringList({"searchText", "showsHelp"}));
}

TEST_F(SearchPageTest, LongPressInListModeDoesNothing)
{
    auto st = readyMainPage();
    testing::internal::CaptureStdout();
    st->chooseGridSize(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Another program holds the index longer than a search waits: once it lets
// go, the field's text is searched again and its results show.
TEST_F(SearchPageTest, ATextTypedDuringALongLockIsSearchedWhenTheLockEnds)
{
    auto st = readyMainPage();
    platform::SqliteHost::instance().setBusyTimeout(std::chrono::milliseconds(100));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(dir.filePath(QStringLiteral("databases/icon.db"))), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    st->searchFor("al");
    st->searchFor("alarm");
    // The host answers in order: once a search sent after the page's has
    // given up, the page's own has given up too.
    EXPECT_THROW(awaitTask(dbSearch("alarm")), platform::SqliteError);
    EXPECT_EQ(st->results()->count(), 0);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const QList<SearchResult> expected = awaitTask(dbSearch("alarm"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(waitFor([&] { return st->results()->results() == expected; }));
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("stayed locked by another connection"), std::string::npos) << err;
    EXPECT_EQ(err.find("Unhandled error"), std::string::npos) << err;
    platform::SqliteHost::instance().setBusyTimeout(std::chrono::seconds(5));
}

TEST_F(SearchPageTest, PhonesGiveUpTheKeyboardOnScroll)
{
    auto st = readyMainPage();
    QSignalSpy released(st.get(), &SearchPageState::searchFocusReleased);
    using OS = platform::OperatingSystem;
    const std::pair<OS, bool> cases[] = {{OS::Android, true}, {OS::IOS, true}, {OS::MacOS, false}, {OS::Linux, false}};
    for (auto [os, releases] : cases) {
        platform::setOperatingSystemOverride(os);
        released.clear();
        st->releaseSearchFocusOnPhone();
        EXPECT_EQ(released.count(), releases ? 1 : 0) << int(os);
    }
}

class UpdateCheckTest : public SearchPageTest {};

TEST_F(UpdateCheckTest, OwnVersionRaisesNoNotice)
{
    auto st = readyMainPage();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
}

TEST_F(UpdateCheckTest, AnyOtherVersionRaisesTheNotice)
{
    for (const char *version : {"1.2.0", "1.0.9"}) {
        UpdateNotice::instance().resetForTesting();
        answerUpdateCheck(HttpTestServer::response(
            200, "application/json", QByteArray(R"({"version":")") + version + R"(","url":"https://example.org/get"})"));
        testing::internal::CaptureStdout();
        auto st = makePage();
        ASSERT_TRUE(waitFor([&] { return UpdateNotice::instance().updateAvailable(); }));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string(R"({"version":")") + version), std::string::npos) << out;
        EXPECT_EQ(UpdateNotice::instance().barText(),
                  QStringLiteral("Update \u2068%1\u2069 available. Download \u2B07").arg(version));
        EXPECT_EQ(UpdateNotice::instance().updateUrl(), "https://example.org/get");
    }
}

// Whatever directional controls the server's version holds (overrides,
// embeddings, isolates left open, closes of isolates it never began, right-
// to-left letters, paragraphs), the bar's own words keep their order on its
// line, each letter left of the next, and the version's text shows as sent.
TEST(UpdateBarText, ServerTextCannotReorderTheBarsOwnWords)
{
    const QString versions[] = {
        QStringLiteral("1.2.0"),
        QStringLiteral("\u202E1.2.0"),                  // right-to-left override, never popped
        QStringLiteral("1.2\u2069\u202E0"),             // a close of no isolate, then an override
        QStringLiteral("\u2067\u05D2\u05E8\u05E1\u05D4"), // a right-to-left isolate left open, Hebrew in it
        QStringLiteral("\u202B\u05D2\u05E8\u05E1\u05D4 2"), // a right-to-left embedding
        QStringLiteral("\u05D2\u05E8\u05E1\u05D4 2"),        // Hebrew alone
        QStringLiteral("\u200F1.2.0\u202C\u202C"),      // a right-to-left mark, pops of nothing
        QStringLiteral("1.2\n\u202Ebeta"),               // an override in a second paragraph
    };
    const QString own[] = {QStringLiteral("Update"), QStringLiteral("available."), QStringLiteral("Download")};
    for (const QString &version : versions) {
        SCOPED_TRACE(version.toStdString());
        UpdateNotice::instance().resetForTesting();
        UpdateNotice::instance().announce(version, QStringLiteral("https://example.org/get"));
        const QString text = UpdateNotice::instance().barText();
        // Shown as sent: the text less the controls put around it, and less
        // the closes of nothing left out.
        QString shown = text;
        shown.remove(QChar(0x2068)).remove(QChar(0x2069));
        QString sent = version;
        sent.remove(QChar(0x2069));
        EXPECT_EQ(shown, QStringLiteral("Update ") + sent.remove(QChar(0x2068)) + QStringLiteral(" available. Download \u2B07"));

        QTextLayout layout(text.split(u'\n').join(QChar::LineSeparator));
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        const QString laidOut = layout.text();
        qreal previous = -1;
        int previousLine = -1;
        for (const QString &word : own) {
            const qsizetype at = laidOut.indexOf(word);
            ASSERT_GE(at, 0);
            const QTextLine line = layout.lineForTextPosition(int(at));
            for (qsizetype i = at; i < at + word.size(); ++i) {
                const qreal x = line.cursorToX(int(i));
                const qreal next = line.cursorToX(int(i + 1));
                EXPECT_LT(x, next) << word.toStdString() << ", letter " << (i - at);
            }
            if (line.lineNumber() == previousLine) {
                EXPECT_GT(line.cursorToX(int(at)), previous) << word.toStdString() << " after the word before it";
            }
            previous = line.cursorToX(int(at + word.size()));
            previousLine = line.lineNumber();
        }
    }
    UpdateNotice::instance().resetForTesting();
}

TEST_F(UpdateCheckTest, TheNoticeTellsEachOfItsChanges)
{
    UpdateNotice &notice = UpdateNotice::instance();
    const QMetaObject &own = UpdateNotice::staticMetaObject;
    EXPECT_EQ(notifiedBy(&notice, own, [&] { readyMainPage(); }), QStringList({"checking"}))
        << "a check of the own version";
    EXPECT_EQ(notifiedBy(&notice, own, [&] { notice.announce("1.2.0", "https://example.org/get"); }),
              QStringList({"barText", "updateAvailable"}));
    EXPECT_EQ(notifiedBy(&notice, own, [&] { notice.announce("1.2.0", "https://example.org/get"); }), QStringList());
    EXPECT_EQ(notifiedBy(&notice, own, [&] { notice.announce("1.3.0", "https://example.org/get"); }),
              QStringList({"barText"}));
}

TEST_F(UpdateCheckTest, FailedCheckRaisesNothing)
{
    answerUpdateCheck(HttpTestServer::response(404, "text/plain", "gone"));
    testing::internal::CaptureStderr();
    auto st = readyMainPage();
    EXPECT_EQ(server.requests().size(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("http failed"), std::string::npos) << err;
    EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
}

TEST_F(UpdateCheckTest, OnlyTheMainPageOfADesktopChecks)
{
    platform::setOperatingSystemOverride(platform::OperatingSystem::Android);
    auto main = readyMainPage();
    platform::setOperatingSystemOverride(std::nullopt);
    auto package = makePage(QStringLiteral("Icons"));
    auto query = makePage(std::nullopt, QStringLiteral("add"));
    ASSERT_TRUE(waitFor([&] { return !package->loading() && !query->loading(); }));
    EXPECT_FALSE(UpdateNotice::instance().checking()) << "a check begins as its page starts";
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
