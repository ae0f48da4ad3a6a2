// The settings page: the rows and what they change, the information rows
// and their links, and the other apps, stored and fetched from a server of
// the test's own.

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlApplicationEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtQuick/private/qquickitemview_p.h>
#include <gtest/gtest.h>

#include "main.h"
#include "maker.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "model_checks.h"
#include "network_image_cache.h"
#include "os_info.h"
#include "pages_test_support.h"
#include "pixel_checks.h"
#include "settings_rows.h"
#include "ui/frame/preferences.h"
#include "ui/settings/other_apps.h"
#include "ui/results/result_model.h"
#include "ui/search/search_page.h"
#include "ui/settings/preference_row.h"
#include "ui/settings/select_row.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/switch_row.h"
#include "ui/frame/unsaved_preferences.h"
#include "util/uiutil.h"
#include "url_launcher.h"
#include "util/networkutil.h"

using namespace orbelin;
using namespace orbelin::test;
using platform::OperatingSystem;
using Json = nlohmann::ordered_json;

namespace {

QByteArray appsPath(const char *letter, const char *version)
{
    return QByteArray("/otherapps/info.php?app=obn&o=") + letter + "&v=" + version;
}

QByteArray json(const QByteArray &body, int status = 200)
{
    return HttpTestServer::response(status, "application/json", body);
}

// The maker's home page and mail address as a build may name them.
const Maker namedLinks{{}, QStringLiteral("https://maker.test/home"), QStringLiteral("feedback@maker.test")};

// The pages' common set-up: the other apps asked of the test's server, the
// maker's home page and mail address named, and every URL the app opens
// recorded instead of opened.
class SettingsFixture {
protected:
    void setUpLinks(HttpTestServer &server)
    {
        setMakerForTesting(namedLinks);
        setOtherAppsOriginForTesting(server.url(""));
        platform::UrlLauncher::instance().setOpenerForTesting([this](const QUrl &url) {
            opened.append(url.toString(QUrl::FullyEncoded));
            return true;
        });
    }
    void tearDownLinks()
    {
        setMakerForTesting(std::nullopt);
        setOtherAppsOriginForTesting({});
        platform::UrlLauncher::instance().setOpenerForTesting({});
    }

    // The requests for the other apps the server has had.
    static int appRequests(const HttpTestServer &server)
    {
        int n = 0;
        for (const QByteArray &head : server.requests())
            n += head.contains("/otherapps/info.php");
        return n;
    }

    QStringList opened;
};

class SettingsPageTest : public UiFixture, public SettingsFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        setUpLinks(server);
    }
    void TearDown() override
    {
        tearDownLinks();
        UiFixture::TearDown();
    }

    static QStringList titles(const SettingsPageState &st)
    {
        QStringList out;
        for (const OtherApp &app : st.apps())
            out.append(app.title);
        return out;
    }

    // Waits until the page has asked the server (the requests so far) and
    // handled what came back, or gave up.
    void settle(const SettingsPageState &st, int requests)
    {
        ASSERT_TRUE(waitFor([&] { return !st.loadingAppsForTesting(); }, 30000));
        EXPECT_EQ(appRequests(server), requests);
    }
};

TEST_F(SettingsPageTest, StoredListAtOnceThenTheFreshOneKeptForNextTime)
{
    server.route(appsPath("m", "1.1.0"), json(R"([{"title":"A","desc":"a"},{"title":"B"}])"));
    {
        SettingsPageState st;
        st.componentComplete();
        // Before anything is waited for: the built-in entry and the version.
        EXPECT_EQ(titles(st), QStringList{ORBELIN_OTHER_APP_TITLE});
        EXPECT_EQ(st.versionText(), "1.1.0 (3)");
        ASSERT_TRUE(waitFor([&] { return st.apps().size() == 2; }));
        EXPECT_EQ(titles(st), (QStringList{"A", "B"}));
        EXPECT_EQ(Settings::otherApps(), R"([{"title":"A","desc":"a"},{"title":"B"}])");
        EXPECT_EQ(appRequests(server), 1);
    }
    // The next opening shows the stored answer before its own request ends,
    // and a failed request leaves it so.
    server.route(appsPath("m", "1.1.0"), json("{}", 500));
    SettingsPageState again;
    again.componentComplete();
    EXPECT_EQ(titles(again), (QStringList{"A", "B"}));
    settle(again, 2);
    EXPECT_EQ(titles(again), (QStringList{"A", "B"}));
    EXPECT_EQ(Settings::otherApps(), R"([{"title":"A","desc":"a"},{"title":"B"}])");
}

TEST_F(SettingsPageTest, AnAnswerAfterThePageClosedIsStoredAllTheSame)
{
    server.route(appsPath("m", "1.1.0"), json(R"([{"title":"Late"}])"));
    auto st = std::make_unique<SettingsPageState>();
    st->componentComplete();
    st.reset();
    ASSERT_TRUE(waitFor([&] { return Settings::otherApps() == R"([{"title":"Late"}])"; }));
}

