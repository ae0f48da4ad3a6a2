#include "preference_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "durable_files.h"
#include "plugin_registry.h"

namespace orbelin::platform {

namespace {

const QString keyPrefix = QStringLiteral("kestrix.");
const QString boolSection = QStringLiteral("bool");
const QString intSection = QStringLiteral("int");
const QString textSection = QStringLiteral("text");

// Long enough to gather a burst of writes into one, short enough that
// nothing waits noticeably for the disk.
constexpr int flushDelayMs = 200;
// After a failed write: try again after this long, doubling up to the most.
constexpr int firstRetryDelayMs = 1000;
constexpr int longestRetryDelayMs = 30000;

// Plain pointers only: they must still be valid while the process exits.
PreferenceStore *s_instance = nullptr;
QString *s_pathOverride = nullptr;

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

std::optional<bool> parseBool(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<int> parseInt(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int value = stored.toString().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> parseText(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    // An unquoted hand-written text with commas reads back as a list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    return std::nullopt;
}

QString sectionOf(const std::variant<bool, int, QString> &value)
{
    switch (value.index()) {
    case 0: return boolSection;
    case 1: return intSection;
    default: return textSection;
    }
}

QString storedText(const std::variant<bool, int, QString> &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const int *i = std::get_if<int>(&value))
        return QString::number(*i);
    return std::get<QString>(value);
}

// Why a write to path failed: the system's reason for the step that failed
// (error, when it gave one), or what the file system tells. The writer saves
// the file whole beside it and renames it into place, creating the folders
// on the way, so each of them has to be a folder it may write in.
QString whyUnwritable(const QString &path, int error = 0)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    if (file.exists() && !file.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    QString dir = file.absolutePath();
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("%1 is not a folder").arg(dir);
    const auto refused = [](const QString &name, int mode) {
        return ::access(QFile::encodeName(name).constData(), mode) != 0;
    };
    if (file.exists() && refused(path, W_OK))
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (refused(dir, W_OK | X_OK))
        return QStringLiteral("%1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
    if (error == 0) {
        // QSettings tells no reason; a full disk is the one left to see.
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(dir).constData(), &disk) == 0 && disk.f_bavail == 0)
            error = ENOSPC;
    }
    if (error != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return QStringLiteral("%1 could not be written").arg(path);
}

// A write that cannot be made, and why.
struct Unwritable {
    QString why;
};

// What a file holds, read without ever waiting on it: anything but a
// regular file is not opened for reading at all (a named pipe would hold
// the open until something writes into it).
struct FileContent {
    bool exists = false;
    bool readable = false;
    QByteArray bytes;
    struct stat status {}; // of the file read
    int error = 0;
};

FileContent readContent(const QString &path)
{
    FileContent content;
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        content.exists = errno != ENOENT && errno != ENOTDIR;
        content.error = errno;
        return content;
    }
    content.exists = true;
    if (!S_ISREG(before.st_mode))
        return content;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        content.error = errno;
        return content;
    }
    // What was opened, should another file have taken the name meanwhile.
    if (::fstat(fd, &content.status) != 0 || !S_ISREG(content.status.st_mode)) {
        ::close(fd);
        return content;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content.error = errno;
            ::close(fd);
            return content;
        }
        if (n == 0)
            break;
        content.bytes.append(buffer, n);
    }
    ::close(fd);
    content.readable = true;
    return content;
}

template<typename T>
constexpr const char *kindName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "a boolean";
    else if constexpr (std::is_same_v<T, int>)
        return "an integer";
    else
        return "a text";
}

using StoredValue = std::variant<bool, int, QString>;
using StoredValues = QHash<QString, StoredValue>;

// The values of one file, each of one kind, and what could not be used.
struct Parsed {
    StoredValues values;
    bool unreadableLines = false;
    QStringList problems; // one line for stderr each
};

