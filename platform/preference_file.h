#pragma once

// The preferences file itself: its INI text and its reading and writing.
//
// The text is the one QSettings writes and reads for these values, so that
// files of earlier builds read the same and theirs read ours: one section
// per kind, [bool], [int] and [text], every key prefixed "kestrix.", a text
// quoted and escaped as QSettings quotes and escapes it. Lines of anyone
// else (keys without the prefix, other sections) are kept as they are.
//
// A text that is no such file (not UTF-8, a line that is neither a section,
// a key nor a comment, an unterminated quote, a last line without its end)
// is refused whole: a file cut short or written over by another program is
// never taken for preferences.
//
// Reading never waits (a named pipe is never opened); writing holds the
// file's folder, reads what is there, applies the changes to it and puts
// the result in place whole, beside the file a symlink points to. Both run
// on any thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace orbelin::platform::preference_file {

// Every key stands in the file behind this prefix.
inline const QString keyPrefix = QStringLiteral("kestrix.");

// A kind of value as the console lines name it.
template <typename T>
constexpr const char *kindName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "a boolean";
    else if constexpr (std::is_same_v<T, int>)
        return "an integer";
    else
        return "a text";
}

using Value = std::variant<bool, int, QString>;
// By key without the prefix.
using Values = QHash<QString, Value>;

// What the file holds line by line: sections in the order they came, each
// key's value as its text stands.
struct Document {
    struct Section {
        QByteArray name;
        QMap<QByteArray, QByteArray> entries; // raw key -> raw value
        bool added = false;                   // not in the file read
    };
    QList<Section> sections;
};

struct Parsed {
    Document document;
    Values values;
    QStringList problems; // one stderr line each: a value of the wrong kind, a key of two kinds
};

// The values bytes hold, or why they are no preferences file.
std::variant<Parsed, QString> parse(const QByteArray &bytes);
// Stores value under key (none removes it) in its kind's section.
void put(Document &document, const QString &key, const std::optional<Value> &value);
QByteArray serialize(const Document &document);

// Which file was read or written: another one in its place, or the same one
// changed, differs.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const Identity &, const Identity &) = default;
};

// One change of a stored value, applied to what is stored (none when
// nothing is); none removes it.
struct Change {
    QString key;
    std::function<std::optional<Value>(const std::optional<Value> &stored)> apply;
    // A value set outright yields to one another process stored after it
    // was made: seen is the value shown when it was made, madeAtNs the time.
    bool yieldsToNewer = false;
    std::optional<Value> seen;
    qint64 madeAtNs = 0;
    // Whether it still applies to stored, in a file last written at fileNs,
    // by this process or by another.
    bool appliesTo(const std::optional<Value> &stored, qint64 fileNs, bool writtenHere) const
    {
        return !yieldsToNewer || stored == seen || writtenHere || fileNs <= madeAtNs;
    }
};

// Now, on the clock file times are taken from.
qint64 fileClockNs();

struct ReadOutcome {
    enum Kind { Absent, Unchanged, Read, Unreadable, Damaged } kind = Absent;
    Parsed parsed;          // Read
    QString damage;         // Damaged: why
    std::optional<Identity> identity;
};

// Whether path is a regular file small enough to read at once, on the
// thread that asks.
bool quickToRead(const QString &path);

// Reads path; Unchanged when it is still the file known.
ReadOutcome read(const QString &path, const std::optional<Identity> &known = std::nullopt);

struct WriteOutcome {
    bool written = false;
    QString why;            // when not written
    Values stored;          // what the file holds now
    std::optional<Identity> identity;
    QString damage;         // a damaged file was found: why,
    QString aside;          // and where it was moved
};

// Applies changes, in order, to what path holds, under the hold of its
// folder, waited for until giveUpNs on the steady clock or until latestNs,
// whichever comes first (latestNs is read again while waiting: a quit
// brings it closer). A damaged file is moved aside and base is written in
// its place, with the changes.
WriteOutcome write(const QString &path, const Values &base, const QList<Change> &changes, qint64 giveUpNs,
                   const std::atomic<qint64> &latestNs);

// Now on the steady clock, for giveUpNs.
qint64 steadyNs();

} // namespace orbelin::platform::preference_file
