#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <memory>
#include <algorithm>
#include <climits>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "async_helpers.h"
#include "maker.h"
#include "model/settings.h"
#include "preference_store.h"
#include "ui/frame/preferences.h"
#include "ui/frame/unsaved_preferences.h"
#include "ui/settings/select_row.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/switch_row.h"

using orbelin::Preferences;
using orbelin::Settings;
using orbelin::platform::PreferenceStore;
using orbelin::test::awaitTask;

namespace {

static_assert(!Settings::isDebugMode);

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("preferences.ini"));
        nextRun();
    }

    // Loads the preferences from the file again, as the next run would.
    void nextRun()
    {
        PreferenceStore::setFilePathForTesting(path);
        awaitTask(Settings::loadSettings());
        ASSERT_NE(Settings::sharedPref(), nullptr);
    }

    // A file of its own each time: QSettings takes a file it read before
    // for unchanged when its size and time stamp are, as they are for
    // writes of equal length within one tick of the file clock.
    void writeFile(const QByteArray &bytes)
    {
        path = dir.filePath(QStringLiteral("preferences-%1.ini").arg(++m_files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        nextRun();
    }

    QTemporaryDir dir;
    QString path;
    int m_files = 0;
};

// Runs first in its own process: before loading, accessors fail loudly
// instead of reading nothing.
TEST(SettingsBeforeLoad, AccessorsFail)
{
    if (Settings::sharedPref())
        GTEST_SKIP() << "the preferences were loaded by an earlier test in this process";
    EXPECT_THROW(Settings::isListView(), std::logic_error);
    EXPECT_THROW(Settings::setGridViewIconSize(50), std::logic_error);
    EXPECT_THROW(Settings::getFavorites(), std::logic_error);
    EXPECT_THROW(Preferences::instance(), std::logic_error);
}

// What QML binds to follows from the table: each row a writable property of
// its own type with a signal of its own; besides them only the drop-downs'
// options.
TEST(PreferencesTable, EachRowIsAWritablePropertyWithItsOwnSignal)
{
    struct Row {
        QByteArray name;
        QMetaType type;
    };
    QList<Row> rows;
#define ORBELIN_TEST_ROW(type, name, ...) rows.append({#name, QMetaType::fromType<type>()});
    ORBELIN_PREFERENCES(ORBELIN_TEST_ROW)
#undef ORBELIN_TEST_ROW
    QList<QByteArray> expected;
    for (const Row &row : rows)
        expected << row.name;

    const QMetaObject &meta = Preferences::staticMetaObject;
    QList<QByteArray> properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties << meta.property(i).name();
    EXPECT_EQ(properties, expected);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.constData());
        const QMetaProperty property = meta.property(meta.indexOfProperty(row.name));
        EXPECT_EQ(property.metaType(), row.type);
        EXPECT_TRUE(property.isWritable());
        EXPECT_EQ(property.notifySignal().name(), row.name + "Changed");
    }
}

// Each drop-down's options reach QML under its preference's name, each
// labelled by its digits; a preference without a drop-down has none there.
TEST(PreferencesTable, EachDropDownOffersItsOptionsUnderItsName)
{
    const QVariantMap options = Preferences::options();
    QStringList dropDowns;
    const auto check = [&](const char *name, orbelin::SettingsRow row, const auto &values) {
        SCOPED_TRACE(name);
        if (row != orbelin::SettingsRow::DropDown) {
            EXPECT_FALSE(options.contains(name));
            return;
        }
        dropDowns << name;
        const QVariantList offered = options.value(name).toList();
        ASSERT_EQ(offered.size(), values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariantMap option = offered[i].toMap();
            EXPECT_EQ(option.value("label").toString(), QString::number(values[i]));
            EXPECT_EQ(option.value("value").toInt(), values[i]);
        }
    };
#define ORBELIN_TEST_ROW(type, name, Name, key, byDefault, lowest, highest, row, options) \
    check(#name, orbelin::SettingsRow::row, Settings::name##Options);
    ORBELIN_PREFERENCES(ORBELIN_TEST_ROW)
#undef ORBELIN_TEST_ROW
    dropDowns.sort(); // as a map's keys are
    EXPECT_EQ(options.keys(), dropDowns) << "no options but the drop-downs'";
}

// Each change signal of the preferences' and the settings page's types
// belongs to one property, so that a binding is evaluated again only when
// what it reads has changed.
TEST(PreferencesTable, EachChangeSignalNamesItsProperty)
{
    for (const QMetaObject *meta :
         {&Preferences::staticMetaObject, &orbelin::UnsavedPreferencesNotice::staticMetaObject,
          &orbelin::SettingsPageState::staticMetaObject, &orbelin::SelectRowState::staticMetaObject,
          &orbelin::SwitchRowState::staticMetaObject}) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal()) {
                EXPECT_EQ(property.notifySignal().name(), QByteArray(property.name()) + "Changed")
                    << meta->className() << "::" << property.name();
            }
        }
    }
}

