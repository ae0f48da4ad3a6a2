#pragma once

// bzip2 in memory, through libbz2.

#include <QByteArray>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Decompresses one bzip2 stream; throws std::runtime_error when the data is
// not one.
ORBELIN_PLATFORM_EXPORT QByteArray bzip2Decompress(const QByteArray &packed);

// Compresses with the largest block size.
ORBELIN_PLATFORM_EXPORT QByteArray bzip2Compress(const QByteArray &data);

} // namespace orbelin::platform
