#pragma once

// Files that reach the disk whole. New content is written to a copy beside
// the file, synced unless it need not outlast a loss of power, and renamed
// into place, so that a crash leaves the old file or the new one, never a
// mix. Copies carry a name of the program's
// own, "<file>.orbelin-XXXXXX": a leftover of a killed run is known as ours,
// and nothing else beside the file is ever taken for one.
//
// Used by the icon index's installer and by the SQLite host, which puts a
// replacement database in place and moves the old one's journals aside with
// them.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// A failed system call. The message gives the system's reason first, then
// what failed: "No space left on device: cannot write /…/icon.db.orbelin-…".
class ORBELIN_PLATFORM_EXPORT FileError : public std::runtime_error {
public:
    FileError(int error, const std::string &what);
    // The errno value.
    int error() const { return m_error; }

private:
    int m_error;
};

// Hands the bytes of a new file to the file, a piece at a time.
using ByteSink = std::function<void(const char *data, qsizetype size)>;

// What a file put in place outlasts. The rename alone makes it outlast a
// crash of the program: the old file or the new one is there, whole. To
// outlast a loss of power as well, the copy is synced to the disk before
// the rename, and the directory after it.
enum class Outlasts { ProgramCrash, PowerLoss };

// Writes a new copy beside path with what produce hands to its sink and
// returns the copy's name; on any failure nothing is left and the error
// passes on. A large copy goes to the disk as it is written, so that the
// sync at its end waits for little.
ORBELIN_PLATFORM_EXPORT QString writeCopyBeside(const QString &path,
                                                const std::function<void(const ByteSink &sink)> &produce,
                                                Outlasts outlasts = Outlasts::PowerLoss);
ORBELIN_PLATFORM_EXPORT QString writeCopyBeside(const QString &path, const QByteArray &data,
                                                Outlasts outlasts = Outlasts::PowerLoss);

// Renames copy onto path (and syncs the directory for a loss of power).
// When the rename fails, the copy is removed and path stays as it was.
ORBELIN_PLATFORM_EXPORT void moveIntoPlace(const QString &copy, const QString &path,
                                           Outlasts outlasts = Outlasts::PowerLoss);

// Removes a copy of writeCopyBeside's that is not to be put in place.
ORBELIN_PLATFORM_EXPORT void discardCopy(const QString &copy);

// For the end of the process, which may come while a copy is still being
// written or waits to be put in place: removes every copy this process has
// begun and not yet put in place or removed, and makes the copies begun
// after it fail. Any thread; it also runs when the process exits normally.
ORBELIN_PLATFORM_EXPORT void removeOwnCopies();
// Has removeOwnCopies run as the process exits, after the exit handlers
// registered from now on (which may still write copies).
ORBELIN_PLATFORM_EXPORT void removeOwnCopiesAtExit();

// Renames file to a new copy name beside path and returns that name.
ORBELIN_PLATFORM_EXPORT QString moveAside(const QString &file, const QString &path);

// Renames whatever lies at path (a folder, a named pipe, anything) to a new
// name beside it, "<path>.aside-XXXXXX", that the program never removes,
// and returns that name; fails with the system's reason.
ORBELIN_PLATFORM_EXPORT QString putAside(const QString &path);

// Makes the renames and new files in dir last through a crash.
ORBELIN_PLATFORM_EXPORT void syncDirectory(const QString &dir);

// Whether name is one of our copies of fileName ("icon.db.orbelin-Ab3xYz"
// of "icon.db").
ORBELIN_PLATFORM_EXPORT bool isCopyName(const QString &name, const QString &fileName);

// Removes the copies of path that a killed run left beside it. Only while
// the directory's DirectoryLock is held: then no running writer has one.
ORBELIN_PLATFORM_EXPORT void removeLeftoverCopies(const QString &path);

// A hold on a directory that one process of the program at a time has: an
// advisory lock of the directory itself, which leaves no file behind and
// ends with the process, however it ends.
class ORBELIN_PLATFORM_EXPORT DirectoryLock {
public:
    explicit DirectoryLock(const QString &dir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    // False when the system cannot lock this directory (found at the
    // latest by tryLock): nothing is then held, and nothing may be taken for
    // a leftover.
    bool isSupported() const { return m_fd >= 0; }
    // Takes the hold unless another process (or another DirectoryLock of
    // this one) has it; true once held.
    bool tryLock();
    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace orbelin::platform
