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

QByteArray bzip2Decompress(const QByteArray &packed)
{
    checkSize(packed);
    bz_stream stream{};
    int rc = BZ2_bzDecompressInit(&stream, 0, 0);
    if (rc != BZ_OK)
        bzipFailed("cannot start bzip2", rc);

    QByteArray out;
    out.resize(qMax<qsizetype>(packed.size() * 4, 4096));
    stream.next_in = const_cast<char *>(packed.constData());
    stream.avail_in = unsigned(packed.size());
    qsizetype produced = 0;
    for (;;) {
        if (produced == out.size())
            out.resize(out.size() * 2);
        const qsizetype room = qMin<qsizetype>(out.size() - produced, std::numeric_limits<unsigned int>::max());
        stream.next_out = out.data() + produced;
        stream.avail_out = unsigned(room);
        rc = BZ2_bzDecompress(&stream);
        produced += room - qsizetype(stream.avail_out);
        if (rc == BZ_STREAM_END)
            break;
        if (rc != BZ_OK) {
            BZ2_bzDecompressEnd(&stream);
            bzipFailed("not a valid bzip2 stream", rc);
        }
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            BZ2_bzDecompressEnd(&stream);
            throw std::runtime_error("the bzip2 stream ends too early");
        }
    }
    BZ2_bzDecompressEnd(&stream);
    out.resize(produced);
    return out;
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