// On a phone the version comes later; a page closed before it does still
// makes its request once it has come, with it, and the answer is kept.
TEST_F(SettingsPageTest, APhonesRequestGoesOutWhenThePageClosedBeforeTheVersionCame)
{
    platform::setOperatingSystemOverride(OperatingSystem::Android);
    QCoreApplication::setApplicationVersion("2.0.0");
    server.route(appsPath("a", "2.0.0"), json(R"([{"title":"Droid"}])"));
    auto st = std::make_unique<SettingsPageState>();
    st->componentComplete();
    EXPECT_EQ(st->versionText(), " ()") << "the system has not answered yet";
    st.reset();
    const bool stored = waitFor([&] { return Settings::otherApps() == R"([{"title":"Droid"}])"; });
    QCoreApplication::setApplicationVersion(QString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(appRequests(server), 1);
}

TEST_F(SettingsPageTest, AnswersOfOtherShapes)
{
    struct Case {
        QByteArray response;
        bool stored;
        QStringList shown;
    };
    const QString before = Settings::otherApps();
    const QList<Case> cases{
        {json(R"({"title":"not a list"})"), false, {ORBELIN_OTHER_APP_TITLE}},
        {json("42"), false, {ORBELIN_OTHER_APP_TITLE}},
        {json("not json"), false, {ORBELIN_OTHER_APP_TITLE}},
        {json("[]", 404), false, {ORBELIN_OTHER_APP_TITLE}},
        {json(R"([1,{"title":5},"x",{"title":"C"}])"), true, {"", "C"}},
    };
    int requests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.response.toStdString());
        Settings::setOtherApps(before);
        server.route(appsPath("m", "1.1.0"), c.response);
        SettingsPageState st;
        st.componentComplete();
        settle(st, ++requests);
        EXPECT_EQ(titles(st), c.shown);
        if (c.stored)
            EXPECT_EQ(Settings::otherApps(), R"([1,{"title":5},"x",{"title":"C"}])") << "kept as it came";
        else
            EXPECT_EQ(Settings::otherApps(), before);
    }
}

// Answers that would crash or freeze the page fail as requests: one line
// on stderr, nothing stored, the list on screen as it was.
TEST_F(SettingsPageTest, HostileAnswersFailAndChangeNothing)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray huge = "[{\"title\":\"" + QByteArray(50 * 1024 * 1024, 'x') + "\"}]";
    struct Case {
        const char *name;
        QByteArray response; // empty: the server never answers
        const char *error;
    };
    const Case cases[] = {
        {"100000 levels", json(deep), "http failed"},
        {"a 50 MB text", json(huge), "http failed"},
        {"no answer", {}, "http timed out"},
    };
    const QString before = Settings::otherApps();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A short wait only for the request never answered: on a busy
        // machine 50 MB can take longer than that to arrive.
        orbelin::detail::setRequestTimeoutForTesting(c.response.isEmpty() ? 300 : 0);
        if (c.response.isEmpty())
            server.hold(appsPath("m", "1.1.0"));
        else
            server.route(appsPath("m", "1.1.0"), c.response);
        testing::internal::CaptureStderr();
        {
            SettingsPageState st;
            st.componentComplete();
            // Answered or not, the page has given up on its request.
            ASSERT_TRUE(waitFor([&] { return !st.loadingAppsForTesting(); }, 30000));
            EXPECT_EQ(titles(st), QStringList{ORBELIN_OTHER_APP_TITLE});
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("Unhandled error: ") + c.error + "\n");
        EXPECT_EQ(Settings::otherApps(), before);
    }
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; })) << "the silent request was closed";
    orbelin::detail::setRequestTimeoutForTesting(0);
}

// A large list, or a long text, is stored as it came but shown bounded.
TEST_F(SettingsPageTest, LargeListsAndLongTextsAreShownBounded)
{
    Json many = Json::array();
    for (int i = 0; i < 20000; ++i)
        many.push_back({{"title", "App " + std::to_string(i)}, {"desc", "d"}});
    const Json longText = Json::array({{{"title", "Long"}, {"desc", std::string(1000 * 1000, 'd')}}});
    int requests = 0;
    for (const Json &answer : {many, longText}) {
        server.route(appsPath("m", "1.1.0"), json(QByteArray::fromStdString(answer.dump())));
        SettingsPageState st;
        st.componentComplete();
        settle(st, ++requests);
        ASSERT_TRUE(waitFor([&] { return Settings::otherApps().size() > 1000; }));
        EXPECT_EQ(Settings::otherApps().toStdString(), answer.dump());
        if (answer.size() > 1) {
            EXPECT_EQ(st.apps().size(), maxOtherApps);
        } else {
            ASSERT_EQ(st.apps().size(), 1);
            EXPECT_EQ(st.apps()[0].desc.size(), maxAppDescLength);
        }
        // The next opening decodes the stored text the same way.
        SettingsPageState next;
        next.loadApps();
        EXPECT_EQ(next.apps(), st.apps());
    }
}

