// The main page while the icon index is installed, and when it cannot be:
// the spinner shows until the installation has ended, and ends either way;
// without an index in place the snack bar says why, once, wherever the
// failure is met first, with one the page works on it.

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db_fixture.h"
#include "durable_files.h"
#include "ui/frame/index_failure_notice.h"
#include "ui_test_support.h"
#include "uncaught.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

class InstallPage : public UiFixture, public AppRun {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        UiFixture::SetUp();
        _db.reset();
    }
    void TearDown() override
    {
        close();
        UiFixture::TearDown();
    }

    QString databases() const { return dir.filePath(QStringLiteral("databases")); }
    QString dbFile() const { return databases() + QStringLiteral("/icon.db"); }

    // The index with the leaf pages of its word index zeroed but the first
    // five: the check at start passes, a search of most words does not.
    QByteArray withDamagedWordIndex(const QString &path) const
    {
        QList<qint64> pages;
        int pageSize = 0;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(qPrintable(path), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT pageno, pgsize FROM dbstat WHERE name = 'idx_icon_word' AND pagetype = 'leaf' "
                               "ORDER BY pageno",
                               -1, &stmt, nullptr);
            while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
                pages.append(sqlite3_column_int64(stmt, 0));
                pageSize = sqlite3_column_int(stmt, 1);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        QByteArray bytes = readBytes(path);
        EXPECT_GT(pages.size(), 5) << "dbstat lists the word index's pages";
        for (qsizetype i = 5; i < pages.size(); ++i)
            bytes.replace((pages[i] - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        return bytes;
    }
    QString snackBarText() const
    {
        QQuickItem *text = item("snackBarText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }
    // The texts of every snack bar showing, on whichever page.
    QStringList shownSnackBarTexts() const
    {
        QStringList texts;
        for (QQuickItem *text : visibleItems(root(), QStringLiteral("snackBarText")))
            texts.append(text->property("text").toString());
        return texts;
    }
    bool indexFailureTold() const
    {
        QObject *notice = shell()->findChild<QObject *>(QStringLiteral("indexFailureNotice"));
        return notice && notice->property("told").toBool();
    }
    // A bundle whose index archive is no archive, with the info file of the
    // index in place: the index in place is not installed at start, and a
    // repair cannot be made from it.
    void shipABrokenArchive()
    {
        const QString bundle = dir.filePath(QStringLiteral("bundle"));
        writeBytes(bundle + QStringLiteral("/assets/db.bz2"), "BZh9 not really");
        writeBytes(bundle + QStringLiteral("/assets/dbinfo.txt"),
                   readBytes(databases() + QStringLiteral("/dbinfo.txt")));
        platform::setAssetDirectoryForTesting(bundle);
    }
};

} // namespace

TEST_F(InstallPage, WithoutAnIndexTheSnackBarSaysWhyAndSearchesFindNothing)
{
    // The databases folder replaced by a file.
    QDir(databases()).removeRecursively();
    writeBytes(databases(), "a file");
    ::testing::internal::CaptureStderr();
    launch();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(state()->loading());
    ASSERT_TRUE(waitFor([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), QStringLiteral("The icon index could not be installed: ") + databases()
                                  + QStringLiteral(" is not a folder"));
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
    ASSERT_NE(item("searchField"), nullptr) << "the search field shows";

    consoleLinesOf([&] {
        type(QStringLiteral("alarm"));
        ASSERT_TRUE(waitFor([&] { return state()->searchText() == u"alarm" && !state()->searching(); }));
    });
    EXPECT_EQ(state()->results()->count(), 0);
    EXPECT_FALSE(QFileInfo(databases()).isDir());
}

TEST_F(InstallPage, AUsableIndexInPlaceIsUsedWithoutASnackBar)
{
    // A newer index is shipped, but its archive cannot be read: the
    // installation fails, and the index in place serves.
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    writeBytes(bundle + QStringLiteral("/assets/db.bz2"), "BZh9 not really");
    writeBytes(bundle + QStringLiteral("/assets/dbinfo.txt"), "a newer index");
    platform::setAssetDirectoryForTesting(bundle);
    ::testing::internal::CaptureStderr();
    launch();
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(HasFatalFailure());
    // The page opens and shows a failed install's snack bar in one step:
    // an open page has shown any it was going to.
    EXPECT_TRUE(snackBarText().isEmpty()) << snackBarText().toStdString();
    EXPECT_FALSE(indexFailureTold());

    consoleLinesOf([&] { type(QStringLiteral("alarm")); });
    ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
    platform::setAssetDirectoryForTesting({});
}

// The index in place passes the check at start but is damaged: the first
// search finds out, installs it again and answers; the user sees results.
TEST_F(InstallPage, AnIndexFoundDamagedWhileSearchingIsInstalledAgainAndSearched)
{
    writeBytes(dbFile(), withDamagedWordIndex(dbFile()));
    ::testing::internal::CaptureStderr();
    launch();
    ASSERT_FALSE(HasFatalFailure());
    consoleLinesOf([&] {
        type(QStringLiteral("alarm"));
        ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("the icon index is damaged and is installed again"), std::string::npos) << err;
    EXPECT_TRUE(snackBarText().isEmpty()) << snackBarText().toStdString();
}

// When the index cannot be mended (the shipped copy is damaged too), the
// snack bar says so once; the searches after it fail without another word,
// and without an answer that would say nothing was found.
TEST_F(InstallPage, AnIndexThatCannotBeMendedIsToldOnceInTheSnackBar)
{
    const QByteArray damaged = withDamagedWordIndex(dbFile());
    writeBytes(dbFile(), damaged);
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    writeBytes(bundle + QStringLiteral("/assets/db.bz2"), platform::bzip2Compress(damaged));
    writeBytes(bundle + QStringLiteral("/assets/dbinfo.txt"), readBytes(databases() + QStringLiteral("/dbinfo.txt")));
    platform::setAssetDirectoryForTesting(bundle);
    ::testing::internal::CaptureStderr();
    launch();
    ASSERT_FALSE(HasFatalFailure());
    consoleLinesOf([&] {
        type(QStringLiteral("alarm"));
        ASSERT_TRUE(waitFor([&] { return !snackBarText().isEmpty(); }));
    });
    EXPECT_EQ(snackBarText(), QStringLiteral("The icon index could not be repaired: its new copy is damaged too"));
    const QStringList later = consoleLinesOf([&] {
        type(QStringLiteral(" bell"));
        ASSERT_TRUE(waitFor([&] { return state()->searchText() == u"alarm bell" && !state()->searching(); }));
    });
    EXPECT_TRUE(later.isEmpty()) << later.join(u'|').toStdString();
    EXPECT_EQ(shownSnackBarTexts().size(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    platform::setAssetDirectoryForTesting({});
}

// Wherever a search meets a failed repair first, typed key by key (the
// first key readies the index and meets it there), pasted, a set's page or
// the drawer: the snack bar says why, once, on the page on top, and
// nothing is left to stderr but the repair's own line.
TEST_F(InstallPage, AFailedRepairIsToldWhereverItIsMetFirst)
{
    enum class Way { Typed, Pasted, SetPage, Drawer };
    struct Case {
        const char *name;
        Way way;
    };
    for (const Case &c : {Case{"typed", Way::Typed}, Case{"pasted", Way::Pasted}, Case{"a set's page", Way::SetPage},
                          Case{"the drawer", Way::Drawer}}) {
        SCOPED_TRACE(c.name);
        awaitTask(copyDatabaseFromAsset());
        writeBytes(dbFile(), "no index at all");
        shipABrokenArchive();
        _db.reset();
        ::testing::internal::CaptureStderr();
        launch();
        QQuickItem *onTop = page();
        const QStringList lines = consoleLinesOf([&] {
            switch (c.way) {
            case Way::Typed:
                type(QStringLiteral("alarm"));
                break;
            case Way::Pasted: {
                QGuiApplication::clipboard()->setText(QStringLiteral("alarm"));
                QQuickItem *field = item("searchField");
                field->forceActiveFocus();
                QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
                break;
            }
            case Way::SetPage:
                onTop = pushSearchPage(shell(), {{"title", "Icons"}, {"package", "Icons"}});
                break;
            case Way::Drawer:
                click(item("menuButton"));
                break;
            }
            EXPECT_TRUE(waitFor([&] { return !shownSnackBarTexts().isEmpty(); }));
        });
        const QStringList shown = shownSnackBarTexts();
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The icon index could not be repaired: ")))
            << shown.first().toStdString();
        EXPECT_EQ(shown.first().count(QStringLiteral("could not")), 1) << shown.first().toStdString();
        EXPECT_EQ(visibleItems(onTop, QStringLiteral("snackBarText")).size(), 1) << "on the page on top";
        EXPECT_FALSE(lines.contains(QStringLiteral("alarm found 0"))) << lines.join(u'|').toStdString();
        close();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "the icon index is damaged and is installed again: it is no usable index\n");
        platform::setAssetDirectoryForTesting({});
    }
}

namespace {

// Opens the writing end of a named pipe once its reader has opened it.
int writerOf(const QString &pipe)
{
    return ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

void writeAll(int fd, const QByteArray &bytes)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ASSERT_GT(n, 0);
        done += n;
    }
}

} // namespace

// A first start: the installation, begun as the program starts, holds the
// main page's spinner until the index is in place, and tells so in its two
// lines, in their order. The archive comes through a pipe that the test
// fills only once the page is up.
TEST_F(InstallPage, AFirstStartShowsTheSpinnerUntilTheIndexIsInPlace)
{
    QDir(databases()).removeRecursively();
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    writeBytes(bundle + QStringLiteral("/assets/dbinfo.txt"), readBytes(QStringLiteral(":/assets/dbinfo.txt")));
    const QString archive = bundle + QStringLiteral("/assets/db.bz2");
    ASSERT_EQ(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
    platform::setAssetDirectoryForTesting(bundle);

    int pipe = -1;
    const QStringList lines = consoleLinesOf([&] {
        host = std::make_unique<AppHost>();
        window = host->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitFor([&] { return page() != nullptr; }));
        // The archive is being read: frames come and go with the spinner.
        ASSERT_TRUE(waitFor([&] { return (pipe = writerOf(archive)) >= 0; }));
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(waitForFrame(window));
        EXPECT_TRUE(state()->loading());
        QQuickItem *spinner = item("spinner");
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isVisible());
        // It spins in the app's light-blue accent.
        auto *spinning = spinner->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(spinning, nullptr);
        EXPECT_EQ(spinning->property("color").value<QColor>().rgba(), 0xFF40C4FFu);
        EXPECT_FALSE(item("bodySearchBar")->isVisible());
        EXPECT_FALSE(QFile::exists(dbFile()));

        writeAll(pipe, readBytes(QStringLiteral(":/assets/db.bz2")));
        ::close(pipe);
        pipe = -1;
        ASSERT_TRUE(waitFor([&] { return !state()->loading(); }));
        // The spinner has gone, or is going.
        spinner = item("spinner");
        EXPECT_TRUE(!spinner || !spinner->isVisible());
        EXPECT_TRUE(item("bodySearchBar")->isVisible());
    });
    if (pipe >= 0)
        ::close(pipe);
    platform::setAssetDirectoryForTesting({});
    QStringList installLines;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("icon.db")))
            installLines.append(line);
    }
    EXPECT_EQ(installLines, (QStringList{QStringLiteral("deflating archive: ") + dbFile(), dbFile()}));
    EXPECT_EQ(readBytes(databases() + QStringLiteral("/dbinfo.txt")), readBytes(QStringLiteral(":/assets/dbinfo.txt")));
}

