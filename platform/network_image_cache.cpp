#include "network_image_cache.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>

#include "app_dirs.h"

namespace orbelin::platform {

QString networkImageCacheDirectory()
{
    return QDir(AppDirectories::instance().cacheDirectory()).filePath(QStringLiteral("images"));
}

DiskCacheNetworkFactory::DiskCacheNetworkFactory(QString directory)
    : m_directory(std::move(directory))
{
}

QNetworkAccessManager *DiskCacheNetworkFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory.isEmpty() ? networkImageCacheDirectory() : m_directory);
    manager->setCache(cache);
    return manager;
}

void installNetworkImageCache(QQmlEngine &engine)
{
    static DiskCacheNetworkFactory *factory = new DiskCacheNetworkFactory; // never released: engines keep using it
    engine.setNetworkAccessManagerFactory(factory);
}

} // namespace orbelin::platform
