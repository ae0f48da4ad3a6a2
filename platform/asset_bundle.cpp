/*
 * Turns asset keys into paths, in the resources or under an override directory, and reads what is
 * there as bytes or text. A path that starts with a colon is first tried as a resource in memory;
 * otherwise, or when that gives null, it is opened as a file. Text goes through the same reading,
 * then the strict decoder.
 */
#include "asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QStringDecoder>
#include <stdexcept>

namespace orbelin::platform {

namespace {

QString &assetDirectory()
{
    static QString dir;
    return dir;
}

QString assetPath(const QString &key)
{
    if (!assetDirectory().isEmpty())
        return QDir(assetDirectory()).filePath(key);
    return QStringLiteral(":/") + key;
}

} // namespace

QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    // fromRawData copies nothing: the array points into the resource's own memory, so it may be
    // used only while that resource stays registered.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAsset(const QString &key)
{
    const QString path = assetPath(key);
    if (path.startsWith(QLatin1Char(':'))) {
        // Null does not settle that the asset is missing; the open below does, and throws.
        if (QByteArray bytes = resourceBytes(path); !bytes.isNull())
            return bytes;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: " + key.toStdString());
    return file.readAll();
}

QString readAssetString(const QString &key)
{
    std::optional<QString> text = decodeUtf8(readAsset(key));
    if (!text)
        throw std::runtime_error("asset " + key.toStdString() + " is not UTF-8 text");
    return *text;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error, not a start
    // kept for more bytes that never come.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The decoder does its work when its result becomes a QString, so the error can only be asked
    // for afterwards.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void setAssetDirectoryForTesting(const QString &dir)
{
    assetDirectory() = dir;
}

} // namespace orbelin::platform
