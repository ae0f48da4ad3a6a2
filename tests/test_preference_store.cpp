#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "async_helpers.h"
#include "durable_files.h"
#include "preference_store.h"
#include "tmpfs.h"
#include "ui_test_support.h"

using orbelin::platform::PreferenceStore;
using orbelin::test::awaitTask;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A folder that does not exist yet, as on a first run.
        path = dir.filePath(QStringLiteral("config/orbelin/preferences.ini"));
        store = open(path);
    }

    // Loads the store from a file, as a new run of the program would.
    static PreferenceStore *open(const QString &file)
    {
        PreferenceStore::setFilePathForTesting(file);
        return awaitTask(PreferenceStore::getInstance());
    }

    QTemporaryDir dir;
    QString path;
    PreferenceStore *store = nullptr;
};

TEST_F(PreferenceStoreTest, EachKindRoundTripsAcrossRuns)
{
    const QList<int> ints{0, 70, -5, INT_MAX, INT_MIN};
    const QStringList texts{
        QString(), QStringLiteral("plain"), QStringLiteral(",Icons.add"), QStringLiteral(" a, b ,c "),
        QStringLiteral("@Invalid()"), QStringLiteral("@@x"), QStringLiteral("true"), QStringLiteral("70"),
        QStringLiteral("two\nlines"), QStringLiteral("tab\tquote\"back\\slash;semi=eq#hash[x]"),
        QStringLiteral("caf\u00e9 \u2713 \U0001F600"),
        QStringLiteral(R"([{"title":"A","desc":"b, c","image":"https://x/otherapps/images/a.png"}])")};
    store->setBool(QStringLiteral("yes"), true);
    store->setBool(QStringLiteral("no"), false);
    for (qsizetype i = 0; i < ints.size(); ++i)
        store->setInt(QStringLiteral("int%1").arg(i), ints[i]);
    for (qsizetype i = 0; i < texts.size(); ++i)
        store->setString(QStringLiteral("text%1").arg(i), texts[i]);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "same run" : "next run");
        EXPECT_EQ(store->getBool(QStringLiteral("yes")), true);
        EXPECT_EQ(store->getBool(QStringLiteral("no")), false);
        for (qsizetype i = 0; i < ints.size(); ++i)
            EXPECT_EQ(store->getInt(QStringLiteral("int%1").arg(i)), ints[i]);
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(store->getString(QStringLiteral("text%1").arg(i)), texts[i]) << texts[i].toStdString();
        // Kinds are kept apart: "true" and "70" above are texts.
        EXPECT_EQ(store->getBool(QStringLiteral("text6")), std::nullopt);
        EXPECT_EQ(store->getInt(QStringLiteral("text7")), std::nullopt);
        EXPECT_EQ(store->getString(QStringLiteral("yes")), std::nullopt);
        EXPECT_EQ(store->getString(QStringLiteral("int1")), std::nullopt);
        EXPECT_EQ(store->getInt(QStringLiteral("absent")), std::nullopt);
        store = open(path);
    }
}

TEST_F(PreferenceStoreTest, KeysCarryThePrefixInTheFile)
{
    store->setBool(QStringLiteral("isListView"), false);
    store->setInt(QStringLiteral("gridviewIconSize"), 140);
    store->setString(QStringLiteral("favorites"), QStringLiteral(",Icons.add"));
    store->flush();
    const QByteArray file = readFile(path);
    EXPECT_TRUE(file.contains("[bool]\nkestrix.isListView=false\n")) << file.constData();
    EXPECT_TRUE(file.contains("[int]\nkestrix.gridviewIconSize=140\n")) << file.constData();
    EXPECT_TRUE(file.contains("[text]\nkestrix.favorites=\",Icons.add\"\n")) << file.constData();
    EXPECT_FALSE(file.contains("\nisListView")) << file.constData();
}

TEST_F(PreferenceStoreTest, ANewKindReplacesTheOldOne)
{
    store->setInt(QStringLiteral("k"), 1);
    store->flush();
    store->setString(QStringLiteral("k"), QStringLiteral("one"));
    EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("one"));
    EXPECT_EQ(store->getInt(QStringLiteral("k")), std::nullopt);
    store = open(path);
    EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("one"));
    EXPECT_FALSE(readFile(path).contains("[int]"));
}

