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
// The file is read once, when the store is first asked for. Reads come from
// memory. A write changes memory at once, and written() tells of it; the
// file follows shortly after on a coalescing timer, and at the latest when
// the application quits or the process exits. A write that fails is told once on stderr and tried again
// later, with growing pauses, until it works; writeError() says why it
// failed. What is still not written when the process ends is named on
// stderr, and the process then ends with a failure status. A stored value
// that is not of the kind asked for (a hand-edited file), or an integer
// outside the values asked for, reads as absent, with one line on stderr.
//
// One thread: the store is used from the thread that runs the event loop.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <variant>

#include "orbelin_platform_export.h"

class QSettings;

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT PreferenceStore : public QObject {
    Q_OBJECT
public:
    // The one store, which PreferencesPlugin registered, loaded from its
    // file on the first call. Fails when the config directory is unknown,
    // and with MissingPluginError when the plug-in was not registered.
    static QCoro::Task<PreferenceStore *> getInstance();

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

    // Writes what is pending to the file now.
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
    // A write to the file failed (writeError() says why); what it held
    // stays pending.
    void writeFailed();

private:
    using Value = std::variant<bool, int, QString>;

    friend class PreferencesPlugin; // makes the one store when it registers
    explicit PreferenceStore(const QString &path);
    static PreferenceStore *loadedInstance();
    static void writePendingAtExit();

    void load();
    void set(const QString &key, Value value);
    void writePending();
    // Whether the pending values reached the file that QSettings synced.
    bool wrote(const QSettings &file) const;
    template<typename T>
    std::optional<T> get(const QString &key, const char *kindName) const;

    QString m_path;
    QHash<QString, Value> m_values;
    QSet<QString> m_pending;                // keys whose value the file lacks
    mutable QSet<QString> m_reportedWrongKind; // one stderr line per key (kind or range)
    QTimer m_flushTimer;
    int m_retryDelayMs = 0; // after a failed write; 0 while writes work
    QString m_writeError;
    bool m_reportedUnsaved = false;
};

} // namespace orbelin::platform
