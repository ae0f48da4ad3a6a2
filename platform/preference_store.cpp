#include "preference_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QStringList>
#include <QCoro/QCoroSignal>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "durable_files.h"
#include "plugin_registry.h"

namespace orbelin::platform {

namespace file = preference_file;

namespace {

using file::keyPrefix;
using file::kindName;

// Long enough to gather a burst of writes into one, short enough that
// nothing waits noticeably for the disk.
constexpr int flushDelayMs = 200;
// After a failed write: try again after this long, doubling up to the most.
constexpr int firstRetryDelayMs = 1000;
constexpr int longestRetryDelayMs = 30000;
// How long a write waits while another instance of the program holds the
// folder (for one write of its own, normally); at the end of a run, or when
// asked to write now, a moment only.
constexpr int holdWaitMs = 2000;
constexpr int quitHoldWaitMs = 200;
// Another instance's write is a few changes of the folder in a row: they
// are read once they have come to rest.
constexpr int reloadDelayMs = 50;

// Plain pointers only: they must still be valid while the process exits.
PreferenceStore *s_instance = nullptr;
QString *s_pathOverride = nullptr;
// The latest moment a write on the file's thread may wait for the folder
// until, on the steady clock: brought close by a quit.
std::atomic<qint64> s_latestHoldNs{std::numeric_limits<qint64>::max()};

void warn(const QString &line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

QString defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/preferences.ini");
}

// The one thread that reads and writes the file, a job at a time in the
// order given. Never destroyed: the process may end while it waits.
class FileThread {
public:
    static FileThread &get()
    {
        static FileThread *thread = new FileThread;
        return *thread;
    }
    // False once the process ends: the job is not run.
    bool post(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return false;
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
        return true;
    }
    // For the end of the process: the job in hand ends, and none starts
    // after it; the caller has the file to itself from then on.
    void end()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_ended = true;
            m_jobs.clear();
        }
        m_busy.lock(); // never unlocked
    }

private:
    FileThread()
    {
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            std::lock_guard busy(m_busy);
            job();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ended = false;
    std::mutex m_busy;
};

std::optional<file::Value> valueIn(const file::Values &values, const QString &key)
{
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<file::Value>(*it);
}

} // namespace

// One read or write of the file on its thread, and its outcome.
struct PreferenceStore::Job {
    quint64 number = 0;
    quint64 upTo = 0;   // a write: the changes it carries, by id
    bool whole = false; // a write for a damaged file
    file::ReadOutcome read;
    file::WriteOutcome write;
    bool taken = false;

    void finish()
    {
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

PreferenceStore::PreferenceStore(const QString &path)
    : m_path(path)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { startWrite(holdWaitMs); });
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, &PreferenceStore::startRead);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreferenceStore::flush);
}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore *PreferenceStore::startedInstance()
{
    if (s_instance)
        return s_instance;
    PreferenceStore *store = &registeredPlugin<PreferenceStore>(PreferencesPlugin::key());
    const QString path = s_pathOverride ? *s_pathOverride : defaultPath();
    if (path.isEmpty())
        throw std::runtime_error("preferences: no configuration directory");
    store->m_path = path;
    s_instance = store;
    store->startLoad();
    // After the removal of the copies being written, so this runs first.
    removeOwnCopiesAtExit();
    std::atexit(&PreferenceStore::writePendingAtExit);
    return store;
}

QCoro::Task<PreferenceStore *> PreferenceStore::getInstance()
{
    PreferenceStore *store = startedInstance();
    if (!store->m_loaded)
        co_await qCoro(store, &PreferenceStore::loaded);
    co_return store;
}

void PreferenceStore::startLoad()
{
    auto job = std::make_shared<Job>();
    job->number = ++m_lastJob;
    m_loading = job;
    const QString path = m_path;
    // What a start reads is small, and read at once: a turn of the event
    // loop here would draw an empty window first. A large file, or one not
    // there yet, waits for no one; nothing but a regular file is opened.
    if (!QFileInfo::exists(path) || file::quickToRead(path)) {
        job->read = file::read(path);
        job->finish();
        takeLoad(job);
        return;
    }
    const bool posted = FileThread::get().post([this, job, path] {
        job->read = file::read(path);
        job->finish();
        QMetaObject::invokeMethod(this, [this, job] { takeLoad(job); }, Qt::QueuedConnection);
    });
    if (!posted)
        job->finish();
}

