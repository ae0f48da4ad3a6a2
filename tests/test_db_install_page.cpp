// The main page while the icon index is installed, and when it cannot be:
// the spinner shows until the installation has ended, and ends either way;
// without an index in place the snack bar says why, once, wherever the
// failure is met first, with one the page works on it.

#include <QClipboard>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db_fixture.h"
#include "ui_test_support.h"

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
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("The icon index could not be installed: ")))
        << snackBarText().toStdString();
    EXPECT_TRUE(snackBarText().contains(databases())) << snackBarText().toStdString();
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
    EXPECT_TRUE(snackBarText().startsWith(
        QStringLiteral("The icon index could not be installed: the icon index is damaged and could not be installed")))
        << snackBarText().toStdString();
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
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral(
            "The icon index could not be installed: the icon index is damaged and could not be installed again: ")))
            << shown.first().toStdString();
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