// The app list tells its rows as Qt's model tester expects of a model: the
// stored list (or the built-in entry) at once, then the server's in its
// place, and an empty answer leaves no row.
TEST_F(SettingsPageTest, TheAppListTellsItsRowsAsAModelMust)
{
    server.route(appsPath("m", "1.1.0"), json(R"([{"title":"A","desc":"a"},{"title":"B"}])"));
    {
        SettingsPageState st;
        ModelChecked checked(st.appRows());
        st.componentComplete();
        EXPECT_EQ(st.appRows()->rowCount(), 1) << "the built-in entry";
        ASSERT_TRUE(waitFor([&] { return st.appRows()->rowCount() == 2; }));
        const QModelIndex second = st.appRows()->index(1);
        EXPECT_EQ(second.data(RowListModel::RowRole).toMap().value("appTitle").toString(), "B");
    }
    server.route(appsPath("m", "1.1.0"), json("[]"));
    SettingsPageState st;
    ModelChecked checked(st.appRows());
    st.componentComplete();
    EXPECT_EQ(st.appRows()->rowCount(), 2) << "the stored list";
    settle(st, 2);
    EXPECT_EQ(st.appRows()->rowCount(), 0);
}

TEST_F(SettingsPageTest, OtherSystemsShowTheirVersionWhenTheSystemAnswers)
{
    platform::setOperatingSystemOverride(OperatingSystem::Android);
    QCoreApplication::setApplicationVersion("2.0.0");
    qApp->setProperty("buildNumber", "7");
    server.route(appsPath("a", "2.0.0"), json(R"([{"title":"Droid"}])"));
    SettingsPageState st;
    st.componentComplete();
    EXPECT_EQ(st.versionText(), " ()") << "empty until the system's answer";
    ASSERT_TRUE(waitFor([&] { return st.versionText() == "2.0.0 (7)"; }));
    ASSERT_TRUE(waitFor([&] { return titles(st) == QStringList{"Droid"}; }));

    // Without the system's version the request is never made.
    platform::setOperatingSystemOverride(OperatingSystem::IOS);
    QCoreApplication::setApplicationVersion(QString());
    SettingsPageState ios;
    ios.componentComplete();
    ASSERT_TRUE(waitFor([&] { return !ios.loadingAppsForTesting(); }));
    EXPECT_EQ(ios.versionText(), " ()");
    EXPECT_EQ(appRequests(server), 1);
}

TEST_F(SettingsPageTest, InformationRowsOpenTheHomePageAndTheFeedbackMail)
{
    SettingsPageState st;
    st.componentComplete();
    EXPECT_EQ(st.mailAddress(), "feedback@maker.test");
    EXPECT_TRUE(st.opensHomePage());
    EXPECT_TRUE(st.opensFeedbackMail());
    EXPECT_FALSE(st.showsReindexRow());
    st.openHomePage();
    st.openFeedbackMail();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened[0], "https://maker.test/home");
    EXPECT_EQ(opened[1], QStringLiteral("mailto:feedback@maker.test?subject=Orbelin%201.1.0%20")
                             + platform::operatingSystemName());
    platform::setOperatingSystemOverride(OperatingSystem::MacOS);
    EXPECT_TRUE(st.feedbackMailLink().endsWith("?subject=Orbelin%201.1.0%20macos"));
}

// A build that names no server, home page or mail address: the page keeps
// the built-in entry, asks no server, and its two rows have no action.
TEST_F(SettingsPageTest, WithNothingConfiguredNothingIsAskedOpenedOrMailed)
{
    setMakerForTesting(Maker{});
    setOtherAppsOriginForTesting({});
    UpdateNotice::setUpdateCheckUrlForTesting({});
    EXPECT_EQ(otherAppsUrl("1.1.0"), "");
    EXPECT_EQ(UpdateNotice::updateCheckUrl(), "");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        SettingsPageState st;
        st.componentComplete();
        EXPECT_EQ(titles(st), QStringList{ORBELIN_OTHER_APP_TITLE});
        EXPECT_EQ(st.apps().value(0).image, "") << "no icon to load";
        EXPECT_EQ(st.apps().value(0).iosUrl, "");
        EXPECT_EQ(st.apps().value(0).androidUrl, "");
        EXPECT_EQ(st.mailAddress(), "");
        EXPECT_FALSE(st.opensHomePage());
        EXPECT_FALSE(st.opensFeedbackMail());
        st.openHomePage();
        st.openFeedbackMail();
        // Both complete at once, having asked nothing.
        awaitTask(st.loadAppsFromServer());
        awaitTask(checkForUpdate());
        EXPECT_EQ(titles(st), QStringList{ORBELIN_OTHER_APP_TITLE});
        EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(opened, QStringList{});
    EXPECT_EQ(server.requests(), QList<QByteArray>{});
    EXPECT_EQ(Settings::otherApps(), Settings::builtInOtherApps()) << "nothing stored";
}

