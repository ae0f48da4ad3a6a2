#include "bzip2.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <bzlib.h>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace orbelin::platform {

namespace {

using Sink = std::function<void(const char *, qsizetype)>;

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

struct DecompressEnd {
    bz_stream *stream;
    ~DecompressEnd() { BZ2_bzDecompressEnd(stream); }
};

// The whole stream through one decoder, as libbz2 reads it.
void decompressStream(const QByteArray &packed, const Sink &sink)
{
    bz_stream stream{};
    int rc = BZ2_bzDecompressInit(&stream, 0, 0);
    if (rc != BZ_OK)
        bzipFailed("cannot start bzip2", rc);
    const DecompressEnd end{&stream};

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

// A stream is "BZh" and its block size digit, its blocks, each opened by a
// 48-bit mark and its data's CRC, then a 48-bit end mark, the CRC of all
// blocks together and zero bits up to the next byte. Nothing is aligned to
// bytes but the start.
constexpr quint64 kBlockMark = 0x314159265359;
constexpr quint64 kEndMark = 0x177245385090;
constexpr int kMarkBits = 48;
constexpr int kCrcBits = 32;
constexpr qint64 kHeaderBits = 32;

// n ≤ 56 bits from bit pos on, the first the highest; zeros past the end.
quint64 bitsAt(const uchar *data, qsizetype size, qint64 pos, int n)
{
    const qint64 first = pos >> 3;
    const int skip = int(pos & 7);
    const int bytes = (skip + n + 7) / 8;
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | (first + i < size ? data[first + i] : 0);
    value >>= bytes * 8 - skip - n;
    return value & ((quint64(1) << n) - 1);
}

// Every bit position at which mark starts.
std::vector<qint64> positionsOf(quint64 mark, const uchar *data, qsizetype size)
{
    std::vector<qint64> found;
    for (int shift = 0; shift < 8; ++shift) {
        // Starting shift bits into a byte, the mark fills the five bytes
        // after that one: those are searched for, the rest checked.
        const quint64 window = mark << (8 - shift);
        uchar needle[5];
        for (int i = 0; i < 5; ++i)
            needle[i] = uchar(window >> (8 * (5 - i)));
        for (const uchar *from = data + 1; from < data + size;) {
            const auto *hit = static_cast<const uchar *>(::memmem(from, size_t(data + size - from), needle, 5));
            if (!hit)
                break;
            const qint64 pos = qint64(hit - data - 1) * 8 + shift;
            if (bitsAt(data, size, pos, kMarkBits) == mark)
                found.push_back(pos);
            from = hit + 1;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct Block {
    qint64 start; // its mark's first bit
    qint64 end;   // the next mark's first bit
    quint32 crc;
};

struct Layout {
    char blockSize;
    std::vector<Block> blocks;
};

quint32 combinedCrc(const std::vector<Block> &blocks)
{
    quint32 combined = 0;
    for (const Block &block : blocks)
        combined = ((combined << 1) | (combined >> 31)) ^ block.crc;
    return combined;
}

// The stream's blocks, when the data is one stream whose block marks, end
// mark and CRCs agree: the CRC of all blocks that the end carries is the
// one the blocks' own give, so a mark that some block's data only happens
// to hold is found out here.
std::optional<Layout> layoutOf(const uchar *data, qsizetype size)
{
    if (size < 4 + (kMarkBits + kCrcBits) / 8 || std::memcmp(data, "BZh", 3) != 0 || data[3] < '1' || data[3] > '9')
        return std::nullopt;
    const qint64 bits = qint64(size) * 8;
    std::optional<qint64> end;
    for (int padding = 0; padding < 8 && !end; ++padding) {
        const qint64 pos = bits - kMarkBits - kCrcBits - padding;
        if (pos >= kHeaderBits && bitsAt(data, size, pos, kMarkBits) == kEndMark)
            end = pos;
    }
    if (!end)
        return std::nullopt;
    const std::vector<qint64> starts = positionsOf(kBlockMark, data, size);
    if (starts.empty() || starts.front() != kHeaderBits || starts.back() + kMarkBits + kCrcBits > *end)
        return std::nullopt;
    Layout layout{char(data[3]), {}};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qint64 next = i + 1 < starts.size() ? starts[i + 1] : *end;
        if (next - starts[i] < kMarkBits + kCrcBits)
            return std::nullopt;
        layout.blocks.push_back({starts[i], next, quint32(bitsAt(data, size, starts[i] + kMarkBits, kCrcBits))});
    }
    if (combinedCrc(layout.blocks) != quint32(bitsAt(data, size, *end + kMarkBits, kCrcBits)))
        return std::nullopt;
    return layout;
}

// Bits appended to bytes, the first the highest.
class BitWriter {
public:
    explicit BitWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void put(quint64 value, int n)
    {
        m_bits = (m_bits << n) | value;
        m_count += n;
        while (m_count >= 8) {
            m_count -= 8;
            m_out.append(char(m_bits >> m_count));
        }
        m_bits &= (quint64(1) << m_count) - 1;
    }
    // n bits of data from bit pos on; the writer is at a byte's start.
    void copy(const uchar *data, qsizetype size, qint64 pos, qint64 n)
    {
        const qint64 first = pos >> 3;
        const int shift = int(pos & 7);
        const qint64 whole = n / 8;
        const qsizetype at = m_out.size();
        m_out.resize(at + whole);
        auto *to = reinterpret_cast<uchar *>(m_out.data() + at);
        for (qint64 i = 0; i < whole; ++i) {
            const uchar next = first + i + 1 < size ? data[first + i + 1] : 0;
            to[i] = shift ? uchar((data[first + i] << shift) | (next >> (8 - shift))) : data[first + i];
        }
        if (const int rest = int(n % 8))
            put(bitsAt(data, size, pos + whole * 8, rest), rest);
    }
    void finish()
    {
        if (m_count)
            put(0, 8 - m_count);
    }

private:
    QByteArray &m_out;
    quint64 m_bits = 0;
    int m_count = 0;
};

// One block as a stream of its own: the header, the block's bits, the end
// mark and, as the CRC of all blocks, the block's own.
QByteArray streamOf(const uchar *data, qsizetype size, const Layout &layout, const Block &block)
{
    QByteArray stream;
    stream.reserve(4 + (block.end - block.start) / 8 + 12);
    stream.append("BZh").append(layout.blockSize);
    BitWriter bits(stream);
    bits.copy(data, size, block.start, block.end - block.start);
    bits.put(kEndMark, kMarkBits);
    bits.put(block.crc, kCrcBits);
    bits.finish();
    return stream;
}

// Memory of the block decoders' own, straight from the system and back to
// it when freed: taken from the heaps of short-lived threads, it would stay
// with the process for good.
class MappedBytes {
public:
    MappedBytes() = default;
    explicit MappedBytes(std::size_t size) { grow(size); }
    MappedBytes(MappedBytes &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    MappedBytes &operator=(MappedBytes &&other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~MappedBytes()
    {
        if (m_data)
            ::munmap(m_data, m_capacity);
    }

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    void setSize(std::size_t size) { m_size = size; }
    void grow(std::size_t capacity)
    {
        void *at = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                          : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<char *>(at);
        m_capacity = capacity;
    }

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// libbz2's allocator for the block decoders: each piece mapped with its
// length in front.
void *mappedAlloc(void *, int count, int size)
{
    const std::size_t length = sizeof(std::max_align_t) + std::size_t(count) * std::size_t(size);
    void *at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    *static_cast<std::size_t *>(at) = length;
    return static_cast<char *>(at) + sizeof(std::max_align_t);
}

void mappedFree(void *, void *piece)
{
    if (!piece)
        return;
    char *at = static_cast<char *>(piece) - sizeof(std::max_align_t);
    ::munmap(at, *reinterpret_cast<std::size_t *>(at));
}

// A one-block stream's data, or nothing when libbz2 finds it wrong (its CRC
// included).
std::optional<MappedBytes> decodeBlock(const QByteArray &stream, char blockSize)
{
    bz_stream s{};
    s.bzalloc = &mappedAlloc;
    s.bzfree = &mappedFree;
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
        return std::nullopt;
    const DecompressEnd end{&s};
    // Runs of a byte come out of a block longer than they went in.
    MappedBytes out(std::size_t(blockSize - '0') * 200000);
    std::size_t produced = 0;
    s.next_in = const_cast<char *>(stream.constData());
    s.avail_in = unsigned(stream.size());
    for (;;) {
        if (produced == out.capacity())
            out.grow(out.capacity() * 2);
        s.next_out = out.data() + produced;
        const unsigned room = unsigned(std::min<std::size_t>(out.capacity() - produced, std::numeric_limits<int>::max()));
        s.avail_out = room;
        const int rc = BZ2_bzDecompress(&s);
        produced += room - s.avail_out;
        if (rc == BZ_STREAM_END) {
            out.setSize(produced);
            return out;
        }
        if (rc != BZ_OK || (s.avail_in == 0 && s.avail_out == room))
            return std::nullopt;
    }
}

// The blocks on several threads, handed to the sink in order as each is
// ready. When one is found wrong, the whole stream is read once more in one
// piece, and what the sink already has is not handed again: libbz2 then
// tells what is wrong, in its own words.
void decompressBlocks(const QByteArray &packed, const Layout &layout, int threads, const Sink &sink)
{
    const auto *data = reinterpret_cast<const uchar *>(packed.constData());
    const qsizetype size = packed.size();
    const std::size_t count = layout.blocks.size();

    struct Slot {
        bool done = false;
        std::optional<MappedBytes> data; // none: wrong
    };
    std::vector<Slot> decoded(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto decode = [&] {
        while (!stop.load()) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            std::optional<MappedBytes> out;
            try {
                out = decodeBlock(streamOf(data, size, layout, layout.blocks[i]), layout.blockSize);
            } catch (...) {
                // Out of memory: the reading in one piece tells.
            }
            {
                const std::lock_guard lock(mutex);
                decoded[i].data = std::move(out);
                decoded[i].done = true;
            }
            ready.notify_all();
        }
    };

    std::vector<std::thread> workers;
    struct Join {
        std::atomic<bool> &stop;
        std::vector<std::thread> &workers;
        ~Join()
        {
            stop.store(true);
            for (std::thread &worker : workers)
                worker.join();
        }
    } join{stop, workers};
    try {
        for (int i = 0; i < threads && std::size_t(i) < count; ++i)
            workers.emplace_back(decode);
    } catch (const std::system_error &) {
        // No more threads to be had: those there are do the work.
    }
    if (workers.empty()) {
        decompressStream(packed, sink);
        return;
    }

    qsizetype handed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<MappedBytes> block;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return decoded[i].done; });
            block = std::move(decoded[i].data);
            decoded[i].data.reset();
        }
        if (!block) {
            stop.store(true);
            qsizetype skip = handed;
            decompressStream(packed, [&](const char *piece, qsizetype length) {
                const qsizetype skipped = std::min(skip, length);
                skip -= skipped;
                if (length > skipped)
                    sink(piece + skipped, length - skipped);
            });
            return;
        }
        sink(block->data(), qsizetype(block->size()));
        handed += qsizetype(block->size());
    }
}

} // namespace

void bzip2DecompressTo(const QByteArray &packed, const std::function<void(const char *, qsizetype)> &sink, int threads)
{
    checkSize(packed);
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    if (threads > 1) {
        if (const std::optional<Layout> layout =
                layoutOf(reinterpret_cast<const uchar *>(packed.constData()), packed.size());
            layout && layout->blocks.size() > 1) {
            decompressBlocks(packed, *layout, threads, sink);
            return;
        }
    }
    decompressStream(packed, sink);
}

int detail::bzip2BlocksApart(const QByteArray &packed)
{
    const std::optional<Layout> layout = layoutOf(reinterpret_cast<const uchar *>(packed.constData()), packed.size());
    return layout && layout->blocks.size() > 1 ? int(layout->blocks.size()) : 0;
}

QByteArray bzip2Compress(const QByteArray &data, int blockSize100k)
{
    checkSize(data);
    if (blockSize100k < 1 || blockSize100k > 9)
        throw std::invalid_argument("bzip2's block size is 1 to 9 (× 100 kB)");
    // The documented worst case: 1% larger plus 600 bytes.
    QByteArray out;
    out.resize(data.size() + data.size() / 100 + 601);
    unsigned int length = unsigned(out.size());
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char *>(data.constData()),
                                            unsigned(data.size()), blockSize100k, 0, 0);
    if (rc != BZ_OK)
        bzipFailed("cannot compress", rc);
    out.resize(length);
    return out;
}

} // namespace orbelin::platform
