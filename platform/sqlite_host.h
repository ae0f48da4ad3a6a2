#pragma once

// The SQLite host: a thread of its own owns every database connection and
// runs the statements sent to it. Each call returns a task that completes on
// the calling thread, through that thread's event loop. Values always travel
// as "?" arguments; table and column names are the program's own constants.
//
// Work on a connection runs one way: as a job of runJob, a SessionWork that
// gets the connection's SqlSession on the host's thread. The calls execute,
// rawQuery, query, insert and transaction are such jobs, one statement each
// (a transaction's begin and end are one each); a caller with many
// statements sends them as one job instead, which makes one trip between
// the threads. Opening, closing, deleting and replacing files are jobs of
// the same queue. Jobs run in the order they were sent, but for those held
// back by a transaction (below).
//
// Transactions are begun with "BEGIN IMMEDIATE" and end with "COMMIT", or
// with "ROLLBACK" when their callback fails. While a transaction is open on a
// file, every other statement on that file waits until it has ended, except
// those sent through the transaction's own handle; a callback must therefore
// use the handle it is given. The creation callback of an open gets a
// database handle that belongs to the open's transaction, so it can run its
// statements while the open is still pending.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "orbelin_platform_export.h"

struct sqlite3_stmt;

namespace orbelin::platform {

namespace hostdetail {
class HostThread;
struct Connection;
} // namespace hostdetail

// Where a statement goes: an open connection and, when not 0, one of its
// transactions.
struct SqlExecutor {
    quint64 connection = 0;
    quint64 transaction = 0;

    friend bool operator==(const SqlExecutor &, const SqlExecutor &) = default;
};

// An open database.
struct SqlDatabase : SqlExecutor {};

// A running transaction, as its callback receives it.
struct SqlTransaction : SqlExecutor {};

// One result row: the statement's column names, in order, with their values.
// Integers arrive as qint64, reals as double, text as QString, blobs as
// QByteArray and NULL as an invalid QVariant.
class ORBELIN_PLATFORM_EXPORT SqlRow {
public:
    SqlRow(QStringList columns, QVariantList values);

    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }
    // The value of the first column of that name; invalid when there is none.
    QVariant value(QStringView column) const;
    bool contains(QStringView column) const;

private:
    QStringList m_columns; // shared by the rows of one result
    QVariantList m_values;
};
using SqlRows = QList<SqlRow>;

// The columns and values of a row to insert, in order.
using SqlValues = QList<QPair<QString, QVariant>>;

// What an insert does when the row collides with another on a unique index:
// fail (None) or replace the other row.
enum class ConflictAlgorithm { None, Replace };

// A failure reported by SQLite, or a misuse of the host.
class ORBELIN_PLATFORM_EXPORT SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message);
    // SQLite's (extended) result code.
    int code() const { return m_code; }
    // Another connection held the file longer than the busy timeout.
    bool isBusy() const;
    // The file is damaged ("database disk image is malformed") or no
    // database at all ("file is not a database").
    bool isDamage() const;
    // A damaged file, as the program's own look at it found it.
    static SqliteError damage(const std::string &message);

private:
    int m_code;
};

// What SqliteHost::checkIntegrity found.
struct FileCheck {
    QString verdict;   // "ok", or the first thing wrong
    // On a sound file, the SHA-256 (in hex) of the digest queries' texts and
    // of every value of their rows with its kind, in order; else empty.
    QByteArray digest;
};

// Runs the statements that give a new file its tables; db belongs to the
// open's transaction.
using CreateCallback = std::function<QCoro::Task<void>(SqlDatabase db, int version)>;
using TransactionCallback = std::function<QCoro::Task<void>(SqlTransaction transaction)>;

// One row of a statement as SqlSession::forEachRow steps through it; valid
// only during the call it is given to.
class ORBELIN_PLATFORM_EXPORT SqlCursor {
public:
    qint64 integer(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;

private:
    friend class SqlSession;
    explicit SqlCursor(sqlite3_stmt *stmt)
        : m_stmt(stmt)
    {
    }
    sqlite3_stmt *m_stmt;
};

class SqlSession;
// Work for one job on the host's thread.
using SessionWork = std::function<void(SqlSession &session)>;

// The statements of one connection, or of one of its transactions, inside
// one job on the host's thread; valid only during that job. Statements stay
// prepared for the next use.
class ORBELIN_PLATFORM_EXPORT SqlSession {
public:
    // One statement with its "?" arguments bound in order.
    SqlRows rawQuery(const QString &sql, const QVariantList &arguments = {});
    // One statement, its rows discarded.
    void execute(const QString &sql, const QVariantList &arguments = {});
    // Calls onRow for each row of the statement, in order.
    void forEachRow(const QString &sql, const QVariantList &arguments,
                    const std::function<void(const SqlCursor &row)> &onRow);
    // "SELECT <columns> FROM <table> [WHERE <where>]", all columns when none
    // are named.
    SqlRows query(const QString &table, const QStringList &columns, const QString &where = {},
                  const QVariantList &whereArguments = {});
    // Inserts one row; gives the new row's id.
    qint64 insert(const QString &table, const SqlValues &values, ConflictAlgorithm conflict = ConflictAlgorithm::None);
    // The row id of the row this connection inserted last.
    qint64 lastInsertRowId() const;
    // A place of the caller's own that stays with the connection while it
    // is open, such as a cache of rows that never change.
    std::any &connectionData();

private:
    friend class SqliteHost; // runs the jobs, begins and ends transactions
    SqlSession(hostdetail::HostThread &thread, hostdetail::Connection &connection)
        : m_thread(thread)
        , m_connection(connection)
    {
    }
    // "BEGIN IMMEDIATE"; gives the new transaction's id.
    quint64 begin();
    // Ends the open transaction with "COMMIT" or "ROLLBACK"; a failed COMMIT
    // is rolled back and reported.
    void end(bool commit);
    // Runs work inside a transaction of its own; rolls back and passes
    // work's error on when it throws.
    void inTransaction(const SessionWork &work);

