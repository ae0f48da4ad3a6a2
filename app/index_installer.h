#pragma once

// Puts the prebuilt icon index in place of "icon.db", and tells the opens of
// the file when to wait for that.
//
// A file in place is never half written: the index is unpacked into a copy
// beside "icon.db", synced and renamed over it (its old journals moved
// aside), then the info text goes in the same way. One instance of the
// program installs into a directory at a time; the copies that a killed
// installation left go once the directory is held. While an installation
// runs in this process, opens of the file wait for it, and each new file put
// in place moves the generation on, so that an open or a query begun on the
// old file knows it.
//
// The work itself (the asset's text, the directory held, the decision, the
// index unpacked and both files put in place) runs on a worker thread, and
// can be begun as soon as the program starts, long before the main page
// asks for the installation, which then takes it over.
//
// UI thread only.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <coroutine>
#include <memory>
#include <vector>

namespace orbelin {

// The icon index's files: "icon.db" and "dbinfo.txt" in the databases
// directory.
struct IndexFiles {
    QString directory;
    QString database;
    QString info;

    // The files in the SQLite host's databases directory, made when missing.
    static QCoro::Task<IndexFiles> inDatabasesDirectory();
};

class IndexInstaller {
public:
    class Installation;
    class Preparation;

    // Awaited, resumes from the event loop once no installation runs; goes
    // on at once when none does.
    class InstallsEnded {
    public:
        bool await_ready() const noexcept { return !m_installer.isInstalling(); }
        void await_suspend(std::coroutine_handle<> handle) { m_installer.m_waiting.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        friend class IndexInstaller;
        explicit InstallsEnded(IndexInstaller &installer)
            : m_installer(installer)
        {
        }
        IndexInstaller &m_installer;
    };

    // Awaited, resumes from the event loop once the installation under way
    // waits for another instance of the program, which holds the files'
    // directory, or once no installation runs.
    class WaitsOrEnded {
    public:
        bool await_ready() const noexcept { return !m_installer.isInstalling() || m_installer.m_waitsForOther; }
        void await_suspend(std::coroutine_handle<> handle) { m_installer.m_waitingForWaits.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        friend class IndexInstaller;
        explicit WaitsOrEnded(IndexInstaller &installer)
            : m_installer(installer)
        {
        }
        IndexInstaller &m_installer;
    };

    bool isInstalling() const { return m_installing > 0; }
    InstallsEnded installsEnded() { return InstallsEnded(*this); }
    WaitsOrEnded waitsOrEnded() { return WaitsOrEnded(*this); }
    // The installation under way waits for another instance of the program.
    bool waitsForOther() const { return isInstalling() && m_waitsForOther; }
    // Which file is in place: moves on each time an installation puts a new
    // one there.
    quint64 generation() const { return m_generation; }
    // Whether the file in place at generation still is, with no
    // installation running that may replace it.
    bool isCurrent(quint64 generation) const { return !isInstalling() && generation == m_generation; }

    // Begins the next installation's work into files at once; that
    // installation takes it over. An installation into other files begins
    // its own, and the work begun here ends by itself, whole or not at all,
    // as any installation's does.
    void prepare(const IndexFiles &files);

    // Removes "dbinfo.txt" at once, so that the next start installs the
    // prebuilt index again.
    static void forgetInstalledInfo();

private:
    // A preparation's worker found the directory held by another instance.
    void otherInstanceHolds();
    // Resumes the awaiters of WaitsOrEnded, and with ended those of
    // InstallsEnded too.
    void resumeWaiting(bool ended);

    int m_installing = 0;
    bool m_waitsForOther = false;
    quint64 m_generation = 0;
    std::vector<std::coroutine_handle<>> m_waiting;
    std::vector<std::coroutine_handle<>> m_waitingForWaits;
    std::shared_ptr<Preparation> m_prepared;
};

// One installation, from its start to its end, with its steps in the order
// they run. The last installation to end lets the waiting opens go on.
class IndexInstaller::Installation {
public:
    explicit Installation(IndexInstaller &installer);
    ~Installation();
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;

    // Takes over the preparation begun for files, or begins one, and waits
    // until the files are known to call for the prebuilt index or not. By
    // then the asset's text has been read and the files' directory is held
    // against other instances of the program until the installation ends
    // (waiting for as long as another holds it: its installation ends, or
    // its process does, which lets go of the hold), and the copies that
    // a killed installation left beside the files are gone; where the
    // directory cannot be held, it goes on without and leaves any copies as
    // they are. Whatever lies in either file's place and is no file (a
    // folder, say) is moved aside first, with one line on stderr. replacing:
    // the database in place is damaged, and the prebuilt index goes in
    // whatever the info file says.
    QCoro::Task<void> prepare(IndexFiles files, bool replacing = false);
    // Whether the files in place call for the prebuilt index: the database
    // or the info file missing, or the info other than the asset's text;
    // always, when the database is being replaced. The database is not
    // opened: its first query checks it.
    bool isNeeded() const;
    // Whether the file is a copy of the index the queries can use: a SQLite
    // file at user version 1 with the four tables, icons and words, and only
    // sets that the catalogue knows.
    static QCoro::Task<bool> isUsable(QString path);
    // The same, except that a file another connection holds locked past
    // the busy timeout fails with that error: it says nothing of the file.
    static QCoro::Task<bool> isUsableUnlessBusy(QString path);
    // Waits until the index, unpacked from the bzip2 archive into a synced
    // copy beside the database, is in place of the database; the generation
    // then moves on. When that failed, the database is as it was and no
    // copy is left.
    QCoro::Task<void> putDatabase();
    // Fails when the asset's text could not be written over the info file,
    // which the preparation does once the database is in place; the info
    // file is then as it was.
    void putInfo() const;

private:
    IndexInstaller &m_installer;
    std::shared_ptr<Preparation> m_preparation;
};

} // namespace orbelin
