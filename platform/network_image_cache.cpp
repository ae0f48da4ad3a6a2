#include "network_image_cache.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

#include "app_dirs.h"

namespace orbelin::platform {

namespace {

// Aborts each of its requests that runs too long or brings too much.
class BoundedNetworkAccessManager : public QNetworkAccessManager {
public:
    BoundedNetworkAccessManager(int timeoutMs, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_timeoutMs(timeoutMs)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // Each connection closes once its requests are done: kept for reuse,
        // one whose request was aborted in the TLS handshake would stay open
        // in the connection cache for minutes.
        QNetworkRequest closing(request);
        closing.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, closing, data);
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
        deadline->start(m_timeoutMs);
        // The length told up front, what has piled up unread, and what has
        // come in all told (reported less often): whichever shows first.
        const auto tooLarge = [reply](qint64 bytes) {
            if (bytes > maxNetworkImageBytes)
                reply->abort();
        };
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
            tooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge] { tooLarge(reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, reply, [tooLarge](qint64 received, qint64) {
            tooLarge(received);
        });
        return reply;
    }

private:
    const int m_timeoutMs;
};

} // namespace

QString networkImageCacheDirectory()
{
    return QDir(AppDirectories::instance().cacheDirectory()).filePath(QStringLiteral("images"));
}

DiskCacheNetworkFactory::DiskCacheNetworkFactory(QString directory, int timeoutMs)
    : m_directory(std::move(directory))
    , m_timeoutMs(timeoutMs)
{
}

QNetworkAccessManager *DiskCacheNetworkFactory::create(QObject *parent)
{
    auto *manager = new BoundedNetworkAccessManager(m_timeoutMs, parent);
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