TEST_F(PreferenceStoreTest, HandEditedWrongKindsReadAsAbsent)
{
    writeFile(path, "[bool]\n"
                    "kestrix.isListView=yes\n"
                    "kestrix.flag=true\n"
                    "kestrix.twice=true\n"
                    "[int]\n"
                    "kestrix.gridviewIconSize=big\n"
                    "kestrix.count= 12 \n"
                    "kestrix.twice=3\n"
                    "[text]\n"
                    "kestrix.maxSearchResults=100\n"
                    "kestrix.favorites=Icons.add,MdiIcons.yoga\n"
                    "[General]\n"
                    "isDark=true\n");
    testing::internal::CaptureStderr();
    store = open(path);
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), std::nullopt);
    EXPECT_EQ(store->getBool(QStringLiteral("twice")), std::nullopt);
    EXPECT_EQ(store->getBool(QStringLiteral("isDark")), std::nullopt); // no prefix: not ours
    const std::string err = testing::internal::GetCapturedStderr();
    // The sound values beside them still load.
    EXPECT_EQ(store->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(store->getInt(QStringLiteral("count")), 12);
    EXPECT_EQ(store->getString(QStringLiteral("favorites")), QStringLiteral("Icons.add,MdiIcons.yoga"));

    for (const char *key : {"kestrix.isListView", "kestrix.gridviewIconSize", "kestrix.maxSearchResults",
                            "kestrix.twice"})
        EXPECT_NE(err.find(key), std::string::npos) << key << " not reported in:\n" << err;
    // One line per key, however often it is read.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;

    // Writing the right kind mends the file.
    store->setBool(QStringLiteral("isListView"), false);
    store = open(path);
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
}

// Puts bytes in place of path at once, as another program that writes a
// whole file and renames it would.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path + QStringLiteral(".test-new"), bytes);
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".test-new")).constData(),
                       QFile::encodeName(path).constData()),
              0);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Files of earlier builds were QSettings': each reads the other's texts as
// written, and a new file is the one QSettings writes, byte for byte.
TEST_F(PreferenceStoreTest, TheFileIsTheOneQSettingsWritesAndReads)
{
    const QStringList texts{
        QString(), QStringLiteral(",Icons.add"), QStringLiteral(" a, b ,c "), QStringLiteral("@Invalid()"),
        QStringLiteral("@@x"), QStringLiteral("two\nlines\r\x01" "9"), QStringLiteral("tab\tquote\"back\\slash;semi=eq#hash[x]"),
        QStringLiteral("caf\u00e9 \u2713 \U0001F600"), QStringLiteral("nul\u0000" "7 inside"),
        QStringLiteral(R"([{"title":"A","desc":"b, c"}])")};
    const QString theirs = dir.filePath(QStringLiteral("theirs/preferences.ini"));
    QDir().mkpath(QFileInfo(theirs).absolutePath());
    {
        QSettings file(theirs, QSettings::IniFormat);
        file.setValue(QStringLiteral("int/kestrix.gridviewIconSize"), QStringLiteral("140"));
        file.setValue(QStringLiteral("bool/kestrix.isListView"), QStringLiteral("false"));
        for (qsizetype i = 0; i < texts.size(); ++i)
            file.setValue(QStringLiteral("text/kestrix.text%1").arg(i), texts[i]);
    }
    store->setInt(QStringLiteral("gridviewIconSize"), 140);
    store->setBool(QStringLiteral("isListView"), false);
    for (qsizetype i = 0; i < texts.size(); ++i)
        store->setString(QStringLiteral("text%1").arg(i), texts[i]);
    store->flush();
    EXPECT_EQ(readFile(path), readFile(theirs));

    {
        QSettings ours(path, QSettings::IniFormat);
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(ours.value(QStringLiteral("text/kestrix.text%1").arg(i)).toString(), texts[i]) << i;
    }
    store = open(theirs);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store->getString(QStringLiteral("text%1").arg(i)), texts[i]) << i;

    // Lines of others stay where a change of ours is written.
    writeFile(path, "[General]\nisDark=true\n\n[text]\nkestrix.favorites=\",Icons.add\"\nother=\"a, b\"\n");
    store = open(path);
    store->setInt(QStringLiteral("gridviewIconSize"), 50);
    store->flush();
    EXPECT_EQ(readFile(path), "[General]\nisDark=true\n\n[text]\nkestrix.favorites=\",Icons.add\"\nother=\"a, b\"\n"
                              "\n[int]\nkestrix.gridviewIconSize=50\n");
}

