// The maker's other apps: the shapes a stored text or an answer may take,
// what each row shows and opens on which system, and the image cache that
// the rows' icons load through.

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "http_test_server.h"
#include "maker.h"
#include "model/settings.h"
#include "network_image_cache.h"
#include "os_info.h"
#include "pixel_checks.h"
#include "qml_snippet.h"
#include "ui/settings/other_apps.h"
#include "ui_test_support.h"
#include "util/networkutil.h"

using namespace orbelin;
using namespace orbelin::test;
using platform::OperatingSystem;
using Json = nlohmann::ordered_json;

namespace {

class OtherAppsTest : public UiFixture {};

OtherApp titled(const QString &title)
{
    OtherApp app;
    app.title = title;
    return app;
}

TEST_F(OtherAppsTest, EntriesOfEveryShape)
{
    struct Case {
        const char *json;
        QList<OtherApp> apps;
    };
    const OtherApp full{"T", "D", "https://h/i.png", "https://h/ios", "https://h/android", "ios android"};
    const QList<Case> cases{
        {R"([{"title":"T","desc":"D","image":"https://h/i.png","ios_url":"https://h/ios",
             "android_url":"https://h/android","kestrix":"ios android","extra":1}])", {full}},
        {"[]", {}},
        // Values that are no list give no entries.
        {R"({"title":"T"})", {}},
        {"42", {}},
        {"null", {}},
        // Entries that are no objects are left out; the rest keep their order.
        {R"([1, "x", null, [], {"title":"A"}, true, {"title":"B"}])", {titled("A"), titled("B")}},
        // Values that are no text show as empty.
        {R"([{"title":5,"desc":null,"image":{},"ios_url":[],"android_url":false,"kestrix":1.5}])", {OtherApp{}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(otherAppsOf(Json::parse(c.json)), c.apps);
    }
}

TEST_F(OtherAppsTest, StoredTextThatCannotBeShownFallsBackToTheBuiltInList)
{
    const QList<OtherApp> builtIn = decodeStoredOtherApps(Settings::builtInOtherApps());
    ASSERT_EQ(builtIn.size(), 1);
    EXPECT_EQ(builtIn[0].title, ORBELIN_OTHER_APP_TITLE);
    for (const char *stored : {"", "not json", "[{\"title\":", "{\"title\":\"T\"}", "7"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(decodeStoredOtherApps(stored), builtIn);
    }
    EXPECT_TRUE(decodeStoredOtherApps("[]").isEmpty()) << "an empty list is a list";
    EXPECT_EQ(decodeStoredOtherApps(R"([3, {"title":"Ok"}])"), QList<OtherApp>{titled("Ok")});
}

// The built-in entry's icon lies on the maker's server; with no server
// configured it has none, so showing the entry loads nothing.
TEST_F(OtherAppsTest, TheBuiltInIconIsOnTheMakersServerIfThereIsOne)
{
    setMakerForTesting(Maker{"apps.maker.test", {}, {}});
    const QList<OtherApp> withServer = decodeStoredOtherApps(Settings::builtInOtherApps());
    ASSERT_EQ(withServer.size(), 1);
    EXPECT_EQ(withServer[0].image, "https://apps.maker.test/otherapps/images/" ORBELIN_OTHER_APP_IMAGE);
    EXPECT_TRUE(isWebUrl(withServer[0].image));
    setMakerForTesting(Maker{});
    const QList<OtherApp> without = decodeStoredOtherApps(Settings::builtInOtherApps());
    ASSERT_EQ(without.size(), 1);
    EXPECT_EQ(without[0].title, ORBELIN_OTHER_APP_TITLE);
    EXPECT_EQ(without[0].image, "");
    EXPECT_EQ(appRowValues(without[0]).value("iconUrl").toString(), "");
    setMakerForTesting(std::nullopt);
}

TEST_F(OtherAppsTest, RequestCarriesTheSystemLetterAndTheVersion)
{
    setMakerForTesting(Maker{"apps.maker.test", {}, {}});
    struct Case {
        OperatingSystem os;
        const char *letter;
    };
    for (const Case &c : {Case{OperatingSystem::Linux, "m"}, Case{OperatingSystem::MacOS, "m"},
                          Case{OperatingSystem::Android, "a"}, Case{OperatingSystem::IOS, "i"}}) {
        platform::setOperatingSystemOverride(c.os);
        EXPECT_EQ(otherAppsSystemLetter(), c.letter);
        EXPECT_EQ(otherAppsUrl("1.1.0"),
                  QStringLiteral("https://apps.maker.test/otherapps/info.php?app=obn&o=%1&v=1.1.0").arg(c.letter));
    }
    // No server configured: no address to ask.
    setMakerForTesting(Maker{});
    EXPECT_EQ(otherAppsUrl("1.1.0"), "");
    setMakerForTesting(std::nullopt);
}

TEST_F(OtherAppsTest, StoreMarksAndRowTapsBySystem)
{
    const OtherApp both{"", "", "", "https://s/ios", "https://s/android", ""};
    const OtherApp iosOnly{"", "", "", "https://s/ios", "", ""};
    const OtherApp androidOnly{"", "", "", "", "https://s/android", ""};
    const OtherApp none{};
    struct Case {
        OperatingSystem os;
        const OtherApp &app;
        bool android;
        bool apple;
        const char *tap;
    };
    const QList<Case> cases{
        {OperatingSystem::Linux, both, true, true, ""},
        {OperatingSystem::MacOS, both, true, true, ""},
        {OperatingSystem::Linux, iosOnly, false, true, ""},
        {OperatingSystem::Linux, androidOnly, true, false, ""},
        {OperatingSystem::Linux, none, false, false, ""},
        {OperatingSystem::Android, both, true, true, "https://s/android"},
        {OperatingSystem::Android, iosOnly, false, true, ""},
        {OperatingSystem::IOS, both, false, true, "https://s/ios"},
        {OperatingSystem::IOS, androidOnly, false, false, ""},
    };
    for (const Case &c : cases) {
        platform::setOperatingSystemOverride(c.os);
        SCOPED_TRACE(platform::operatingSystemName().toStdString() + " " + c.app.iosUrl.toStdString() + " "
                     + c.app.androidUrl.toStdString());
        EXPECT_EQ(showsAndroidMark(c.app), c.android);
        EXPECT_EQ(showsAppleMark(c.app), c.apple);
        EXPECT_EQ(rowTapUrl(c.app), c.tap);
        const QVariantMap row = appRowValues(c.app);
        EXPECT_EQ(row.value("showsAndroidMark").toBool(), c.android);
        EXPECT_EQ(row.value("showsAppleMark").toBool(), c.apple);
        EXPECT_EQ(footerShowsAndroid(), c.os != OperatingSystem::IOS);
    }
}

TEST_F(OtherAppsTest, MarksAreColouredBySystemsNamedCaseSensitively)
{
    struct Case {
        const char *kestrix;
        bool android;
        bool ios;
    };
    for (const Case &c : {Case{"", false, false}, Case{"ios", false, true}, Case{"android,ios", true, true},
                          Case{"IOS Android", false, false}, Case{"android", true, false}}) {
        SCOPED_TRACE(c.kestrix);
        OtherApp app;
        app.kestrix = c.kestrix;
        EXPECT_EQ(androidMarkIsKestrix(app), c.android);
        EXPECT_EQ(appleMarkIsKestrix(app), c.ios);
    }
    EXPECT_EQ(storeMarkColor(true, false), QColor::fromRgba(0xFF41D0FD));
    EXPECT_EQ(storeMarkColor(true, true), QColor::fromRgba(0xFF41D0FD));
    EXPECT_EQ(storeMarkColor(false, false), QColor::fromRgba(0xDD000000));
    EXPECT_EQ(storeMarkColor(false, true), QColor::fromRgba(0xFFFFFFFF));
}

// Addresses a hostile or broken answer may hold, for links and images.
const QStringList hostileUrls{
    "",
    "mailto:a@b.example",
    "mailto:a@b.example?attach=/home/user/.ssh/id_rsa",
    "file:///etc/passwd",
    "qrc:/Orbelin/Main.qml",
    "javascript:alert(1)",
    "data:image/png;base64,iVBORw0KGgo=",
    "ftp://apps.example/x",
    "smb://apps.example/share",
    "itms-apps://apps.example/id1",
    "market://details?id=x",
    "https://",
    "https:///path",
    "apps.example/x",
    "//apps.example/x",
    "https://bank.example@evil.example/",
    "https://user:secret@apps.example/",
    "https://apps.example/a b",
    "https://apps.example/\nSet-Cookie:x",
    "https://apps.example/" + QString(maxAppUrlLength, 'x'),
};

TEST_F(OtherAppsTest, OnlyWebLinksAndWebImagesAreTaken)
{
    for (const char *url : {"https://apps.example/x", "http://apps.example/x", "HTTPS://Apps.Example/x?y=1#z"})
        EXPECT_TRUE(isWebUrl(url)) << url;
    const QString longest = "https://apps.example/" + QString(maxAppUrlLength - 21, 'x');
    EXPECT_TRUE(isWebUrl(longest));
    for (const QString &url : hostileUrls)
        EXPECT_FALSE(isWebUrl(url)) << url.left(80).toStdString();

    for (const QString &url : hostileUrls) {
        SCOPED_TRACE(url.left(80).toStdString());
        OtherApp app;
        app.image = url;
        EXPECT_EQ(appRowValues(app).value("iconUrl").toString(), "") << "no icon to show";
    }
    OtherApp app;
    app.image = "https://apps.example/i.png";
    EXPECT_EQ(appRowValues(app).value("iconUrl").toString(), app.image);
}

// However large the answer, what is taken of it is bounded: so many
// entries, texts a row can show, links no longer than real ones.
TEST_F(OtherAppsTest, WhatIsTakenOfAnAnswerIsBounded)
{
    Json many = Json::array();
    for (int i = 0; i < 20000; ++i)
        many.push_back({{"title", "App " + std::to_string(i)}});
    const QList<OtherApp> apps = otherAppsOf(many);
    ASSERT_EQ(apps.size(), maxOtherApps);
    EXPECT_EQ(apps.first().title, "App 0");
    EXPECT_EQ(apps.last().title, QStringLiteral("App %1").arg(maxOtherApps - 1));
    // Entries that are no objects do not count.
    Json mixed = Json::array({1, 2, 3});
    for (int i = 0; i < 200; ++i)
        mixed.push_back(Json::object());
    EXPECT_EQ(otherAppsOf(mixed).size(), maxOtherApps);

    const std::string megabyte(1000 * 1000, 'd');
    const std::string longUrl = "https://apps.example/" + std::string(maxAppUrlLength, 'x');
    const Json big = Json::array({{{"title", std::string(5000, 't')},
                                   {"desc", megabyte},
                                   {"image", longUrl},
                                   {"ios_url", longUrl},
                                   {"android_url", "https://apps.example/android"},
                                   {"kestrix", std::string(1000, 'k') + "ios"}}});
    const OtherApp cut = otherAppsOf(big).value(0);
    EXPECT_EQ(cut.title, QString(maxAppTitleLength - 1, 't') + QChar(0x2026));
    EXPECT_EQ(cut.desc, QString(maxAppDescLength - 1, 'd') + QChar(0x2026));
    EXPECT_EQ(cut.image, "") << "a cut link leads nowhere";
    EXPECT_EQ(cut.iosUrl, "");
    EXPECT_EQ(cut.androidUrl, "https://apps.example/android");
    EXPECT_EQ(cut.kestrix.size(), maxAppKestrixLength);
    // Texts that fit stay whole; a cut never splits a character.
    const std::string fits(maxAppTitleLength, 'f');
    EXPECT_EQ(otherAppsOf(Json::array({{{"title", fits}}})).value(0).title, QString::fromStdString(fits));
    const QString emoji = QStringLiteral("\U0001F600");
    std::string faces;
    for (int i = 0; i < maxAppTitleLength; ++i)
        faces += emoji.toStdString();
    for (const std::string &lead : {std::string(), std::string("a")}) {
        const QString title = otherAppsOf(Json::array({{{"title", lead + faces}}})).value(0).title;
        EXPECT_EQ(title, QString::fromStdString(lead) + emoji.repeated(49) + QChar(0x2026));
    }
}

TEST_F(OtherAppsTest, AStoredTextTooLargeOrTooDeepGivesTheBuiltInList)
{
    const QList<OtherApp> builtIn = decodeStoredOtherApps(Settings::builtInOtherApps());
    const QString deep = QString(100000, '[') + QString(100000, ']');
    const QString large = R"([{"title":")" + QString(7 * 1024 * 1024, 'x') + R"("}])";
    EXPECT_EQ(decodeStoredOtherApps(deep), builtIn);
    EXPECT_EQ(decodeStoredOtherApps(large), builtIn);
    // The largest answer taken, written out again, still reads back.
    std::string controls(maxAnswerBytes - 4, '\x01');
    const QString stored = QString::fromStdString(Json::array({{{"title", controls}}}).dump());
    ASSERT_GT(stored.size(), 5 * maxAnswerBytes);
    EXPECT_EQ(decodeStoredOtherApps(stored).value(0).title.size(), maxAppTitleLength);
}

TEST_F(OtherAppsTest, ImagesLoadThroughTheDiskCache)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    // A 1×1 PNG that may be kept for a day.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    server.route("/otherapps/images/a.png",
                 HttpTestServer::response(200, "image/png", png, "Cache-Control: max-age=86400\r\n"));

