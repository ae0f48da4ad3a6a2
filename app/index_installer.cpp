#include "index_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "app_dirs.h"
#include "asset_bundle.h"
#include "background.h"
#include "bzip2.h"
#include "durable_files.h"
#include "catalogue_lookup.h"
#include "sqlite_host.h"
#include "uncaught.h"

namespace orbelin {

namespace {

const QString kDatabaseName = QStringLiteral("icon.db");
const QString kInfoName = QStringLiteral("dbinfo.txt");
const QString kInfoAsset = QStringLiteral("assets/dbinfo.txt");
const QString kDatabaseAsset = QStringLiteral("assets/db.bz2");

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

// What the worker finds before anything is unpacked.
struct Findings {
    QString assetText;
    bool stale = false;  // the database missing, or the info other than the asset's text
    bool waited = false; // another instance held the directory first
    std::shared_ptr<platform::DirectoryLock> lock;
    std::exception_ptr failure;
};

// On a worker thread: holds the files' directory, waiting while another
// instance of the program holds it, and removes what a killed installation
// left. Where the directory cannot be held, goes on without.
std::shared_ptr<platform::DirectoryLock> holdDirectory(const IndexFiles &files, bool *waited)
{
    auto lock = std::make_shared<platform::DirectoryLock>(files.directory);
    const auto giveUp = std::chrono::steady_clock::now() + kInstallLockWait;
    while (!lock->tryLock() && lock->isSupported()) {
        *waited = true;
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("another instance of the program is installing the icon index");
        std::this_thread::sleep_for(kInstallLockPoll);
    }
    if (lock->isLocked()) {
        platform::removeLeftoverCopies(files.database);
        platform::removeLeftoverCopies(files.info);
    }
    return lock;
}

// On a worker thread: the archive unpacked into a synced copy beside path,
// straight into the file as its blocks come; the copy's name.
QString unpackBeside(const QString &path)
{
    const QByteArray packed = platform::readAsset(kDatabaseAsset);
    return platform::writeCopyBeside(
        path, [&packed](const platform::ByteSink &put) { platform::bzip2DecompressTo(packed, put); });
}

// On a worker thread: text over the info file, whole or not at all.
void writeInfo(const QString &path, const QString &text)
{
    platform::moveIntoPlace(platform::writeCopyBeside(path, text.toUtf8()), path);
}

} // namespace

// What one installation finds and readies before it puts anything in place,
// in one piece of work on a worker thread that tells the UI thread what it
// has as it goes; and, beside it on the SQLite host, whether the database in
// place is a usable index. Its members change on the UI thread only.
class IndexInstaller::Preparation : public std::enable_shared_from_this<Preparation> {
public:
    explicit Preparation(IndexFiles files)
        : files(std::move(files))
    {
    }

    void begin();

    // Awaited, resumes once the preparation has got that far; goes on at
    // once when it has.
    class Reached {
    public:
        Reached(Preparation &preparation, bool Preparation::*flag)
            : m_preparation(preparation)
            , m_flag(flag)
        {
        }
        bool await_ready() const noexcept { return m_preparation.*m_flag; }
        void await_suspend(std::coroutine_handle<> handle) { m_preparation.m_waiting.push_back({m_flag, handle}); }
        void await_resume() const noexcept {}

    private:
        Preparation &m_preparation;
        bool Preparation::*m_flag;
    };
    Reached decided() { return Reached(*this, &Preparation::isDecided); }
    Reached installed() { return Reached(*this, &Preparation::isInstalled); }
    Reached checked() { return Reached(*this, &Preparation::isChecked); }

    const IndexFiles files;

    // Once decided: the asset's text, the hold on the directory and whether
    // the files call for the prebuilt index by their names and text alone;
    // or why that could not be found out.
    bool isDecided = false;
    Findings findings;
    // Once installed (only when stale): what went wrong putting the
    // database in place and, once it was, the info file.
    bool isInstalled = false;
    std::exception_ptr databaseFailure;
    std::exception_ptr infoFailure;
    // Once checked: whether the database in place is a usable index.
    bool isChecked = false;
    bool usable = false;

private:
    static void work(std::shared_ptr<Preparation> self, QObject *ui);
    static QCoro::Task<void> check(std::shared_ptr<Preparation> self, int round);
    // Resumes the coroutines waiting for what has now been reached.
    void reached();

