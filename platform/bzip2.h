#pragma once

// bzip2 in memory, through libbz2.

#include <QByteArray>
#include <functional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Decompresses one bzip2 stream, handing the data to `sink` in order, a
// piece at a time; throws std::runtime_error when the data is not one. What
// the sink throws ends it.
//
// The stream's blocks are decoded on up to `threads` threads at once (0:
// one per core), each as a stream of its own, with each block's checksum and
// the whole stream's checked; data that does not split into blocks that way
// is decoded in one piece, as libbz2 reads it. Either way the sink gets what
// libbz2 would give, or the error libbz2 would tell.
ORBELIN_PLATFORM_EXPORT void bzip2DecompressTo(const QByteArray &packed,
                                               const std::function<void(const char *data, qsizetype size)> &sink,
                                               int threads = 0);

// Compresses into one stream of blocks of blockSize100k × 100 kB of input
// (1 to 9): smaller blocks pack a little less tightly and decode on more
// threads at once.
ORBELIN_PLATFORM_EXPORT QByteArray bzip2Compress(const QByteArray &data, int blockSize100k = 9);

namespace detail {
// How many blocks bzip2DecompressTo decodes one by one on threads of their
// own; 0 when it reads the stream in one piece.
ORBELIN_PLATFORM_EXPORT int bzip2BlocksApart(const QByteArray &packed);
} // namespace detail

} // namespace orbelin::platform