TEST_F(SettingsPageTest, AppTapsOpenOnlyTheStoreOfTheSystemAndOnlyWebLinks)
{
    Settings::setOtherApps(R"([{"title":"A","ios_url":"https://s.example/ios","android_url":"https://s.example/android"},
                              {"title":"M","ios_url":"mailto:x@y.example","android_url":"file:///etc/passwd"}])");
    struct Case {
        OperatingSystem os;
        QStringList rowTaps;
    };
    for (const Case &c : {Case{OperatingSystem::Linux, {}}, Case{OperatingSystem::IOS, {"https://s.example/ios"}},
                          Case{OperatingSystem::Android, {"https://s.example/android"}}}) {
        platform::setOperatingSystemOverride(c.os);
        SCOPED_TRACE(platform::operatingSystemName().toStdString());
        SettingsPageState st;
        st.loadApps();
        opened.clear();
        st.openStorePage(0);
        st.openStorePage(1);
        st.openStorePage(7);
        // A tap hands its link to the launcher before it returns.
        EXPECT_EQ(opened, c.rowTaps);
    }
    platform::setOperatingSystemOverride(std::nullopt);
    SettingsPageState st;
    st.loadApps();
    opened.clear();
    st.openAndroidStorePage(0);
    st.openAppleStorePage(0);
    st.openAndroidStorePage(1);
    st.openAppleStorePage(1);
    EXPECT_EQ(opened, (QStringList{"https://s.example/android", "https://s.example/ios"}));
}

// Store links from the answer open only as web pages, on every system and
// from the row as from the marks.
TEST_F(SettingsPageTest, HostileStoreLinksOpenNothing)
{
    const char *hostile[] = {
        "mailto:a@b.example?attach=/home/user/.ssh/id_rsa",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "smb://evil.example/share",
        "itms-apps://apps.example/id1",
        "https://bank.example@evil.example/",
        "//evil.example/x",
        "https://evil.example/a b",
    };
    for (const char *url : hostile) {
        SCOPED_TRACE(url);
        Settings::setOtherApps(QString::fromStdString(
            Json::array({{{"title", "H"}, {"ios_url", url}, {"android_url", url}}}).dump()));
        for (const OperatingSystem os : {OperatingSystem::Linux, OperatingSystem::IOS, OperatingSystem::Android}) {
            platform::setOperatingSystemOverride(os);
            SettingsPageState st;
            st.loadApps();
            opened.clear();
            st.openStorePage(0);
            st.openAndroidStorePage(0);
            st.openAppleStorePage(0);
            EXPECT_EQ(opened, QStringList{});
        }
    }
}

class SettingsPageAppTest : public DrawerRun, public SettingsFixture {
protected:
    void SetUp() override
    {
        DrawerRun::SetUp();
        setUpLinks(server);
    }
    void TearDown() override
    {
        tearDownLinks();
        DrawerRun::TearDown();
    }
};

TEST_F(SettingsPageAppTest, RowsInTheirOrderAndTheirTaps)
{
    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findItem(page, "titleLabel")->property("text").toString(), "Settings");

    // The visible rows of the column, top to bottom, then the app rows and
    // the footer below them in the same scrolling column.
    QStringList order;
    for (QQuickItem *child : findItem(page, "settingsColumn")->childItems())
        if (child->isVisible() && !child->objectName().isEmpty())
            order.append(child->objectName());
    const QStringList rows = QStringList{"darkModeRow"} + preferenceRowNames()
        + QStringList{"informationHeader", "platformsRow", "versionRow", "developerRow", "otherAppsHeader"};
    EXPECT_EQ(order, rows);
    const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
    const auto bottom = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    QQuickItem *otherAppsHeader = findItem(page, "otherAppsHeader");
    QQuickItem *appRow = findItem(page, "appRow");
    QQuickItem *footer = findItem(page, "kestrixAppsFooter");
    ASSERT_NE(appRow, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_LE(bottom(otherAppsHeader), top(appRow));
    EXPECT_LE(bottom(appRow), top(footer));
    EXPECT_EQ(appRow->mapToScene(QPointF(appRow->width() / 2, 0)).x(),
              otherAppsHeader->mapToScene(QPointF(otherAppsHeader->width() / 2, 0)).x())
        << "the rows are centred under the header";
    EXPECT_EQ(findItem(page, "informationHeader")->property("text").toString(), "Orbelin Information");
    EXPECT_EQ(findItem(page, "otherAppsHeader")->property("text").toString(), "Other Apps by Quenterra");
    EXPECT_EQ(findItem(page, "reindexRow"), nullptr);
    EXPECT_EQ(visibleItems(page, "appRow").size(), 1) << "the built-in entry";

    QQuickItem *version = findItem(page, "versionRow");
    EXPECT_EQ(findItem(version, "subPageRowValue")->property("text").toString(), "1.1.0 (3)");
    EXPECT_FALSE(findItem(version, "chevron")->isVisible());
    EXPECT_TRUE(findItem(findItem(page, "platformsRow"), "chevron")->isVisible());
    EXPECT_EQ(findItem(findItem(page, "platformsRow"), "subPageRowValue")->property("text").toString(),
              "Mac / iOS / Android");
    EXPECT_TRUE(findItem(findItem(page, "developerRow"), "chevron")->isVisible());
    click(version);
    click(findItem(page, "platformsRow"));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(opened, QStringList{"https://maker.test/home"}) << "the version row opens nothing";

    // Dark Mode starts from the theme showing and restyles at once.
    QQuickItem *darkMode = findItem(page, "darkModeRow");
    const auto *darkModeState = darkMode->findChild<SwitchRowState *>();
    ASSERT_NE(darkModeState, nullptr);
    EXPECT_FALSE(darkModeState->enabled());
    click(findItem(darkMode, "switchRowTitle"));
    EXPECT_TRUE(appThemeSwitcher().isDark());
    EXPECT_TRUE(darkModeState->enabled());
    click(findItem(darkMode, "switch"));
    EXPECT_FALSE(appThemeSwitcher().isDark());
}

