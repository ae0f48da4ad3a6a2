#pragma once

// What the icon database tests share: a databases directory and an asset
// directory of their own, real index files built by the index build itself,
// the preference store on a file of the test's, and the console lines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app_dirs.h"
#include "asset_bundle.h"
#include "async_helpers.h"
#include "bzip2.h"
#include "db.h"
#include "model/settings.h"
#include "preference_store.h"

namespace orbelin::test {

// The lines a piece of work prints on stdout, and the error it ended with.
inline std::pair<QStringList, std::exception_ptr> consoleLinesAndError(const std::function<void()> &work)
{
    std::exception_ptr error;
    ::testing::internal::CaptureStdout();
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return {out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n')), error};
}

// The lines a piece of work prints on stdout; its error passes on.
inline QStringList consoleLinesOf(const std::function<void()> &work)
{
    auto [lines, error] = consoleLinesAndError(work);
    if (error)
        std::rethrow_exception(error);
    return lines;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        platform::setDatabasesDirectoryOverride(databasesDir());
        platform::PreferenceStore::setFilePathForTesting(m_tmp.filePath(QStringLiteral("preferences.ini")));
        awaitTask(Settings::loadSettings());
        _db.reset();
        // The files are put in place by hand here: no check of the program's
        // own looks at them behind the test's back.
        orbelin::detail::setIndexCheckForTesting(false);
    }

    void TearDown() override
    {
        _db.reset();
        platform::setDatabasesDirectoryOverride({});
        platform::setAssetDirectoryForTesting({});
    }

    QString databasesDir() const { return m_tmp.filePath(QStringLiteral("databases")); }
    QString dbPath() const { return databasesDir() + QStringLiteral("/icon.db"); }
    QString infoPath() const { return databasesDir() + QStringLiteral("/dbinfo.txt"); }

    // Builds an index of the given icon keys with the index build into
    // "icon.db" of the current databases directory.
    void indexKeys(const QStringList &keys)
    {
        consoleLinesOf([&] { awaitTask(orbelin::detail::makeIndexOf(keys)); });
    }

    // The bytes of an index of the given keys, built in a scratch directory.
    QByteArray indexFileOf(const QStringList &keys)
    {
        const QString scratch = m_tmp.filePath(QStringLiteral("scratch%1").arg(++m_scratch));
        platform::setDatabasesDirectoryOverride(scratch);
        _db.reset();
        indexKeys(keys);
        _db.reset();
        platform::setDatabasesDirectoryOverride(databasesDir());
        return readBytes(scratch + QStringLiteral("/icon.db"));
    }

    // Puts the assets "assets/db.bz2" and "assets/dbinfo.txt" in place.
    void provideAssets(const QByteArray &database, const QByteArray &info)
    {
        const QString dir = m_tmp.filePath(QStringLiteral("bundle"));
        writeBytes(dir + QStringLiteral("/assets/db.bz2"), platform::bzip2Compress(database));
        writeBytes(dir + QStringLiteral("/assets/dbinfo.txt"), info);
        platform::setAssetDirectoryForTesting(dir);
    }

    QTemporaryDir m_tmp;
    int m_scratch = 0;
};

} // namespace orbelin::test