// A file cut short or written over by another program is never taken: the
// values in use stay, one line on stderr says so, the file is moved aside as
// it was, and the values in use are written in its place. A byte-order mark
// is no damage.
TEST_F(PreferenceStoreTest, AFileThatDoesNotParseIsMovedAsideAndWrittenWhole)
{
    const QByteArray sound = "[bool]\nkestrix.isListView=false\n\n[text]\nkestrix.favorites=\",Icons.add\"\n";
    const std::pair<const char *, QByteArray> cases[] = {
        {"cut short", "[int]\nkestrix.gridviewIconSize=140\n[text]\nkestrix.favorites=\",Icons"},
        {"cut at a line's end", "[int]\nkestrix.gridviewIconSize=140\n[text]\nkestrix.favo\n"},
        {"a section that does not close", "[int]\nkestrix.gridviewIconSize=140\n[bool\nkestrix.isListView=true\n"},
        {"an unterminated quote", "[text]\nkestrix.favorites=\"Icons.add\n[int]\nkestrix.gridviewIconSize=140\n"},
        {"not UTF-8", "[int]\nkestrix.gridviewIconSize=140\n[text]\nkestrix.favorites=caf\xe9\n"},
        {"random bytes", QByteArray::fromHex("5b696e745d0a9c3f00ff17e2280a")},
    };
    const QString folder = QFileInfo(path).absolutePath();
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        for (const bool atStart : {false, true}) {
            SCOPED_TRACE(atStart ? "at the first load" : "written over while the store runs");
            writeFile(path, atStart ? bytes : sound);
            testing::internal::CaptureStderr();
            store = open(path);
            QSignalSpy elsewhere(store, &PreferenceStore::storedElsewhere);
            if (!atStart)
                replaceFile(path, bytes);
            const auto aside = [&] {
                const QStringList names = filesIn(folder).filter(QStringLiteral("preferences.ini.aside-"));
                return names.size() == 1 ? folder + u'/' + names.front() : QString();
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return !aside().isEmpty() && QFileInfo::exists(path); }, 30000));
            QTest::qWait(100); // nothing more is said or written
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(readFile(aside()), bytes) << "kept as it was";
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find("moved aside to " + aside().toStdString()), std::string::npos) << err;
            EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), std::nullopt) << "nothing of it taken";
            if (atStart) {
                EXPECT_EQ(store->getBool(QStringLiteral("isListView")), std::nullopt);
                EXPECT_EQ(readFile(path), QByteArray());
            } else {
                EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
                EXPECT_EQ(store->getString(QStringLiteral("favorites")), QStringLiteral(",Icons.add"));
                EXPECT_EQ(elsewhere.count(), 0);
                EXPECT_EQ(readFile(path), sound) << "the values in use, whole";
            }
            QFile::remove(aside());
        }
    }
    writeFile(path, "\xEF\xBB\xBF[int]\nkestrix.gridviewIconSize=140\n");
    store = open(path);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
}

// A symlinked file stays a link: its target gets every change.
TEST_F(PreferenceStoreTest, ASymlinkedFileStaysALinkToItsTarget)
{
    const QString target = dir.filePath(QStringLiteral("dotfiles/orbelin.ini"));
    writeFile(target, "[int]\nkestrix.gridviewIconSize=140\n");
    const QString link = dir.filePath(QStringLiteral("linked/preferences.ini"));
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link));
    store = open(link);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    store->setBool(QStringLiteral("isListView"), false);
    store->flush();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "[int]\nkestrix.gridviewIconSize=140\n\n[bool]\nkestrix.isListView=false\n");
    EXPECT_EQ(filesIn(QFileInfo(link).absolutePath()), QStringList{QStringLiteral("preferences.ini")});
    EXPECT_EQ(filesIn(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("orbelin.ini")});
}