// The setting rows start from what is stored and from the theme showing,
// and offer their choices in order.
TEST_F(SettingsPageAppTest, RowsStartFromTheStoreAndTheThemeShowing)
{
    storeInt("maxSearchResults", 200);
    storeInt("gridviewIconSize", 140);
    launch(1000, 800);
    appThemeSwitcher().setBrightness(platform::Brightness::Dark);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    // A row missing from the page fails here, named, rather than crashing.
    const auto shown = [&](const QString &name) -> QString {
        QQuickItem *row = findItem(page, name);
        QQuickItem *dropDown = row ? findItem(row, "dropDown") : nullptr;
        EXPECT_NE(dropDown, nullptr) << "no drop-down row " << name.toStdString();
        return dropDown ? dropDown->property("displayText").toString() : QString();
    };
    EXPECT_EQ(shown("maxSearchResultsRow"), "200");
    EXPECT_EQ(shown("gridViewIconSizeRow"), "140");
    // Each drop-down offers its preference's options.
    for (const test::PreferenceRow &row : preferenceRows()) {
        if (row.row != SettingsRow::DropDown)
            continue;
        SCOPED_TRACE(row.name.toStdString());
        QQuickItem *shownRow = findItem(page, row.name + "Row");
        ASSERT_NE(shownRow, nullptr) << "the page shows no row for it";
        EXPECT_FALSE(orbelin::PreferenceRow::titleOf(row.name).isEmpty()) << "its row has a title";
        const auto *st = shownRow->findChild<SelectRowState *>();
        ASSERT_NE(st, nullptr);
        EXPECT_FALSE(st->options().isEmpty());
        EXPECT_EQ(st->options(), Preferences::options().value(row.name).toList());
    }
    EXPECT_TRUE(findItem(page, "darkModeRow")->findChild<SwitchRowState *>()->enabled());
    appThemeSwitcher().setBrightness(platform::Brightness::Light);
}

TEST_F(SettingsPageAppTest, WithoutAHomePageOrMailAddressTheirRowsHaveNoAction)
{
    setMakerForTesting(Maker{});
    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    for (const char *name : {"platformsRow", "developerRow"}) {
        SCOPED_TRACE(name);
        QQuickItem *row = findItem(page, name);
        EXPECT_TRUE(row->isVisible()) << "the row stays";
        EXPECT_FALSE(findItem(row, "chevron")->isVisible());
        click(row);
    }
    EXPECT_EQ(findItem(findItem(page, "platformsRow"), "subPageRowValue")->property("text").toString(),
              "Mac / iOS / Android");
    EXPECT_FALSE(findItem(findItem(page, "developerRow"), "subPageRowValue")->isVisible()) << "no address to show";
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{});
    EXPECT_EQ(visibleItems(page, "appRow").size(), 1) << "the built-in entry";
    EXPECT_FALSE(findItem(page, "appleMark")->isVisible());
    EXPECT_FALSE(findItem(page, "androidMark")->isVisible());
}

