#pragma once

// The icon database "icon.db": an index of the words in the icon names,
// installed from the prebuilt copy among the assets (the mechanics in
// index_installer.h) and rebuilt from the catalogue on request. Every
// routine runs on the UI thread; the SQL runs on the SQLite host's thread.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <stdexcept>

#include "model/searchresult.h"
#include "orbelin_export.h"
#include "sqlite_host.h"

namespace orbelin {

// The one open connection to "icon.db", or none. Only _openDatabase fills
// it; an installation and clearDatabase drop it without closing it.
ORBELIN_EXPORT extern std::optional<platform::SqlDatabase> _db;

// Opens "icon.db" into _db unless it holds a connection already; a new file
// gets the tables at user version 1.
ORBELIN_EXPORT QCoro::Task<void> _openDatabase();

// Puts the prebuilt database in place when "icon.db" or "dbinfo.txt" is
// missing, the info differs from the assets' or the file is not a usable
// copy of the index. What lies in either file's place and is no file (a
// folder, say) is moved aside first, kept, with one line on stderr saying
// where it went.
// A query that opens the file meanwhile waits for the installation to end.
// When the installation fails, the error passes on; the page then asks
// iconIndexMissing() whether a usable index is in place all the same.
ORBELIN_EXPORT QCoro::Task<void> copyDatabaseFromAsset();
// Begins copyDatabaseFromAsset's work in the databases directory at once, on
// worker threads: as the program starts, so that the decision and the
// unpacking overlap the start of the UI. The next copyDatabaseFromAsset
// there takes it over and waits only for what is left; its console lines
// and its end are as without.
ORBELIN_EXPORT void prepareDatabaseFromAsset();
// Completes once the installation under way waits for another instance of
// the program that installs into the same directory (true), or once none
// runs (false). The installation goes on waiting for as long as that
// instance holds the directory, and the queries meanwhile wait for it.
ORBELIN_EXPORT QCoro::Task<bool> installationWaitsForAnotherInstance();
// True after an installation failed and left no usable index: the queries
// then fail with IndexUnavailable, and the installation's reason, instead
// of opening the file.
ORBELIN_EXPORT bool iconIndexMissing();

// The icon index cannot serve this run: it could not be installed, or was
// found damaged and could not be installed again. Its message says why;
// every query that follows fails with it too, without a console line.
class ORBELIN_EXPORT IndexUnavailable : public std::runtime_error {
public:
    explicit IndexUnavailable(const std::string &message, bool repairing = false, std::exception_ptr cause = nullptr)
        : std::runtime_error(message)
        , m_repairing(repairing)
        , m_cause(std::move(cause))
    {
    }
    // The index was found damaged and could not be installed again (rather
    // than not installed at all).
    bool repairing() const { return m_repairing; }
    // The failure that stopped the installation, when there was one.
    std::exception_ptr cause() const { return m_cause; }

private:
    bool m_repairing;
    std::exception_ptr m_cause;
};

// A query that meets a damaged file (SQLite's "database disk image is
// malformed", "file is not a database"), or one that is no usable index any
// more (emptied, written over, a table dropped: a statement fails, the sets
// are gone, or a query finds nothing where the words or the icons are
// gone), tells so on stderr, installs the prebuilt index again at once,
// whatever "dbinfo.txt" says, and runs again on it; when that fails, it
// fails with IndexUnavailable (and the next start installs again). Once a
// run, after the first search's answer, SQLite's integrity check looks at
// the whole file on a thread of its own; damage it finds is repaired the
// same way, and so is a shipped index whose sets, icons or words differ
// from the checksum the build recorded for them.

// The statements whose rows the shipped index's checksum covers (its sets,
// icons and words, in row order), as SqliteHost::checkIntegrity digests
// them: the build records the checksum of the prebuilt index, and the
// once-a-run check compares the installed file's with it.
ORBELIN_EXPORT QStringList indexContentQueries();

// The row limit of a search whose caller names none; the search page passes
// the user's choice (Settings::maxSearchResults, whose default this is).
inline constexpr int defaultSearchRowLimit = 100;

// The icons that have the query's first word among their index words (at
// most limit of them, within the set when one is given and known), kept
// only if their member name contains every word of the query.
ORBELIN_EXPORT QCoro::Task<QList<SearchResult>> dbSearch(QString query,
                                                        std::optional<QString> package = std::nullopt,
                                                        int limit = defaultSearchRowLimit);
// Gets the index ready for the searches to come while the user types their
// first letter: opens it, runs a search's statement once for that text and
// reads the icons' rows into the connection's cache, so that the first
// search reads no schema, prepares nothing and finds its rows at hand.
// Prints nothing and fails without a word: the search that follows meets
// the same and fails with it (a failed installation's reason stays for the
// run, see iconIndexMissing()); once done, does nothing until the file is
// replaced.
ORBELIN_EXPORT QCoro::Task<void> dbPrepareSearch(QString text);
// Every icon of one set, in the database's order.
ORBELIN_EXPORT QCoro::Task<QList<SearchResult>> dbListPackage(QString package);
// The set keys, in the order they were indexed.
ORBELIN_EXPORT QCoro::Task<QStringList> dbGetPackageNames();
// The set's row number, or none; needs _db open.
ORBELIN_EXPORT QCoro::Task<std::optional<qint64>> getPackageId(QString package);
// The set key of a row number, or "" when there is no such row; needs _db open.
ORBELIN_EXPORT QCoro::Task<QString> getPackageName(qint64 id);

// One catalogue entry waiting for the index build.
struct PackageIcon {
    QString package; // the set key
    QString icon;    // the member name
};

// Deletes "icon.db" and builds the whole index again.
ORBELIN_EXPORT QCoro::Task<void> generateIndex();
// Drops _db and deletes "icon.db"; "dbinfo.txt" stays.
ORBELIN_EXPORT QCoro::Task<void> clearDatabase();
// Adds every catalogue icon, 51 to a transaction.
ORBELIN_EXPORT QCoro::Task<void> makeIndex();
// Adds one icon and its words through the given transaction; an icon
// already there is left as it is.
ORBELIN_EXPORT QCoro::Task<void> dbAddIcon(QString package, QString icon, platform::SqlTransaction txn);
// The set's "package" row id, the row inserted first when missing.
ORBELIN_EXPORT QCoro::Task<qint64> getOrInsertPackageId(QString package, QString license,
                                                        platform::SqlTransaction txn);
// The search words of a name: each lower-case word with its prefixes of two
// or more characters, longest first, joined by single blanks.
ORBELIN_EXPORT QString createIndex(const QString &name);
// The lower-case words of a name whose words stand apart by blanks or
// begin with a capital, in order: "yinYang" gives "yin" and "yang"; a name
// in capitals is one word; each digit is a word of its own; a blank between
// two words leaves an empty word between them, as in createIndex.
ORBELIN_EXPORT QStringList nameWords(const QString &name);
// The text with a blank before every character that upper-casing leaves
// unchanged, trimmed: "yinYang" gives "yin Yang".
ORBELIN_EXPORT QString splitWithCapital(const QString &text);

namespace detail {
// makeIndex over the given icon keys instead of the catalogue's.
ORBELIN_EXPORT QCoro::Task<void> makeIndexOf(QStringList keys);
// Whether the integrity check after the first answer runs (and may run
// again in this process); tests that put files in place by hand switch it
// off.
ORBELIN_EXPORT void setIndexCheckForTesting(bool enabled);
} // namespace detail

} // namespace orbelin
