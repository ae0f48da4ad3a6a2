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
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>
#include <poll.h>
#include <sqlite3.h>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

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

    // A shot once place has looked the same in three shots in a row: what
    // the program draws there has come to rest. The window is black until
    // its first frame, which may come after the icon index is installed.
    QImage settledShot(const QString &name, const QRect &place) const
    {
        QImage last;
        (void)QTest::qWaitFor([&] {
            last = shoot(name);
            return !last.isNull() && last.pixel(last.width() / 2, 4) != qRgb(0, 0, 0);
        }, 10000);
        for (int same = 0, round = 0; same < 3 && round < 500; ++round) {
            QCoreApplication::processEvents();
            const QImage next = shoot(name);
            same = next.copy(place) == last.copy(place) ? same + 1 : 0;
            last = next;
        }
        return last;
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

    // The installation of the icon index has ended, and the main page shows
    // its content: its last line, the database's path alone, has come.
    bool installed()
    {
        output += app.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n')) {
            if (line.endsWith("/icon.db") && !line.startsWith("deflating archive: "))
                return true;
        }
        return false;
    }

    QTemporaryDir home;
    QProcess app;
    QByteArray output; // the program's stdout so far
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
    // The database installed in the private home's data directory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed(); }, 60000));
    EXPECT_FALSE(fileUnderHome(QStringLiteral("dbinfo.txt")).isEmpty());
    xdotool({QStringLiteral("windowfocus"), QString::number(window)});

    // The bar and the search field, drawn and still.
    const QImage empty = settledShot(QStringLiteral("empty"), QRect(0, 0, 1000, 120));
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
    // The answers to the first letters come before the word's: a click
    // while the list is replaced may meet the row that goes.
    (void)settledShot(QStringLiteral("results"), results);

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
    // The server hands the click and the key on in that order.
    clickAt(empty.width() - 28, 27);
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

// The kernel's counters of one network namespace (/proc/net/snmp and
// snmp6): "Ip.OutNoRoutes", "Tcp.ActiveOpens", "Ip6OutRequests", ...
QMap<QString, qint64> namespaceCounters(const QString &text)
{
    QMap<QString, qint64> counters;
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() == 2 && !words[0].endsWith(QLatin1Char(':'))) { // snmp6: name value
            counters.insert(words[0], words[1].toLongLong());
            continue;
        }
        if (words.isEmpty() || !words[0].endsWith(QLatin1Char(':')))
            continue;
        const QString group = words[0].chopped(1);
        if (!words.value(1).isEmpty() && !words[1][0].isDigit() && words[1][0] != QLatin1Char('-')) {
            names = words.mid(1); // a line of names, its values follow
            continue;
        }
        for (qsizetype i = 1; i < words.size() && i - 1 < names.size(); ++i)
            counters.insert(group + QLatin1Char('.') + names[i - 1], words[i].toLongLong());
    }
    return counters;
}

// The inet sockets a namespace has open, one line of /proc/net/tcp, tcp6,
// udp, udp6, raw or raw6 each.
QStringList namespaceSockets(qint64 pid)
{
    QStringList sockets;
    for (const char *table : {"tcp", "tcp6", "udp", "udp6", "raw", "raw6"}) {
        QFile f(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(1))
            sockets.append(QLatin1String(table) + QLatin1String(": ") + line.simplified());
    }
    return sockets;
}