// A new grid icon size redraws the main page's grid beneath at once; a list
// there stays as it is, and the page's grid, once turned to, has the size.
TEST_F(SettingsPageAppTest, GridIconSizeRedrawsTheGridBeneathAndTheLimitWaitsForTheNextSearch)
{
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "a list beneath" : "a grid beneath");
        storeBool("isListView", list);
        storeInt("gridviewIconSize", 70);
        storeInt("maxSearchResults", 100);
        launch(1000, 800);
        type("arrow");
        ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
        const int shown = state()->results()->count();
        QQuickItem *view = item(list ? "resultList" : "resultGrid");
        ASSERT_NE(view, nullptr);
        QQuickItem *page = openFromDrawer("settingsButton");
        ASSERT_NE(page, nullptr);

        auto pick = [&](const char *row, const QString &entry) {
            QQuickItem *dropDown = findItem(findItem(page, row), "dropDown");
            click(dropDown);
            auto *popup = dropDown->property("popup").value<QObject *>();
            ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
            ASSERT_NE(item(entry), nullptr);
            click(item(entry));
            ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
        };
        EXPECT_EQ(findItem(findItem(page, "gridViewIconSizeRow"), "dropDown")->property("displayText").toString(), "70");
        pick("gridViewIconSizeRow", "dropDownItem140");
        EXPECT_EQ(Settings::gridViewIconSize(), 140);
        if (list) {
            EXPECT_EQ(item("resultList"), view) << "the list beneath stays as it was";
            EXPECT_EQ(item("resultGrid"), nullptr);
        } else {
            EXPECT_EQ(view->property("iconSize").toInt(), 140) << "the main page's grid beneath takes the size at once";
        }

        pick("maxSearchResultsRow", "dropDownItem50");
        EXPECT_EQ(Settings::maxSearchResults(), 50);
        EXPECT_EQ(state()->results()->count(), shown) << "the results on show stay as they are";

        if (list) {
            goBack();
            click(item("viewToggle"));
            ASSERT_TRUE(waitFor([&] { return item("resultGrid") != nullptr; }));
            EXPECT_EQ(item("resultGrid")->property("iconSize").toInt(), 140);
        } else {
            goBack();
        }
        // The next search asks for the new limit.
        ASSERT_GT(shown, 50);
        item("searchField")->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Backspace);
        EXPECT_TRUE(waitFor([&] { return state()->results()->count() == 50; }));
        close();
    }
}

TEST_F(SettingsPageAppTest, FetchedAppsWithTheirIconsAndStoreMarks)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    server.route("/icon.png", HttpTestServer::response(200, "image/png", png));
    const QByteArray list = R"([{"title":"Pad","desc":"Notes","image":")" + server.url("/icon.png").toUtf8()
        + R"(","ios_url":"https://s.example/ios","android_url":"https://s.example/android","kestrix":"ios"},
            {"title":"Web only","desc":"<b>plain</b>","ios_url":"","kestrix":"android"}])";
    server.route(appsPath("m", "1.1.0"), json(list));
    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return visibleItems(page, "appRow").size() == 2; }));
    QList<QQuickItem *> rows = visibleItems(page, "appRow");
    EXPECT_EQ(findItem(rows[0], "appTitle")->property("text").toString(), "Pad");
    EXPECT_EQ(findItem(rows[1], "appDesc")->property("text").toString(), "<b>plain</b>");
    EXPECT_EQ(findItem(rows[1], "appDesc")->property("textFormat").toInt(), int(Qt::PlainText)) << "shown as text";
    QQuickItem *icon = findItem(rows[0], "appIcon");
    EXPECT_EQ(icon->width(), 40);
    EXPECT_EQ(icon->height(), 40);
    ASSERT_TRUE(waitFor([&] { return icon->property("ready").toBool(); }));
    // Loaded through the engine's network access, which keeps a disk cache.
    auto *cache = qobject_cast<QNetworkDiskCache *>(engine->qmlEngine().networkAccessManager()->cache());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->cacheDirectory(), QDir(platform::networkImageCacheDirectory()).absolutePath() + "/");

    // On a desktop: both marks, Android first; the second app has neither.
    QQuickItem *android = findItem(rows[0], "androidMark");
    QQuickItem *apple = findItem(rows[0], "appleMark");
    EXPECT_TRUE(android->isVisible());
    EXPECT_TRUE(apple->isVisible());
    EXPECT_LT(android->x(), apple->x());
    EXPECT_EQ(qvariant_cast<QColor>(apple->property("glyphColor")), QColor::fromRgba(kestrixColor));
    EXPECT_NE(qvariant_cast<QColor>(android->property("glyphColor")), QColor::fromRgba(kestrixColor));
    EXPECT_FALSE(findItem(rows[1], "androidMark")->isVisible());
    EXPECT_FALSE(findItem(rows[1], "appleMark")->isVisible());
    EXPECT_TRUE(findItem(page, "footerAndroid")->isVisible());

    click(apple);
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    click(findItem(rows[0], "appTitle"));
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(opened, QStringList{"https://s.example/ios"}) << "a tap beside the marks opens nothing here";
}

// Every app row whose icon lies wholly in the scroller's view, by its
// index in the list ("App <index>").
QMap<int, QQuickItem *> rowsInView(QQuickItem *page)
{
    QQuickItem *scroller = findItem(page, "settingsScroller");
    const QRectF view = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    QMap<int, QQuickItem *> rows;
    for (QQuickItem *row : visibleItems(page, "appRow")) {
        QQuickItem *icon = findItem(row, "appIcon");
        if (!view.contains(icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()))))
            continue;
        const QString title = findItem(row, "appTitle")->property("text").toString();
        rows.insert(title.section(' ', 1).toInt(), row);
    }
    return rows;
}

