#include "index_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include "app_dirs.h"
#include "asset_bundle.h"
#include "background.h"
#include "bzip2.h"
#include "durable_files.h"
#include "catalogue_lookup.h"
#include "console.h"
#include "sqlite_host.h"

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

// How often an installation looks again while another instance of the
// program installs into the same directory.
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

// Whether a query's rows (kUsableIndex) tell of a usable index.
bool isUsableIndex(const platform::SqlRows &sets)
{
    if (sets.isEmpty() || sets.first().value(u"version").toInt() != 1 || sets.first().value(u"icons").toInt() != 1
        || sets.first().value(u"words").toInt() != 1)
        return false;
    for (const platform::SqlRow &set : sets) {
        if (!packageInfoOf(set.value(u"packageName").toString()))
            return false;
    }
    return true;
}

// On a worker thread: holds the files' directory, waiting while another
// instance of the program holds it (told once, through waiting), and
// removes what a killed installation left. Where the directory cannot be
// held, goes on without. The hold goes with its process: a stuck instance
// that is killed lets the wait end.
std::shared_ptr<platform::DirectoryLock> holdDirectory(const IndexFiles &files, const std::function<void()> &waiting)
{
    auto lock = std::make_shared<platform::DirectoryLock>(files.directory);
    for (bool told = false; !lock->tryLock() && lock->isSupported(); told = true) {
        if (!told)
            waiting();
        std::this_thread::sleep_for(kInstallLockPoll);
    }
    if (lock->isLocked()) {
        platform::removeLeftoverCopies(files.database);
        platform::removeLeftoverCopies(files.info);
    }
    return lock;
}

// On a worker thread: what lies in the place of either file and is no file
// (a folder, a named pipe) would keep every installation from putting the
// file there. Nothing of the program's own makes one: it is moved aside,
// kept, and told in one line that says where it went.
void clearWhatIsNoFile(const IndexFiles &files)
{
    for (const QString &path : {files.database, files.info}) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
            continue;
        const QString aside = platform::putAside(path);
        platform::printErrorLine(path + QStringLiteral(" is not a regular file: moved it aside to ") + aside);
    }
}

// On a worker thread: whether the files call for the prebuilt index. The
// info file is read only when the database is there. The database itself is
// not opened: a start costs no SQLite, and the first query checks the file
// and installs the index again when it is none.
bool filesCallForIndex(const IndexFiles &files, const QString &assetText)
{
    return !QFileInfo::exists(files.database) || infoDiffers(files.info, assetText);
}

// On a worker thread: the archive unpacked into a synced copy beside path,
// straight into the file as its blocks come; the copy's name.
QString unpackBeside(const QString &path)
{
    const QByteArray packed = platform::readAsset(kDatabaseAsset);
    return platform::writeCopyBeside(
        path, [&packed](const platform::ByteSink &put) { platform::bzip2DecompressTo(packed, put); });
}

// On a worker thread: text over the info file, whole or not at all. It
// need not outlast a loss of power: an info file lost or cut short differs
// from the asset's text, and the next start installs again. The database
// it vouches for does outlast one, and is in place before it.
void writeInfo(const QString &path, const QString &text)
{
    constexpr auto outlasts = platform::Outlasts::ProgramCrash;
    platform::moveIntoPlace(platform::writeCopyBeside(path, text.toUtf8(), outlasts), path, outlasts);
}

} // namespace

// An installation's work up to both files in place, in one piece on a
// worker thread, from as early as the program can begin it: the asset's
// text read, the directory held, the decision, and when the files call for
// the prebuilt index, the database put in place and then the info file. The
// installation on the UI thread reads each part as soon as the worker has
// it, without waiting for a turn of the event loop, which is busy drawing
// while the program starts.
class IndexInstaller::Preparation : public std::enable_shared_from_this<Preparation> {
public:
    struct Decision {
        QString assetText;
        bool needed = false;
        std::exception_ptr failure; // the decision could not be made
    };
    struct Outcome {
        std::exception_ptr databaseFailure;
        std::exception_ptr infoFailure; // the database is in place all the same
    };

    Preparation(IndexFiles files, bool replacing)
        : files(std::move(files))
        , replacing(replacing)
    {
    }

    void begin()
    {
        QObject *ui = platform::detail::threadContext();
        std::function<void()> run = [self = shared_from_this(), ui]() mutable { work(std::move(self), ui); };
        QThreadPool::globalInstance()->start(std::move(run));
    }

    // Awaited on the UI thread, resumes once the worker has that part;
    // goes on at once when it has.
    class Reached {
    public:
        Reached(Preparation &preparation, bool (Preparation::*has)() const)
            : m_preparation(preparation)
            , m_has(has)
        {
        }
        bool await_ready() const { return (m_preparation.*m_has)(); }
        void await_suspend(std::coroutine_handle<> handle) { m_preparation.m_waiting.push_back({m_has, handle}); }
        void await_resume() const noexcept {}

    private:
        Preparation &m_preparation;
        bool (Preparation::*m_has)() const;
    };
    Reached decided() { return Reached(*this, &Preparation::hasDecision); }
    Reached installed() { return Reached(*this, &Preparation::hasOutcome); }

    Decision decision() const
    {
        const std::lock_guard lock(m_mutex);
        return *m_decision;
    }
    Outcome outcome() const
    {
        const std::lock_guard lock(m_mutex);
        return *m_outcome;
    }
    // Lets other instances of the program at the files.
    void releaseDirectory()
    {
        const std::lock_guard lock(m_mutex);
        m_lock.reset();
    }

