#include "sqlite_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <shared_mutex>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app_dirs.h"
#include "background.h"
#include "durable_files.h"
#include "plugin_registry.h"

namespace orbelin::platform {

SqlRow::SqlRow(QStringList columns, QVariantList values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
}

QVariant SqlRow::value(QStringView column) const
{
    const qsizetype i = m_columns.indexOf(column);
    return i < 0 ? QVariant() : m_values.at(i);
}

bool SqlRow::contains(QStringView column) const
{
    return m_columns.contains(column);
}

SqliteError::SqliteError(int code, const std::string &message)
    : std::runtime_error(message)
    , m_code(code)
{
}

bool SqliteError::isBusy() const
{
    return (m_code & 0xff) == SQLITE_BUSY;
}

bool SqliteError::isDamage() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteError SqliteError::damage(const std::string &message)
{
    return SqliteError(SQLITE_CORRUPT, message);
}

namespace {

// Statements kept prepared per connection; the index build repeats a handful.
constexpr int kStatementCacheSize = 64;

// The files SQLite keeps beside a database while it writes to it.
const char *const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Identifies a file however its path was spelt.
QString fileKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void fail(sqlite3 *handle, int code, const QString &sql)
{
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    message += " (code " + std::to_string(code) + ")";
    if (!sql.isEmpty())
        message += ", while running: " + sql.toStdString();
    throw SqliteError(code, message);
}

void bindValue(sqlite3 *handle, sqlite3_stmt *stmt, int index, const QVariant &value, const QString &sql)
{
    int rc;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default:
        throw SqliteError(SQLITE_MISMATCH,
                          std::string("cannot bind a value of type ") + value.typeName()
                              + ", while running: " + sql.toStdString());
    }
    if (rc != SQLITE_OK)
        fail(handle, rc, sql);
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// Table and column names go into statement text, so they must be plain names.
void checkName(const QString &name)
{
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!plain)
        throw SqliteError(SQLITE_MISUSE, "not a plain table or column name: " + name.toStdString());
}

QString selectStatement(const QString &table, const QStringList &columns, const QString &where)
{
    checkName(table);
    for (const QString &column : columns)
        checkName(column);
    QString sql = QStringLiteral("SELECT ")
        + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) + QStringLiteral(" FROM ")
        + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString insertStatement(const QString &table, const SqlValues &values, ConflictAlgorithm conflict,
                        QVariantList *arguments)
{
    checkName(table);
    QStringList names;
    QStringList marks;
    for (const auto &[column, value] : values) {
        checkName(column);
        names.append(column);
        marks.append(QStringLiteral("?"));
        arguments->append(value);
    }
    QString sql = conflict == ConflictAlgorithm::Replace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                         : QStringLiteral("INSERT INTO ");
    sql += table;
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    return sql;
}

} // namespace

namespace hostdetail {

struct Connection {
    quint64 id = 0;
    sqlite3 *handle = nullptr;
    QString file; // fileKey of its path
    quint64 transaction = 0;
    QHash<QString, sqlite3_stmt *> statements;
    std::any data; // the caller's, see SqlSession::connectionData
    const std::atomic<int> *busyTimeoutMs = nullptr;
    const std::atomic<bool> *ending = nullptr; // the host's
    std::chrono::steady_clock::time_point busySince;
};

// SQLite's busy handler: waits for a lock another program holds, up to the
// host's busy timeout, in growing steps; not at all once the host ends.
int waitWhileLocked(void *data, int attempt)
{
    auto *c = static_cast<Connection *>(data);
    if (c->ending->load())
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        c->busySince = now;
    const auto limit = std::chrono::milliseconds(c->busyTimeoutMs->load());
    const auto waited = now - c->busySince;
    if (waited >= limit) {
        std::fprintf(stderr, "%s stayed locked by another connection for %lld ms; giving up\n",
                     qPrintable(QDir::toNativeSeparators(c->file)),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
        return 0;
    }
    const auto step = std::chrono::milliseconds(1 << std::min(attempt, 5)); // 1 ms up to 32 ms
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, limit - waited));
    return 1;
}

// How many of SQLite's steps a statement takes between two looks at
// whether the host ends: a statement under way then stops at once.
constexpr int kStepsBetweenLooks = 1000;