void PreferenceStore::takeLoad(const std::shared_ptr<Job> &job)
{
    if (job->taken || job != m_loading)
        return;
    job->taken = true;
    m_loading.reset();
    m_takenJob = job->number;
    const file::ReadOutcome &read = job->read;
    switch (read.kind) {
    case file::ReadOutcome::Unreadable:
        warn(QStringLiteral("preferences: cannot read %1; starting empty").arg(m_path));
        break;
    case file::ReadOutcome::Read:
        for (const QString &problem : read.parsed.problems)
            warn(problem);
        m_stored = read.parsed.values;
        m_file = read.identity;
        break;
    case file::ReadOutcome::Damaged:
        m_damaged = read.identity;
        m_writeWhole = true;
        if (QCoreApplication::instance())
            m_flushTimer.start(0);
        break;
    default:
        break;
    }
    m_values = m_stored;
    m_loaded = true;
    watchFile();
    emit loaded();
}

void PreferenceStore::setFilePathForTesting(const QString &path)
{
    if (!s_pathOverride)
        s_pathOverride = new QString;
    *s_pathOverride = path;
    PreferenceStore *store = s_instance;
    if (!store)
        return;
    if (auto loading = store->m_loading) {
        loading->wait();
        store->takeLoad(loading);
    }
    store->flush();
    if (store->m_reading)
        store->m_reading->wait();
    store->m_reading.reset();
    store->m_readAgain = false;
    store->m_pending.clear();
    store->m_retryDelayMs = 0;
    store->m_writeError.clear();
    store->m_reportedUnsaved = false;
    store->m_flushTimer.stop();
    store->m_reloadTimer.stop();
    store->m_path = path;
    store->m_stored.clear();
    store->m_values.clear();
    store->m_file.reset();
    store->m_damaged.reset();
    store->m_writeWhole = false;
    store->m_reportedWrongKind.clear();
    store->m_loaded = false;
    store->startLoad();
    if (auto loading = store->m_loading) {
        loading->wait();
        store->takeLoad(loading);
    }
}

void PreferenceStore::watchFile()
{
    if (!QCoreApplication::instance())
        return;
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        const auto soon = [this] { m_reloadTimer.start(reloadDelayMs); };
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, soon);
        connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, soon);
    }
    // The folder tells of a file put in place or gone, the file of one
    // changed where it lies (by hand, say), and a symlink's target's folder
    // of the target replaced. Only what is there can be watched.
    const QFileInfo file(m_path);
    QStringList wanted;
    if (file.absoluteDir().exists())
        wanted.append(file.absolutePath());
    if (file.isFile())
        wanted.append(m_path);
    if (file.isSymLink()) {
        const QString target = file.canonicalFilePath();
        if (!target.isEmpty() && !wanted.contains(QFileInfo(target).absolutePath()))
            wanted.append(QFileInfo(target).absolutePath());
    }
    QStringList gone = m_watcher->files() + m_watcher->directories();
    QStringList missing;
    for (const QString &path : std::as_const(wanted)) {
        if (!gone.removeOne(path))
            missing.append(path);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

void PreferenceStore::startRead()
{
    if (!m_loaded)
        return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    auto job = std::make_shared<Job>();
    job->number = ++m_lastJob;
    m_reading = job;
    const QString path = m_path;
    const std::optional<file::Identity> known = m_file;
    const bool posted = FileThread::get().post([this, job, path, known] {
        job->read = file::read(path, known);
        job->finish();
        QMetaObject::invokeMethod(this, [this, job] { takeRead(job); }, Qt::QueuedConnection);
    });
    if (!posted)
        m_reading.reset();
}

void PreferenceStore::takeRead(const std::shared_ptr<Job> &job)
{
    if (job != m_reading)
        return;
    m_reading.reset();
    watchFile(); // a file put in place by a rename is a new one to watch
    // A write that ended after this read began knows better.
    if (job->number > m_takenJob) {
        const file::ReadOutcome &read = job->read;
        switch (read.kind) {
        case file::ReadOutcome::Absent:
            m_takenJob = job->number;
            if (m_file) {
                m_file.reset();
                takeStored({});
            }
            break;
        case file::ReadOutcome::Read:
            m_takenJob = job->number;
            m_file = read.identity;
            takeStored(read.parsed.values);
            break;
        case file::ReadOutcome::Damaged:
            // Not taken: the values stay, and the file is replaced.
            if (read.identity != m_damaged) {
                m_damaged = read.identity;
                m_writeWhole = true;
                m_flushTimer.start(0);
            }
            break;
        default: // unchanged, or nothing that can be read: the values stay
            break;
        }
    }
    if (m_readAgain) {
        m_readAgain = false;
        startRead();
    }
}

std::optional<PreferenceStore::Value> PreferenceStore::withPending(const QString &key,
                                                                  std::optional<Value> stored) const
{
    // Shown as made until a write tells whether a newer value stands.
    for (const Pending &pending : m_pending) {
        if (pending.change.key == key)
            stored = pending.change.apply(stored);
    }
    return stored;
}

void PreferenceStore::takeStored(Values stored)
{
    const Values before = m_values;
    m_stored = std::move(stored);
    m_values = m_stored;
    QSet<QString> changedKeys;
    for (const Pending &pending : std::as_const(m_pending))
        changedKeys.insert(pending.change.key);
    for (const QString &key : std::as_const(changedKeys)) {
        if (const std::optional<Value> value = withPending(key, valueIn(m_stored, key)))
            m_values.insert(key, *value);
        else
            m_values.remove(key);
    }
    QStringList differ;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (valueIn(before, it.key()) != it.value())
            differ.append(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!m_values.contains(it.key()))
            differ.append(it.key());
    }
    // Once the application ends, nobody listens any more.
    if (differ.isEmpty() || !QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    differ.sort();
    for (const QString &key : std::as_const(differ)) {
        m_reportedWrongKind.remove(key);
        emit storedElsewhere(key);
    }
}

template<typename T>
std::optional<T> PreferenceStore::get(const QString &key, const char *kind) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (const T *value = std::get_if<T>(&*it))
        return *value;
    if (!m_reportedWrongKind.contains(key)) {
        m_reportedWrongKind.insert(key);
        warn(QStringLiteral("preferences: %1%2 is not %3; its default applies")
                 .arg(keyPrefix, key, QLatin1String(kind)));
    }
    return std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    return get<bool>(key, kindName<bool>());
}

