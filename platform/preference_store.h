#pragma once

// The key-value preference store: booleans, integers and texts kept across
// runs in an INI file in the user's config directory.
//
// The file is <AppConfigLocation>/preferences.ini (on Linux
// ~/.config/<organisation>/<application>/preferences.ini). Every key is
// written with the prefix "kestrix.", in a section named after its kind, so
// that a value reads back as the kind it was written with:
//
//     [bool]
//     kestrix.isListView=true
//     [int]
//     kestrix.gridviewIconSize=70
//     [text]
//     kestrix.favorites=",Icons.add"
//
// The file is read when the store is first asked for, and again whenever
// it changes: another instance of the program may share it. Reads come from
// memory. A write changes memory at once, and written() tells of it; the
// file follows shortly after on a coalescing timer, and at the latest when
// the application quits or the process exits. Reading, holding the folder
// and writing the file happen on a thread of the store's own, so that no
// other instance's hold and no size of file stops the event loop.
//
// Each write is a change of what the file holds at that moment: while one
// instance of the program holds the file's folder, it reads the file
// afresh, applies its changes to what it finds there and puts the result
// in place whole, so that a change another instance stored meanwhile stays.
// A value set outright yields to one another instance stored after it was
// made. What another instance stored is picked up as the file changes, and
// told by storedElsewhere(). A file that is no preferences file (cut short,
// malformed, not UTF-8) is never taken: the values in use stay, the file is
// moved aside to "<file>.aside-XXXXXX", one line on stderr says so, and the
// values in use are written in its place.
//
// A write that fails is told once on stderr and tried again later, with
// growing pauses, until it works; writeError() says why it failed, in the
// system's words where it gave any. What is still not written when the
// process ends is named on stderr, and the process then ends with a failure
// status; a quit waits a moment at most for another instance's hold. A
// stored value that is not of the kind asked for (a hand-edited file), or
// an integer outside the values asked for, reads as absent, with one line
// on stderr. Anything but a regular file in the file's place (a folder, a
// named pipe, a device) is never opened for reading: the store starts
// empty, says so once, and cannot write there.
//
// The store is used from the thread that runs the event loop.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "orbelin_platform_export.h"
#include "preference_file.h"

class QFileSystemWatcher;

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT PreferenceStore : public QObject {
    Q_OBJECT
public:
    // The one store, which PreferencesPlugin registered, loaded from its
    // file on the first call. Fails when the config directory is unknown,
    // and with MissingPluginError when the plug-in was not registered.
    static QCoro::Task<PreferenceStore *> getInstance();
    ~PreferenceStore() override;

    // The loaded value, or none when the key is absent or holds another kind.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<int> getInt(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    // The loaded integer if it lies within [lowest, highest]; any other value
    // reads as absent, with one line on stderr, as a value of another kind
    // does.
    std::optional<int> getIntWithin(const QString &key, int lowest, int highest) const;

    // The next read sees the value at once; the file gets it without the
    // caller waiting.
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, int value);
    void setString(const QString &key, const QString &value);
    // Changes the text stored under key: change is given what is stored
    // there (none when nothing is, or a value of another kind) and gives the
    // new text. The next read sees its result at once; when the write goes
    // out, change is applied again, to what the file holds at that moment.
    void changeString(const QString &key, std::function<QString(const std::optional<QString> &stored)> change);

    // Writes what is pending to the file now and waits for the outcome: for
    // another instance's hold of the folder a moment at most. For the end
    // of a run (and tests): the event loop waits meanwhile.
    void flush();

    QString filePath() const { return m_path; }
    // Why the last write failed, such as "<file> is a folder"; empty while
    // writes work.
    QString writeError() const { return m_writeError; }
    // The keys, as stored ("kestrix.isListView"), whose values the file
    // still lacks.
    QStringList unsavedKeys() const;

    // At the end of a run, once the last write has been tried: true when
    // every write of the run reached the file; else false, with one line on
    // stderr that names the preferences not saved and why.
    static bool reportUnsaved();

    // Tests: writes what is pending, then points the store at another file and
    // loads it afresh, as the next run of the program would. Before the first
    // getInstance() it only chooses the file.
    static void setFilePathForTesting(const QString &path);

signals:
    // After every write, once reads give the new value: the same value
    // written again is told too.
    void written(const QString &key);
    // Another instance of the program stored another value under key, and
    // reads give it now (with this store's own changes not yet written
    // applied to it).
    void storedElsewhere(const QString &key);
    // A write to the file failed (writeError() says why); what it held
    // stays pending.
    void writeFailed();
    // The first read of the file has ended (getInstance waits for it).
    void loaded();

private:
    using Value = preference_file::Value;
    using Values = preference_file::Values;
    using Change = preference_file::Change;
    struct Job;
    struct Pending {
        quint64 id;
        Change change;
    };

    friend class PreferencesPlugin; // makes the one store when it registers
    explicit PreferenceStore(const QString &path);
    static PreferenceStore *startedInstance();
    static void writePendingAtExit();

    void startLoad();
    void takeLoad(const std::shared_ptr<Job> &job);
    void set(const QString &key, Value value);
    void change(Change change);
    void startWrite(int waitMs);
    void takeWrite(const std::shared_ptr<Job> &job);
    void startRead();
    void takeRead(const std::shared_ptr<Job> &job);
    // Takes what the file holds, the store's own changes applied to it, and
    // tells of every value that differs from what reads gave before.
    void takeStored(Values stored);
    // The value under key once the pending changes are applied to stored.
    std::optional<Value> withPending(const QString &key, std::optional<Value> stored) const;
    void watchFile();
    template<typename T>
    std::optional<T> get(const QString &key, const char *kindName) const;

    QString m_path;
    Values m_stored;                     // what the file held when last read or written
    Values m_values;                     // what reads give: m_stored with the changes applied
    QList<Pending> m_pending;            // the changes the file lacks, in order
    quint64 m_lastChange = 0;            // the id of the latest change
    std::optional<preference_file::Identity> m_file; // the file m_stored came from
    std::optional<preference_file::Identity> m_damaged; // the last damaged file seen
    bool m_writeWhole = false;           // a damaged file waits to be replaced
    bool m_loaded = false;
    std::shared_ptr<Job> m_loading;
    std::shared_ptr<Job> m_writing;
    std::shared_ptr<Job> m_reading;
    bool m_readAgain = false;
    quint64 m_lastJob = 0;
    quint64 m_takenJob = 0;              // the latest job whose view of the file was taken
    mutable QSet<QString> m_reportedWrongKind; // one stderr line per key (kind or range)
    QTimer m_flushTimer;
    QTimer m_reloadTimer;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    int m_retryDelayMs = 0; // after a failed write; 0 while writes work
    QString m_writeError;
    bool m_reportedUnsaved = false;
};

} // namespace orbelin::platform