// SQLite's progress handler: interrupts the statement once the host ends.
int stopWhenEnding(void *ending)
{
    return static_cast<const std::atomic<bool> *>(ending)->load() ? 1 : 0;
}

// Puts the calling thread, one of the host's own that ends after its work,
// at the lowest priority of ordinary threads (nice 19, as a batch job): it
// gets next to nothing of a processor that other work wants. Not the
// system's idle class: a thread there may wait seconds on busy cores for
// the moment it needs to end, and the process ends only once all of its
// threads have, however they are abandoned. (A thread of the shared pool
// could not be given its priority back.) Where the system refuses, it runs
// as it is.
void useLowestPriority()
{
    sched_param none{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &none);
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
}

// One integrity check, shared by its thread and whoever ends it: the host
// that ends stops the check and lets it go without waiting for it (at the
// lowest priority on busy cores it may take a while to notice), so the
// thread owns all it touches, and the answer goes to the awaiting
// coroutine exactly once.
struct CheckRun {
    QString path;
    QStringList digestQueries;
    QObject *context = nullptr;          // the awaiting thread's
    std::coroutine_handle<> awaiting;    // resumed once, by whoever answers first
    std::atomic<bool> stop{false};       // read by the progress handler

    std::mutex mutex;                    // guards what follows
    sqlite3 *handle = nullptr;           // while open: sqlite3_interrupt reaches it
    bool answered = false;
    detail::Outcome<FileCheck> outcome;

    // Gives the awaiting coroutine its answer, unless it has one.
    void answer(detail::Outcome<FileCheck> given)
    {
        std::lock_guard lock(mutex);
        if (answered)
            return;
        answered = true;
        outcome = std::move(given);
        detail::resumeOn(context, awaiting);
    }
};

// The checks whose threads still run, process-wide: a host that ends stops
// them, and the process's exit waits for them before any static object is
// torn down. (A program that ends with _Exit waits for none.)
struct RunningChecks {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::shared_ptr<CheckRun>> runs;

    static RunningChecks &instance()
    {
        static auto *one = new RunningChecks; // outlives every static object
        static const bool waitsAtExit = [] {
            std::atexit([] { RunningChecks::instance().stopAndWait(); });
            return true;
        }();
        (void)waitsAtExit;
        return *one;
    }

    void add(const std::shared_ptr<CheckRun> &run)
    {
        std::lock_guard lock(mutex);
        runs.push_back(run);
    }
    void remove(const CheckRun *run)
    {
        {
            std::lock_guard lock(mutex);
            std::erase_if(runs, [run](const std::shared_ptr<CheckRun> &r) { return r.get() == run; });
        }
        ended.notify_all();
    }
    // Stops every check where it is and answers its coroutine at once.
    void stopAll()
    {
        std::vector<std::shared_ptr<CheckRun>> stopping;
        {
            std::lock_guard lock(mutex);
            stopping = runs;
        }
        for (const std::shared_ptr<CheckRun> &run : stopping) {
            run->stop.store(true);
            {
                std::lock_guard lock(run->mutex);
                if (run->handle)
                    sqlite3_interrupt(run->handle);
            }
            detail::Outcome<FileCheck> ending;
            ending.error = std::make_exception_ptr(SqliteError(SQLITE_INTERRUPT, "the SQLite host has ended"));
            run->answer(std::move(ending));
        }
    }
    void stopAndWait()
    {
        stopAll();
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return runs.empty(); });
    }
};