// A default build names no server of the maker's, so the program asks
// none. Run in a network namespace of its own, with nothing in it but a
// loopback that is down: no name can be resolved and nothing can leave,
// and the namespace's own counters note every try (a name server asked, a
// connection begun) whether it fails or not. The program starts, opens the
// settings page (where the other apps would be fetched), turns on Dark Mode
// there and quits; the counters stay at zero, no inet socket is open at any
// look, and stderr says nothing of a host.
TEST_F(ShellProgramTest, ADefaultBuildResolvesNoNameAndOpensNoConnection)
{
    if (std::string_view(ORBELIN_SERVER_HOST) != "")
        GTEST_SKIP() << "this build names the maker's server: " << ORBELIN_SERVER_HOST;
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) << "util-linux's unshare";
    // Root makes the namespace itself; anyone else as root of a user namespace.
    QStringList unshare{QStringLiteral("--net")};
    if (geteuid() != 0)
        unshare << QStringLiteral("--map-root-user");
    // The shell stays in the namespace after the program ends, to read its
    // counters over the whole run.
    const QString counterFile = home.filePath(QStringLiteral("counters.txt"));
    app.start(QStringLiteral("unshare"),
              unshare
                  << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("\"$0\"; s=$?; cat /proc/self/net/snmp /proc/self/net/snmp6 > \"$1\"; exit $s")
                  << QStringLiteral(ORBELIN_PROGRAM) << counterFile);
    ASSERT_TRUE(app.waitForStarted());
    const qint64 inNamespace = app.processId();
    // The one Orbelin window on this X server, unless the namespace could
    // not be made and the program never ran.
    (void)QTest::qWaitFor([&] {
        window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Orbelin$")})
                     .section(QLatin1Char('\n'), 0, 0)
                     .toULongLong();
        return window != 0 || app.state() == QProcess::NotRunning;
    }, 60000);
    ASSERT_NE(window, 0u) << "no window shown: " << app.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed(); }, 60000));
    xdotool({QStringLiteral("windowfocus"), QString::number(window)});
    // The bar and the search field, drawn and still: the field has the keys.
    const QImage start = settledShot(QStringLiteral("offline_start"), QRect(0, 0, 1000, 120));
    ASSERT_FALSE(start.isNull());
    const QRgb bar = start.pixel(start.width() / 2, 4);

    // From the keyboard: past the field's clear button, the menu button
    // opens the drawer, which dims the page; its last button opens the
    // settings page, whose first row is Dark Mode.
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage img = shoot(QStringLiteral("offline_drawer"));
        return colourDistance(img.pixel(img.width() - 10, 4), bar) > 40;
    }, 10000)) << "the drawer did not open";
    EXPECT_EQ(namespaceSockets(inNamespace), QStringList{});
    xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("Return")});
    // The drawer gone and the page slid in: the bar undimmed, and the
    // window still for a while (the settings page has no animation).
    QImage last;
    QElapsedTimer still;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage img = shoot(QStringLiteral("offline_settings"));
        if (img != last) {
            last = img;
            still.start();
            return false;
        }
        return colourDistance(img.pixel(img.width() - 10, 4), bar) <= 6 && still.elapsed() >= 300;
    }, 10000)) << "the drawer did not close, or the page did not come to rest";
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage img = shoot(QStringLiteral("offline_dark"));
        return qGray(img.pixel(8, img.height() / 2)) < 80;
    }, 10000)) << "Dark Mode was not turned on from the settings page";
    EXPECT_EQ(namespaceSockets(inNamespace), QStringList{});

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(app.waitForFinished(10000)) << "still running after Ctrl+Q";
    EXPECT_EQ(app.exitCode(), 0);
    const QString err = QString::fromUtf8(app.readAllStandardError());
    EXPECT_FALSE(err.contains(QLatin1String("Unhandled error"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("Host"))) << err.toStdString();
    QFile prefs(fileUnderHome(QStringLiteral("preferences.ini")));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prefs.readAll().contains("kestrix.isDark=true")) << "the settings page was open";

    QFile f(counterFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no counters read in the namespace";
    const QMap<QString, qint64> counters = namespaceCounters(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(counters.contains(QStringLiteral("Ip.OutNoRoutes"))) << "unreadable counters";
    for (const char *name : {"Ip.OutRequests", "Ip.OutNoRoutes", "Tcp.ActiveOpens", "Udp.OutDatagrams",
                             "Ip6OutRequests", "Ip6OutNoRoutes", "Udp6OutDatagrams"})
        EXPECT_EQ(counters.value(QString::fromLatin1(name), -1), 0) << name;
}

// What happens in a directory, as the kernel tells it while it happens.
class DirectoryEvents {
public:
    explicit DirectoryEvents(const QString &dir)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(dir).constData(),
                              IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~DirectoryEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DirectoryEvents(const DirectoryEvents &) = delete;
    DirectoryEvents &operator=(const DirectoryEvents &) = delete;

    bool isWatching() const { return m_fd >= 0; }

    // Waits for an event that reached accepts, or until stop says so.
    bool waitFor(const std::function<bool(quint32 mask, const QString &name)> &reached,
                 const std::function<bool()> &stop) const
    {
        alignas(inotify_event) char buffer[1 << 16];
        while (!stop()) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            for (char *p = buffer; n > 0 && p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (reached(event->mask, QString::fromUtf8(event->len ? event->name : "")))
                    return true;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return false;
    }

private:
    int m_fd;
};

// The end of a session, Ctrl+C or a closed terminal while the first start
// installs the index, at any point of it: the program ends as it always
// does and leaves no copy of its own beside the index. The points are read
// off the directory as the program writes there: its copy of the index
// begun, some of its pieces written, the copy whole, the index in place,
// the copy of the info begun.
TEST_F(ShellProgramTest, AQuitDuringTheFirstInstallationLeavesNoCopyBehind)
{
    const QString databases = home.filePath(QStringLiteral("data/orbelin/databases"));
    const auto isCopyOf = [](const QString &name, const char *file) {
        return name.startsWith(QLatin1String(file) + QLatin1String(".orbelin-"));
    };
    struct Point {
        const char *name;
        int pieces; // of the index's copy written; -1: it is whole
        const char *event; // or, instead, this file renamed into place or begun
    };
    const Point points[] = {
        {"the copy begun", 0, nullptr},          {"one piece written", 1, nullptr},
        {"eight pieces written", 8, nullptr},    {"sixty-four pieces written", 64, nullptr},
        {"the copy whole", -1, nullptr},         {"the index in place", 0, "icon.db"},
        {"the info's copy begun", 0, "dbinfo.txt"},
    };
    const int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
    QProcessEnvironment env = app.processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    int trial = 0;
    for (int round = 0; round < 2; ++round) {
        for (const Point &point : points) {
            const int signo = quitSignals[trial++ % std::size(quitSignals)];
            SCOPED_TRACE(std::string(point.name) + ", " + sigabbrev_np(signo));
            QDir(home.filePath(QStringLiteral("data"))).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(databases));
            const DirectoryEvents events(databases);
            ASSERT_TRUE(events.isWatching());
            app.start(QStringLiteral(ORBELIN_PROGRAM), {});
            ASSERT_TRUE(app.waitForStarted());
            int pieces = 0;
            const bool reached = events.waitFor(
                [&](quint32 mask, const QString &name) {
                    if (point.event) {
                        if (QByteArrayView(point.event) == "icon.db")
                            return (mask & IN_MOVED_TO) && name == QLatin1String(point.event);
                        return (mask & IN_CREATE) && isCopyOf(name, point.event);
                    }
                    if (!isCopyOf(name, "icon.db"))
                        return false;
                    if (mask & IN_CLOSE_WRITE)
                        return true; // whole, however many pieces it took
                    if (point.pieces < 0)
                        return false;
                    pieces += (mask & IN_MODIFY) ? 1 : 0;
                    return pieces >= point.pieces;
                },
                [&] { return app.state() == QProcess::NotRunning; });
            ASSERT_TRUE(reached) << "the program ended first: " << app.readAllStandardError().toStdString();
            ::kill(pid_t(app.processId()), signo);
            ASSERT_TRUE(app.waitForFinished(30000));
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
            QStringList left;
            for (const QString &name : QDir(databases).entryList(QDir::Files | QDir::Hidden))
                if (isCopyOf(name, "icon.db") || isCopyOf(name, "dbinfo.txt"))
                    left.append(name);
            EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QStringLiteral(", ")).toStdString();
        }
    }
}