    hostdetail::HostThread &m_thread;
    hostdetail::Connection &m_connection;
};

class ORBELIN_PLATFORM_EXPORT SqliteHost {
public:
    // The host SqlitePlugin registered; throws MissingPluginError when that
    // plug-in was not registered.
    static SqliteHost &instance();

    SqliteHost(const SqliteHost &) = delete;
    SqliteHost &operator=(const SqliteHost &) = delete;

    // The databases directory (see app_dirs.h), created when missing.
    QCoro::Task<QString> databasesPath();

    // Opens (and creates) the file read-write. A file at user version 0 gets
    // onCreate and then the given version inside one transaction; when
    // either fails, the transaction is rolled back, the connection closed,
    // and the open fails with that error. Any other user version is opened
    // as it is.
    QCoro::Task<SqlDatabase> openDatabase(QString path, int version, CreateCallback onCreate);

    // Runs work as one job on the host's thread, through the connection or
    // transaction given; fails with work's error.
    QCoro::Task<void> runJob(SqlExecutor on, SessionWork work);
    // Runs work as one job inside "BEGIN IMMEDIATE" ... "COMMIT"; rolls back
    // and fails with work's error when it throws.
    QCoro::Task<void> runTransactionJob(SqlDatabase db, SessionWork work);

    // One statement, its rows discarded.
    QCoro::Task<void> execute(SqlExecutor on, QString sql, QVariantList arguments = {});
    // One statement with its "?" arguments bound in order.
    QCoro::Task<SqlRows> rawQuery(SqlExecutor on, QString sql, QVariantList arguments = {});
    // "SELECT <columns> FROM <table> [WHERE <where>]".
    QCoro::Task<SqlRows> query(SqlExecutor on, QString table, QStringList columns,
                               QString where = {}, QVariantList whereArguments = {});
    // Inserts one row; gives the new row's id.
    QCoro::Task<qint64> insert(SqlExecutor on, QString table, SqlValues values,
                               ConflictAlgorithm conflict = ConflictAlgorithm::None);

    // Runs action inside "BEGIN IMMEDIATE" ... "COMMIT"; rolls back and
    // fails with the action's error when it fails. Transactions do not nest.
    QCoro::Task<void> transaction(SqlDatabase db, TransactionCallback action);
    // The same as one job: action runs on the host's thread, and every call
    // it awaits through its transaction runs there at once, so that a
    // transaction of many small steps makes one trip between the threads.
    // The action must await nothing else: one that does fails with
    // SQLITE_MISUSE, rolled back.
    QCoro::Task<void> transactionOnHost(SqlDatabase db, TransactionCallback action);

    // Deletes the file and its journal files; a missing file is no error.
    // Connections open on it stay open on the deleted file.
    QCoro::Task<void> deleteDatabase(QString path);

    // Opens an existing file, runs one query and closes the file again.
    QCoro::Task<SqlRows> queryFile(QString path, QString sql, QVariantList arguments = {});

    // Closes a connection that nobody else holds; a closed one is no error.
    QCoro::Task<void> closeDatabase(SqlDatabase db);

    // Puts the file replacement in place of path in one rename, once the
    // transactions open on path have ended; the journals of the old file go
    // with it. When that fails, the replacement is removed and the old file
    // and its journals stay as they were. Connections open on path stay open
    // on the old file.
    QCoro::Task<void> replaceDatabase(QString path, QString replacement);

    // replaceDatabase for a worker thread without an event loop, which waits
    // for it; never from the UI thread or the host's own.
    void replaceDatabaseWaiting(const QString &path, const QString &replacement);

    // SQLite's integrity check of the file, on a read-only connection and a
    // thread of its own at the lowest priority (nice 19), beside the jobs of
    // the queue: "ok", or the first thing it found wrong, and on a sound
    // file the digest of what the digest queries read (contentDigest).
    // Fails when the file could not be checked: missing, locked, or the
    // host ending, which stops the check where it is and does not wait for
    // its thread.
    QCoro::Task<FileCheck> checkIntegrity(QString path, QStringList digestQueries = {});

    // How long a statement waits for a lock that another program holds
    // before it fails with SQLITE_BUSY ("database is locked"); 5 s unless
    // set. Giving up prints one line on stderr. Once the host ends, no
    // statement waits, and one under way stops: the end waits for none.
    void setBusyTimeout(std::chrono::milliseconds timeout);

private:
    friend class SqlitePlugin; // makes the one host when it registers
    SqliteHost();
    ~SqliteHost();

    // Opens an existing file, runs one query and closes the file, on the
    // host's thread.
    static SqlRows queryOnce(hostdetail::HostThread *w, const QString &path, const QString &sql,
                             const QVariantList &arguments);

    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace orbelin::platform
