#pragma once

// bzip2 in memory, through libbz2.

#include <QByteArray>
#include <functional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Decompresses one bzip2 stream, handing the data to `sink` a piece at a
// time as it comes, so that it never needs to be in memory whole; throws
// std::runtime_error when the data is not one. What the sink throws ends it.
ORBELIN_PLATFORM_EXPORT void bzip2DecompressTo(const QByteArray &packed,
                                               const std::function<void(const char *data, qsizetype size)> &sink);

// Compresses with the largest block size.
ORBELIN_PLATFORM_EXPORT QByteArray bzip2Compress(const QByteArray &data);

} // namespace orbelin::platform