// Another process holds the file's folder, as an instance of the program
// stopped or killed inside its write would.
class FolderHolder {
public:
    explicit FolderHolder(const QString &folder)
    {
        // One process that holds the lock itself, and nothing it started.
        // It says when it holds it: a probe of the lock alone could meet the
        // store's own hold and stop the holder before it took the folder.
        // It ignores the signals a stale process id of another program's
        // clean-up may bring it (ids wrap around quickly on a busy machine):
        // only the test's SIGKILL ends it.
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("trap '' TERM INT HUP && exec 9<\"$1\" && flock -x 9 && echo held && "
                                        "exec sleep 600"),
                         QStringLiteral("sh"), folder});
        m_process.waitForStarted(10000);
        const bool held = QTest::qWaitFor([&] {
            m_said += m_process.readAllStandardOutput();
            return m_said.contains("held");
        }, 30000);
        EXPECT_TRUE(held) << "flock did not take the folder";
        orbelin::platform::DirectoryLock probe(folder);
        EXPECT_FALSE(probe.tryLock()) << "the folder is not held";
    }
    ~FolderHolder() { kill(SIGKILL); }
    void kill(int signal)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), signal);
        if (signal == SIGKILL)
            m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

// A holder of the folder stopped there: the event loop goes on while a
// write waits for the hold on the store's own thread, and the write fails
// with the reason; once the holder is killed, the next write goes through
// and clears what a killed write of the program left beside the file.
TEST_F(PreferenceStoreTest, AStoppedHolderOfTheFolderStopsNoFrameAndAKilledOneNoWrite)
{
    store->setInt(QStringLiteral("gridviewIconSize"), 100);
    store->flush();
    const QString folder = QFileInfo(path).absolutePath();
    FolderHolder holder(folder);
    holder.kill(SIGSTOP);
    writeFile(path + QStringLiteral(".orbelin-Ab3xYz"), "[int]\nkestrix.gridview");
    writeFile(path + QStringLiteral(".orbelin-Cd4eFg.lock"), "");

    testing::internal::CaptureStderr();
    QSignalSpy failed(store, &PreferenceStore::writeFailed);
    int turns = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start(20);
    store->setInt(QStringLiteral("gridviewIconSize"), 140);
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 30000));
    // The write waited two seconds for the hold: the loop turned meanwhile.
    EXPECT_GT(turns, 10);
    EXPECT_EQ(store->writeError(), folder + QStringLiteral(" is held by another instance of the program"));
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    store->flush(); // as at a quit: a moment only, and it fails the same way
    EXPECT_EQ(store->unsavedKeys(), QStringList{QStringLiteral("kestrix.gridviewIconSize")});

    holder.kill(SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(path).contains("kestrix.gridviewIconSize=140"); }, 60000));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("preferences.ini")}) << "nothing left beside it";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "preferences: cannot write " + path.toStdString() + "; trying again\n");
}

// Another instance rewriting the file many times a second: what this one
// takes from it is only ever what was stored, never a value of no one.
TEST_F(PreferenceStoreTest, AReaderBesideAFastWriterTakesOnlyStoredValues)
{
    writeFile(path, "[bool]\nkestrix.isListView=false\n\n[int]\nkestrix.gridviewIconSize=100\n");
    store = open(path);
    QStringList seen;
    QObject::connect(store, &PreferenceStore::storedElsewhere, store, [&] {
        seen << QStringLiteral("%1 %2").arg(store->getBool(QStringLiteral("isListView")).value_or(true))
                                       .arg(store->getInt(QStringLiteral("gridviewIconSize")).value_or(70));
    });
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("i=0; while [ $i -lt 600 ]; do printf '[bool]\\nkestrix.isListView=false\\n\\n"
                                 "[int]\\nkestrix.gridviewIconSize=%s\\n' $((100 + i % 2 * 40)) > \"$1.w\"; "
                                 "mv \"$1.w\" \"$1\"; i=$((i+1)); done"),
                  QStringLiteral("sh"), path});
    EXPECT_TRUE(QTest::qWaitFor([&] { return writer.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(writer.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->getInt(QStringLiteral("gridviewIconSize")) == 140; }, 30000));
    ASSERT_FALSE(seen.isEmpty());
    for (const QString &values : std::as_const(seen))
        EXPECT_TRUE(values == QLatin1String("0 100") || values == QLatin1String("0 140")) << values.toStdString();
}

TEST_F(PreferenceStoreTest, AWriteReachesTheDiskWithoutAFlush)
{
    store->setInt(QStringLiteral("maxSearchResults"), 250);
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), 250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(path).contains("kestrix.maxSearchResults=250"); }, 10000));
}

