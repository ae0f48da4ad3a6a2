#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Each change is saved before the listeners hear of it, as a change of the
// list stored at that moment (another list stored meanwhile is what it
// changes), and removing a key that is not there still saves and notifies.
TEST_F(FavoritesTest, EveryChangeIsSavedThenNotified)
{
    Favorites &favorites = Favorites::instance();
    QStringList storedWhenNotified;
    const auto connection =
        QObject::connect(&favorites, &Favorites::changed, &favorites, [&] { storedWhenNotified << stored(); });

    favorites.add(QStringLiteral("Icons.add"));
    store->setString(QStringLiteral("favorites"), QStringLiteral("MdiIcons.yoga,Icons.add"));
    favorites.remove(QStringLiteral("Icons.absent"));
    favorites.remove(QStringLiteral("Icons.add"));
    EXPECT_EQ(storedWhenNotified, (QStringList{QStringLiteral(",Icons.add"), QStringLiteral("MdiIcons.yoga,Icons.add"),
                                               QStringLiteral("MdiIcons.yoga")}));
    EXPECT_EQ(favorites.getList(), QStringList{QStringLiteral("MdiIcons.yoga")});
    QObject::disconnect(connection);
}

// The favourites the file holds, as the program stores them (icon keys
// need no escapes), or "<none>".
QString favoritesInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<none>");
    for (QByteArray line : file.readAll().split('\n')) {
        if (!line.startsWith("kestrix.favorites="))
            continue;
        line = line.mid(int(std::strlen("kestrix.favorites=")));
        if (line.startsWith('"') && line.endsWith('"'))
            line = line.mid(1, line.size() - 2);
        return QString::fromUtf8(line);
    }
    return QStringLiteral("<none>");
}

// Another window of the program on the same file (favorites_instance.cpp).
class Instance {
public:
    explicit Instance(const QString &file)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORBELIN_FAVORITES_INSTANCE), {file});
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Sends one line without waiting for the answer.
    void send(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    // Sends one line; the list the instance answers with.
    QString ask(const QString &line)
    {
        send(line);
        const bool answered = QTest::qWaitFor([&] {
            m_out += m_process.readAllStandardOutput();
            return m_out.contains("list: ") && m_out.indexOf('\n', m_out.indexOf("list: ")) >= 0;
        }, 30000);
        if (!answered)
            return QStringLiteral("<no answer>");
        const qsizetype start = m_out.indexOf("list: ");
        const qsizetype end = m_out.indexOf('\n', start);
        const QString list = QString::fromUtf8(m_out.mid(start + 6, end - start - 6));
        m_out.remove(0, end + 1);
        return list;
    }
    // Quits as the program does, writing what is pending; its exit code.
    int quit()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

// Three windows of the program in one home, each toggling favourites in its
// turn: every change is made to the list as it is stored at that moment, so
// none is lost, and each window takes the others' changes as the file
// changes (its hearts redraw).
TEST(FavoritesInstances, ThreeInstancesTogglingInTurnLoseNone)
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("config/orbelin/preferences.ini"));
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 3; ++i)
        instances.push_back(std::make_unique<Instance>(file));
    for (auto &instance : instances)
        ASSERT_EQ(instance->ask(QStringLiteral("list")), QString()) << "a first run: one empty key";

    QStringList expected{QString()};
    const auto allFollow = [&] {
        for (auto &instance : instances) {
            const QString want = expected.join(QLatin1Char(','));
            EXPECT_TRUE(QTest::qWaitFor([&] { return instance->ask(QStringLiteral("list")) == want; }, 30000))
                << "an instance did not take " << want.toStdString();
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            const QString key = QStringLiteral("Icons.key_%1_%2").arg(round).arg(i);
            instances[i]->ask(QStringLiteral("add ") + key);
            expected.append(key);
            // The next turn comes once this one is stored.
            ASSERT_TRUE(QTest::qWaitFor([&] { return favoritesInFile(file) == expected.join(QLatin1Char(',')); },
                                        30000))
                << favoritesInFile(file).toStdString();
        }
    }
    allFollow();
    // Each removes one its neighbour added.
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("Icons.key_1_%1").arg(i);
        instances[(i + 1) % 3]->ask(QStringLiteral("remove ") + key);
        expected.removeOne(key);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return favoritesInFile(file) == expected.join(QLatin1Char(',')); }, 30000))
            << favoritesInFile(file).toStdString();
    }
    allFollow();
    for (auto &instance : instances)
        EXPECT_EQ(instance->quit(), 0);
    EXPECT_EQ(favoritesInFile(file), expected.join(QLatin1Char(',')));
    // No copy is left beside the file.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("preferences.ini")});
}