std::optional<int> PreferenceStore::getInt(const QString &key) const
{
    return get<int>(key, kindName<int>());
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    return get<QString>(key, kindName<QString>());
}

std::optional<int> PreferenceStore::getIntWithin(const QString &key, int lowest, int highest) const
{
    const std::optional<int> value = getInt(key);
    if (!value || (*value >= lowest && *value <= highest))
        return value;
    if (!m_reportedWrongKind.contains(key)) {
        m_reportedWrongKind.insert(key);
        warn(QStringLiteral("preferences: %1%2 is %3, not within %4 to %5; its default applies")
                 .arg(keyPrefix, key, QString::number(*value), QString::number(lowest), QString::number(highest)));
    }
    return std::nullopt;
}

void PreferenceStore::setBool(const QString &key, bool value)
{
    set(key, Value(value));
}

void PreferenceStore::setInt(const QString &key, int value)
{
    set(key, Value(value));
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    set(key, Value(value));
}

void PreferenceStore::changeString(const QString &key,
                                   std::function<QString(const std::optional<QString> &stored)> change)
{
    Change made;
    made.key = key;
    made.apply = [change = std::move(change)](const std::optional<Value> &stored) {
        const QString *text = stored ? std::get_if<QString>(&*stored) : nullptr;
        return std::optional<Value>(Value(change(text ? std::optional<QString>(*text) : std::nullopt)));
    };
    this->change(std::move(made));
}

void PreferenceStore::set(const QString &key, Value value)
{
    // Whatever was changed before, this is the value now; unless another
    // instance stores one after this moment, over the value shown now.
    m_pending.removeIf([&](const Pending &pending) { return pending.change.key == key; });
    Change made;
    made.key = key;
    made.apply = [value = std::move(value)](const std::optional<Value> &) { return std::optional<Value>(value); };
    made.yieldsToNewer = true;
    made.seen = valueIn(m_values, key);
    made.madeAtNs = file::fileClockNs();
    change(std::move(made));
}

void PreferenceStore::change(Change change)
{
    const QString key = change.key;
    if (const std::optional<Value> value = change.apply(valueIn(m_values, key)))
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    m_pending.append({++m_lastChange, std::move(change)});
    m_reportedWrongKind.remove(key);
    // Coalesce: a burst of writes goes out together, at most one delay after
    // the first of them (or with the next retry after a failure).
    if (!m_flushTimer.isActive() && QCoreApplication::instance())
        m_flushTimer.start(flushDelayMs);
    emit written(key);
}

void PreferenceStore::startWrite(int waitMs)
{
    if (m_writing || !m_loaded || (m_pending.isEmpty() && !m_writeWhole))
        return;
    auto job = std::make_shared<Job>();
    job->number = ++m_lastJob;
    job->upTo = m_lastChange;
    job->whole = m_writeWhole;
    m_writeWhole = false;
    m_writing = job;
    QList<Change> changes;
    for (const Pending &pending : std::as_const(m_pending))
        changes.append(pending.change);
    const QString path = m_path;
    const Values base = m_stored;
    const qint64 giveUpNs = file::steadyNs() + qint64(waitMs) * 1000000;
    const bool posted = FileThread::get().post([this, job, path, base, changes, giveUpNs] {
        job->write = file::write(path, base, changes, giveUpNs, s_latestHoldNs);
        job->finish();
        QMetaObject::invokeMethod(this, [this, job] { takeWrite(job); }, Qt::QueuedConnection);
    });
    if (!posted) {
        job->write.why = QStringLiteral("%1 was not written: the process ended first").arg(path);
        job->finish();
    }
}

