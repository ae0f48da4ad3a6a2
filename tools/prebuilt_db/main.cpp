// Builds the prebuilt icon database: runs the index build over the whole
// catalogue into a fresh file, then writes the file bzip2-compressed with a
// text that identifies its content, and the checksum of its sets, icons and
// words that the program's once-a-run check compares an installed index
// with. When both texts are what the last run wrote, the outputs stay
// untouched.
//
//     orbelin_prebuilt_db <work dir> <db.bz2> <dbinfo.txt> <dbsum.txt> <log file>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <exception>

#include "bzip2.h"
#include "db.h"
#include "app_dirs.h"
#include "task_waiter.h"
#include "register_plugins.h"

namespace {

using namespace orbelin;
using platform::awaitTask;

// The build takes as long as it takes.
constexpr int kNoTimeout = -1;

// Blocks of 500 kB: 15 or so for the index, which a first start decodes on
// as many threads at once, for 2 % more bytes than the largest blocks.
constexpr int kBlockSize100k = 5;
// How the file is packed; part of the identifying text, so that a change
// of it makes new outputs.
constexpr const char *kPacking = "vacuumed, bzip2 blocks of 500 kB";

// Everything the queries can see, the creation time of the versions row
// aside, and how it is packed.
QCoro::Task<QByteArray> contentDigest(platform::SqlDatabase db)
{
    static const char *const dumps[] = {
        "SELECT user_version FROM pragma_user_version",
        "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name",
        "SELECT id, version FROM versions ORDER BY id",
        "SELECT _id, packageName, license FROM package ORDER BY _id",
        "SELECT _id, packageId, icon FROM icon ORDER BY _id",
        "SELECT _id, word, packageId, iconid FROM iconidx ORDER BY _id",
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray(kPacking) + '\n');
    for (const char *sql : dumps) {
        hash.addData(QByteArray(sql) + '\n');
        const platform::SqlRows rows = co_await platform::SqliteHost::instance().rawQuery(db, QString::fromUtf8(sql));
        for (const platform::SqlRow &row : rows) {
            for (const QVariant &value : row.values()) {
                hash.addData(QByteArray(value.isValid() ? value.typeName() : "null") + ':');
                hash.addData(value.toString().toUtf8() + '\x1f');
            }
            hash.addData("\x1e");
        }
    }
    co_return hash.result().toHex();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    shell::registerPluginsWithoutShell();
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <work dir> <db.bz2> <dbinfo.txt> <dbsum.txt> <log file>\n", argv[0]);
        return 2;
    }
    const QString workDir = QString::fromLocal8Bit(argv[1]);
    const QString packedPath = QString::fromLocal8Bit(argv[2]);
    const QString infoPath = QString::fromLocal8Bit(argv[3]);
    const QString sumPath = QString::fromLocal8Bit(argv[4]);
    if (!std::freopen(argv[5], "w", stdout)) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }

    try {
        QDir(workDir).removeRecursively();
        platform::setDatabasesDirectoryOverride(workDir);
        // A file that is thrown away on a crash needs no syncing to the disk.
        awaitTask(_openDatabase(), kNoTimeout);
        awaitTask(platform::SqliteHost::instance().execute(*_db, QStringLiteral("PRAGMA synchronous = OFF")),
                  kNoTimeout);
        awaitTask(makeIndex(), kNoTimeout);
        // The pages packed full and in order: less to unpack at a first start.
        awaitTask(platform::SqliteHost::instance().execute(*_db, QStringLiteral("VACUUM")), kNoTimeout);
        const QByteArray digest = awaitTask(contentDigest(*_db), kNoTimeout);
        // The checksum as the program computes it, of the very file packed.
        const QString built = QDir(workDir).filePath(QStringLiteral("icon.db"));
        const platform::FileCheck check =
            awaitTask(platform::SqliteHost::instance().checkIntegrity(built, indexContentQueries()), kNoTimeout);
        if (check.verdict != u"ok" || check.digest.isEmpty())
            throw std::runtime_error("the built index fails its check: " + check.verdict.toStdString());

        const auto unchanged = [](const QString &path, const QByteArray &text) {
            return QFileInfo::exists(path) && readFile(path) == text;
        };
        if (QFileInfo::exists(packedPath) && unchanged(infoPath, digest) && unchanged(sumPath, check.digest))
            return 0;
        const QByteArray data = readFile(built);
        writeFile(packedPath, platform::bzip2Compress(data, kBlockSize100k));
        writeFile(infoPath, digest);
        writeFile(sumPath, check.digest);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "building the prebuilt icon database failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
