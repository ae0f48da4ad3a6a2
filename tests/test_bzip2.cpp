// bzip2 streams decoded block by block on several threads, against libbz2
// reading the same stream in one piece: the same bytes, or an error where
// libbz2 finds one.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <bzlib.h>
#include <optional>
#include <stdexcept>

#include "bzip2.h"

using namespace orbelin::platform;

namespace {

// libbz2 in one call, or nothing when it finds the data wrong.
std::optional<QByteArray> libbz2Reads(const QByteArray &packed, qsizetype expected)
{
    // A stream that unpacks to more than this buffer holds makes libbz2 report a full buffer,
    // which counts as wrong here. Callers must therefore pass a size at least as large as the true
    // one.
    QByteArray out(expected + 1, Qt::Uninitialized);
    // Goes in as the room available and comes back as the number of bytes written, to which the
    // array is then cut.
    unsigned int length = unsigned(out.size());
    const int rc = BZ2_bzBuffToBuffDecompress(out.data(), &length, const_cast<char *>(packed.constData()),
                                              unsigned(packed.size()), 0, 0);
    if (rc != BZ_OK)
        return std::nullopt;
    out.resize(length);
    return out;
}

// Joins the pieces in the order the sink receives them, so blocks handed over out of order would
// show as different bytes.
QByteArray decoded(const QByteArray &packed, int threads)
{
    QByteArray out;
    bzip2DecompressTo(packed, [&out](const char *data, qsizetype size) { out.append(data, size); }, threads);
    return out;
}

// Words, numbers and runs of zeros, as a database file has them.
QByteArray sampleData(qsizetype size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(26);
    QByteArray data;
    data.reserve(size);
    while (data.size() < size) {
        switch (random.bounded(8)) {
        case 0:
            data.append(QByteArray(int(random.bounded(64)), '\0'));
            break;
        case 1:
            data.append("_outline");
            break;
        default:
            data.append(QByteArray::number(random.generate(), 36));
        }
    }
    // The last piece may run past the size, so the surplus is cut off.
    data.resize(size);
    return data;
}

// Counts bits from the highest of each byte, as bzip2 packs them: bit 85 is in byte 10 under the
// mask 0x80 >> 5, or 0x04. The array is taken by value, so the caller's stream stays whole.
QByteArray flippedBit(QByteArray data, qsizetype bit)
{
    data[bit / 8] = char(data[bit / 8] ^ (0x80 >> (bit % 8)));
    return data;
}

TEST(Bzip2, BlocksDecodedApartGiveWhatLibbz2Gives)
{
    const QByteArray sample = sampleData(2'000'000);
    QFile asset(QStringLiteral(ORBELIN_PREBUILT_DB));
    const QByteArray prebuilt = asset.open(QIODevice::ReadOnly) ? asset.readAll() : QByteArray();
    ASSERT_FALSE(prebuilt.isEmpty()) << "the App library's prebuilt database";
    struct Case {
        const char *name;
        QByteArray packed;
    };
    // Levels 1 and 9 mean blocks of up to 100,000 and 900,000 bytes, so the same sample gives many
    // blocks or few. The checks after the loop pick entries 1 and 4 by index, so a new row belongs
    // at the end.
    const Case cases[] = {
        {"the prebuilt database", prebuilt},
        {"small blocks", bzip2Compress(sample, 1)},
        {"large blocks", bzip2Compress(sample, 9)},
        {"a run longer than a block", bzip2Compress(QByteArray(5'000'000, 'x') + sample.left(1000), 1)},
        {"one block", bzip2Compress(sample.left(50'000), 9)},
        {"nothing", bzip2Compress(QByteArray(), 9)},
    };
    for (const Case &c : cases) {
        // The limit has to exceed the longest output; the long run alone gives 5,001,000 bytes.
        const std::optional<QByteArray> expected = libbz2Reads(c.packed, 10'000'000);
        ASSERT_TRUE(expected) << c.name;
        for (int threads : {1, 2, 3, 8})
            EXPECT_TRUE(decoded(c.packed, threads) == *expected) << c.name << ", " << threads << " threads";
    }
    EXPECT_GT(detail::bzip2BlocksApart(prebuilt), 1) << "the prebuilt database is decoded on several threads";
    // 2,000,000 bytes in blocks of 100,000 make about 20, more than the 8 threads used at most
    // above. A single block leaves nothing to split and counts as 0.
    EXPECT_GT(detail::bzip2BlocksApart(cases[1].packed), 8);
    EXPECT_EQ(detail::bzip2BlocksApart(cases[4].packed), 0);
}

TEST(Bzip2, DamageAnywhereIsAnErrorAndNothingIsHandedTwice)
{
    const QByteArray sample = sampleData(2'000'000);
    const QByteArray packed = bzip2Compress(sample, 1);
    ASSERT_GT(detail::bzip2BlocksApart(packed), 8);
    const qsizetype bits = packed.size() * 8;
    struct Case {
        const char *name;
        QByteArray packed;
    };
    // From the front, 32 bits of header, 48 of block mark and 32 of block CRC come before the
    // first block's data, so 112 + 200 is bit 312. At the back, the end mark and the total CRC
    // take 80 bits, followed by up to 7 bits of padding, for which 8 are allowed.
    const Case cases[] = {
        {"a bit of the first block's data", flippedBit(packed, 32 + 48 + 32 + 200)},
        {"a bit in the middle", flippedBit(packed, bits / 2)},
        {"a bit of the last block's data", flippedBit(packed, bits - 80 - 8 - 400)},
        {"the first block's own CRC", flippedBit(packed, 32 + 48 + 5)},
        {"the CRC of all blocks", flippedBit(packed, bits - 32 - 8 + 3)},
        {"the end mark", flippedBit(packed, bits - 80 - 8 + 10)},
        {"the stream cut short", packed.left(packed.size() - 1000)},
        {"the end cut off", packed.left(packed.size() - 6)},
        {"another header", QByteArray("BZh0").append(packed.mid(4))},
    };
    for (const Case &c : cases) {
        // Makes sure the damage is real before the block decoder is judged by it.
        ASSERT_FALSE(libbz2Reads(c.packed, sample.size())) << c.name << ": libbz2 finds it wrong too";
        for (int threads : {1, 4}) {
            QByteArray got;
            EXPECT_THROW(bzip2DecompressTo(
                             c.packed, [&got](const char *data, qsizetype size) { got.append(data, size); }, threads),
                         std::runtime_error)
                << c.name << ", " << threads << " threads";
            // Fails on repeated, reordered or wrong bytes. Empty output passes too, so how much
            // comes out before the error is left open.
            EXPECT_TRUE(sample.startsWith(got)) << c.name << ": what came out before the error is the data's start";
        }
    }
}

TEST(Bzip2, WhatFollowsTheStreamIsLeftAsLibbz2LeavesIt)
{
    const QByteArray sample = sampleData(1'000'000);
    const QByteArray packed = bzip2Compress(sample, 1);
    // libbz2's one-piece reading ends with the first stream.
    EXPECT_TRUE(decoded(packed + bzip2Compress("more", 9), 4) == sample);
    // These bytes are no bzip2 stream, so a decoder that tried to read on would fail here instead
    // of returning the sample.
    EXPECT_TRUE(decoded(packed + QByteArray(100, '\xff'), 4) == sample);
}

TEST(Bzip2, TheSinksErrorEndsTheDecoding)
{
    const QByteArray packed = bzip2Compress(sampleData(2'000'000), 1);
    // Counts on after the throw, so the final 3 shows that the sink is not called again, even with
    // four threads at work. The sample must be large enough to reach a third call.
    int calls = 0;
    const auto full = [&calls](const char *, qsizetype) {
        if (++calls == 3)
            throw std::runtime_error("disk full");
    };
    // Caught by hand to compare the message: another runtime_error from the decoder itself would
    // have the same type.
    try {
        bzip2DecompressTo(packed, full, 4);
        FAIL() << "the sink's error passes on";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_EQ(calls, 3);
}

} // namespace
