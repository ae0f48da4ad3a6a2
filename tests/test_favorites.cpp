#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "async_helpers.h"
#include "model/favorites.h"
#include "model/settings.h"
#include "preference_store.h"

using orbelin::Favorites;
using orbelin::Settings;
using orbelin::platform::PreferenceStore;
using orbelin::test::awaitTask;

namespace {

class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("preferences.ini"));
        PreferenceStore::setFilePathForTesting(path);
        awaitTask(Settings::loadSettings());
        store = Settings::sharedPref();
        Favorites::instance(); // made (and loaded) at first use, once per process
        testing::internal::CaptureStdout();
        Favorites::instance().load(); // as at the start of a run
        firstLoadLine = testing::internal::GetCapturedStdout();
    }

    // The next run of the program: the file read again, the list loaded again.
    std::string nextRun()
    {
        PreferenceStore::setFilePathForTesting(path);
        testing::internal::CaptureStdout();
        Favorites::instance().load();
        return testing::internal::GetCapturedStdout();
    }

    void storeList(const QString &stored)
    {
        store->setString(QStringLiteral("favorites"), stored);
        Favorites::instance().load();
    }

    QString stored() const { return store->getString(QStringLiteral("favorites")).value_or(QStringLiteral("<none>")); }

    QTemporaryDir dir;
    QString path;
    PreferenceStore *store = nullptr;
    std::string firstLoadLine;
};

TEST_F(FavoritesTest, FirstRunAddAndNextRun)
{
    Favorites &favorites = Favorites::instance();
    EXPECT_EQ(firstLoadLine, "favorites loaded: []\n");
    EXPECT_EQ(favorites.getList(), QStringList{QString()});
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("Icons.add")));

    favorites.add(QStringLiteral("Icons.add"));
    EXPECT_EQ(favorites.getList(), (QStringList{QString(), QStringLiteral("Icons.add")}));
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("Icons.add")));
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("icons.add")));
    EXPECT_EQ(stored(), QStringLiteral(",Icons.add"));

    EXPECT_EQ(nextRun(), "favorites loaded: [, Icons.add]\n");
    EXPECT_EQ(favorites.getList(), (QStringList{QString(), QStringLiteral("Icons.add")}));
}

TEST_F(FavoritesTest, OneInstance)
{
    Favorites &a = Favorites::instance();
    a.add(QStringLiteral("MdiIcons.yoga"));
    EXPECT_EQ(&Favorites::instance(), &a);
    EXPECT_TRUE(Favorites::instance().isFavorite(QStringLiteral("MdiIcons.yoga")));
}

TEST_F(FavoritesTest, DuplicatesAreKeptAndRemovedOneAtATime)
{
    Favorites &favorites = Favorites::instance();
    favorites.add(QStringLiteral("Icons.add"));
    favorites.add(QStringLiteral("Icons.add"));
    EXPECT_EQ(stored(), QStringLiteral(",Icons.add,Icons.add"));
    favorites.remove(QStringLiteral("Icons.add"));
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("Icons.add")));
    favorites.remove(QStringLiteral("Icons.add"));
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("Icons.add")));
    EXPECT_EQ(favorites.getList(), QStringList{QString()});
    EXPECT_EQ(stored(), QString());
}

TEST_F(FavoritesTest, RemoveTakesTheFirstCopyOnly)
{
    storeList(QStringLiteral("Icons.add,MdiIcons.yoga,Icons.add"));
    Favorites::instance().remove(QStringLiteral("Icons.add"));
    EXPECT_EQ(Favorites::instance().getList(), (QStringList{QStringLiteral("MdiIcons.yoga"), QStringLiteral("Icons.add")}));
    EXPECT_EQ(stored(), QStringLiteral("MdiIcons.yoga,Icons.add"));
}

// Each change is saved before the listeners hear of it, and removing a key
// that is not there still saves and notifies.
TEST_F(FavoritesTest, EveryChangeIsSavedThenNotified)
{
    Favorites &favorites = Favorites::instance();
    QStringList storedWhenNotified;
    const auto connection =
        QObject::connect(&favorites, &Favorites::changed, &favorites, [&] { storedWhenNotified << stored(); });

    favorites.add(QStringLiteral("Icons.add"));
    store->setString(QStringLiteral("favorites"), QStringLiteral("stale"));
    favorites.remove(QStringLiteral("Icons.absent"));
    favorites.remove(QStringLiteral("Icons.add"));
    EXPECT_EQ(storedWhenNotified, (QStringList{QStringLiteral(",Icons.add"), QStringLiteral(",Icons.add"), QString()}));
    QObject::disconnect(connection);
}

} // namespace