TEST_F(SettingsTest, FirstRunGivesTheDefaults)
{
    EXPECT_TRUE(Settings::isListView());
    EXPECT_EQ(Settings::gridViewIconSize(), 70);
    EXPECT_EQ(Settings::maxSearchResults(), 100);
    EXPECT_EQ(Settings::getFavorites(), QStringList{QString()});
    EXPECT_EQ(Settings::gridIconSizeOptions(),
              (QList<QPair<QString, int>>{{QStringLiteral("50"), 50},
                                          {QStringLiteral("70"), 70},
                                          {QStringLiteral("100"), 100},
                                          {QStringLiteral("140"), 140},
                                          {QStringLiteral("200"), 200}}));
    EXPECT_EQ(Settings::maxSearchResultsOptions, (QList<int>{50, 100, 200, 500}));
}

TEST_F(SettingsTest, BuiltInOtherAppsIsOneCompactEntry)
{
    // With the maker's server named, the icon lies on it; without, the
    // entry has none (and no store links in a default build).
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "a server" : "no server");
        orbelin::setMakerForTesting(orbelin::Maker{server ? QStringLiteral("apps.maker.test") : QString(), {}, {}});
        const std::string text = Settings::otherApps().toStdString();
        const auto apps = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(apps.dump(), text); // no blanks between tokens
        ASSERT_TRUE(apps.is_array());
        ASSERT_EQ(apps.size(), 1u);
        std::vector<std::string> keys;
        for (const auto &[key, value] : apps[0].items()) {
            keys.push_back(key);
            EXPECT_TRUE(value.is_string()) << key;
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"title", "desc", "image", "ios_url", "android_url"}));
        EXPECT_FALSE(apps[0]["title"].get<std::string>().empty());
        EXPECT_FALSE(apps[0]["desc"].get<std::string>().empty());
        const std::string image = apps[0]["image"];
        if (server)
            EXPECT_EQ(image.rfind("https://apps.maker.test/otherapps/images/", 0), 0u) << image;
        else
            EXPECT_EQ(image, "");
    }
    orbelin::setMakerForTesting(std::nullopt);
}

TEST_F(SettingsTest, WritesAreSeenAtOnceAndInTheNextRun)
{
    Settings::setIsListView(false);
    Settings::setGridViewIconSize(140);
    Settings::setMaxSearchResults(500);
    Settings::setOtherApps(QStringLiteral("not JSON, kept as it is"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "same run" : "next run");
        EXPECT_FALSE(Settings::isListView());
        EXPECT_EQ(Settings::gridViewIconSize(), 140);
        EXPECT_EQ(Settings::maxSearchResults(), 500);
        EXPECT_EQ(Settings::otherApps(), QStringLiteral("not JSON, kept as it is"));
        nextRun();
    }
    // The bare keys, each with the store's prefix and of its own kind.
    PreferenceStore *store = Settings::sharedPref();
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), 500);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char *key : {"kestrix.isListView=", "kestrix.gridviewIconSize=", "kestrix.maxSearchResults=",
                            "kestrix.otherApps="})
        EXPECT_TRUE(bytes.contains(key)) << key << " missing in:\n" << bytes.constData();
}

// What the screens bind to: each preference follows every write, made as a
// QML assignment makes it or through Settings, and tells of it once the new
// value reads back, the same value again included.
TEST_F(SettingsTest, PreferencesTellEveryWriteOnceItIsStored)
{
    Preferences &prefs = Preferences::instance();
    struct Case {
        const char *property;
        void (Preferences::*notice)();
        void (*store)(const QVariant &); // through Settings
        QVariant first, second;
    };
    const Case cases[] = {
        {"isListView", &Preferences::isListViewChanged,
         [](const QVariant &v) { Settings::setIsListView(v.toBool()); }, false, true},
        {"gridViewIconSize", &Preferences::gridViewIconSizeChanged,
         [](const QVariant &v) { Settings::setGridViewIconSize(v.toInt()); }, 140, 50},
        {"maxSearchResults", &Preferences::maxSearchResultsChanged,
         [](const QVariant &v) { Settings::setMaxSearchResults(v.toInt()); }, 500, 200},
    };
    QObject listening;
    QStringList told; // "<property>=<value read when told>"
    for (const Case &c : cases) {
        QObject::connect(&prefs, c.notice, &listening, [&told, &prefs, name = QString::fromLatin1(c.property)] {
            told << name + '=' + prefs.property(qPrintable(name)).toString();
        });
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        const QString name = QString::fromLatin1(c.property);
        told.clear();
        EXPECT_TRUE(prefs.setProperty(c.property, c.first));
        EXPECT_TRUE(prefs.setProperty(c.property, c.first));
        c.store(c.second);
        EXPECT_EQ(told, (QStringList{name + '=' + c.first.toString(), name + '=' + c.first.toString(),
                                     name + '=' + c.second.toString()}));
        nextRun();
        EXPECT_EQ(prefs.property(c.property), c.second) << "kept for the next run";
    }
    // What other owners keep in the store is told elsewhere.
    told.clear();
    Settings::saveFavorites({QStringLiteral("Icons.add")});
    Settings::setOtherApps(QStringLiteral("[]"));
    Settings::sharedPref()->setBool(QStringLiteral("isDark"), true);
    EXPECT_EQ(told, QStringList{});
}