    std::vector<std::pair<bool Preparation::*, std::coroutine_handle<>>> m_waiting;
    int m_checkRound = 0;
};

void IndexInstaller::Preparation::begin()
{
    QObject *ui = platform::detail::threadContext();
    std::function<void()> run = [self = shared_from_this(), ui]() mutable { work(std::move(self), ui); };
    QThreadPool::globalInstance()->start(std::move(run));
    platform::startDetached(check(shared_from_this(), m_checkRound));
}

void IndexInstaller::Preparation::work(std::shared_ptr<Preparation> self, QObject *ui)
{
    const auto tell = [ui](std::function<void()> what) {
        QMetaObject::invokeMethod(ui, std::move(what), Qt::QueuedConnection);
    };
    Findings found;
    try {
        found.assetText = platform::readAssetString(kInfoAsset);
        found.lock = holdDirectory(self->files, &found.waited);
        // The info file is read only when the database is there.
        found.stale = !QFileInfo::exists(self->files.database) || infoDiffers(self->files.info, found.assetText);
    } catch (...) {
        found.failure = std::current_exception();
    }
    const bool unpack = found.stale && !found.failure;
    tell([self, found] {
        self->findings = found;
        self->isDecided = true;
        if (found.waited) {
            // The check ran before another instance was done with the files.
            self->isChecked = false;
            platform::startDetached(check(self, ++self->m_checkRound));
        }
        self->reached();
    });
    if (unpack) {
        // The whole installation, the database first: the UI thread has
        // only to learn that it is over.
        std::exception_ptr databaseFailure;
        std::exception_ptr infoFailure;
        try {
            platform::SqliteHost::instance().replaceDatabaseWaiting(self->files.database,
                                                                    unpackBeside(self->files.database));
            try {
                writeInfo(self->files.info, found.assetText);
            } catch (...) {
                infoFailure = std::current_exception();
            }
        } catch (...) {
            databaseFailure = std::current_exception();
        }
        tell([self, databaseFailure, infoFailure] {
            self->databaseFailure = databaseFailure;
            self->infoFailure = infoFailure;
            self->isInstalled = true;
            self->reached();
        });
    }
    // This thread's hold on the preparation ends on the UI thread.
    tell([self = std::move(self)] {});
}

QCoro::Task<void> IndexInstaller::Preparation::check(std::shared_ptr<Preparation> self, int round)
{
    bool usable = false;
    try {
        usable = co_await Installation::isUsable(self->files.database);
    } catch (...) {
    }
    if (round != self->m_checkRound)
        co_return;
    self->usable = usable;
    self->isChecked = true;
    self->reached();
}

void IndexInstaller::Preparation::reached()
{
    std::vector<std::pair<bool Preparation::*, std::coroutine_handle<>>> waiting;
    waiting.swap(m_waiting);
    // Resumed here and now, on the UI thread: the event loop may be busy
    // drawing while the program starts.
    for (const auto &[flag, handle] : waiting) {
        if (this->*flag)
            handle.resume();
        else
            m_waiting.push_back({flag, handle});
    }
}

QCoro::Task<IndexFiles> IndexFiles::inDatabasesDirectory()
{
    co_return filesIn(co_await platform::SqliteHost::instance().databasesPath());
}

void IndexInstaller::prepare(const IndexFiles &files)
{
    m_prepared = std::make_shared<Preparation>(files);
    m_prepared->begin();
}

void IndexInstaller::forgetInstalledInfo()
{
    QFile::remove(filesIn(platform::databasesDirectory()).info);
}

IndexInstaller::Installation::Installation(IndexInstaller &installer)
    : m_installer(installer)
    // Whatever was prepared is this installation's, or nobody's.
    , m_preparation(std::exchange(installer.m_prepared, nullptr))
{
    ++m_installer.m_installing;
}

IndexInstaller::Installation::~Installation()
{
    if (m_preparation)
        m_preparation->findings.lock.reset();
    m_preparation.reset();
    if (--m_installer.m_installing > 0)
        return;
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(m_installer.m_waiting);
    for (std::coroutine_handle<> handle : waiting)
        platform::detail::resumeOn(platform::detail::threadContext(), handle);
}

QCoro::Task<void> IndexInstaller::Installation::prepare(IndexFiles files)
{
    if (!m_preparation || m_preparation->files.database != files.database) {
        m_preparation = std::make_shared<Preparation>(files);
        m_preparation->begin();
    }
    co_await m_preparation->decided();
    if (m_preparation->findings.failure)
        std::rethrow_exception(m_preparation->findings.failure);
}

QCoro::Task<bool> IndexInstaller::Installation::isNeeded()
{
    if (m_preparation->findings.stale)
        co_return true;
    co_await m_preparation->checked();
    co_return !m_preparation->usable;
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

QCoro::Task<void> IndexInstaller::Installation::putDatabase()
{
    Preparation &prepared = *m_preparation;
    const QString path = prepared.files.database;
    if (prepared.findings.stale) {
        co_await prepared.installed();
        if (prepared.databaseFailure)
            std::rethrow_exception(prepared.databaseFailure);
    } else {
        // Found no usable index only by opening it: unpacked now.
        auto unpack = [path] { return unpackBeside(path); };
        const QString copy = co_await platform::runInBackground(std::move(unpack));
        co_await platform::SqliteHost::instance().replaceDatabase(path, copy);
    }
    ++m_installer.m_generation;
}

QCoro::Task<void> IndexInstaller::Installation::putInfo()
{
    if (m_preparation->findings.stale) {
        // Written with the database.
        if (m_preparation->infoFailure)
            std::rethrow_exception(m_preparation->infoFailure);
        co_return;
    }
    auto write = [path = m_preparation->files.info, text = m_preparation->findings.assetText] {
        writeInfo(path, text);
    };
    co_await platform::runInBackground(std::move(write));
}

} // namespace orbelin