// A quit while a search waits for a lock that another program holds on the
// index (here the test, in the middle of a write) ends the program without
// waiting for the lock: the search gives up at once, with no "stayed locked"
// line, and the preference changed just before is in the file. By Ctrl+Q
// and by SIGTERM.
TEST_F(ShellProgramTest, AQuitWhileASearchWaitsForALockEndsWithoutWaiting)
{
    enum class Quit { CtrlQ, Term };
    for (const Quit quit : {Quit::CtrlQ, Quit::Term}) {
        SCOPED_TRACE(quit == Quit::CtrlQ ? "Ctrl+Q" : "SIGTERM");
        QFile::remove(fileUnderHome(QStringLiteral("preferences.ini")));
        output.clear();
        app.start(QStringLiteral(ORBELIN_PROGRAM), {});
        ASSERT_TRUE(app.waitForStarted());
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.processId()), QStringLiteral("--name"),
                                       QStringLiteral("^Orbelin$")});
        window = found.section(QLatin1Char('\n'), 0, 0).toULongLong();
        ASSERT_NE(window, 0u) << "no window shown";
        ASSERT_TRUE(QTest::qWaitFor([&] { return installed(); }, 60000));
        const QImage start = settledShot(QStringLiteral("locked_start"), QRect(0, 0, 1000, 120));
        ASSERT_FALSE(start.isNull());

        // A first search opens the index.
        xdotool({QStringLiteral("windowfocus"), QString::number(window)});
        clickAt(start.width() / 2, 87);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("ala")});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            output += app.readAllStandardOutput();
            return output.contains("ala found ");
        }, 10000)) << output.constData();

        sqlite3 *locker = nullptr;
        ASSERT_EQ(sqlite3_open(qPrintable(fileUnderHome(QStringLiteral("icon.db"))), &locker), SQLITE_OK);
        const auto release = qScopeGuard([&] { sqlite3_close(locker); });
        // Once the program's reads of the moment (its check of the index
        // among them) are over.
        sqlite3_busy_timeout(locker, 30000);
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        clickAt(start.width() - 28, 27); // the list/grid toggle: a preference to write
        clickAt(start.width() / 2, 87);
        xdotool({QStringLiteral("key"), QStringLiteral("End")});
        const qsizetype before = output.size();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("rm")});
        // The search has begun, and waits for the lock.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            output += app.readAllStandardOutput();
            return output.indexOf("running query\n", before) >= 0;
        }, 10000)) << output.constData();

        if (quit == Quit::CtrlQ)
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        else
            ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(30000));
        const QByteArray err = app.readAllStandardError();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << err.constData();
        EXPECT_FALSE(err.contains("stayed locked")) << err.constData();
        QFile prefs(fileUnderHome(QStringLiteral("preferences.ini")));
        ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
        EXPECT_TRUE(prefs.readAll().contains("kestrix.isListView=false"));
    }
}

