/*
 * Drives the SQLite host through real database files and checks results, errors, threads, locking
 * and the files left on disk. Tests are ordinary blocking functions: awaitTask turns a coroutine's
 * result or exception into a plain return or throw, and small coroutines serve as creation and
 * transaction callbacks. The fixture gives each of its tests a fresh directory, but the host is
 * one shared instance, so settings changed on it have to be put back. Creation leaves one row in
 * notes, so the row counts expected later start from 1. Lock tests add a raw SQLite connection,
 * which stands for another program.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <sqlite3.h>

#include "app_dirs.h"
#include "async_helpers.h"
#include "sqlite_host.h"

using namespace orbelin;
using namespace orbelin::platform;
using orbelin::test::awaitTask;

namespace {

SqliteHost &host()
{
    return SqliteHost::instance();
}

// Counts runs of createNotes and createThenFail, so a test can tell an open that created the
// tables from one that found them. createThenThrow does not count itself.
int g_creations = 0;

// Passed to openDatabase, which runs it for a file that has no version yet. The row "first" gets
// _id 1, and later tests build on that: the next insert is expected to return 2. Opens that use
// this callback have to ask for version 3.
QCoro::Task<void> createNotes(SqlDatabase db, int version)
{
    ++g_creations;
    EXPECT_EQ(version, 3);
    co_await host().execute(db, QStringLiteral("CREATE TABLE notes (_id integer primary key, text TEXT UNIQUE)"));
    const SqlValues row{{QStringLiteral("text"), QStringLiteral("first")}}; // no braced list inside co_await
    co_await host().insert(db, QStringLiteral("notes"), row);
}

// The first statement succeeds and the second is malformed, so there is a finished table to undo
// when the creation fails.
QCoro::Task<void> createThenFail(SqlDatabase db, int)
{
    ++g_creations;
    co_await host().execute(db, QStringLiteral("CREATE TABLE notes (_id integer primary key, text TEXT)"));
    co_await host().execute(db, QStringLiteral("CREATE TABLE broken (oops"));
}

// Fails with a plain C++ exception after a good statement, which shows that undoing a creation
// does not depend on the error coming from SQLite.
QCoro::Task<void> createThenThrow(SqlDatabase db, int)
{
    co_await host().execute(db, QStringLiteral("CREATE TABLE notes (_id integer primary key, text TEXT)"));
    throw std::runtime_error("creation gave up");
}

// Both inserts have succeeded when the exception leaves, so an unchanged count afterwards can come
// only from a rollback.
QCoro::Task<void> insertTwoThenFail(SqlTransaction txn)
{
    const SqlValues a{{QStringLiteral("text"), QStringLiteral("a")}};
    const SqlValues b{{QStringLiteral("text"), QStringLiteral("b")}};
    co_await host().insert(txn, QStringLiteral("notes"), a);
    co_await host().insert(txn, QStringLiteral("notes"), b);
    throw std::runtime_error("batch failed");
}

// Holds a transaction open between its two inserts until the test lets it
// go: started long, it is opened by starting it again at once. Awaiting a
// timer that has run out goes on at once.
QTimer *g_gate = nullptr;

// The strings are taken by value because the coroutine suspends at the gate and its frame must own
// them until the second insert. g_gate has to point at a running timer before the first insert
// completes.
QCoro::Task<void> insertAtTheGate(SqlTransaction txn, QString first, QString second)
{
    const SqlValues a{{QStringLiteral("text"), first}};
    const SqlValues b{{QStringLiteral("text"), second}};
    co_await host().insert(txn, QStringLiteral("notes"), a);
    co_await *g_gate;
    co_await host().insert(txn, QStringLiteral("notes"), b);
}

QCoro::Task<void> insertOne(SqlTransaction txn)
{
    const SqlValues z{{QStringLiteral("text"), QStringLiteral("z")}};
    co_await host().insert(txn, QStringLiteral("notes"), z);
}

QCoro::Task<qint64> countNotes(SqlDatabase db)
{
    // An aggregate without GROUP BY gives exactly one row, even for an empty table, so first() has
    // something to return.
    const SqlRows rows = co_await host().rawQuery(db, QStringLiteral("SELECT count(*) AS n FROM notes"));
    co_return rows.first().value(u"n").toLongLong();
}

QCoro::Task<QThread *> threadAfterQuery(SqlDatabase db)
{
    co_await host().rawQuery(db, QStringLiteral("SELECT 1"));
    // Reached after the query has been awaited, so this is the thread the coroutine was resumed
    // on, not necessarily the one that ran the SQL.
    co_return QThread::currentThread();
}

// Asks by path instead of through an open handle, so it reports what the file itself holds. SQLite
// gives 0 for a file whose version was never set.
int userVersionOf(const QString &path)
{
    return awaitTask(host().queryFile(path, QStringLiteral("PRAGMA user_version"))).first().values().first().toInt();
}

QStringList tablesOf(const QString &path)
{
    QStringList names;
    for (const SqlRow &row : awaitTask(host().queryFile(
             path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))))
        names.append(row.value(u"name").toString());
    return names;
}

class SqliteHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Names the file without creating it. Tests that need a missing database rely on that.
        m_path = m_dir.filePath(QStringLiteral("notes.db"));
        g_creations = 0;
    }

    // May be called repeatedly in one test: the first call creates the tables, later ones open the
    // same file again and return a handle of their own.
    SqlDatabase openNotes() { return awaitTask(host().openDatabase(m_path, 3, &createNotes)); }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(SqliteHostTest, NewFileGetsCreationAndVersionOnce)
{
    const SqlDatabase db = openNotes();
    EXPECT_EQ(g_creations, 1);
    EXPECT_EQ(awaitTask(countNotes(db)), 1);
    EXPECT_EQ(userVersionOf(m_path), 3);

    openNotes();
    EXPECT_EQ(g_creations, 1) << "a file at the version is opened as it is";
}

TEST_F(SqliteHostTest, FailingCreationLeavesTheFileAsItWasAndTheNextOpenTriesAgain)
{
    for (auto create : {&createThenFail, &createThenThrow}) {
        EXPECT_ANY_THROW(awaitTask(host().openDatabase(m_path, 1, create)));
        // Version 0 and an empty table list together show that neither the finished CREATE TABLE
        // nor the version number outlived the failure.
        EXPECT_EQ(userVersionOf(m_path), 0);
        EXPECT_TRUE(tablesOf(m_path).isEmpty());
    }
    try {
        awaitTask(host().openDatabase(m_path, 1, &createThenFail));
        FAIL() << "the open should fail";
    } catch (const SqliteError &e) {
        // The message has to carry the text of the statement that failed, here the second one of
        // the callback.
        EXPECT_NE(std::string(e.what()).find("CREATE TABLE broken"), std::string::npos) << e.what();
    }

    // createNotes makes a table of the same name, so this open would fail if an earlier attempt
    // had left its table behind.
    openNotes();
    EXPECT_EQ(userVersionOf(m_path), 3);
    EXPECT_EQ(tablesOf(m_path), QStringList{QStringLiteral("notes")});
}

TEST_F(SqliteHostTest, AnswersArriveOnTheCallingThread)
{
    const SqlDatabase db = openNotes();
    EXPECT_EQ(awaitTask(threadAfterQuery(db)), QThread::currentThread());
}

TEST_F(SqliteHostTest, QueriesInsertsAndRows)
{
    const SqlDatabase db = openNotes();
    const qint64 second =
        awaitTask(host().insert(db, QStringLiteral("notes"), {{QStringLiteral("text"), QStringLiteral("second")}}));
    EXPECT_EQ(second, 2);

    // A collision on a unique index fails without a rule and replaces with one.
    try {
        awaitTask(host().insert(db, QStringLiteral("notes"), {{QStringLiteral("text"), QStringLiteral("second")}}));
        FAIL() << "a plain insert must not replace";
    } catch (const SqliteError &e) {
        // SQLite's extended codes keep the primary code in the low byte. A unique violation is
        // 2067, or 0x813; masked with 0xff it is 0x13, or 19, which is SQLITE_CONSTRAINT.
        EXPECT_EQ(e.code() & 0xff, SQLITE_CONSTRAINT);
    }
    const qint64 replaced = awaitTask(host().insert(db, QStringLiteral("notes"),
                                                    {{QStringLiteral("text"), QStringLiteral("second")}},
                                                    ConflictAlgorithm::Replace));
    // The new id is chosen while row 2 still exists, hence 3. Row 2 is then removed, so the table
    // holds ids 1 and 3 and the count stays at 2.
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(awaitTask(countNotes(db)), 2);

    // Row 1 fails "_id > 1" and row 3 passes both conditions, leaving one row. The columns are
    // asked for in the reverse of the table's order, so the check on columns() shows that the
    // request decides the order.
    const SqlRows rows = awaitTask(host().query(db, QStringLiteral("notes"), {QStringLiteral("text"), QStringLiteral("_id")},
                                                QStringLiteral("_id > ? and text <> ?"), {1, QStringLiteral("x")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().columns(), (QStringList{QStringLiteral("text"), QStringLiteral("_id")}));
    EXPECT_EQ(rows.first().value(u"text").toString(), QStringLiteral("second"));
    EXPECT_EQ(rows.first().value(u"_id").toLongLong(), 3);
    EXPECT_FALSE(rows.first().value(u"missing").isValid());

    // Values keep their kinds, NULL included; arguments never become SQL.
    const SqlRows kinds = awaitTask(host().rawQuery(
        db, QStringLiteral("SELECT ? AS i, ? AS r, ? AS t, ? AS b, ? AS n"),
        {qint64(1) << 40, 2.5, QStringLiteral("x'; DROP TABLE notes; --"), QByteArray("\0\1", 2), QVariant()}));
    const SqlRow &k = kinds.first();
    // 1 << 40 is 1099511627776, too large for 32 bits, so a narrowing anywhere on the way would
    // show here.
    EXPECT_EQ(k.value(u"i"), QVariant(qint64(1) << 40));
    EXPECT_EQ(k.value(u"r"), QVariant(2.5));
    EXPECT_EQ(k.value(u"t"), QVariant(QStringLiteral("x'; DROP TABLE notes; --")));
    // The blob starts with a zero byte and its length is given as 2; code that treated it as a C
    // string would return nothing.
    EXPECT_EQ(k.value(u"b"), QVariant(QByteArray("\0\1", 2)));
    EXPECT_FALSE(k.value(u"n").isValid());
    EXPECT_EQ(awaitTask(countNotes(db)), 2);
}

TEST_F(SqliteHostTest, MisuseFails)
{
    const SqlDatabase db = openNotes();
    // One placeholder with no argument is an error. SQLite on its own would quietly read the
    // unbound parameter as NULL.
    EXPECT_THROW(awaitTask(host().rawQuery(db, QStringLiteral("SELECT ?"), {})), SqliteError);
    EXPECT_THROW(awaitTask(host().rawQuery(db, QStringLiteral("SELECT 1; SELECT 2"))), SqliteError);
    EXPECT_THROW(awaitTask(host().rawQuery(db, QStringLiteral("SELECT * FROM nowhere"))), SqliteError);
    // Table and column names cannot be bound as arguments, so the host has to refuse names that
    // are not plain identifiers, both here and in the insert below.
    EXPECT_THROW(awaitTask(host().query(db, QStringLiteral("notes; DROP TABLE notes"), {})), SqliteError);
    EXPECT_THROW(awaitTask(host().insert(db, QStringLiteral("notes"), {{QStringLiteral("text)"), 1}})), SqliteError);
    SqlDatabase closed;
    // A handle is matched by its connection number, and this one belongs to no open connection.
    closed.connection = 9999;
    EXPECT_THROW(awaitTask(host().execute(closed, QStringLiteral("SELECT 1"))), SqliteError);
    EXPECT_EQ(awaitTask(countNotes(db)), 1);
}

TEST_F(SqliteHostTest, TransactionsCommitOrRollBack)
{
    const SqlDatabase db = openNotes();
    // The callback's own exception type comes through to the caller instead of being turned into a
    // SqliteError.
    EXPECT_THROW(awaitTask(host().transaction(db, &insertTwoThenFail)), std::runtime_error);
    EXPECT_EQ(awaitTask(countNotes(db)), 1);

    // Nothing is left locked: the next transaction commits.
    awaitTask(host().transaction(db, &insertOne));
    EXPECT_EQ(awaitTask(countNotes(db)), 2);

    SqlDatabase inside = db;
    // A handle with this field set counts as being inside a transaction, and starting another one
    // from it is refused.
    inside.transaction = 1;
    EXPECT_THROW(awaitTask(host().transaction(inside, &insertOne)), SqliteError);
}

// Each step of a transaction on the host's thread goes on there, with no
// trip back to the caller between two of them.
QList<QThread *> g_stepThreads;

// Notes the thread before, between and after the two inserts, so a hop at either co_await would
// put a different thread in the list.
QCoro::Task<void> insertTwoNotingThreads(SqlTransaction txn)
{
    const SqlValues c{{QStringLiteral("text"), QStringLiteral("c")}};
    const SqlValues d{{QStringLiteral("text"), QStringLiteral("d")}};
    g_stepThreads.append(QThread::currentThread());
    co_await host().insert(txn, QStringLiteral("notes"), c);
    g_stepThreads.append(QThread::currentThread());
    co_await host().insert(txn, QStringLiteral("notes"), d);
    g_stepThreads.append(QThread::currentThread());
}

TEST_F(SqliteHostTest, ATransactionOnTheHostRunsThereAndCommitsOrRollsBack)
{
    const SqlDatabase db = openNotes();
    EXPECT_THROW(awaitTask(host().transactionOnHost(db, &insertTwoThenFail)), std::runtime_error);
    EXPECT_EQ(awaitTask(countNotes(db)), 1);

    g_stepThreads.clear();
    awaitTask(host().transactionOnHost(db, &insertTwoNotingThreads));
    // One row from creation plus "c" and "d" makes 3; the batch that failed before added nothing.
    EXPECT_EQ(awaitTask(countNotes(db)), 3);
    ASSERT_EQ(g_stepThreads.size(), 3);
    EXPECT_NE(g_stepThreads.first(), QThread::currentThread());
    // All three entries equal the first, and the check above shows that this is not the caller's
    // thread.
    EXPECT_EQ(g_stepThreads.count(g_stepThreads.first()), 3);
    // The caller goes on on its own thread, and the file is free again.
    EXPECT_EQ(awaitTask(threadAfterQuery(db)), QThread::currentThread());
    awaitTask(host().transaction(db, &insertOne));
    EXPECT_EQ(awaitTask(countNotes(db)), 4);
}

TEST_F(SqliteHostTest, OtherStatementsWaitForAnOpenTransaction)
{
    const SqlDatabase db = openNotes();
    QTimer gate;
    gate.setSingleShot(true);
    g_gate = &gate;
    // A minute is far longer than the test needs, so the transaction stays suspended until open()
    // restarts the same timer with no delay.
    const auto shut = [&] { gate.start(std::chrono::minutes(1)); };
    const auto open = [&] { gate.start(0); };
    // Started first, the transaction begins before the count is asked for,
    // and is held open until then; the count waits for the commit instead
    // of seeing half of it.
    shut();
    QCoro::Task<void> writing = host().transaction(
        db, [](SqlTransaction txn) { return insertAtTheGate(txn, QStringLiteral("x"), QStringLiteral("y")); });
    // QCoro tasks start running when they are called, so the count is already queued behind the
    // transaction before the gate opens.
    QCoro::Task<qint64> counting = countNotes(db);
    open();
    awaitTask(std::move(writing));
    // One row from creation plus "x" and "y" makes 3. A count taken in the middle of the
    // transaction would have given 2.
    EXPECT_EQ(awaitTask(std::move(counting)), 3);

    // A transaction of a second connection to the same file waits too,
    // instead of failing on the first one's lock.
    const SqlDatabase other = openNotes();
    shut();
    QCoro::Task<void> again = host().transaction(
        db, [](SqlTransaction txn) { return insertAtTheGate(txn, QStringLiteral("p"), QStringLiteral("q")); });
    QCoro::Task<void> otherWriting = host().transaction(other, &insertOne);
    open();
    awaitTask(std::move(again));
    awaitTask(std::move(otherWriting));
    // 3 rows from before, 2 from the gated transaction and 1 from the second connection make 6.
    EXPECT_EQ(awaitTask(countNotes(other)), 6);
    // The timer is a local of this test, so the global pointer must not outlive it.
    g_gate = nullptr;
}

TEST_F(SqliteHostTest, DeleteRemovesTheFileAndItsJournals)
{
    openNotes();
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QFile f(m_path + QLatin1String(suffix));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    awaitTask(host().deleteDatabase(m_path));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    awaitTask(host().deleteDatabase(m_path)); // a missing file is no error
}

TEST_F(SqliteHostTest, QueryFileNeedsAnExistingDatabase)
{
    EXPECT_THROW(awaitTask(host().queryFile(m_path, QStringLiteral("SELECT 1"))), SqliteError);
    // SQLite creates a missing file on a default open, so a failed query must also be shown to
    // have left no empty database behind.
    EXPECT_FALSE(QFile::exists(m_path));

    QFile junk(m_path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A full page of text without SQLite's header, so the file exists but is not a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(awaitTask(host().queryFile(m_path, QStringLiteral("SELECT 1"))), SqliteError);
}

TEST(SqliteHostDirectory, IsCreatedUnderTheOverride)
{
    QTemporaryDir dir;
    const QString wanted = dir.filePath(QStringLiteral("a/databases"));
    setDatabasesDirectoryOverride(wanted);
    EXPECT_EQ(awaitTask(host().databasesPath()), wanted);
    EXPECT_TRUE(QDir(wanted).exists());
    // The override is process-wide and would otherwise reach tests that run later.
    setDatabasesDirectoryOverride({});
    EXPECT_TRUE(databasesDirectory().endsWith(QStringLiteral("/databases")));
}

namespace {

// How many descriptors of this process are open on the file.
int descriptorsOn(const QString &path)
{
    // Links under /proc show resolved paths, so the path is resolved too; a temporary directory
    // reached through a symbolic link would otherwise match nothing.
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() == target)
            ++n;
    }
    return n;
}

// A connection of another program's, through SQLite itself.
class OtherConnection {
public:
    explicit OtherConnection(const QString &path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~OtherConnection() { sqlite3_close(m_handle); }
    int exec(const char *sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_handle = nullptr;
};

// Restores the host's busy timeout.
struct BusyTimeout {
    explicit BusyTimeout(std::chrono::milliseconds timeout) { host().setBusyTimeout(timeout); }
    // Runs even when a failed ASSERT leaves the test early, so the shared host does not keep a
    // short timeout.
    ~BusyTimeout() { host().setBusyTimeout(std::chrono::seconds(5)); }
};

} // namespace

TEST_F(SqliteHostTest, AStatementWaitsForAnotherProgramsLock)
{
    const SqlDatabase db = openNotes();
    OtherConnection other(m_path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    // Fires on this thread's event loop, so the lock is released only if the host waits elsewhere
    // and awaitTask keeps events running.
    QTimer::singleShot(300, [&] { other.exec("COMMIT"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(awaitTask(countNotes(db)), 1);
    EXPECT_GE(clock.elapsed(), 250) << "the count waited for the lock";
}

TEST_F(SqliteHostTest, ALockHeldTooLongFailsWithOneLine)
{
    const SqlDatabase db = openNotes();
    const BusyTimeout shortWait(std::chrono::milliseconds(100));
    OtherConnection other(m_path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    try {
        awaitTask(countNotes(db));
        ADD_FAILURE() << "the count should give up";
    } catch (const SqliteError &e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY);
    }
    const std::string lines = ::testing::internal::GetCapturedStderr();
    // Counts line breaks in the captured output: giving up has to log exactly one line, and the
    // next check wants the file's name in it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("notes.db"), std::string::npos) << lines;
    other.exec("COMMIT");
}

TEST_F(SqliteHostTest, AFailedOpenLeavesNoConnection)
{
    // A new file whose creation transaction cannot begin: another program
    // holds the write lock.
    QFile(m_path).open(QIODevice::WriteOnly);
    const BusyTimeout shortWait(std::chrono::milliseconds(50));
    OtherConnection other(m_path);
    // IMMEDIATE takes the write lock but still lets others read, so the open gets as far as its
    // creation transaction and fails there.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    // Taken after the other connection has opened the file, so its descriptor is part of the
    // baseline.
    const int before = descriptorsOn(m_path);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(openNotes(), SqliteError);
    ::testing::internal::GetCapturedStderr();
    // SQLite keeps a closed descriptor while this process holds a lock on
    // the file, so the count is taken once the lock is gone.
    other.exec("ROLLBACK");
    EXPECT_EQ(descriptorsOn(m_path), before);
    openNotes();
    // Just one creation in total: the failed open never got to run createNotes.
    EXPECT_EQ(g_creations, 1);
}

TEST_F(SqliteHostTest, ReplacingAFile)
{
    const SqlDatabase old = openNotes();
    const QString replacement = m_dir.filePath(QStringLiteral("new.db"));
    {
        // The replacement ends up with two rows against one in the old file, so a count later
        // tells which file a handle is reading.
        const SqlDatabase fresh = awaitTask(host().openDatabase(replacement, 3, &createNotes));
        awaitTask(host().insert(fresh, QStringLiteral("notes"), {{QStringLiteral("text"), QStringLiteral("new")}}));
        awaitTask(host().closeDatabase(fresh));
    }
    for (const char *suffix : {"-journal", "-wal"}) {
        QFile journal(m_path + QLatin1String(suffix));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("old journal");
    }

    // A rename that fails leaves the old file and its journals.
    EXPECT_THROW(awaitTask(host().replaceDatabase(m_path, m_dir.filePath(QStringLiteral("missing.db")))),
                 SqliteError);
    QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    EXPECT_EQ(files, (QStringList{QStringLiteral("new.db"), QStringLiteral("notes.db"),
                                  QStringLiteral("notes.db-journal"), QStringLiteral("notes.db-wal")}));
    for (const char *suffix : {"-journal", "-wal"}) {
        QFile journal(m_path + QLatin1String(suffix));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        EXPECT_EQ(journal.readAll(), QByteArray("old journal"));
    }

    // One that succeeds takes them away; the open connection keeps its file.
    for (const char *suffix : {"-journal", "-wal"})
        QFile::remove(m_path + QLatin1String(suffix)); // a real one would be played into the old file
    QFile journal(m_path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    awaitTask(host().replaceDatabase(m_path, replacement));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.db")});
    // A rename changes what the path points to, not the file an open descriptor refers to, so the
    // old handle still sees its one row.
    EXPECT_EQ(awaitTask(countNotes(old)), 1);
    const SqlDatabase reopened = openNotes();
    EXPECT_EQ(awaitTask(countNotes(reopened)), 2);

    // A replacement that cannot be put in place (here over a folder) goes.
    const QString stray = m_dir.filePath(QStringLiteral("stray.db"));
    ASSERT_TRUE(QFile(stray).open(QIODevice::WriteOnly));
    const QString folder = m_dir.filePath(QStringLiteral("folder.db"));
    // A folder with something in it cannot be replaced by a rename, which forces the failure.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_THROW(awaitTask(host().replaceDatabase(folder, stray)), SqliteError);
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
}

namespace {

void addTwoThenFail(SqlSession &session)
{
    session.execute(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {QStringLiteral("a")});
    session.execute(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {QStringLiteral("b")});
    throw std::runtime_error("batch failed");
}

} // namespace

TEST_F(SqliteHostTest, JobsRunManyStatementsAtOnce)
{
    const SqlDatabase db = openNotes();
    qint64 id = 0;
    QStringList texts;
    // Captures id and texts by reference. That holds because awaitTask does not return before the
    // job is done.
    const SessionWork add = [&](SqlSession &session) {
        session.execute(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {QStringLiteral("second")});
        id = session.lastInsertRowId();
        // Reads within the same transaction, so the row inserted just above is seen before the
        // commit.
        session.forEachRow(QStringLiteral("SELECT text FROM notes ORDER BY _id"), {},
                           [&](const SqlCursor &row) { texts.append(row.text(0)); });
    };
    awaitTask(host().runTransactionJob(db, add));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    EXPECT_THROW(awaitTask(host().runTransactionJob(db, &addTwoThenFail)), std::runtime_error);
    EXPECT_EQ(awaitTask(countNotes(db)), 2) << "the failed job was rolled back";
    awaitTask(host().transaction(db, &insertOne));
    EXPECT_EQ(awaitTask(countNotes(db)), 3) << "and left nothing locked";
}