// Whether every icon in view is drawn: on a shot of the window, its image's
// colour in the middle, and not at the very corner, which the rounding cuts
// away.
bool iconsInViewArePainted(QQuickWindow *window, QQuickItem *page, const QList<QRgb> &colours, QString *why)
{
    const QMap<int, QQuickItem *> rows = rowsInView(page);
    if (rows.size() < 3) {
        *why = QStringLiteral("%1 rows in view").arg(rows.size());
        return false;
    }
    const QImage shot = window->grabWindow();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QQuickItem *icon = findItem(it.value(), "appIcon");
        const QRgb want = colours[it.key() % colours.size()];
        const QPoint centre = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2)).toPoint();
        const QPoint corner = icon->mapToScene(QPointF(0.5, 0.5)).toPoint();
        if (colourDistance(shot.pixel(centre), want) > 12 || colourDistance(shot.pixel(corner), want) < 40) {
            *why = QStringLiteral("App %1: %2 in the middle, %3 at the corner, want %4")
                       .arg(it.key())
                       .arg(shot.pixel(centre), 8, 16)
                       .arg(shot.pixel(corner), 8, 16)
                       .arg(want, 8, 16);
            return false;
        }
    }
    return true;
}

// Forty apps that share three icons: every icon shows at the first visit,
// at the second (the engine holds the images by then), in rows scrolled
// into view later, and in the next run from the disk cache alone.
TEST_F(SettingsPageAppTest, EveryIconShowsOnEveryVisit)
{
    const QList<QRgb> colours{0xFFE53935, 0xFF43A047, 0xFF1E88E5};
    const QByteArray names[] = {"/red.png", "/green.png", "/blue.png"};
    for (int i = 0; i < 3; ++i)
        server.route(names[i], HttpTestServer::response(200, "image/png", iconPng(colours[i]),
                                                        "Cache-Control: max-age=86400\r\n"));
    Json apps = Json::array();
    for (int i = 0; i < 40; ++i)
        apps.push_back({{"title", "App " + std::to_string(i)},
                        {"desc", "About app " + std::to_string(i)},
                        {"image", server.url(names[i % 3]).toStdString()}});
    server.route(appsPath("m", "1.1.0"), json(QByteArray::fromStdString(apps.dump())));
    QString why;
    const auto painted = [&](QQuickItem *page) {
        return waitFor([&] { return iconsInViewArePainted(window, page, colours, &why); });
    };

    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return rowsInView(page).contains(0) && rowsInView(page).size() > 3; }));
    EXPECT_TRUE(painted(page)) << "first visit: " << why.toStdString();

    goBack();
    page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(painted(page)) << "second visit: " << why.toStdString();
    EXPECT_TRUE(waitFor([&] {
        for (QQuickItem *row : visibleItems(page, "appRow"))
            if (!findItem(row, "appIcon")->property("ready").toBool())
                return false;
        return true;
    })) << "every row built holds its image";

    qobject_cast<QQuickItemView *>(findItem(page, "settingsScroller"))->positionViewAtEnd();
    ASSERT_TRUE(waitFor([&] { return rowsInView(page).contains(39); }));
    EXPECT_TRUE(painted(page)) << "scrolled to the end: " << why.toStdString();

    // The next run, with the images gone from the server: the disk cache
    // has them.
    close();
    for (const QByteArray &name : names)
        server.route(name, HttpTestServer::response(404, "text/plain", "gone"));
    launch(1000, 800);
    page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(painted(page)) << "next run: " << why.toStdString();
}

// Every app row in the tree, shown or not.
int appRowsBuilt(QQuickItem *root)
{
    int n = root->objectName() == QLatin1String("appRow");
    for (QQuickItem *child : root->childItems())
        n += appRowsBuilt(child);
    return n;
}

TEST_F(SettingsPageAppTest, AppRowsAreBuiltAsTheyScrollIntoView)
{
    Json apps = Json::array();
    for (int i = 0; i < 20000; ++i)
        apps.push_back({{"title", "App " + std::to_string(i)}, {"desc", "About app " + std::to_string(i)}});
    server.route(appsPath("m", "1.1.0"), json(QByteArray::fromStdString(apps.dump())));
    launch(1000, 800);
    QQuickItem *page = openFromDrawer("settingsButton");
    ASSERT_NE(page, nullptr);
    auto *st = page->findChild<SettingsPageState *>();
    ASSERT_TRUE(waitFor([&] { return st->apps().size() == maxOtherApps; }));
    ASSERT_TRUE(waitForFrame(window)); // the rows in view, made
    const int built = appRowsBuilt(page);
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 40) << "only the rows in view and near it";

    // Scrolled to the end: the last rows and the footer are there.
    auto *scroller = qobject_cast<QQuickItemView *>(findItem(page, "settingsScroller"));
    ASSERT_NE(scroller, nullptr);
    scroller->positionViewAtEnd();
    const QString last = QStringLiteral("App %1").arg(maxOtherApps - 1);
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem *title : visibleItems(page, "appTitle"))
            if (title->property("text").toString() == last)
                return true;
        return false;
    }));
    EXPECT_LT(appRowsBuilt(page), 40);
    EXPECT_TRUE(findItem(page, "kestrixAppsFooter")->isVisible());
}