Parsed parseSettings(QSettings &file)
{
    Parsed parsed;
    // A format error still gives every line that could be read.
    parsed.unreadableLines = file.status() == QSettings::FormatError;
    // A key found under two kinds is ambiguous: it counts as absent.
    QSet<QString> ambiguous;
    const auto readSection = [&](const QString &section, auto parse, const char *kind) {
        file.beginGroup(section);
        const QStringList keys = file.allKeys();
        for (const QString &storedKey : keys) {
            if (!storedKey.startsWith(keyPrefix))
                continue;
            const QString key = storedKey.mid(keyPrefix.size());
            const auto value = parse(file.value(storedKey));
            if (!value) {
                parsed.problems.append(QStringLiteral("preferences: %1 in [%2] is not %3; its default applies")
                                           .arg(storedKey, section, QLatin1String(kind)));
                continue;
            }
            if (parsed.values.contains(key) || ambiguous.contains(key)) {
                parsed.problems.append(
                    QStringLiteral("preferences: %1 is stored as more than one kind; its default applies")
                        .arg(storedKey));
                parsed.values.remove(key);
                ambiguous.insert(key);
                continue;
            }
            parsed.values.insert(key, StoredValue(*value));
        }
        file.endGroup();
    };
    readSection(boolSection, parseBool, kindName<bool>());
    readSection(intSection, parseInt, kindName<int>());
    readSection(textSection, parseText, kindName<QString>());
    return parsed;
}

// The values in bytes, which the file at path holds. QSettings keeps what it
// has read of a file and trusts it while the file's size and its time, to
// the millisecond, stay the same, as another instance's write may leave
// them: it reads a copy instead, under a name it has never seen. (Where no
// copy can be made, the folder is read-only and nobody replaces the file.)
Parsed parseContent(const QString &path, const QByteArray &bytes)
{
    QString copy;
    try {
        copy = writeCopyBeside(path, bytes, Outlasts::ProgramCrash);
    } catch (const FileError &) {
    }
    Parsed parsed;
    {
        QSettings file(copy.isEmpty() ? path : copy, QSettings::IniFormat);
        parsed = parseSettings(file);
    }
    if (!copy.isEmpty())
        discardCopy(copy);
    return parsed;
}

std::optional<StoredValue> valueIn(const StoredValues &values, const QString &key)
{
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<StoredValue>(*it);
}

// How long a write waits while another instance of the program holds the
// folder (for one write of its own, normally), and how often it looks.
constexpr std::chrono::seconds holdWait{2};
constexpr std::chrono::milliseconds holdPoll{2};
// Another instance's write is a few changes of the folder in a row: they
// are read once they have come to rest.
constexpr int reloadDelayMs = 50;

void holdFolder(DirectoryLock &hold, const QString &dir)
{
    const auto giveUp = std::chrono::steady_clock::now() + holdWait;
    while (!hold.tryLock() && hold.isSupported()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw Unwritable{QStringLiteral("%1 is held by another instance of the program").arg(dir)};
        std::this_thread::sleep_for(holdPoll);
    }
}

} // namespace

PreferenceStore::PreferenceStore(const QString &path)
    : m_path(path)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &PreferenceStore::writePending);
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, &PreferenceStore::reloadIfChanged);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreferenceStore::flush);
}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore *PreferenceStore::loadedInstance()
{
    if (s_instance)
        return s_instance;
    PreferenceStore *store = &registeredPlugin<PreferenceStore>(PreferencesPlugin::key());
    const QString path = s_pathOverride ? *s_pathOverride : defaultPath();
    if (path.isEmpty())
        throw std::runtime_error("preferences: no configuration directory");
    store->m_path = path;
    store->load();
    s_instance = store;
    // Registered after QSettings has set up its own statics (a store with
    // no file yet has not made one; one of no file touches none), and after
    // the removal of the copies being written, so this runs before either
    // goes.
    { const QSettings setUp{QString(), QSettings::IniFormat}; }
    removeOwnCopiesAtExit();
    std::atexit(&PreferenceStore::writePendingAtExit);
    return store;
}