void PreferenceStore::takeWrite(const std::shared_ptr<Job> &job)
{
    if (job->taken)
        return;
    job->taken = true;
    if (m_writing == job)
        m_writing.reset();
    const file::WriteOutcome &outcome = job->write;
    if (!outcome.written) {
        m_writeWhole = m_writeWhole || job->whole;
        m_writeError = outcome.why;
        // Kept pending: tried again later, by the next write, and at exit.
        // Told once until a write works again.
        if (m_retryDelayMs == 0) {
            warn(QStringLiteral("preferences: cannot write %1; trying again").arg(m_path));
            m_retryDelayMs = firstRetryDelayMs;
        } else {
            m_retryDelayMs = std::min(m_retryDelayMs * 2, longestRetryDelayMs);
        }
        if (QCoreApplication::instance())
            m_flushTimer.start(m_retryDelayMs);
        emit writeFailed();
        return;
    }
    if (!outcome.aside.isEmpty())
        warn(QStringLiteral("preferences: %1 is no preferences file (%2); moved aside to %3, the values in use "
                            "written in its place")
                 .arg(m_path, outcome.damage, outcome.aside));
    m_retryDelayMs = 0;
    m_writeError.clear();
    m_pending.removeIf([&](const Pending &pending) { return pending.id <= job->upTo; });
    if (job->number > m_takenJob) {
        m_takenJob = job->number;
        m_file = outcome.identity;
        // What another instance stored meanwhile is in the file now, and read.
        takeStored(outcome.stored);
    }
    watchFile();
    if ((!m_pending.isEmpty() || m_writeWhole) && !m_flushTimer.isActive() && QCoreApplication::instance())
        m_flushTimer.start(flushDelayMs);
}

void PreferenceStore::flush()
{
    m_flushTimer.stop();
    // A write already waiting for another instance's hold waits no longer
    // than this one will.
    s_latestHoldNs = file::steadyNs() + qint64(quitHoldWaitMs) * 1000000;
    if (auto writing = m_writing) {
        writing->wait();
        takeWrite(writing);
        // It waited its moment already: the next would fail the same way.
        if (!writing->write.written) {
            s_latestHoldNs = std::numeric_limits<qint64>::max();
            return;
        }
    }
    startWrite(quitHoldWaitMs);
    if (auto writing = m_writing) {
        writing->wait();
        takeWrite(writing);
    }
    s_latestHoldNs = std::numeric_limits<qint64>::max();
}

void PreferenceStore::writePendingAtExit()
{
    // The event loop may be gone by now, and the file's thread with it:
    // the file is written here.
    if (!s_instance)
        return;
    PreferenceStore *store = s_instance;
    s_latestHoldNs = file::steadyNs() + qint64(quitHoldWaitMs) * 1000000;
    FileThread::get().end();
    if (store->m_loaded && (!store->m_pending.isEmpty() || store->m_writeWhole)) {
        QList<Change> changes;
        for (const Pending &pending : std::as_const(store->m_pending))
            changes.append(pending.change);
        const file::WriteOutcome outcome = file::write(store->m_path, store->m_stored, changes,
                                                       file::steadyNs() + qint64(quitHoldWaitMs) * 1000000,
                                                       s_latestHoldNs);
        if (outcome.written)
            store->m_pending.clear();
        else
            store->m_writeError = outcome.why;
    }
    // A run that lost changes does not end as a success.
    if (!reportUnsaved()) {
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
}

QStringList PreferenceStore::unsavedKeys() const
{
    QStringList keys;
    for (const Pending &pending : m_pending) {
        const QString key = keyPrefix + pending.change.key;
        if (!keys.contains(key))
            keys.append(key);
    }
    keys.sort();
    return keys;
}

bool PreferenceStore::reportUnsaved()
{
    if (!s_instance || s_instance->m_pending.isEmpty())
        return true;
    if (!s_instance->m_reportedUnsaved) {
        s_instance->m_reportedUnsaved = true;
        warn(QStringLiteral("preferences: %1 not saved: %2")
                 .arg(s_instance->unsavedKeys().join(QStringLiteral(", ")), s_instance->m_writeError));
    }
    return false;
}

} // namespace orbelin::platform