// Preferences that cannot be saved are told once a run: the first write
// that fails shows why in the snack bar of the page the user is on (the
// shell's own under the settings page, which has none); the failures after
// it say nothing more. The store keeps trying, and the change reaches the
// file once it can.
class UnsavedPreferencesTest : public DrawerRun {
protected:
    void expectToldOnceIn(SnackBarHost *frame, const std::function<void()> &change)
    {
        ASSERT_NE(frame, nullptr);
        platform::PreferenceStore *store = awaitTask(platform::PreferenceStore::getInstance());
        QFile::remove(prefsPath);
        ASSERT_TRUE(QDir().mkpath(prefsPath)) << "a folder in the file's place";
        QSignalSpy failed(store, &platform::PreferenceStore::writeFailed);
        ::testing::internal::CaptureStderr();
        bool capturing = true;
        // Whatever fails below, the file can be written again at the end.
        const auto restore = qScopeGuard([&] {
            if (capturing)
                ::testing::internal::GetCapturedStderr();
            QDir(prefsPath).removeRecursively();
            store->flush();
        });
        change();
        ASSERT_TRUE(waitFor([&] { return frame->shown(); }));
        EXPECT_EQ(failed.count(), 1);
        const QString told = QStringLiteral("The preferences cannot be saved: ") + prefsPath + QStringLiteral(" is a folder");
        EXPECT_EQ(frame->text(), told);
        ASSERT_TRUE(waitFor([&] {
            const QList<QQuickItem *> texts = visibleItems(root(), "snackBarText");
            return std::any_of(texts.begin(), texts.end(),
                               [&](QQuickItem *t) { return t->property("text").toString() == told; });
        })) << "on screen";
        const int messages = frame->shownCountForTesting();
        frame->hide();

        change();
        ASSERT_TRUE(waitFor([&] { return failed.count() >= 2; }, 15000)) << "the store tries again";
        EXPECT_EQ(frame->shownCountForTesting(), messages) << "told once";
        EXPECT_FALSE(frame->shown());
        const std::string err = ::testing::internal::GetCapturedStderr();
        capturing = false;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        ASSERT_TRUE(QDir(prefsPath).removeRecursively());
        store->flush();
        EXPECT_EQ(store->unsavedKeys(), QStringList()) << "written once it can be";
    }
};

TEST_F(UnsavedPreferencesTest, ToldOnceOnTheMainPage)
{
    launch(1000, 800);
    expectToldOnceIn(qvariant_cast<SnackBarHost *>(page()->property("snackBarHost")),
                     [&] { click(item("viewToggle")); });
    EXPECT_TRUE(Settings::isListView()) << "toggled twice";
}

TEST_F(UnsavedPreferencesTest, ToldInTheSheetThatHasTheKeyboard)
{
    launch(1000, 800);
    type(QStringLiteral("alarm"));
    // The rows of the last answer, laid out and drawn: a row of an earlier
    // answer may go under the click.
    ASSERT_TRUE(waitFor([&] {
        return !state()->loading() && state()->searchText() == QStringLiteral("alarm")
            && state()->results()->rowCount() == 41 && topmostItem(root(), "memberLabel") != nullptr;
    }));
    ASSERT_TRUE(waitForFrame(window));
    click(topmostItem(root(), "memberLabel"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *sheet = item("searchBottomSheet");
        return sheet && sheet->property("openness").toDouble() == 1;
    })) << "the sheet's slide-in";
    QQuickItem *heart = findItem(item("sheetFrame"), "favoriteButton");
    ASSERT_NE(heart, nullptr);
    expectToldOnceIn(findPageFrame(item("sheetFrame")),
                     [&] { click(heart); });
    EXPECT_EQ(Favorites::instance().getList(), QStringList{QString()}) << "added and taken away again";
}

TEST_F(UnsavedPreferencesTest, ToldInTheShellsFrameOnTheSettingsPage)
{
    launch(1000, 800);
    QQuickItem *settings = openFromDrawer("settingsButton");
    ASSERT_NE(settings, nullptr);
    QQuickItem *darkMode = findItem(findItem(settings, "darkModeRow"), "switch");
    expectToldOnceIn(qvariant_cast<SnackBarHost *>(shell()->property("snackBarHost")), [&] { click(darkMode); });
    EXPECT_FALSE(appThemeSwitcher().isDark()) << "switched twice";
}

} // namespace