// SQLite's integrity check of the file, on a read-only connection of its
// own: "ok", or the first thing it found wrong, on one line; when it is
// "ok", the digest of the digest queries' rows. Runs on the check's thread.
FileCheck checkFileOf(CheckRun &run)
{
    useLowestPriority();
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(run.path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const auto close = [&] {
        std::lock_guard lock(run.mutex);
        run.handle = nullptr;
        sqlite3_close_v2(handle);
    };
    const auto failed = [&](const char *what) {
        const std::string message = std::string(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)) + " (code "
            + std::to_string(rc) + "), while " + what + " " + run.path.toStdString();
        close();
        return SqliteError(rc, message);
    };
    {
        std::lock_guard lock(run.mutex);
        run.handle = handle;
    }
    if (rc != SQLITE_OK)
        throw failed("opening");
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_progress_handler(handle, kStepsBetweenLooks, &stopWhenEnding, &run.stop);
    if (run.stop.load())
        sqlite3_interrupt(handle);

    FileCheck check;
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw failed("checking");
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(stmt);
        throw failed("checking");
    }
    check.verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                      sqlite3_column_bytes(stmt, 0));
    // A finding begins with the name of the database it is in.
    check.verdict.remove(QStringLiteral("*** in database main ***"));
    check.verdict = check.verdict.simplified();
    sqlite3_finalize(stmt);

    if (check.verdict == u"ok" && !run.digestQueries.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &sql : std::as_const(run.digestQueries)) {
            const QByteArray text = sql.toUtf8();
            hash.addData(text + '\n');
            rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr);
            if (rc != SQLITE_OK)
                throw failed("reading");
            const int columns = sqlite3_column_count(stmt);
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i) {
                    // Each value with its kind, so that 1 and "1" differ.
                    const int type = sqlite3_column_type(stmt, i);
                    const char kind[] = {char('0' + type), ':'};
                    hash.addData(QByteArrayView(kind, 2));
                    if (type != SQLITE_NULL) {
                        const auto *bytes = sqlite3_column_text(stmt, i);
                        hash.addData(QByteArrayView(reinterpret_cast<const char *>(bytes), sqlite3_column_bytes(stmt, i)));
                    }
                    hash.addData("\x1f");
                }
                hash.addData("\x1e");
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                throw failed("reading");
        }
        check.digest = hash.result().toHex();
    }
    close();
    return check;
}

struct Job {
    quint64 connection = 0; // 0: a job that needs no open connection
    quint64 transaction = 0;
    QString file;           // a file the job touches without a connection
    std::function<void()> run;
};

// Resets a prepared statement when the statement's work is over, whatever happened.
struct StatementUse {
    sqlite3_stmt *stmt;
    ~StatementUse()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The host's thread, its job queue and the connections it owns.
class HostThread {
public:
    // Shared with the calling threads.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;

    // Touched by the worker thread only (and by the destructor after join).
    std::unordered_map<quint64, Connection> connections;
    QHash<QString, SqlExecutor> writers; // file -> the transaction open on it
    std::deque<Job> waiting;             // jobs held back by a transaction
    bool writersChanged = false;
    quint64 nextId = 1;
    std::atomic<int> busyTimeoutMs{5000};
    // Set as the host ends: statements stop waiting for locks and stop
    // where they are, so that its end waits for none of them.
    std::atomic<bool> ending{false};

    std::thread thread;

    HostThread()
        : thread([this] { loop(); })
    {
    }

    ~HostThread()
    {
        ending.store(true);
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
        // The integrity checks stop where they are, and are not waited for.
        RunningChecks::instance().stopAll();
        for (auto &[id, c] : connections)
            closeHandle(c);
    }

