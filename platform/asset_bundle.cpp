#include "asset_bundle.h"

#include <QDir>
#include <QFile>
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

QCoro::Task<QByteArray> loadAsset(QString key)
{
    QFile file(assetPath(key));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: " + key.toStdString());
    co_return file.readAll();
}

QCoro::Task<QString> loadAssetString(QString key)
{
    const QByteArray bytes = co_await loadAsset(key);
    std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        throw std::runtime_error("asset " + key.toStdString() + " is not UTF-8 text");
    co_return *text;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void setAssetDirectoryForTesting(const QString &dir)
{
    assetDirectory() = dir;
}

} // namespace orbelin::platform