// Windows of the program marking the same icon at once store it once, and
// one of them un-marking it takes it away in every window; windows marking
// their own icons at once lose none of them.
TEST(FavoritesInstances, MarkingAtOnceStoresWhatTheUserMeant)
{
    for (const int count : {2, 5}) {
        SCOPED_TRACE(count);
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("config/orbelin/preferences.ini"));
        std::vector<std::unique_ptr<Instance>> instances;
        for (int i = 0; i < count; ++i)
            instances.push_back(std::make_unique<Instance>(file));
        for (auto &instance : instances)
            ASSERT_EQ(instance->ask(QStringLiteral("list")), QString());
        const auto everyWindowShows = [&](const QString &want) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return favoritesInFile(file) == want; }, 30000))
                << favoritesInFile(file).toStdString() << " stored, not " << want.toStdString();
            for (auto &instance : instances)
                EXPECT_TRUE(QTest::qWaitFor([&] { return instance->ask(QStringLiteral("list")) == want; }, 30000))
                    << "a window does not show " << want.toStdString();
        };

        for (auto &instance : instances)
            instance->send(QStringLiteral("add Icons.arrow_back"));
        everyWindowShows(QStringLiteral(",Icons.arrow_back"));
        instances.back()->send(QStringLiteral("remove Icons.arrow_back"));
        everyWindowShows(QString());

        QStringList own{QString()};
        for (int i = 0; i < count; ++i) {
            instances[i]->send(QStringLiteral("add Icons.own_%1").arg(i));
            own.append(QStringLiteral("Icons.own_%1").arg(i));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QStringList stored = favoritesInFile(file).split(QLatin1Char(','));
            stored.sort();
            return stored == own;
        }, 30000)) << favoritesInFile(file).toStdString();
        for (auto &instance : instances)
            EXPECT_EQ(instance->quit(), 0);
    }
}

// A change made here while another window stores its own: the write applies
// this one's change to the list the other stored, and the listeners hear of
// the list that results.
TEST_F(FavoritesTest, AChangeIsMadeToWhatAnotherInstanceStored)
{
    Favorites &favorites = Favorites::instance();
    QSignalSpy changed(&favorites, &Favorites::changed);
    favorites.add(QStringLiteral("MdiIcons.yoga"));
    EXPECT_EQ(changed.count(), 1);
    {
        // No turn of the event loop here meanwhile: this change is still
        // pending when the other window's reaches the file.
        Instance other(path);
        other.ask(QStringLiteral("add Icons.add"));
        ASSERT_EQ(other.quit(), 0);
    }
    ASSERT_EQ(favoritesInFile(path), QStringLiteral(",Icons.add"));
    store->flush();
    EXPECT_EQ(favoritesInFile(path), QStringLiteral(",Icons.add,MdiIcons.yoga"));
    EXPECT_EQ(favorites.getList(), (QStringList{QString(), QStringLiteral("Icons.add"), QStringLiteral("MdiIcons.yoga")}));
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("Icons.add")));
    EXPECT_EQ(changed.count(), 2) << "the hearts hear of the other window's favourite";

    // And one the other window stores while this one waits.
    Instance other(path);
    other.ask(QStringLiteral("remove MdiIcons.yoga"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !favorites.isFavorite(QStringLiteral("MdiIcons.yoga")); }, 30000));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(other.quit(), 0);
}

} // namespace