    void post(Job job)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            if (!mayRun(job)) {
                waiting.push_back(std::move(job));
                continue;
            }
            job.run();
            if (writersChanged) {
                writersChanged = false;
                std::lock_guard lock(mutex);
                while (!waiting.empty()) {
                    queue.push_front(std::move(waiting.back()));
                    waiting.pop_back();
                }
            }
        }
    }

    // A job waits while another transaction than its own is open on its file.
    bool mayRun(const Job &job) const
    {
        QString file = job.file;
        if (job.connection) {
            auto it = connections.find(job.connection);
            if (it == connections.end())
                return true; // fails by itself
            file = it->second.file;
        }
        if (file.isEmpty())
            return true;
        auto writer = writers.constFind(file);
        if (writer == writers.constEnd())
            return true;
        return job.transaction != 0 && job.connection == writer->connection
            && job.transaction == writer->transaction;
    }

    // Everything below runs on the worker thread.

    Connection &connection(quint64 id, quint64 transaction)
    {
        auto it = connections.find(id);
        if (it == connections.end())
            throw SqliteError(SQLITE_MISUSE, "the database is not open");
        if (transaction && it->second.transaction != transaction)
            throw SqliteError(SQLITE_MISUSE, "the transaction has already ended");
        return it->second;
    }

    static void closeHandle(Connection &c)
    {
        for (sqlite3_stmt *stmt : std::as_const(c.statements))
            sqlite3_finalize(stmt);
        c.statements.clear();
        sqlite3_close_v2(c.handle);
        c.handle = nullptr;
    }

    // Opens a connection; gives its id and the file's user version.
    std::pair<quint64, int> open(const QString &path, int flags)
    {
        sqlite3 *handle = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = std::string(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc))
                + " (code " + std::to_string(rc) + "), while opening " + path.toStdString();
            sqlite3_close_v2(handle);
            throw SqliteError(rc, message);
        }
        sqlite3_extended_result_codes(handle, 1);
        const quint64 id = nextId++;
        Connection &c = connections[id];
        c.id = id;
        c.handle = handle;
        c.file = fileKey(path);
        c.busyTimeoutMs = &busyTimeoutMs;
        c.ending = &ending;
        sqlite3_busy_handler(handle, &waitWhileLocked, &c);
        sqlite3_progress_handler(handle, kStepsBetweenLooks, &stopWhenEnding, &ending);
        try {
            const SqlRows rows = run(c, QStringLiteral("PRAGMA user_version"), {}, true);
            return {id, rows.isEmpty() ? 0 : rows.first().values().value(0).toInt()};
        } catch (...) {
            close(id);
            throw;
        }
    }

    void close(quint64 id)
    {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        if (it->second.transaction) {
            writers.remove(it->second.file);
            writersChanged = true;
        }
        closeHandle(it->second);
        connections.erase(it);
    }

    sqlite3_stmt *prepare(Connection &c, const QString &sql)
    {
        if (sqlite3_stmt *cached = c.statements.value(sql))
            return cached;
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(c.handle, text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK)
            fail(c.handle, rc, sql);
        if (!stmt)
            throw SqliteError(SQLITE_MISUSE, "no statement in: " + sql.toStdString());
        if (!QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            throw SqliteError(SQLITE_MISUSE, "one statement at a time, not: " + sql.toStdString());
        }
        if (c.statements.size() >= kStatementCacheSize) {
            for (sqlite3_stmt *old : std::as_const(c.statements))
                sqlite3_finalize(old);
            c.statements.clear();
        }
        c.statements.insert(sql, stmt);
        return stmt;
    }

    // Binds the arguments and calls onRow for each row of the statement.
    template<typename F>
    void step(Connection &c, const QString &sql, const QVariantList &arguments, F &&onRow)
    {
        sqlite3_stmt *stmt = prepare(c, sql);
        StatementUse use{stmt};
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (expected != arguments.size())
            throw SqliteError(SQLITE_RANGE,
                              "the statement takes " + std::to_string(expected) + " arguments, not "
                                  + std::to_string(arguments.size()) + ": " + sql.toStdString());
        for (int i = 0; i < expected; ++i)
            bindValue(c.handle, stmt, i + 1, arguments.at(i), sql);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            onRow(stmt);
        if (rc != SQLITE_DONE)
            fail(c.handle, rc, sql);
    }

    SqlRows run(Connection &c, const QString &sql, const QVariantList &arguments, bool wantRows)
    {
        SqlRows rows;
        QStringList names;
        step(c, sql, arguments, [&](sqlite3_stmt *stmt) {
            if (!wantRows)
                return;
            const int n = sqlite3_column_count(stmt);
            if (names.isEmpty()) {
                for (int i = 0; i < n; ++i)
                    names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
            }
            QVariantList values;
            values.reserve(n);
            for (int i = 0; i < n; ++i)
                values.append(columnValue(stmt, i));
            rows.append(SqlRow(names, std::move(values)));
        });
        return rows;
    }

    quint64 begin(Connection &c)
    {
        run(c, QStringLiteral("BEGIN IMMEDIATE"), {}, false);
        c.transaction = nextId++;
        writers.insert(c.file, SqlExecutor{c.id, c.transaction});
        return c.transaction;
    }

    // Ends the transaction; a failed COMMIT is rolled back and reported.
    void end(Connection &c, bool commit)
    {
        c.transaction = 0;
        writers.remove(c.file);
        writersChanged = true;
        if (commit) {
            try {
                run(c, QStringLiteral("COMMIT"), {}, false);
            } catch (...) {
                if (!sqlite3_get_autocommit(c.handle))
                    sqlite3_exec(c.handle, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } else if (!sqlite3_get_autocommit(c.handle)) {
            // SQLite may already have rolled back after some errors.
            run(c, QStringLiteral("ROLLBACK"), {}, false);
        }
    }

    // Journals left beside the new file would be played into it: they move
    // aside first and come back when the new file cannot be put in place,
    // which then goes.
    void replaceFile(const QString &path, const QString &replacement)
    {
        QList<QPair<QString, QString>> moved;
        try {
            for (const char *suffix : kJournalSuffixes) {
                const QString journal = path + QLatin1String(suffix);
                if (QFileInfo::exists(journal))
                    moved.append({journal, moveAside(journal, path)});
            }
            moveIntoPlace(replacement, path);
        } catch (const FileError &e) {
            discardCopy(replacement);
            for (const auto &[journal, aside] : std::as_const(moved))
                QFile::rename(aside, journal);
            throw SqliteError(SQLITE_IOERR, e.what());
        }
        for (const auto &[journal, aside] : std::as_const(moved))
            QFile::remove(aside);
    }

    void removeFiles(const QString &path)
    {
        QStringList files{path};
        for (const char *suffix : kJournalSuffixes)
            files.append(path + QLatin1String(suffix));
        for (const QString &name : std::as_const(files)) {
            QFile file(name);
            if (file.exists() && !file.remove())
                throw SqliteError(SQLITE_IOERR_DELETE, "cannot delete " + file.fileName().toStdString()
                                                           + ": " + file.errorString().toStdString());
        }
    }
};

} // namespace hostdetail