// A write that fails is told once, kept, and reaches the file once writing
// works again: by itself, or with the next write of another key.
TEST_F(PreferenceStoreTest, AFailedWriteIsToldKeptAndWrittenLater)
{
    for (const bool byAnotherWrite : {false, true}) {
        SCOPED_TRACE(byAnotherWrite ? "with the next write" : "by itself");
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        writeFile(blocker, "a file, not a folder");
        const QString file = blocker + QStringLiteral("/preferences.ini");
        store = open(file);
        testing::internal::CaptureStderr();
        QSignalSpy failed(store, &PreferenceStore::writeFailed);
        store->setInt(QStringLiteral("gridviewIconSize"), 200);
        store->flush();
        store->flush();
        // Both flushes, and a retry of the store's own, failing as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() >= 3; }, 30000)) << failed.count();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "told once:\n" << err;
        EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 200);

        ASSERT_TRUE(QFile::remove(blocker));
        if (byAnotherWrite) {
            store->setBool(QStringLiteral("isListView"), false);
            store->flush();
        }
        // The store hears of its write once the file has it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return readFile(file).contains("kestrix.gridviewIconSize=200") && store->writeError().isEmpty(); },
            20000))
            << readFile(file).constData() << store->writeError().toStdString();
        EXPECT_EQ(store->unsavedKeys(), QStringList());
        store = open(file);
        EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 200);
        ASSERT_TRUE(QDir(blocker).removeRecursively());
    }
}

// Whether this user may write there all the same, as root may whatever the
// permissions say.
bool writableAnyway(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// A file the store cannot write, and why, as the store tells it. A folder
// in the file's place, or a file where a folder should be, stops every
// user; read-only permissions stop all but root, and are tried where they
// stop this user.
struct Unwritable {
    const char *name;
    QString file;
    QString why;
    QString readOnly; // made read-only; empty when nothing is
};

QList<Unwritable> unwritableFiles(const QString &base)
{
    const QString folder = base + QStringLiteral("/folder/preferences.ini");
    QDir().mkpath(folder);
    const QString blocker = base + QStringLiteral("/blocker");
    writeFile(blocker, "a file, not a folder");
    const QString readOnlyFile = base + QStringLiteral("/read-only-file/preferences.ini");
    writeFile(readOnlyFile, "[int]\nkestrix.gridviewIconSize=70\n");
    ::chmod(QFile::encodeName(readOnlyFile).constData(), 0444);
    const QString readOnlyFolder = base + QStringLiteral("/read-only-folder");
    QDir().mkpath(readOnlyFolder);
    ::chmod(QFile::encodeName(readOnlyFolder).constData(), 0555);
    return {
        {"a folder in the file's place", folder, folder + QStringLiteral(" is a folder"), {}},
        {"a file where a folder should be", blocker + QStringLiteral("/orbelin/preferences.ini"),
         blocker + QStringLiteral(" is not a folder"), {}},
        {"a read-only file", readOnlyFile, readOnlyFile + QStringLiteral(": Permission denied"), readOnlyFile},
        {"a read-only folder", readOnlyFolder + QStringLiteral("/preferences.ini"),
         readOnlyFolder + QStringLiteral(": Permission denied"), readOnlyFolder},
    };
}

TEST_F(PreferenceStoreTest, AnUnwritableFileIsToldWithItsReason)
{
    for (const Unwritable &c : unwritableFiles(dir.filePath(QStringLiteral("cases")))) {
        SCOPED_TRACE(c.name);
        if (!c.readOnly.isEmpty() && writableAnyway(c.readOnly)) {
            std::printf("%s: permissions do not stop this user; not tried here\n", c.name);
            continue;
        }
        store = open(c.file);
        testing::internal::CaptureStderr();
        QSignalSpy failed(store, &PreferenceStore::writeFailed);
        store->setInt(QStringLiteral("gridviewIconSize"), 200);
        store->setBool(QStringLiteral("isListView"), false);
        store->flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(store->writeError(), c.why);
        EXPECT_EQ(store->unsavedKeys(),
                  (QStringList{QStringLiteral("kestrix.gridviewIconSize"), QStringLiteral("kestrix.isListView")}));
        EXPECT_EQ(err, "preferences: cannot write " + c.file.toStdString() + "; trying again\n");
        EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 200) << "kept for the run";
    }
    testing::internal::CaptureStderr();
    store = open(path); // what could not be written is dropped with the old file
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->unsavedKeys(), QStringList());
}