    const IndexFiles files;
    // The database in place is known to be damaged: it is replaced whatever
    // the info file says.
    const bool replacing;
    // UI thread: called when the worker finds the directory held by another
    // instance of the program.
    std::function<void()> onWaiting;

private:
    static void work(std::shared_ptr<Preparation> self, QObject *ui)
    {
        Decision decision;
        std::shared_ptr<platform::DirectoryLock> hold;
        try {
            decision.assetText = platform::readAssetString(kInfoAsset);
            hold = holdDirectory(self->files, [&self, ui] {
                QMetaObject::invokeMethod(ui, [self] { if (self->onWaiting) self->onWaiting(); }, Qt::QueuedConnection);
            });
            clearWhatIsNoFile(self->files);
            decision.needed = self->replacing || filesCallForIndex(self->files, decision.assetText);
        } catch (...) {
            decision.failure = std::current_exception();
        }
        self->settle(ui, [&] {
            self->m_decision = decision;
            self->m_lock = hold;
        });
        if (decision.needed && !decision.failure) {
            Outcome outcome;
            try {
                // The host is asked for only once the copy is whole: the
                // program may have ended it meanwhile.
                const QString copy = unpackBeside(self->files.database);
                platform::SqliteHost::instance().replaceDatabaseWaiting(self->files.database, copy);
                try {
                    writeInfo(self->files.info, decision.assetText);
                } catch (...) {
                    outcome.infoFailure = std::current_exception();
                }
            } catch (...) {
                outcome.databaseFailure = std::current_exception();
            }
            self->settle(ui, [&] { self->m_outcome = outcome; });
        }
        // This thread's hold on the preparation ends on the UI thread.
        QMetaObject::invokeMethod(ui, [self = std::move(self)] {}, Qt::QueuedConnection);
    }

    // Fills a part in, and has the UI thread resume whoever waits for it.
    void settle(QObject *ui, const std::function<void()> &fill)
    {
        {
            const std::lock_guard lock(m_mutex);
            fill();
        }
        QMetaObject::invokeMethod(ui, [self = shared_from_this()] { self->reached(); }, Qt::QueuedConnection);
    }

    void reached()
    {
        std::vector<std::pair<bool (Preparation::*)() const, std::coroutine_handle<>>> waiting;
        waiting.swap(m_waiting);
        for (const auto &[has, handle] : waiting) {
            if ((this->*has)())
                handle.resume();
            else
                m_waiting.push_back({has, handle});
        }
    }

    bool hasDecision() const
    {
        const std::lock_guard lock(m_mutex);
        return m_decision.has_value();
    }
    bool hasOutcome() const
    {
        const std::lock_guard lock(m_mutex);
        return m_outcome.has_value();
    }

    mutable std::mutex m_mutex;
    std::optional<Decision> m_decision;
    std::optional<Outcome> m_outcome;
    std::shared_ptr<platform::DirectoryLock> m_lock;
    // UI thread only.
    std::vector<std::pair<bool (Preparation::*)() const, std::coroutine_handle<>>> m_waiting;
};

QCoro::Task<IndexFiles> IndexFiles::inDatabasesDirectory()
{
    co_return filesIn(co_await platform::SqliteHost::instance().databasesPath());
}

void IndexInstaller::prepare(const IndexFiles &files)
{
    m_prepared = std::make_shared<Preparation>(files, false);
    m_prepared->onWaiting = [this] { otherInstanceHolds(); };
    m_prepared->begin();
}

void IndexInstaller::otherInstanceHolds()
{
    m_waitsForOther = true;
    if (isInstalling())
        resumeWaiting(false);
}

void IndexInstaller::resumeWaiting(bool ended)
{
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(m_waitingForWaits);
    if (ended)
        waiting.insert(waiting.begin(), m_waiting.begin(), m_waiting.end());
    if (ended)
        m_waiting.clear();
    for (std::coroutine_handle<> handle : waiting)
        platform::detail::resumeOn(platform::detail::threadContext(), handle);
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
        m_preparation->releaseDirectory();
    m_preparation.reset();
    if (--m_installer.m_installing > 0)
        return;
    m_installer.m_waitsForOther = false;
    m_installer.resumeWaiting(true);
}

QCoro::Task<void> IndexInstaller::Installation::prepare(IndexFiles files, bool replacing)
{
    if (!m_preparation || m_preparation->files.database != files.database || replacing) {
        m_preparation = std::make_shared<Preparation>(files, replacing);
        m_preparation->onWaiting = [installer = &m_installer] { installer->otherInstanceHolds(); };
        m_preparation->begin();
    }
    co_await m_preparation->decided();
    if (const std::exception_ptr failure = m_preparation->decision().failure)
        std::rethrow_exception(failure);
}

bool IndexInstaller::Installation::isNeeded() const
{
    return m_preparation->decision().needed;
}

QCoro::Task<bool> IndexInstaller::Installation::isUsable(QString path)
{
    try {
        co_return isUsableIndex(co_await platform::SqliteHost::instance().queryFile(path, kUsableIndex));
    } catch (const platform::SqliteError &) {
        co_return false;
    }
}

QCoro::Task<bool> IndexInstaller::Installation::isUsableUnlessBusy(QString path)
{
    try {
        co_return isUsableIndex(co_await platform::SqliteHost::instance().queryFile(path, kUsableIndex));
    } catch (const platform::SqliteError &error) {
        if (error.isBusy())
            throw;
        co_return false;
    }
}

QCoro::Task<void> IndexInstaller::Installation::putDatabase()
{
    co_await m_preparation->installed();
    if (const std::exception_ptr failure = m_preparation->outcome().databaseFailure)
        std::rethrow_exception(failure);
    ++m_installer.m_generation;
}

void IndexInstaller::Installation::putInfo() const
{
    if (const std::exception_ptr failure = m_preparation->outcome().infoFailure)
        std::rethrow_exception(failure);
}

} // namespace orbelin