namespace {

using hostdetail::HostThread;
using hostdetail::Connection;
using hostdetail::Job;
using hostdetail::CheckRun;
using hostdetail::RunningChecks;
using hostdetail::checkFileOf;

// The transaction whose action runs on the host's thread now, as
// transactionOnHost runs it; none outside one.
thread_local SqlExecutor t_runningOnHost;

// Sends work to the host thread; the awaiting coroutine resumes on its own
// thread with the work's result or error. A call through the transaction
// whose action runs on the host's thread runs at once instead.
template<typename T>
class HostCall {
public:
    HostCall(HostThread &worker, Job job, std::function<T()> work)
        : m_worker(worker)
        , m_job(std::move(job))
        , m_work(std::move(work))
    {
    }

    bool await_ready() noexcept
    {
        if (t_runningOnHost.transaction == 0 || m_job.transaction != t_runningOnHost.transaction
            || m_job.connection != t_runningOnHost.connection)
            return false;
        m_outcome = detail::outcomeOf(m_work);
        return true;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject *context = detail::threadContext();
        m_job.run = [this, context, handle] {
            m_outcome = detail::outcomeOf(m_work);
            detail::resumeOn(context, handle);
        };
        m_worker.post(std::move(m_job));
    }

    T await_resume() { return m_outcome.take(); }

private:
    HostThread &m_worker;
    Job m_job;
    std::function<T()> m_work;
    detail::Outcome<T> m_outcome;
};

Job onConnection(const SqlExecutor &on)
{
    Job job;
    job.connection = on.connection;
    job.transaction = on.transaction;
    return job;
}

Job onFile(const QString &path)
{
    Job job;
    job.file = fileKey(path);
    return job;
}

// The one coroutine that waits for the host thread.
template<typename T>
QCoro::Task<T> onHost(HostThread *worker, Job job, std::function<T()> work)
{
    HostCall<T> call(*worker, std::move(job), std::move(work));
    if constexpr (std::is_void_v<T>)
        co_await call;
    else
        co_return co_await call;
}

} // namespace

struct SqliteHost::Worker : hostdetail::HostThread {};

namespace {

// The waiting calls come from other threads, which may still be at work
// while the program ends and its host goes: the host's end waits for the
// calls under way, and the calls after it fail without touching it.
std::shared_mutex s_waitingCalls;
bool s_hostEnded = false;

std::shared_lock<std::shared_mutex> waitingCallAllowed()
{
    std::shared_lock lock(s_waitingCalls);
    if (s_hostEnded)
        throw SqliteError(SQLITE_MISUSE, "the SQLite host has ended");
    return lock;
}

} // namespace

SqliteHost::SqliteHost()
    : m_worker(std::make_unique<Worker>())
{
    std::unique_lock lock(s_waitingCalls);
    s_hostEnded = false;
}