// A full disk is told as the system tells it.
TEST_F(PreferenceStoreTest, AFullDiskIsToldAsSuch)
{
    const QString folder = dir.filePath(QStringLiteral("full"));
    orbelin::test::Tmpfs fs(folder, "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << fs.error() << "): the full disk is not tried";
    const QString file = folder + QStringLiteral("/preferences.ini");
    writeFile(file, "[int]\nkestrix.gridviewIconSize=70\n");
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    store = open(file);
    testing::internal::CaptureStderr();
    store->setString(QStringLiteral("otherApps"), QString(8192, QLatin1Char('a')));
    store->flush();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->writeError(), file + QStringLiteral(": No space left on device"));
    EXPECT_EQ(readFile(file), QByteArray("[int]\nkestrix.gridviewIconSize=70\n")) << "the file as it was";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("filler"), QStringLiteral("preferences.ini")}))
        << "no copy left";
    store->flush(); // the timer's retry would find the disk gone
    testing::internal::CaptureStderr();
    store = open(path);
    testing::internal::GetCapturedStderr();
}

// What another instance of the program stores is read as the file changes
// and told key by key; a change of this store's own that has not reached
// the file yet stays, applied to what the other stored, and goes out with
// the other's values kept.
TEST_F(PreferenceStoreTest, WhatAnotherInstanceStoresIsPickedUp)
{
    store->setInt(QStringLiteral("gridviewIconSize"), 100);
    store->flush();
    QSignalSpy elsewhere(store, &PreferenceStore::storedElsewhere);
    // Pending while the other instance writes: no turn of the event loop.
    store->setInt(QStringLiteral("maxSearchResults"), 250);
    QProcess writer;
    writer.start(QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), {QStringLiteral("return"), path});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 100) << "not read yet";

    EXPECT_TRUE(QTest::qWaitFor([&] { return elsewhere.count() >= 3; }, 30000)) << elsewhere.count();
    QStringList told;
    for (const QList<QVariant> &signal : std::as_const(elsewhere))
        told.append(signal.value(0).toString());
    told.sort();
    EXPECT_EQ(told, (QStringList{QStringLiteral("favorites"), QStringLiteral("gridviewIconSize"),
                                 QStringLiteral("isListView")}));
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    EXPECT_EQ(store->getString(QStringLiteral("favorites")), QStringLiteral(",Icons.add"));
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), 250) << "this store's own change stays";

    store->flush();
    store = open(path);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), 250);
}

TEST_F(PreferenceStoreTest, IntegersOutsideTheirRangeReadAsAbsent)
{
    testing::internal::CaptureStderr();
    for (const int value : {-1, INT_MIN, 0, 501, INT_MAX}) {
        store->setInt(QStringLiteral("maxSearchResults"), value);
        EXPECT_EQ(store->getIntWithin(QStringLiteral("maxSearchResults"), 1, 500), std::nullopt) << value;
        EXPECT_EQ(store->getIntWithin(QStringLiteral("maxSearchResults"), 1, 500), std::nullopt) << value;
        EXPECT_EQ(store->getInt(QStringLiteral("maxSearchResults")), value) << "kept as stored";
    }
    for (const int value : {1, 99, 500}) {
        store->setInt(QStringLiteral("maxSearchResults"), value);
        EXPECT_EQ(store->getIntWithin(QStringLiteral("maxSearchResults"), 1, 500), value);
    }
    store->setString(QStringLiteral("text"), QStringLiteral("100"));
    EXPECT_EQ(store->getIntWithin(QStringLiteral("text"), 1, 500), std::nullopt) << "another kind";
    EXPECT_EQ(store->getIntWithin(QStringLiteral("absent"), 1, 500), std::nullopt);
    const std::string err = testing::internal::GetCapturedStderr();
    // One line per stored value read: five out of range, one of a text.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 6) << err;
    EXPECT_NE(err.find("kestrix.maxSearchResults is -1, not within 1 to 500; its default applies"), std::string::npos)
        << err;
}

// Writes made just before the process ends reach the file however it ends.
class PreferenceExitTest : public ::testing::TestWithParam<const char *> {};