// With every core kept busy (spin threads of the test's own, one a core),
// a quit right after a search, while the once-a-run check of the whole
// index runs starved at idle priority, ends the program as any quit does:
// status 0, nothing on stderr, the window gone. By Ctrl+Q and by SIGTERM.
// (How soon it ends, beside a bare window under the same load, is
// bench_exit's "busy" case.)
TEST_F(ShellProgramTest, AQuitAfterASearchWithEveryCoreBusyEndsCleanly)
{
    enum class Quit { CtrlQ, Term };
    for (const Quit quit : {Quit::CtrlQ, Quit::Term}) {
        SCOPED_TRACE(quit == Quit::CtrlQ ? "Ctrl+Q" : "SIGTERM");
        output.clear();
        app.start(QStringLiteral(ORBELIN_PROGRAM), {});
        ASSERT_TRUE(app.waitForStarted());
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.processId()), QStringLiteral("--name"),
                                       QStringLiteral("^Orbelin$")});
        window = found.section(QLatin1Char('\n'), 0, 0).toULongLong();
        ASSERT_NE(window, 0u) << "no window shown";
        ASSERT_TRUE(QTest::qWaitFor([&] { return installed(); }, 60000));
        const QImage start = settledShot(QStringLiteral("busy_start"), QRect(0, 0, 1000, 120));
        ASSERT_FALSE(start.isNull());

        std::atomic<bool> stop{false};
        std::vector<std::thread> spinners;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            spinners.emplace_back([&stop] {
                volatile unsigned long long n = 0;
                while (!stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
        const auto unload = qScopeGuard([&] {
            stop.store(true);
            for (std::thread &t : spinners)
                t.join();
        });
        xdotool({QStringLiteral("windowfocus"), QString::number(window)});
        clickAt(start.width() / 2, 87);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("ala")});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            output += app.readAllStandardOutput();
            return output.contains("ala found ");
        }, 30000)) << output.constData();

        if (quit == Quit::CtrlQ)
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        else
            ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(30000));
        const QByteArray err = app.readAllStandardError();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << err.constData();
        EXPECT_EQ(err, QByteArray()) << err.constData();
    }
}

// Where the program cannot save its preferences (a folder in its file's
// place, which stops root too), a change is kept for the run, and at the end
// stderr names what was not saved and the run fails.
TEST_F(ShellProgramTest, PreferencesThatCannotBeSavedAreNamedAndFailTheRun)
{
    const QString prefs = home.filePath(QStringLiteral("config/orbelin/preferences.ini"));
    ASSERT_TRUE(QDir().mkpath(prefs));
    app.start(QStringLiteral(ORBELIN_PROGRAM), {});
    ASSERT_TRUE(app.waitForStarted());
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(app.processId()), QStringLiteral("--name"),
                                   QStringLiteral("^Orbelin$")});
    window = found.section(QLatin1Char('\n'), 0, 0).toULongLong();
    ASSERT_NE(window, 0u) << "no window shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileUnderHome(QStringLiteral("dbinfo.txt")).isEmpty(); }, 60000));
    const QImage start = shoot(QStringLiteral("unsaved_start"));
    ASSERT_FALSE(start.isNull());
    clickAt(start.width() - 28, 27); // the list/grid toggle
    QByteArray err;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        err += app.readAllStandardError();
        return err.contains("preferences: cannot write");
    }, 10000)) << err.constData();
    // The snack bar at the page's foot says so (the shot shows it).
    const QPoint foot(start.width() / 2, start.height() - 10);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage told = shoot(QStringLiteral("unsaved_told"));
        return colourDistance(told.pixel(foot), start.pixel(foot)) > 40;
    }, 10000)) << "no snack bar";
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    err += app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), EXIT_FAILURE);
    EXPECT_TRUE(err.contains("preferences: kestrix.isListView not saved: " + prefs.toUtf8() + " is a folder\n"))
        << err.constData();
}

} // namespace