SqliteHost::~SqliteHost()
{
    std::unique_lock lock(s_waitingCalls);
    s_hostEnded = true;
}

SqliteHost &SqliteHost::instance()
{
    return registeredPlugin<SqliteHost>(SqlitePlugin::key());
}

QCoro::Task<QString> SqliteHost::databasesPath()
{
    const QString dir = databasesDirectory();
    if (dir.isEmpty())
        throw SqliteError(SQLITE_CANTOPEN, "the application has no data directory");
    if (!QDir().mkpath(dir))
        throw SqliteError(SQLITE_CANTOPEN, "cannot create " + dir.toStdString());
    co_return dir;
}

// g++ 12 destroys the captures of a lambda written inside a co_await
// operand twice; the work of every call is therefore a named object.

QCoro::Task<void> SqliteHost::runJob(SqlExecutor on, SessionWork work)
{
    HostThread *w = m_worker.get();
    return onHost(w, onConnection(on), std::function<void()>([w, on, work = std::move(work)] {
                      SqlSession session(*w, w->connection(on.connection, on.transaction));
                      work(session);
                  }));
}

QCoro::Task<void> SqliteHost::runTransactionJob(SqlDatabase db, SessionWork work)
{
    if (db.transaction)
        throw SqliteError(SQLITE_MISUSE, "transactions do not nest");
    return runJob(db, [work = std::move(work)](SqlSession &session) { session.inTransaction(work); });
}

namespace {

// What work gives, from one job.
template<typename T>
QCoro::Task<T> answerOf(SqliteHost *host, SqlExecutor on, std::function<T(SqlSession &)> work)
{
    std::optional<T> answer;
    const SessionWork job = [&answer, &work](SqlSession &session) { answer.emplace(work(session)); };
    co_await host->runJob(on, job);
    co_return std::move(*answer);
}

} // namespace

QCoro::Task<void> SqliteHost::execute(SqlExecutor on, QString sql, QVariantList arguments)
{
    return runJob(on, [sql = std::move(sql), arguments = std::move(arguments)](SqlSession &session) {
        session.execute(sql, arguments);
    });
}

QCoro::Task<SqlRows> SqliteHost::rawQuery(SqlExecutor on, QString sql, QVariantList arguments)
{
    return answerOf<SqlRows>(this, on, [sql = std::move(sql), arguments = std::move(arguments)](SqlSession &session) {
        return session.rawQuery(sql, arguments);
    });
}

QCoro::Task<SqlRows> SqliteHost::query(SqlExecutor on, QString table, QStringList columns, QString where,
                                       QVariantList whereArguments)
{
    return answerOf<SqlRows>(this, on,
                             [table = std::move(table), columns = std::move(columns), where = std::move(where),
                              whereArguments = std::move(whereArguments)](SqlSession &session) {
                                 return session.query(table, columns, where, whereArguments);
                             });
}

QCoro::Task<qint64> SqliteHost::insert(SqlExecutor on, QString table, SqlValues values, ConflictAlgorithm conflict)
{
    return answerOf<qint64>(this, on,
                            [table = std::move(table), values = std::move(values), conflict](SqlSession &session) {
                                return session.insert(table, values, conflict);
                            });
}

QCoro::Task<void> SqliteHost::transaction(SqlDatabase db, TransactionCallback action)
{
    if (db.transaction)
        throw SqliteError(SQLITE_MISUSE, "transactions do not nest");
    SqlTransaction txn;
    txn.connection = db.connection;
    const SessionWork begin = [&txn](SqlSession &session) { txn.transaction = session.begin(); };
    co_await runJob(db, begin);

    std::exception_ptr failure;
    try {
        co_await action(txn);
    } catch (...) {
        failure = std::current_exception();
    }
    const SessionWork end = [&failure](SqlSession &session) { session.end(!failure); };
    if (failure) {
        try {
            co_await runJob(txn, end);
        } catch (...) {
            // the action's error is the one to report
        }
        std::rethrow_exception(failure);
    }
    co_await runJob(txn, end);
}

namespace {

// How an action on the host's thread ended; shared with it, so that one
// that goes on after a misuse writes nothing that has gone.
struct ActionEnd {
    std::exception_ptr failure;
    bool done = false;
};

QCoro::Task<void> runCaught(TransactionCallback action, SqlTransaction txn, std::shared_ptr<ActionEnd> end)
{
    try {
        co_await action(txn);
    } catch (...) {
        end->failure = std::current_exception();
    }
    end->done = true;
}

} // namespace

