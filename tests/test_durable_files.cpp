// Files written whole beside their place, and the hold one process of the
// program at a time has on a directory.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <future>
#include <stdexcept>
#include <thread>

#include "durable_files.h"
#include "fresh_process.h"

using namespace orbelin::platform;

namespace {

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(CopyNames, OnlyTheProgramsOwnCountAsCopies)
{
    const std::pair<const char *, bool> cases[] = {
        {"icon.db.orbelin-Ab3xYz", true},  {"icon.db.orbelin-Ab3xY", false}, {"icon.db.orbelin-Ab3xYzz", false},
        {"icon.db.backup", false},         {"icon.db.Ab3xYz", false},        {"icon.dbx.orbelin-Ab3xYz", false},
        {"xicon.db.orbelin-Ab3xYz", false}, {"icon.db", false},              {"icon.db.orbelin-", false},
    };
    for (const auto &[name, copy] : cases)
        EXPECT_EQ(isCopyName(QString::fromLatin1(name), QStringLiteral("icon.db")), copy) << name;
}

TEST(DurableFiles, ACopyGoesIntoPlaceWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.db"));
    const QString copy = writeCopyBeside(path, QByteArray("new"));
    EXPECT_TRUE(isCopyName(QFileInfo(copy).fileName(), QStringLiteral("icon.db")));
    moveIntoPlace(copy, path);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("icon.db")});

    // A writer that fails leaves nothing; its own error passes on.
    const auto failing = [](const ByteSink &put) {
        put("part", 4);
        throw std::runtime_error("broken stream");
    };
    EXPECT_THROW(writeCopyBeside(path, failing), std::runtime_error);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("icon.db")});

    // A rename that fails takes the copy away and tells the system's reason first.
    const QString intoMissingDir = dir.filePath(QStringLiteral("gone/icon.db"));
    try {
        moveIntoPlace(writeCopyBeside(path, QByteArray("newer")), intoMissingDir);
        FAIL() << "the rename should fail";
    } catch (const FileError &e) {
        EXPECT_TRUE(QByteArrayView(e.what()).startsWith("No such file or directory: ")) << e.what();
    }
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("icon.db")});
}

// The end of the process takes the copies it has not put in place, one that
// another thread is still writing included, and leaves what is in place;
// no copy begins after it. In a process of its own: the end is for good.
TEST(DurableFiles, TheEndOfTheProcessRemovesItsCopiesNotInPlace)
{
    orbelin::test::inFreshProcess([] {
        QTemporaryDir dir;
        const QString waiting = writeCopyBeside(dir.filePath(QStringLiteral("icon.db")), QByteArray("whole"));
        moveIntoPlace(writeCopyBeside(dir.filePath(QStringLiteral("dbinfo.txt")), QByteArray("in place")),
                      dir.filePath(QStringLiteral("dbinfo.txt")));
        discardCopy(writeCopyBeside(dir.filePath(QStringLiteral("other")), QByteArray("dropped")));

        std::promise<void> ended;
        std::shared_future<void> end = ended.get_future().share();
        std::future<QString> writing = std::async(std::launch::async, [&dir, end] {
            return writeCopyBeside(dir.filePath(QStringLiteral("icon.db")), [end](const ByteSink &put) {
                put("begun", 5);
                end.wait();
                put(" and more", 9);
            });
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return entriesOf(dir.path()).size() == 3; }, 10000)) << "the second copy";

        removeOwnCopies();
        ended.set_value();
        const QString written = writing.get();
        EXPECT_FALSE(QFile::exists(waiting));
        EXPECT_FALSE(QFile::exists(written)) << "written on after the end, but gone from the folder";
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("dbinfo.txt")});
        try {
            writeCopyBeside(dir.filePath(QStringLiteral("icon.db")), QByteArray("late"));
            ADD_FAILURE() << "a copy begun after the end";
        } catch (const FileError &e) {
            EXPECT_EQ(e.error(), ECANCELED) << e.what();
        }
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("dbinfo.txt")});
    });
}

TEST(DirectoryLock, OneHolderAtATimeUntilItEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<DirectoryLock>(dir.path());
    ASSERT_TRUE(first->isSupported());
    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock()) << "held already";
    DirectoryLock second(dir.path());
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.isSupported()) << "busy, not unsupported";
    EXPECT_FALSE(second.isLocked());
    first.reset();
    EXPECT_TRUE(second.tryLock());
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty()) << "the hold leaves no file";

    DirectoryLock missing(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(missing.isSupported());
    EXPECT_FALSE(missing.tryLock());
}

} // namespace