TEST_P(PreferenceExitTest, PendingWritesReachTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    QProcess writer;
    writer.start(QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), {QString::fromLatin1(GetParam()), file});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit) << writer.readAllStandardError().constData();
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();

    PreferenceStore::setFilePathForTesting(file);
    PreferenceStore *store = awaitTask(PreferenceStore::getInstance());
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getString(QStringLiteral("favorites")), QStringLiteral(",Icons.add"));
}

// Runs the writer as a user that permissions stop: this one, or, for root,
// nobody (through setpriv). False when there is no such user here.
bool startAsUnprivileged(QProcess &process, const QString &program, const QStringList &arguments)
{
    if (::geteuid() != 0) {
        process.start(program, arguments);
        return true;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return false;
    process.start(setpriv, QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                       QStringLiteral("--clear-groups"), program}
                               + arguments);
    return true;
}

// Writes that have not reached the file when the process ends, however it
// ends: one line on stderr names the preferences lost and why, and the run
// fails. Read-only permissions are tried with a user they stop.
TEST_P(PreferenceExitTest, UnsavedWritesAreNamedAndFailTheRun)
{
    QTemporaryDir dir;
    // Open to the unprivileged user, who may read but not write below.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    for (const Unwritable &c : unwritableFiles(dir.filePath(QStringLiteral("cases")))) {
        SCOPED_TRACE(c.name);
        QProcess writer;
        const QStringList arguments{QString::fromLatin1(GetParam()), c.file};
        if (c.readOnly.isEmpty()) {
            writer.start(QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), arguments);
        } else if (!startAsUnprivileged(writer, QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), arguments)) {
            std::printf("%s: no user here that permissions stop; not tried\n", c.name);
            continue;
        }
        ASSERT_TRUE(writer.waitForFinished(30000));
        const QByteArray err = writer.readAllStandardError();
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit) << err.constData();
        EXPECT_EQ(writer.exitCode(), EXIT_FAILURE) << err.constData();
        const QByteArray lost = "preferences: kestrix.favorites, kestrix.gridviewIconSize, kestrix.isListView "
                                "not saved: "
            + c.why.toUtf8() + "\n";
        EXPECT_TRUE(err.endsWith(lost)) << err.constData();
        EXPECT_EQ(err.count("not saved"), 1) << err.constData();
    }
}

// Another process stopped while it holds the file's folder: the end of the
// run waits a moment for it, however the run ends, then names what it could
// not save and why, and fails.
TEST_P(PreferenceExitTest, AStoppedHolderOfTheFolderIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    FolderHolder holder(dir.path());
    holder.kill(SIGSTOP);
    QProcess writer;
    writer.start(QStringLiteral(ORBELIN_PREFS_EXIT_WRITER), {QString::fromLatin1(GetParam()), file});
    ASSERT_TRUE(writer.waitForFinished(30000));
    const QByteArray err = writer.readAllStandardError();
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit) << err.constData();
    EXPECT_EQ(writer.exitCode(), EXIT_FAILURE) << err.constData();
    EXPECT_TRUE(err.endsWith("preferences: kestrix.favorites, kestrix.gridviewIconSize, kestrix.isListView not saved: "
                             + dir.path().toUtf8() + " is held by another instance of the program\n"))
        << err.constData();
}

INSTANTIATE_TEST_SUITE_P(Ways, PreferenceExitTest, ::testing::Values("return", "quit", "exit"),
                         [](const auto &info) { return std::string(info.param); });

// Whether the signal waits to be taken by the process (or one of its
// threads), as /proc tells it.
bool signalPending(pid_t pid, int signo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signo - 1);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:"))
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit)
                return true;
    return false;
}

// Starts the signal writer and waits until it has made its change.
void startSignalWriter(QProcess &writer, const QStringList &arguments, QByteArray *out)
{
    writer.start(QStringLiteral(ORBELIN_PREFS_SIGNAL_WRITER), arguments);
    ASSERT_TRUE(writer.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            *out += writer.readAllStandardOutput();
            return out->contains("ready\n");
        },
        30000));
}

