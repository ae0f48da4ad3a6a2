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
#include "model/settings.h"
#include "network_image_cache.h"
#include "os_info.h"
#include "ui/other_apps.h"
#include "ui_test_support.h"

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
    EXPECT_TRUE(isWebUrl(builtIn[0].image));
    for (const char *stored : {"", "not json", "[{\"title\":", "{\"title\":\"T\"}", "7"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(decodeStoredOtherApps(stored), builtIn);
    }
    EXPECT_TRUE(decodeStoredOtherApps("[]").isEmpty()) << "an empty list is a list";
    EXPECT_EQ(decodeStoredOtherApps(R"([3, {"title":"Ok"}])"), QList<OtherApp>{titled("Ok")});
}

TEST_F(OtherAppsTest, RequestCarriesTheSystemLetterAndTheVersion)
{
    struct Case {
        OperatingSystem os;
        const char *letter;
    };
    for (const Case &c : {Case{OperatingSystem::Linux, "m"}, Case{OperatingSystem::MacOS, "m"},
                          Case{OperatingSystem::Android, "a"}, Case{OperatingSystem::IOS, "i"}}) {
        platform::setOperatingSystemOverride(c.os);
        EXPECT_EQ(otherAppsSystemLetter(), c.letter);
        EXPECT_EQ(otherAppsUrl("1.1.0"), QStringLiteral("https://" ORBELIN_SERVER_HOST
                                                        "/otherapps/info.php?app=obn&o=%1&v=1.1.0")
                                             .arg(c.letter));
    }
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

TEST_F(OtherAppsTest, OnlyWebLinksAndWebImagesAreTaken)
{
    for (const char *url : {"https://apps.example/x", "http://apps.example/x"})
        EXPECT_TRUE(isWebUrl(url)) << url;
    for (const char *url : {"", "mailto:a@b.example", "file:///etc/passwd", "qrc:/Orbelin/Main.qml",
                            "javascript:alert(1)", "https://", "apps.example/x", "ftp://apps.example/x"})
        EXPECT_FALSE(isWebUrl(url)) << url;
    OtherApp app;
    app.image = "file:///etc/passwd";
    EXPECT_EQ(appRowValues(app).value("iconUrl").toString(), "") << "a local file is no icon to show";
    app.image = "https://apps.example/i.png";
    EXPECT_EQ(appRowValues(app).value("iconUrl").toString(), app.image);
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

} // namespace