QCoro::Task<void> SqliteHost::transactionOnHost(SqlDatabase db, TransactionCallback action)
{
    if (db.transaction)
        throw SqliteError(SQLITE_MISUSE, "transactions do not nest");
    const SessionWork work = [db, action = std::move(action)](SqlSession &session) {
        SqlTransaction txn;
        txn.connection = db.connection;
        txn.transaction = session.begin();
        const auto end = std::make_shared<ActionEnd>();
        const SqlExecutor outer = t_runningOnHost;
        t_runningOnHost = txn;
        // Started at once, it runs to its end here unless it awaits
        // something that is not a call through the transaction.
        runCaught(action, txn, end);
        t_runningOnHost = outer;
        std::exception_ptr failure = end->failure;
        if (!end->done)
            failure = std::make_exception_ptr(
                SqliteError(SQLITE_MISUSE, "a transaction on the host's thread awaited something else"));
        if (failure) {
            try {
                session.end(false);
            } catch (...) {
                // the action's error is the one to report
            }
            std::rethrow_exception(failure);
        }
        session.end(true);
    };
    co_await runJob(db, work);
}

QCoro::Task<SqlDatabase> SqliteHost::openDatabase(QString path, int version, CreateCallback onCreate)
{
    HostThread *w = m_worker.get();
    const std::function<std::pair<quint64, int>()> open = [w, path] {
        return w->open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    };
    const std::pair<quint64, int> opened = co_await onHost(w, Job{}, open);
    SqlDatabase db;
    db.connection = opened.first;
    if (opened.second != 0 || version == 0)
        co_return db;

    // Another connection may have created the file while this one waited
    // for the transaction, so the version is read again inside it. A
    // failure closes the connection again; nobody else knows it.
    SqlDatabase inOpen = db;
    int found = 0;
    const SessionWork begin = [&inOpen, &found](SqlSession &session) {
        inOpen.transaction = session.begin();
        found = session.rawQuery(QStringLiteral("PRAGMA user_version")).first().values().value(0).toInt();
    };
    const SessionWork commit = [](SqlSession &session) { session.end(true); };
    const SessionWork rollBack = [](SqlSession &session) { session.end(false); };

    std::exception_ptr failure;
    try {
        co_await runJob(db, begin);
        if (found == 0) {
            if (onCreate)
                co_await onCreate(inOpen, version);
            co_await execute(inOpen, QStringLiteral("PRAGMA user_version = %1").arg(version));
        }
        co_await runJob(inOpen, commit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (inOpen.transaction) {
            try {
                co_await runJob(inOpen, rollBack);
            } catch (...) {
                // already ended by a failed COMMIT; the close is what matters
            }
        }
        co_await closeDatabase(db);
        std::rethrow_exception(failure);
    }
    co_return db;
}

QCoro::Task<void> SqliteHost::closeDatabase(SqlDatabase db)
{
    HostThread *w = m_worker.get();
    const quint64 id = db.connection;
    return onHost(w, onConnection(db), std::function<void()>([w, id] { w->close(id); }));
}

QCoro::Task<void> SqliteHost::deleteDatabase(QString path)
{
    HostThread *w = m_worker.get();
    return onHost(w, onFile(path), std::function<void()>([w, path] { w->removeFiles(path); }));
}

SqlRows SqliteHost::queryOnce(HostThread *w, const QString &path, const QString &sql, const QVariantList &arguments)
{
    const quint64 id = w->open(path, SQLITE_OPEN_READWRITE).first;
    try {
        SqlRows rows = SqlSession(*w, w->connection(id, 0)).rawQuery(sql, arguments);
        w->close(id);
        return rows;
    } catch (...) {
        w->close(id);
        throw;
    }
}

namespace {

// Sends work to the host thread and waits for its result on this one.
template<typename T>
T waitForHost(HostThread *w, Job job, std::function<T()> work)
{
    std::promise<T> done;
    job.run = [&work, &done] {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                done.set_value();
            } else {
                done.set_value(work());
            }
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    };
    std::future<T> result = done.get_future();
    w->post(std::move(job));
    return result.get();
}

} // namespace

