// The shell program end to end, on an X server of the test's own: the real
// `orbelin` with a private home, driven by real X input events (xdotool
// sends them through the XTEST extension) and watched through screenshots
// of its window.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "pixel_checks.h"

using orbelin::test::colourDistance;
using orbelin::test::inked;

namespace {

class ShellProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool sends the X events (scripts/setup.sh installs it)";
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const auto put = [&](const char *name, const QString &sub) {
            const QString path = home.filePath(sub);
            QDir().mkpath(path);
            env.insert(QString::fromLatin1(name), path);
        };
        put("HOME", QStringLiteral("."));
        put("XDG_CONFIG_HOME", QStringLiteral("config"));
        put("XDG_DATA_HOME", QStringLiteral("data"));
        put("XDG_CACHE_HOME", QStringLiteral("cache"));
        put("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    static QString xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QImage shoot(const QString &name) const
    {
        QImage img = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = QStringLiteral(ORBELIN_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        img.save(dir + QStringLiteral("/program_%1.png").arg(name));
        return img;
    }

    // Clicks at a point of the window.
    void clickAt(int x, int y) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }

    QString fileUnderHome(const QString &name) const
    {
        QDirIterator it(home.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QTemporaryDir home;
    QProcess app;
    WId window = 0;
};

TEST_F(ShellProgramTest, SearchOpenTheSheetCloseItAndQuit)
{
    app.start(QStringLiteral(ORBELIN_PROGRAM), {});
    ASSERT_TRUE(app.waitForStarted());
    const QString pid = QString::number(app.processId());
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Orbelin$")});
    window = found.section(QLatin1Char('\n'), 0, 0).toULongLong();
    ASSERT_NE(window, 0u) << "no window shown";
    // The installed database, in the private home's data directory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileUnderHome(QStringLiteral("dbinfo.txt")).isEmpty(); }, 60000));
    QTest::qWait(500);
    xdotool({QStringLiteral("windowfocus"), QString::number(window)});

    const QImage empty = shoot(QStringLiteral("empty"));
    ASSERT_FALSE(empty.isNull());
    const QRgb page = empty.pixel(empty.width() / 2, empty.height() - 20);
    const QRgb bar = empty.pixel(empty.width() / 2, 4);
    const QRect results(0, 130, empty.width(), 250);
    const int before = inked(empty, results, page);

    // Into the search field, with real key events.
    clickAt(empty.width() / 2, 87);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("alarm")});
    QImage listed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        listed = shoot(QStringLiteral("results"));
        return inked(listed, results, page) > before + 2000;
    }, 10000)) << "no results drawn";

    // A click on the first row opens its detail sheet, which dims the page.
    clickAt(empty.width() / 3, 152);
    QImage sheet;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        sheet = shoot(QStringLiteral("sheet"));
        return colourDistance(sheet.pixel(sheet.width() / 2, 4), bar) > 40;
    }, 5000)) << "no sheet over the page";

    // Esc closes it: the page shows undimmed again.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage closed = shoot(QStringLiteral("closed"));
        return colourDistance(closed.pixel(closed.width() / 2, 4), bar) <= 6;
    }, 5000)) << "the sheet stayed";

    // The list-or-grid toggle in the app bar, then Ctrl+Q at once: the
    // changed preference reaches the disk before the process ends.
    clickAt(empty.width() - 28, 27);
    QTest::qWait(50);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(app.waitForFinished(10000)) << "still running after Ctrl+Q";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QString prefs = fileUnderHome(QStringLiteral("preferences.ini"));
    ASSERT_FALSE(prefs.isEmpty()) << "no preference file";
    QFile f(prefs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("kestrix.isListView=false"));
}

} // namespace