// What QML shows follows what another instance of the program stores.
TEST_F(SettingsTest, AnotherInstancesChangeReachesWhatQmlShows)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Orbelin\n"
                      "QtObject { property int size: Preferences.gridViewIconSize; "
                      "property bool list: Preferences.isListView }",
                      QUrl(QStringLiteral("qrc:/relay.qml")));
    std::unique_ptr<QObject> shown(component.create());
    ASSERT_TRUE(shown) << component.errorString().toStdString();
    EXPECT_EQ(shown->property("size").toInt(), 70);
    QProcess other;
    other.start(QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), {QStringLiteral("return"), path});
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->property("size").toInt() == 140; }, 30000));
    EXPECT_FALSE(shown->property("list").toBool());
}

TEST_F(SettingsTest, FavoritesKeepEveryPiece)
{
    struct Case {
        QStringList saved;
        QString stored;
    };
    const Case cases[] = {
        {{QString(), QStringLiteral("Icons.add")}, QStringLiteral(",Icons.add")},
        {{}, QString()},
        {{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A,B")},
        {{QStringLiteral("A"), QString(), QStringLiteral("B"), QString()}, QStringLiteral("A,,B,")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        Settings::saveFavorites(c.saved);
        EXPECT_EQ(Settings::sharedPref()->getString(QStringLiteral("favorites")), c.stored);
        nextRun();
        // An empty list reads back as one empty key.
        EXPECT_EQ(Settings::getFavorites(), c.saved.isEmpty() ? QStringList{QString()} : c.saved);
    }
}

TEST_F(SettingsTest, AValueOfTheWrongKindGivesTheDefault)
{
    writeFile("[text]\nkestrix.isListView=false\nkestrix.gridviewIconSize=140\n"
              "[bool]\nkestrix.maxSearchResults=true\nkestrix.favorites=true\nkestrix.otherApps=false\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Settings::isListView());
    EXPECT_EQ(Settings::gridViewIconSize(), 70);
    EXPECT_EQ(Settings::maxSearchResults(), 100);
    EXPECT_EQ(Settings::getFavorites(), QStringList{QString()});
    EXPECT_EQ(nlohmann::ordered_json::parse(Settings::otherApps().toStdString()).size(), 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
}

// A stored value the screens can draw is used as it is, offered or not (an
// edited file, an older version's choice); one they cannot reads as the
// default, told once.
TEST_F(SettingsTest, StoredValuesAreUsedWhereTheScreensCanDrawThem)
{
    struct Case {
        int stored;
        int maxSearchResults; // as read back
        int gridViewIconSize;
    };
    const Case cases[] = {
        {1, 1, 70},          {24, 24, 24},     {120, 120, 120},     {512, 512, 512},       {513, 513, 70},
        {20417, 20417, 70},  {20418, 100, 70}, {0, 100, 70},        {-1, 100, 70},         {INT_MIN, 100, 70},
        {INT_MAX, 100, 70},  {23, 23, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        writeFile(QStringLiteral("[int]\nkestrix.maxSearchResults=%1\nkestrix.gridviewIconSize=%1\n")
                      .arg(c.stored)
                      .toUtf8());
        testing::internal::CaptureStderr();
        for (int read = 0; read < 3; ++read) {
            EXPECT_EQ(Settings::maxSearchResults(), c.maxSearchResults);
            EXPECT_EQ(Settings::gridViewIconSize(), c.gridViewIconSize);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const int defaults = (c.maxSearchResults != c.stored) + (c.gridViewIconSize != c.stored);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), defaults) << err;
        if (c.maxSearchResults != c.stored) {
            EXPECT_NE(err.find("kestrix.maxSearchResults is " + std::to_string(c.stored) + ", not within 1 to 20417"),
                      std::string::npos)
                << err;
        }
        if (c.gridViewIconSize != c.stored) {
            EXPECT_NE(err.find("kestrix.gridviewIconSize is " + std::to_string(c.stored) + ", not within 24 to 512"),
                      std::string::npos)
                << err;
        }
    }
    // Every offered value is read as stored.
    for (const int value : Settings::maxSearchResultsOptions) {
        Settings::setMaxSearchResults(value);
        EXPECT_EQ(Settings::maxSearchResults(), value);
    }
    for (const auto &option : Settings::gridIconSizeOptions()) {
        Settings::setGridViewIconSize(option.second);
        EXPECT_EQ(Settings::gridViewIconSize(), option.second);
    }
}

} // namespace