// The end of a session, or Ctrl+C in a terminal, right after a change:
// the program quits as it normally does, and the change reaches the file.
class PreferenceSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(PreferenceSignalTest, PendingWritesReachTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    QProcess writer;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(startSignalWriter(writer, {file}, &out));
    ::kill(pid_t(writer.processId()), GetParam());
    ASSERT_TRUE(writer.waitForFinished(30000));
    out += writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit) << writer.readAllStandardError().constData();
    EXPECT_EQ(writer.exitCode(), 0);
    EXPECT_TRUE(out.endsWith("quit 0\n")) << out.constData();
    EXPECT_EQ(writer.readAllStandardError(), "");

    PreferenceStore::setFilePathForTesting(file);
    PreferenceStore *store = awaitTask(PreferenceStore::getInstance());
    EXPECT_EQ(store->getBool(QStringLiteral("isListView")), false);
    EXPECT_EQ(store->getInt(QStringLiteral("gridviewIconSize")), 140);
    EXPECT_EQ(store->getString(QStringLiteral("favorites")), QStringLiteral(",Icons.add"));
}

// The writer on a file it can neither read nor write, ended by signal: it
// quits as always, says it started empty, names what it could not save and
// why ("<file> <why>"), and fails.
void expectUnsavedRun(const QString &file, int signal, const QString &why)
{
    QProcess writer;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(startSignalWriter(writer, {file}, &out));
    ::kill(pid_t(writer.processId()), signal);
    ASSERT_TRUE(writer.waitForFinished(30000));
    out += writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), EXIT_FAILURE);
    EXPECT_TRUE(out.endsWith("quit 0\n")) << out.constData();
    EXPECT_EQ(writer.readAllStandardError().toStdString(),
              QStringLiteral("preferences: cannot read %1; starting empty\n"
                             "preferences: cannot write %1; trying again\n"
                             "preferences: kestrix.favorites, kestrix.gridviewIconSize, kestrix.isListView not "
                             "saved: %1 %2\n")
                  .arg(file, why)
                  .toStdString());
}

// A quit signal while the file cannot be written: the program quits as
// always, names what it could not save, and fails.
TEST_P(PreferenceSignalTest, UnsavedWritesAreNamedAndFailTheRun)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    QDir().mkpath(file);
    ASSERT_NO_FATAL_FAILURE(expectUnsavedRun(file, GetParam(), QStringLiteral("is a folder")));
}

// Anything but a regular file in the file's place (a named pipe, a device)
// is never opened: the program starts with its defaults, says so once, as
// for a file it cannot read, quits as always, and names what it could not
// save there.
TEST(PreferenceSpecialFiles, AreNeverOpened)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe/preferences.ini"));
    QDir().mkpath(QFileInfo(pipe).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("device/preferences.ini"));
    QDir().mkpath(QFileInfo(device).absolutePath());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString &file : {pipe, device}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_NO_FATAL_FAILURE(expectUnsavedRun(file, SIGTERM, QStringLiteral("is not a regular file")));
    }
    QFileInfo still(pipe);
    EXPECT_FALSE(still.isFile()) << "the pipe stays as it is";
}

INSTANTIATE_TEST_SUITE_P(Signals, PreferenceSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

// Where the quit cannot end the program (no main loop runs), the signal
// still ends it: at once when sent a second time, else after a grace time.
TEST(QuitSignals, AQuitThatCannotHappenGivesWayToTheSignal)
{
    for (const bool twice : {true, false}) {
        SCOPED_TRACE(twice ? "sent twice" : "sent once");
        QTemporaryDir dir;
        QProcess writer;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(
            startSignalWriter(writer, {dir.filePath(QStringLiteral("preferences.ini")), QStringLiteral("local")}, &out));
        const auto pid = pid_t(writer.processId());
        ::kill(pid, SIGTERM);
        if (twice) {
            // Two signals pending at once are one: the second goes once
            // the first has been taken.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !signalPending(pid, SIGTERM); }, 10000));
            ::kill(pid, SIGTERM);
        }
        ASSERT_TRUE(writer.waitForFinished(30000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(writer.exitCode(), SIGTERM);
        EXPECT_FALSE(writer.readAllStandardOutput().contains("loop ended"));
    }
}

// The App library's entry point watches for the signals, so the program
// itself quits through its normal quit on them.
class EntryPointTest : public orbelin::test::UiFixture, public orbelin::test::AppRun {
protected:
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }
};

TEST_F(EntryPointTest, WatchesForTheQuitSignals)
{
    launch();
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(signo, nullptr, &now), 0);
        EXPECT_NE(now.sa_handler, SIG_DFL) << sigabbrev_np(signo);
        EXPECT_NE(now.sa_handler, SIG_IGN) << sigabbrev_np(signo);
    }
}

} // namespace