QCoro::Task<SqlRows> SqliteHost::queryFile(QString path, QString sql, QVariantList arguments)
{
    HostThread *w = m_worker.get();
    return onHost(w, onFile(path),
                  std::function<SqlRows()>([w, path, sql, arguments] { return queryOnce(w, path, sql, arguments); }));
}

QCoro::Task<void> SqliteHost::replaceDatabase(QString path, QString replacement)
{
    HostThread *w = m_worker.get();
    return onHost(w, onFile(path),
                  std::function<void()>([w, path, replacement] { w->replaceFile(path, replacement); }));
}

void SqliteHost::replaceDatabaseWaiting(const QString &path, const QString &replacement)
{
    const auto allowed = waitingCallAllowed();
    HostThread *w = m_worker.get();
    waitForHost(w, onFile(path), std::function<void()>([&] { w->replaceFile(path, replacement); }));
}

namespace {

// Runs the integrity check on a thread of its own; the awaiting coroutine
// resumes on its own thread with the verdict or the error.
class IntegrityCheck {
public:
    IntegrityCheck(QString path, QStringList digestQueries)
        : m_run(std::make_shared<CheckRun>())
    {
        m_run->path = std::move(path);
        m_run->digestQueries = std::move(digestQueries);
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_run->context = detail::threadContext();
        m_run->awaiting = handle;
        RunningChecks &running = RunningChecks::instance();
        running.add(m_run);
        std::thread([run = m_run] {
            auto check = [&run] { return checkFileOf(*run); };
            run->answer(detail::outcomeOf(check));
            RunningChecks::instance().remove(run.get());
        }).detach();
    }

    FileCheck await_resume()
    {
        std::lock_guard lock(m_run->mutex);
        return m_run->outcome.take();
    }

private:
    std::shared_ptr<CheckRun> m_run;
};

QCoro::Task<FileCheck> checkOnItsThread(QString path, QStringList digestQueries)
{
    (void)waitingCallAllowed(); // fails once the host has ended
    co_return co_await IntegrityCheck(std::move(path), std::move(digestQueries));
}

} // namespace

QCoro::Task<FileCheck> SqliteHost::checkIntegrity(QString path, QStringList digestQueries)
{
    return checkOnItsThread(std::move(path), std::move(digestQueries));
}

void SqliteHost::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_worker->busyTimeoutMs.store(int(timeout.count()));
}

qint64 SqlCursor::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqlCursor::text(int column) const
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                             sqlite3_column_bytes(m_stmt, column));
}

bool SqlCursor::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

SqlRows SqlSession::rawQuery(const QString &sql, const QVariantList &arguments)
{
    return m_thread.run(m_connection, sql, arguments, true);
}

void SqlSession::execute(const QString &sql, const QVariantList &arguments)
{
    m_thread.run(m_connection, sql, arguments, false);
}

void SqlSession::forEachRow(const QString &sql, const QVariantList &arguments,
                            const std::function<void(const SqlCursor &row)> &onRow)
{
    m_thread.step(m_connection, sql, arguments, [&onRow](sqlite3_stmt *stmt) { onRow(SqlCursor(stmt)); });
}

SqlRows SqlSession::query(const QString &table, const QStringList &columns, const QString &where,
                          const QVariantList &whereArguments)
{
    return m_thread.run(m_connection, selectStatement(table, columns, where), whereArguments, true);
}

qint64 SqlSession::insert(const QString &table, const SqlValues &values, ConflictAlgorithm conflict)
{
    QVariantList arguments;
    const QString sql = insertStatement(table, values, conflict, &arguments);
    m_thread.run(m_connection, sql, arguments, false);
    return lastInsertRowId();
}

qint64 SqlSession::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_connection.handle);
}

std::any &SqlSession::connectionData()
{
    return m_connection.data;
}

quint64 SqlSession::begin()
{
    return m_thread.begin(m_connection);
}

void SqlSession::end(bool commit)
{
    m_thread.end(m_connection, commit);
}

void SqlSession::inTransaction(const SessionWork &work)
{
    begin();
    try {
        work(*this);
    } catch (...) {
        try {
            end(false);
        } catch (...) {
            // work's error is the one to report
        }
        throw;
    }
    end(true);
}

} // namespace orbelin::platform
