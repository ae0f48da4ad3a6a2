#pragma once

// The network image view's disk cache. The QML engine makes a network
// access manager of its own for each thread that loads images; the factory
// gives every one of them a disk cache in the same directory, so an icon
// fetched once is read from disk on later openings. The images' addresses
// come from a server's answer, so every request is bounded: it fails when
// its body grows beyond maxNetworkImageBytes or when it has not completed
// within the timeout, and its connection closes when it ends, in the TLS
// handshake as after it.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

#include "orbelin_platform_export.h"

class QQmlEngine;

namespace orbelin::platform {

inline constexpr qint64 maxNetworkImageBytes = 4 * 1024 * 1024;
inline constexpr int networkImageTimeoutMs = 15000;

// The application's cache location joined with "images".
ORBELIN_PLATFORM_EXPORT QString networkImageCacheDirectory();

class ORBELIN_PLATFORM_EXPORT DiskCacheNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    // An empty directory: networkImageCacheDirectory() at each create().
    explicit DiskCacheNetworkFactory(QString directory = {}, int timeoutMs = networkImageTimeoutMs);

    // Called by the engine, on any of its threads.
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const QString m_directory;
    const int m_timeoutMs;
};

// Gives the engine the factory; call it before the engine loads anything
// from the network. The factory is shared and lives for the process.
ORBELIN_PLATFORM_EXPORT void installNetworkImageCache(QQmlEngine &engine);

} // namespace orbelin::platform
