/*
 * Checks that assets come from the compiled-in resources, or from a folder set in their place, and
 * that an uncompressed resource is handed out without a copy. The folder override outlasts the
 * call that sets it, so a scope guard sets and clears it. The first test therefore reads the
 * packaged text before, compares inside the scope, and reads again after it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "asset_bundle.h"

using namespace orbelin::platform;

namespace {

// The bundle reads a folder of the test's own while it lives.
struct AssetFolder {
    explicit AssetFolder(const QString &dir) { setAssetDirectoryForTesting(dir); }
    ~AssetFolder() { setAssetDirectoryForTesting(QString()); }
};

void write(const QString &path, const QByteArray &bytes)
{
    // QFile creates no missing parent folders, so without this the open below would fail for
    // "assets/...".
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AssetBundle, ReadsTheResourcesOrTheTestsFolder)
{
    const QString packaged = readAssetString(QStringLiteral("assets/dbinfo.txt"));
    EXPECT_FALSE(packaged.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath("assets/dbinfo.txt"), "ours");
    // The byte 0xE9 opens a three-byte sequence in UTF-8, so alone at the end it is invalid: the
    // raw read returns it, the string read throws.
    write(dir.filePath("assets/latin1.txt"), "caf\xe9");
    {
        AssetFolder folder(dir.path());
        EXPECT_EQ(readAssetString(QStringLiteral("assets/dbinfo.txt")), QStringLiteral("ours"));
        EXPECT_EQ(readAsset(QStringLiteral("assets/latin1.txt")), QByteArray("caf\xe9"));
        EXPECT_THROW(readAssetString(QStringLiteral("assets/latin1.txt")), std::runtime_error) << "not UTF-8";
        EXPECT_THROW(readAsset(QStringLiteral("assets/db.bz2")), std::runtime_error)
            << "only the folder is read, not the resources behind it";
    }
    EXPECT_EQ(readAssetString(QStringLiteral("assets/dbinfo.txt")), packaged) << "the resources again";
    EXPECT_THROW(readAsset(QStringLiteral("assets/no-such-asset")), std::runtime_error);
}

TEST(AssetBundle, UncompressedResourcesAreNotCopied)
{
    const QString path = QStringLiteral(":/assets/db.bz2");
    const QResource resource(path);
    ASSERT_TRUE(resource.isValid());
    ASSERT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray bytes = resourceBytes(path);
    EXPECT_EQ(bytes.size(), resource.size());
    // Equal addresses show that the array points into the resource's own memory. constData()
    // matters here, since data() could detach and make a copy.
    EXPECT_EQ(static_cast<const void *>(bytes.constData()), static_cast<const void *>(resource.data()));
    EXPECT_EQ(readAsset(QStringLiteral("assets/db.bz2")).constData(), bytes.constData());

    EXPECT_TRUE(resourceBytes(QStringLiteral(":/assets/no-such-asset")).isNull());
}

} // namespace
