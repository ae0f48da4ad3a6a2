// The main page when the icon index cannot be installed: the spinner ends
// either way; without an index in place the snack bar says why and searches
// find nothing, with one the page works on it.

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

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
    QString snackBarText() const
    {
        QQuickItem *text = item("snackBarText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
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
        ASSERT_TRUE(waitFor([&] { return state()->searchText() == u"alarm"; }));
        QTest::qWait(100);
    });
    EXPECT_EQ(state()->results()->count(), 0);
    EXPECT_FALSE(QFileInfo(databases()).isDir());
}

TEST_F(InstallPage, AUsableIndexInPlaceIsUsedWithoutASnackBar)
{
    // The info file made a directory: it can never be written, but the
    // database in place serves.
    QFile::remove(databases() + QStringLiteral("/dbinfo.txt"));
    QDir().mkpath(databases() + QStringLiteral("/dbinfo.txt"));
    ::testing::internal::CaptureStderr();
    launch();
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(HasFatalFailure());
    QTest::qWait(200);
    EXPECT_TRUE(snackBarText().isEmpty()) << snackBarText().toStdString();
    EXPECT_TRUE(state()->installFailure().isEmpty());

    consoleLinesOf([&] { type(QStringLiteral("alarm")); });
    ASSERT_TRUE(waitFor([&] { return state()->results()->count() > 0; }));
}
