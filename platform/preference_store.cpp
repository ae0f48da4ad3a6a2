#include "preference_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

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

// Why a write to path failed, as far as the file system tells: the writer
// saves the file whole beside it and renames it into place, creating the
// folders on the way, so each of them has to be a folder it may write in.
QString whyUnwritable(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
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
    return QStringLiteral("%1 could not be written").arg(path);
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

} // namespace

PreferenceStore::PreferenceStore(const QString &path)
    : m_path(path)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &PreferenceStore::writePending);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreferenceStore::flush);
}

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
    // Registered after QSettings has set up its own statics, so this runs
    // before they are torn down.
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
    s_instance->m_path = path;
    s_instance->m_values.clear();
    s_instance->m_reportedWrongKind.clear();
    s_instance->load();
}

void PreferenceStore::load()
{
    QSettings file(m_path, QSettings::IniFormat);
    // A format error still gives every line that could be read.
    if (file.status() == QSettings::FormatError)
        warn(QStringLiteral("preferences: %1 has lines that cannot be read; the others are used").arg(m_path));
    else if (file.status() != QSettings::NoError)
        warn(QStringLiteral("preferences: cannot read %1; starting empty").arg(m_path));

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
                warn(QStringLiteral("preferences: %1 in [%2] is not %3; its default applies")
                         .arg(storedKey, section, QLatin1String(kind)));
                continue;
            }
            if (m_values.contains(key) || ambiguous.contains(key)) {
                warn(QStringLiteral("preferences: %1 is stored as more than one kind; its default applies")
                         .arg(storedKey));
                m_values.remove(key);
                ambiguous.insert(key);
                continue;
            }
            m_values.insert(key, Value(*value));
        }
        file.endGroup();
    };
    readSection(boolSection, parseBool, kindName<bool>());
    readSection(intSection, parseInt, kindName<int>());
    readSection(textSection, parseText, kindName<QString>());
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

void PreferenceStore::set(const QString &key, Value value)
{
    m_values.insert(key, std::move(value));
    m_reportedWrongKind.remove(key);
    m_pending.insert(key);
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
    for (const QString &key : m_pending)
        keys.append(keyPrefix + key);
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

bool PreferenceStore::wrote(const QSettings &file) const
{
    if (file.status() == QSettings::NoError)
        return true;
    if (file.status() != QSettings::FormatError)
        return false;
    // The file had lines that could not be read, and QSettings keeps that
    // first error whatever the write did: the file itself tells.
    const QSettings written(m_path, QSettings::IniFormat);
    for (const QString &key : std::as_const(m_pending)) {
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd()
            && written.value(sectionOf(*it) + QLatin1Char('/') + keyPrefix + key) != storedText(*it))
            return false;
    }
    return true;
}

void PreferenceStore::writePending()
{
    if (m_pending.isEmpty())
        return;
    // QSettings merges these keys into what is on disk and replaces the file
    // atomically.
    QSettings file(m_path, QSettings::IniFormat);
    for (const QString &key : std::as_const(m_pending)) {
        const QString storedKey = keyPrefix + key;
        for (const QString &section : {boolSection, intSection, textSection})
            file.remove(section + QLatin1Char('/') + storedKey);
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd())
            file.setValue(sectionOf(*it) + QLatin1Char('/') + storedKey, storedText(*it));
    }
    file.sync();
    if (!wrote(file)) {
        m_writeError = whyUnwritable(m_path);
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
    m_pending.clear();
    m_retryDelayMs = 0;
    m_writeError.clear();
}

} // namespace orbelin::platform