// The snack bar tells a failure in one sentence: what could not be done,
// and why, in the system's words with the folder where it happened; the
// failure's full text is for stderr.
TEST_F(InstallPage, AFailureIsToldInOneSentenceWithItsCauseAndFolder)
{
    const QString folder = databases();
    const std::string copy = (folder + QStringLiteral("/icon.db.orbelin-AbC123")).toStdString();
    const auto repairFailedWith = [](std::exception_ptr cause) {
        return std::make_exception_ptr(IndexUnavailable(
            "the icon index is damaged and could not be installed again: " + platform::messageOf(cause), true, cause));
    };
    const auto sqliteIoError = [&](int error) {
        // The SQLite host passes on a failed rename with its text alone.
        return std::make_exception_ptr(
            platform::SqliteError(SQLITE_IOERR, platform::FileError(error, "cannot rename " + copy).what()));
    };
    struct Case {
        const char *name;
        std::exception_ptr failure;
        QString told;
    };
    const Case cases[] = {
        {"a full disk, repairing",
         repairFailedWith(std::make_exception_ptr(platform::FileError(ENOSPC, "cannot write " + copy))),
         QStringLiteral("The icon index could not be repaired: no space left on the disk of ") + folder},
        {"a full disk, installing", std::make_exception_ptr(platform::FileError(ENOSPC, "cannot write " + copy)),
         QStringLiteral("The icon index could not be installed: no space left on the disk of ") + folder},
        {"no permission", std::make_exception_ptr(platform::FileError(EACCES, "cannot write " + copy)),
         QStringLiteral("The icon index could not be installed: permission denied in ") + folder},
        {"a read-only disk, through SQLite", repairFailedWith(sqliteIoError(EROFS)),
         QStringLiteral("The icon index could not be repaired: ") + folder
             + QStringLiteral(" is on a read-only file system")},
        {"the index the query met after the repair, as the queries after it meet it",
         std::make_exception_ptr(IndexUnavailable("the icon index is damaged and could not be installed again: its new copy is damaged too",
                                                  true, std::make_exception_ptr(std::runtime_error("its new copy is damaged too")))),
         QStringLiteral("The icon index could not be repaired: its new copy is damaged too")},
        {"a reason of the program's own", std::make_exception_ptr(std::runtime_error("Unable to load asset: assets/db.bz2")),
         QStringLiteral("The icon index could not be installed: unable to load asset: assets/db.bz2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndexFailureNotice::message(c.failure), c.told);
    }
}

namespace {

// A connection of another program's that holds the index locked for
// writing until it is let go.
class Locker {
public:
    explicit Locker(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(qPrintable(path), &m_db), SQLITE_OK);
        // Once the program's reads of the moment are over.
        sqlite3_busy_timeout(m_db, 30000);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~Locker() { release(); }
    void release()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

// A search held up by another program's lock on the index shows the
// spinner over the empty result area, through every retry after the
// statement's wait runs out, until the index answers: never an empty page
// that looks like no hits.
TEST_F(InstallPage, ASearchThatWaitsForAnotherProgramsLockShowsTheSpinner)
{
    launch();
    consoleLinesOf([&] {
        type(QStringLiteral("alarm"));
        ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
    });
    EXPECT_FALSE(state()->waiting());
    state()->clearSearch();

    // Tried again every 300 ms instead of every 5 s: the retries are part of
    // what is watched.
    platform::SqliteHost::instance().setBusyTimeout(std::chrono::milliseconds(300));
    const auto restore = qScopeGuard([] { platform::SqliteHost::instance().setBusyTimeout(std::chrono::seconds(5)); });
    Locker locker(dbFile());
    ::testing::internal::CaptureStderr();
    consoleLinesOf([&] {
        type(QStringLiteral("bell"));
        ASSERT_TRUE(waitFor([&] { return state()->waiting(); }));
        QQuickItem *spinner = item("searchSpinner");
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isVisible());
        // Through the retries the spinner stays and nothing is shown as found.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 1200) {
            QTest::qWait(50);
            ASSERT_TRUE(state()->waiting());
            ASSERT_EQ(state()->results()->count(), 0);
        }
        locker.release();
        ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("stayed locked"), std::string::npos) << "the retries happened: " << err;
    EXPECT_FALSE(state()->waiting());
    QQuickItem *spinner = item("searchSpinner");
    EXPECT_TRUE(!spinner || !spinner->isVisible());
}

// A start that meets another instance's installation (another process holds
// the databases folder, as an instance installing does, and stays stuck)
// shows the search field at once and takes what is typed, which waits with
// the spinner; once that process is gone, the index goes in and the search
// is answered.
TEST_F(InstallPage, AStartThatMeetsAnotherInstancesInstallWaitsForItWithTheFieldShown)
{
    QFile::remove(databases() + QStringLiteral("/dbinfo.txt")); // this start installs
    _db.reset();
    QProcess holder;
    // The hold is flock's own (-o: its command holds none), and goes when
    // flock is killed; the command ends once its input closes.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), databases(), QStringLiteral("-c"), QStringLiteral("read line")});
    ASSERT_TRUE(holder.waitForStarted());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    ASSERT_TRUE(waitFor([&] {
        platform::DirectoryLock probe(databases());
        return !probe.tryLock();
    })) << "the other process holds the folder";

    ::testing::internal::CaptureStderr();
    QStringList lines;
    lines += consoleLinesOf([&] {
        launch();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(item("searchField"), nullptr) << "the search field shows";
        EXPECT_TRUE(item("bodySearchBar")->isVisible());
        type(QStringLiteral("alarm"));
        ASSERT_TRUE(waitFor([&] { return state()->waiting(); }));
        EXPECT_TRUE(item("searchSpinner")->isVisible());
        QTest::qWait(500);
        EXPECT_EQ(state()->results()->count(), 0);
        EXPECT_FALSE(QFile::exists(databases() + QStringLiteral("/dbinfo.txt")));

        holder.kill();
        holder.waitForFinished();
        ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    EXPECT_FALSE(state()->waiting());
    EXPECT_TRUE(lines.contains(QStringLiteral("deflating archive: ") + dbFile())) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("alarm found 41"))) << lines.join(u'|').toStdString();
    EXPECT_EQ(readBytes(databases() + QStringLiteral("/dbinfo.txt")), readBytes(QStringLiteral(":/assets/dbinfo.txt")));
    EXPECT_TRUE(snackBarText().isEmpty()) << snackBarText().toStdString();
}