QCoro::Task<PreferenceStore *> PreferenceStore::getInstance()
{
    co_return loadedInstance();
}

void PreferenceStore::setFilePathForTesting(const QString &path)
{
    if (!s_pathOverride)
        s_pathOverride = new QString;
    *s_pathOverride = path;
    if (!s_instance)
        return;
    s_instance->flush();
    s_instance->m_pending.clear();
    s_instance->m_retryDelayMs = 0;
    s_instance->m_writeError.clear();
    s_instance->m_reportedUnsaved = false;
    s_instance->m_flushTimer.stop();
    s_instance->m_reloadTimer.stop();
    s_instance->m_path = path;
    s_instance->m_stored.clear();
    s_instance->m_values.clear();
    s_instance->m_file.reset();
    s_instance->m_reportedWrongKind.clear();
    s_instance->load();
}

namespace {

template<typename Identity>
Identity identityOf(const struct stat &status)
{
    return Identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                    qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

template<typename Identity>
std::optional<Identity> identityOfPath(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf<Identity>(status);
}

} // namespace

void PreferenceStore::load()
{
    const FileContent content = readContent(m_path);
    if (content.exists && !content.readable) {
        warn(QStringLiteral("preferences: cannot read %1; starting empty").arg(m_path));
    } else if (content.readable) {
        const Parsed parsed = parseContent(m_path, content.bytes);
        if (parsed.unreadableLines)
            warn(QStringLiteral("preferences: %1 has lines that cannot be read; the others are used").arg(m_path));
        for (const QString &problem : parsed.problems)
            warn(problem);
        m_stored = parsed.values;
        m_file = identityOf<FileIdentity>(content.status);
    }
    m_values = m_stored;
    watchFile();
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
    // changed where it lies (by hand, say). Only what is there can be
    // watched.
    const QFileInfo file(m_path);
    QStringList wanted;
    if (file.absoluteDir().exists())
        wanted.append(file.absolutePath());
    if (file.isFile())
        wanted.append(m_path);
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

void PreferenceStore::reloadIfChanged()
{
    watchFile(); // a file put in place by a rename is a new one to watch
    if (identityOfPath<FileIdentity>(m_path) == m_file)
        return;
    const FileContent content = readContent(m_path);
    if (content.exists && !content.readable)
        return; // nothing that can be read: the values stay
    const std::optional<FileIdentity> now =
        content.readable ? std::optional<FileIdentity>(identityOf<FileIdentity>(content.status)) : std::nullopt;
    if (now == m_file)
        return;
    m_file = now;
    takeStored(content.readable ? parseContent(m_path, content.bytes).values : Values());
}

std::optional<PreferenceStore::Value> PreferenceStore::withPending(const QString &key,
                                                                  std::optional<Value> stored) const
{
    const auto changes = m_pending.constFind(key);
    if (changes != m_pending.constEnd()) {
        for (const Change &change : *changes)
            stored = change(stored);
    }
    return stored;
}

void PreferenceStore::takeStored(Values stored)
{
    const Values before = m_values;
    m_stored = std::move(stored);
    m_values = m_stored;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (const std::optional<Value> value = withPending(it.key(), valueIn(m_stored, it.key())))
            m_values.insert(it.key(), *value);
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
    this->change(key, [change = std::move(change)](const std::optional<Value> &stored) {
        const QString *text = stored ? std::get_if<QString>(&*stored) : nullptr;
        return Value(change(text ? std::optional<QString>(*text) : std::nullopt));
    });
}

void PreferenceStore::set(const QString &key, Value value)
{
    // Whatever is stored, or was changed before, this is the value now.
    m_pending.remove(key);
    change(key, [value = std::move(value)](const std::optional<Value> &) { return value; });
}

void PreferenceStore::change(const QString &key, Change change)
{
    m_values.insert(key, change(valueIn(m_values, key)));
    m_pending[key].append(std::move(change));
    m_reportedWrongKind.remove(key);
    // Coalesce: a burst of writes goes out together, at most one delay after
    // the first of them (or with the next retry after a failure).
    if (!m_flushTimer.isActive() && QCoreApplication::instance())
        m_flushTimer.start(flushDelayMs);
    emit written(key);
}

void PreferenceStore::flush()
{
    m_flushTimer.stop();
    writePending();
}

void PreferenceStore::writePendingAtExit()
{
    // The event loop and the timer may be gone by now; only the file is
    // touched.
    if (!s_instance)
        return;
    s_instance->writePending();
    // A run that lost changes does not end as a success.
    if (!reportUnsaved()) {
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
}

QStringList PreferenceStore::unsavedKeys() const
{
    QStringList keys;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        keys.append(keyPrefix + it.key());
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

void PreferenceStore::writePending()
{
    if (m_pending.isEmpty())
        return;
    try {
        writeChanges();
    } catch (const Unwritable &failure) {
        m_writeError = failure.why;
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
    m_retryDelayMs = 0;
    m_writeError.clear();
}

void PreferenceStore::writeChanges()
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        throw Unwritable{whyUnwritable(m_path)};
    // One instance of the program at a time reads, changes and replaces the
    // file; the copies a killed one left beside it are known then.
    DirectoryLock hold(dir);
    holdFolder(hold, dir);
    if (hold.isLocked())
        removeLeftoverCopies(m_path);
    const FileContent content = readContent(m_path);
    if (content.exists && !content.readable)
        throw Unwritable{whyUnwritable(m_path, content.error)};
    // A file made read-only is left as it is.
    if (content.exists && ::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
        throw Unwritable{whyUnwritable(m_path, errno)};
    QString copy;
    try {
        copy = writeCopyBeside(m_path, content.bytes, Outlasts::ProgramCrash);
    } catch (const FileError &e) {
        throw Unwritable{whyUnwritable(m_path, e.error())};
    }
    if (content.exists)
        ::chmod(QFile::encodeName(copy).constData(), content.status.st_mode & 07777);

    // The changes applied to what the file holds now, in the copy; QSettings
    // merges them into the rest and replaces the copy whole.
    Values stored;
    bool saved = false;
    {
        QSettings file(copy, QSettings::IniFormat);
        stored = parseSettings(file).values;
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
            const QString storedKey = keyPrefix + it.key();
            for (const QString &section : {boolSection, intSection, textSection})
                file.remove(section + QLatin1Char('/') + storedKey);
            const std::optional<Value> value = withPending(it.key(), valueIn(stored, it.key()));
            if (!value)
                continue;
            file.setValue(sectionOf(*value) + QLatin1Char('/') + storedKey, storedText(*value));
            stored.insert(it.key(), *value);
        }
        const auto before = identityOfPath<FileIdentity>(copy);
        file.sync();
        // QSettings keeps the first error it met, an unreadable line among
        // them: a new file in the copy's place tells that the write went
        // through.
        saved = file.status() == QSettings::NoError
            || (file.status() == QSettings::FormatError && identityOfPath<FileIdentity>(copy) != before);
    }
    if (!saved) {
        discardCopy(copy);
        throw Unwritable{whyUnwritable(m_path)};
    }
    const std::optional<FileIdentity> written = identityOfPath<FileIdentity>(copy);
    try {
        moveIntoPlace(copy, m_path);
    } catch (const FileError &e) {
        throw Unwritable{whyUnwritable(m_path, e.error())};
    }
    m_pending.clear();
    m_file = written;
    // What another instance stored meanwhile is in the file now, and read.
    takeStored(std::move(stored));
    watchFile();
}

} // namespace orbelin::platform
