#include "index_installer.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <stdexcept>

#include "app_dirs.h"
#include "asset_bundle.h"
#include "background.h"
#include "bzip2.h"
#include "durable_files.h"
#include "catalogue_lookup.h"
#include "sqlite_host.h"

namespace orbelin {

namespace {

const QString kDatabaseName = QStringLiteral("icon.db");
const QString kInfoName = QStringLiteral("dbinfo.txt");

// Answers whether "icon.db" is a copy of the index the queries can use: one
// row a set, each with the file's version and whether icons and words exist;
// no row at all: no sets. Compiling the statement fails when a table is
// missing.
const QString kUsableIndex = QStringLiteral(
    "SELECT packageName, (SELECT user_version FROM pragma_user_version) AS version, "
    "EXISTS (SELECT 1 FROM icon) AS icons, EXISTS (SELECT 1 FROM iconidx) AS words, "
    "EXISTS (SELECT 1 FROM versions) AS versions FROM package");

// How long an installation waits while another instance of the program
// installs into the same directory, and how often it looks again.
constexpr std::chrono::seconds kInstallLockWait{60};
constexpr std::chrono::milliseconds kInstallLockPoll{20};

IndexFiles filesIn(const QString &dir)
{
    return IndexFiles{dir, QDir(dir).filePath(kDatabaseName), QDir(dir).filePath(kInfoName)};
}

// Whether the stored info text differs from the asset's. Only as many bytes
// are read as can still be equal, one more telling a longer file; anything
// that is not a readable file of UTF-8 text differs.
bool infoDiffers(const QString &path, const QString &assetText)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.read(assetText.toUtf8().size() + 1);
    const std::optional<QString> text = platform::decodeUtf8(bytes);
    return !text || *text != assetText;
}

} // namespace

QCoro::Task<IndexFiles> IndexFiles::inDatabasesDirectory()
{
    co_return filesIn(co_await platform::SqliteHost::instance().databasesPath());
}

void IndexInstaller::forgetInstalledInfo()
{
    QFile::remove(filesIn(platform::databasesDirectory()).info);
}

IndexInstaller::Installation::Installation(IndexInstaller &installer)
    : m_installer(installer)
{
    ++m_installer.m_installing;
}

IndexInstaller::Installation::~Installation()
{
    m_lock.reset();
    if (--m_installer.m_installing > 0)
        return;
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(m_installer.m_waiting);
    for (std::coroutine_handle<> handle : waiting)
        platform::detail::resumeOn(platform::detail::threadContext(), handle);
}

QCoro::Task<void> IndexInstaller::Installation::holdDirectory(IndexFiles files)
{
    m_lock = std::make_unique<platform::DirectoryLock>(files.directory);
    const auto giveUp = std::chrono::steady_clock::now() + kInstallLockWait;
    while (!m_lock->tryLock() && m_lock->isSupported()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("another instance of the program is installing the icon index");
        co_await QCoro::sleepFor(kInstallLockPoll);
    }
    if (m_lock->isLocked()) {
        platform::removeLeftoverCopies(files.database);
        platform::removeLeftoverCopies(files.info);
    }
}

QCoro::Task<bool> IndexInstaller::Installation::isNeeded(IndexFiles files, QString assetText)
{
    // Off the UI thread, since the files may be anything; a missing info
    // file differs.
    auto missingOrOther = [files, assetText] {
        return !QFileInfo::exists(files.database) || infoDiffers(files.info, assetText);
    };
    if (co_await platform::runInBackground(std::move(missingOrOther)))
        co_return true;
    co_return !co_await isUsable(files.database);
}

QCoro::Task<bool> IndexInstaller::Installation::isUsable(QString path)
{
    std::optional<platform::SqlRows> sets;
    try {
        sets = co_await platform::SqliteHost::instance().queryFile(path, kUsableIndex);
    } catch (const platform::SqliteError &) {
        co_return false;
    }
    if (sets->isEmpty() || sets->first().value(u"version").toInt() != 1 || sets->first().value(u"icons").toInt() != 1
        || sets->first().value(u"words").toInt() != 1)
        co_return false;
    for (const platform::SqlRow &set : std::as_const(*sets)) {
        if (!packageInfoOf(set.value(u"packageName").toString()))
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> IndexInstaller::Installation::putDatabase(QString path, QByteArray packed)
{
    // Unpacked straight into the new file, a piece at a time: the whole
    // database is never in memory.
    auto write = [path, packed] {
        return platform::writeCopyBeside(
            path, [&packed](const platform::ByteSink &put) { platform::bzip2DecompressTo(packed, put); });
    };
    const QString copy = co_await platform::runInBackground(std::move(write));
    co_await platform::SqliteHost::instance().replaceDatabase(path, copy);
    ++m_installer.m_generation;
}

QCoro::Task<void> IndexInstaller::Installation::putInfo(QString path, QString text)
{
    auto write = [path, text] { platform::moveIntoPlace(platform::writeCopyBeside(path, text.toUtf8()), path); };
    co_await platform::runInBackground(std::move(write));
}

} // namespace orbelin