    platform::DiskCacheNetworkFactory factory(cacheDir.path());
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { source: \"" + server.url("/otherapps/images/a.png").toUtf8() + "\" }",
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    ASSERT_TRUE(waitFor([&] { return image->property("status").toInt() != 2; })); // no longer Loading
    EXPECT_EQ(image->property("status").toInt(), 1) << "Ready";
    QDirIterator files(cacheDir.path(), QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext()) << "the answer is kept on disk";

    // The default directory lies in the application's cache location.
    EXPECT_TRUE(platform::networkImageCacheDirectory().endsWith("/images"));
}

// A network image of an address the engine already holds (another row
// showed it a moment ago) shows it too, in its rounded corners, as does
// the first; until then, and for an address that cannot be had, the faint
// square holds the place.
TEST_F(OtherAppsTest, AnImageTheEngineAlreadyHoldsShowsAtOnce)
{
    server.route("/otherapps/images/red.png", HttpTestServer::response(200, "image/png", iconPng(0xFFE53935)));
    const QByteArray url = server.url("/otherapps/images/red.png").toUtf8();
    QmlSnippet qml(R"(
        import QtQuick
        import Orbelin
        Window {
            width: 200; height: 60; color: "white"
            NetworkImage { objectName: "first"; x: 10; y: 10; width: 40; height: 40; source: ")" + url + R"(" }
            Loader {
                objectName: "later"; x: 60; y: 10; active: false
                sourceComponent: NetworkImage { objectName: "second"; width: 40; height: 40; source: ")" + url + R"(" }
            }
            NetworkImage {
                objectName: "missing"; x: 110; y: 10; width: 40; height: 40
                placeholderColor: "#1F000000"
                source: ")" + server.url("/otherapps/images/none.png").toUtf8() + R"("
            }
        }
    )");
    QQuickItem *first = qml.item("first");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([&] { return first->property("ready").toBool(); }));
    qml.item("later")->setProperty("active", true);
    QQuickItem *second = qml.item("second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(waitFor([&] { return second->property("ready").toBool(); })) << "the second never showed it";
    // Drawn: red in the middle of both, the window's white at their corners;
    // the missing one a faint grey square.
    const auto shows = [&](int x, QRgb want) {
        const QImage shot = qml.window()->grabWindow();
        return colourDistance(shot.pixel(x + 20, 30), want) <= 12 && colourDistance(shot.pixel(x, 10), 0xFFFFFFFF) <= 12;
    };
    EXPECT_TRUE(waitFor([&] { return shows(10, 0xFFE53935); }));
    EXPECT_TRUE(waitFor([&] { return shows(60, 0xFFE53935); }));
    EXPECT_TRUE(waitFor([&] { return qml.item("missing")->property("status").toInt() == 3; })) << "Error";
    EXPECT_FALSE(qml.item("missing")->property("ready").toBool());
    EXPECT_TRUE(shows(110, 0xFFE0E0E0)) << std::hex << qml.window()->grabWindow().pixel(130, 30);
}

// An icon the server never finishes sending, or one larger than any icon,
// fails to load instead of holding a connection or memory.
TEST_F(OtherAppsTest, ImageRequestsAreBounded)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    server.hold("/otherapps/images/silent.png");
    server.route("/otherapps/images/huge.png",
                 HttpTestServer::response(200, "image/png", QByteArray(platform::maxNetworkImageBytes + 1, 'x')));
    server.route("/otherapps/images/endless.png",
                 "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"
                     + QByteArray(platform::maxNetworkImageBytes + 1, 'x'));
    platform::DiskCacheNetworkFactory factory(cacheDir.path(), 300);
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    // The image view tells why a load failed as a warning.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { warnings.append(message); });
    for (const char *path : {"/otherapps/images/silent.png", "/otherapps/images/huge.png",
                             "/otherapps/images/endless.png"}) {
        SCOPED_TRACE(path);
        warnings.clear();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { source: \"" + server.url(path).toUtf8() + "\" }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        ASSERT_TRUE(image) << component.errorString().toStdString();
        EXPECT_TRUE(waitFor([&] { return image->property("status").toInt() == 3; }, 10000)) << "Error";
        EXPECT_TRUE(warnings.join('\n').contains("Operation canceled")) << "cut off, not read whole: "
                                                                         << warnings.join('\n').toStdString();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
}

// An icon from a server that takes the connection and never begins the
// TLS handshake fails at the timeout, and its connection closes with it.
TEST_F(OtherAppsTest, AnImageWhoseTlsHandshakeHangsClosesItsConnection)
{
    SilentListener listener;
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    platform::DiskCacheNetworkFactory factory(cacheDir.path(), 300);
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nImage { source: \"https://127.0.0.1:%1/i.png\" }")
                          .arg(listener.port())
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    ASSERT_TRUE(waitFor([&] { return listener.connected(); }, 5000)) << "no connection made";
    EXPECT_TRUE(waitFor([&] { return image->property("status").toInt() == 3; }, 5000)) << "Error";
    EXPECT_TRUE(waitFor([&] { return listener.allClosed(); }, 5000)) << "the connection stayed open";
}

} // namespace
