#include "bzip2.h"

#include <bzlib.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace orbelin::platform {

namespace {

[[noreturn]] void bzipFailed(const char *what, int rc)
{
    throw std::runtime_error(std::string(what) + " (bzip2 error " + std::to_string(rc) + ")");
}

// libbz2 counts in unsigned int.
void checkSize(const QByteArray &bytes)
{
    if (quint64(bytes.size()) > std::numeric_limits<unsigned int>::max())
        throw std::runtime_error("too large for bzip2 in one piece");
}

} // namespace

void bzip2DecompressTo(const QByteArray &packed, const std::function<void(const char *, qsizetype)> &sink)
{
    checkSize(packed);
    bz_stream stream{};
    int rc = BZ2_bzDecompressInit(&stream, 0, 0);
    if (rc != BZ_OK)
        bzipFailed("cannot start bzip2", rc);
    struct End {
        bz_stream *s;
        ~End() { BZ2_bzDecompressEnd(s); }
    } end{&stream};

    constexpr unsigned kPiece = 256 * 1024;
    QByteArray piece(kPiece, Qt::Uninitialized);
    stream.next_in = const_cast<char *>(packed.constData());
    stream.avail_in = unsigned(packed.size());
    for (;;) {
        stream.next_out = piece.data();
        stream.avail_out = kPiece;
        rc = BZ2_bzDecompress(&stream);
        const qsizetype produced = qsizetype(kPiece - stream.avail_out);
        if (rc != BZ_OK && rc != BZ_STREAM_END)
            bzipFailed("not a valid bzip2 stream", rc);
        if (produced > 0)
            sink(piece.constData(), produced);
        if (rc == BZ_STREAM_END)
            return;
        if (stream.avail_in == 0 && produced == 0)
            throw std::runtime_error("the bzip2 stream ends too early");
    }
}

QByteArray bzip2Compress(const QByteArray &data)
{
    checkSize(data);
    // The documented worst case: 1% larger plus 600 bytes.
    QByteArray out;
    out.resize(data.size() + data.size() / 100 + 601);
    unsigned int length = unsigned(out.size());
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char *>(data.constData()),
                                            unsigned(data.size()), 9, 0, 0);
    if (rc != BZ_OK)
        bzipFailed("cannot compress", rc);
    out.resize(length);
    return out;
}

} // namespace orbelin::platform
