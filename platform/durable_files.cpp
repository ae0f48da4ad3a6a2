#include "durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelin::platform {

namespace {

const QLatin1String kCopyMark(".orbelin-");
constexpr int kCopyTagLength = 6; // mkstemp's XXXXXX
// How much of a copy is written before the disk is started on it.
constexpr off_t kWriteBehind = 1 << 20;

[[noreturn]] void failWithErrno(const std::string &what)
{
    throw FileError(errno, what);
}

QByteArray copyTemplate(const QString &path)
{
    return QFile::encodeName(path + kCopyMark) + "XXXXXX";
}

// The copies this process has on disk and has not yet put in place or
// removed. Their creation, renaming and removal take the lock, so the end
// of the process removes each of them exactly once, whichever thread
// writes it.
struct OwnCopies {
    std::mutex mutex;
    std::set<QByteArray> names;
    bool ending = false;
};

OwnCopies &ownCopies()
{
    static auto *copies = new OwnCopies; // still there while the process exits
    return *copies;
}

// mkstemp, the copy noted as ours; fails with ECANCELED once the process ends.
int createOwnCopy(QByteArray &name)
{
    OwnCopies &copies = ownCopies();
    std::lock_guard lock(copies.mutex);
    if (copies.ending) {
        errno = ECANCELED;
        return -1;
    }
    removeOwnCopiesAtExit();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0)
        copies.names.insert(name);
    return fd;
}

void removeOwnCopy(const QByteArray &name)
{
    OwnCopies &copies = ownCopies();
    std::lock_guard lock(copies.mutex);
    ::unlink(name.constData());
    copies.names.erase(name);
}

} // namespace

FileError::FileError(int error, const std::string &what)
    : std::runtime_error(std::string(std::strerror(error)) + ": " + what)
    , m_error(error)
{
}

QString writeCopyBeside(const QString &path, const std::function<void(const ByteSink &sink)> &produce,
                        Outlasts outlasts)
{
    QByteArray name = copyTemplate(path);
    const int fd = createOwnCopy(name);
    if (fd < 0)
        failWithErrno("cannot write beside " + path.toStdString());
    const QString copy = QFile::decodeName(name);
    // Whatever fails, the copy goes, and the first error is the one told.
    bool discarded = false;
    auto discard = [&] {
        const int error = errno;
        ::close(fd);
        removeOwnCopy(name);
        discarded = true;
        errno = error;
    };
    auto fail = [&](const char *what) {
        discard();
        failWithErrno(std::string(what) + " " + copy.toStdString());
    };
    if (::fchmod(fd, 0644) != 0)
        fail("cannot write");
    off_t written = 0;
    off_t sent = 0; // handed to the disk so far
    const ByteSink put = [&](const char *p, qsizetype left) {
        while (left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("cannot write");
            }
            p += n;
            left -= n;
            written += n;
        }
        // Starts the disk on what has piled up, without waiting for it.
        if (outlasts == Outlasts::PowerLoss && written - sent >= kWriteBehind) {
            ::sync_file_range(fd, sent, written - sent, SYNC_FILE_RANGE_WRITE);
            sent = written;
        }
    };
    try {
        produce(put);
    } catch (...) {
        if (!discarded)
            discard();
        throw;
    }
    if (outlasts == Outlasts::PowerLoss && ::fsync(fd) != 0)
        fail("cannot write");
    if (::close(fd) != 0) {
        const int error = errno;
        removeOwnCopy(name);
        errno = error;
        failWithErrno("cannot write " + copy.toStdString());
    }
    return copy;
}

QString writeCopyBeside(const QString &path, const QByteArray &data, Outlasts outlasts)
{
    return writeCopyBeside(path, [&data](const ByteSink &put) { put(data.constData(), data.size()); }, outlasts);
}

void moveIntoPlace(const QString &copy, const QString &path, Outlasts outlasts)
{
    const QByteArray from = QFile::encodeName(copy);
    int error = 0;
    {
        OwnCopies &copies = ownCopies();
        std::lock_guard lock(copies.mutex);
        // Once the process is ending the copy may be gone: the rename fails.
        if (::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
            error = errno;
            ::unlink(from.constData());
        }
        copies.names.erase(from);
    }
    if (error != 0) {
        errno = error;
        failWithErrno("cannot put the new file in place of " + path.toStdString());
    }
    if (outlasts == Outlasts::PowerLoss)
        syncDirectory(QFileInfo(path).absolutePath());
}

void discardCopy(const QString &copy)
{
    removeOwnCopy(QFile::encodeName(copy));
}

void removeOwnCopiesAtExit()
{
    static const bool registered = std::atexit(&removeOwnCopies) == 0;
    (void)registered;
}

void removeOwnCopies()
{
    OwnCopies &copies = ownCopies();
    std::lock_guard lock(copies.mutex);
    copies.ending = true;
    for (const QByteArray &name : copies.names)
        ::unlink(name.constData());
    copies.names.clear();
}

QString moveAside(const QString &file, const QString &path)
{
    QByteArray aside = copyTemplate(path);
    const int fd = ::mkstemp(aside.data());
    if (fd < 0)
        failWithErrno("cannot make room beside " + path.toStdString());
    ::close(fd);
    if (::rename(QFile::encodeName(file).constData(), aside.constData()) != 0) {
        const int error = errno;
        ::unlink(aside.constData());
        errno = error;
        failWithErrno("cannot move " + file.toStdString());
    }
    return QFile::decodeName(aside);
}

QString putAside(const QString &path)
{
    QByteArray aside = QFile::encodeName(path) + ".aside-XXXXXX";
    const QByteArray from = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(from.constData(), &status) != 0)
        failWithErrno("cannot move " + path.toStdString() + " aside");
    // The new name is taken first, by an entry of the kind the rename may
    // replace: an empty folder for a folder, a file for anything else.
    const bool folder = S_ISDIR(status.st_mode);
    if (folder) {
        if (!::mkdtemp(aside.data()))
            failWithErrno("cannot move " + path.toStdString() + " aside");
    } else {
        const int fd = ::mkstemp(aside.data());
        if (fd < 0)
            failWithErrno("cannot move " + path.toStdString() + " aside");
        ::close(fd);
    }
    if (::rename(from.constData(), aside.constData()) != 0) {
        const int error = errno;
        if (folder)
            ::rmdir(aside.constData());
        else
            ::unlink(aside.constData());
        errno = error;
        failWithErrno("cannot move " + path.toStdString() + " aside");
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return QFile::decodeName(aside);
}

void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isCopyName(const QString &name, const QString &fileName)
{
    return name.size() == fileName.size() + kCopyMark.size() + kCopyTagLength && name.startsWith(fileName)
        && QStringView(name).mid(fileName.size()).startsWith(kCopyMark);
}

void removeLeftoverCopies(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QDir dir = info.absoluteDir();
    // Compared by name rather than a name filter, which would build a
    // regular expression: a start does not otherwise load that engine.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (isCopyName(entry, name))
            QFile::remove(dir.filePath(entry));
    }
}

DirectoryLock::DirectoryLock(const QString &dir)
    : m_fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

DirectoryLock::~DirectoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // ends the hold
}

bool DirectoryLock::tryLock()
{
    if (m_locked)
        return true;
    if (m_fd < 0)
        return false;
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    m_locked = result == 0;
    if (!m_locked && errno != EWOULDBLOCK) {
        // A file system without locks: nothing can be held here.
        ::close(m_fd);
        m_fd = -1;
    }
    return m_locked;
}

} // namespace orbelin::platform
