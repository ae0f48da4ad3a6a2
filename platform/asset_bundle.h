#pragma once

// The assets packaged with the application: files in its resources, named by
// keys such as "assets/dbinfo.txt" (the resource ":/assets/dbinfo.txt").

#include <QByteArray>
#include <QString>
#include <optional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// The asset's bytes, read on the calling thread (the installer reads them
// on its worker threads); fails when there is no such asset.
ORBELIN_PLATFORM_EXPORT QByteArray readAsset(const QString &key);
// The asset as UTF-8 text; fails when it is missing or not UTF-8.
ORBELIN_PLATFORM_EXPORT QString readAssetString(const QString &key);

// A resource's bytes (":/..."): in place when the resource is stored
// uncompressed, so that nothing is copied; read out otherwise. Null when
// there is no such resource.
ORBELIN_PLATFORM_EXPORT QByteArray resourceBytes(const QString &path);

// Strict UTF-8; a leading byte-order mark stays part of the text. None when
// the bytes are not UTF-8.
ORBELIN_PLATFORM_EXPORT std::optional<QString> decodeUtf8(const QByteArray &bytes);

// Tests: read assets from files under dir (dir/<key>) instead of the
// resources; the empty text restores the resources.
ORBELIN_PLATFORM_EXPORT void setAssetDirectoryForTesting(const QString &dir);

} // namespace orbelin::platform
