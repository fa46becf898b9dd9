// Row scalers against an obvious per-pixel reference, for every pixel size.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include "corxfm.h"

namespace {

// Scales single rows with CorXfmScaleRow, which takes two pixel counts, and CorXfmScaleRowSmooth,
// which takes a zoom factor, and checks that each output pixel is a plain copy of the source pixel
// the index rule names. Sources come from randomBytes. Destinations are filled with a marker and
// made longer than the row, so that expectGathered can check the pixels and then the bytes behind
// them. Bilevel rows have no whole bytes per pixel and are compared bit by bit through bitAt.
struct TypeCase {
    int type;
    size_t bytes; // per pixel
};
// A 12-bit sample takes two bytes, so IMC_RGB36 has the same pixel size as IMC_RGB48.
const TypeCase kTypes[] = {{IMC_GRAY, 1}, {IMC_PALETTE, 1}, {IMC_RGB, 3}, {IMC_GRAY12, 2}, {IMC_FLOAT, 4},
    {IMC_GRAY16, 2}, {IMC_RGB36, 6}, {IMC_RGB48, 6}};

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    // The generator gives the same sequence for a seed on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

unsigned bitAt(const std::vector<uint8_t>& row, size_t i)
{
    // The leftmost pixel is the top bit: pixel 10 is in byte 1, shifted down by 5.
    return (row[i / 8] >> (7 - i % 8)) & 1u;
}

// Reference: destination pixel i is source pixel index(i), compared bytewise;
// the bytes after the destination must stay untouched.
template<typename IndexOf>
void expectGathered(
    const std::vector<uint8_t>& dst, const std::vector<uint8_t>& src, size_t bpp, int dstCount, IndexOf indexOf)
{
    // A failed ASSERT leaves this helper, not the test that called it, so the caller goes on with
    // its next case.
    for (int i = 0; i < dstCount; ++i) {
        size_t s = indexOf(size_t(i));
        ASSERT_EQ(0, std::memcmp(&dst[size_t(i) * bpp], &src[s * bpp], bpp)) << "pixel " << i << " from " << s;
    }
    // The caller must have filled dst with 0xEE before scaling.
    for (size_t k = size_t(dstCount) * bpp; k < dst.size(); ++k)
        ASSERT_EQ(dst[k], 0xEE) << "past the row";
}

TEST(ScaleRow, NearestPixelUpAndDown)
{
    // Pairs are destination count, then source count.
    const std::pair<int, int> counts[] = {{1, 1}, {1, 5}, {5, 1}, {2, 3}, {3, 2}, {7, 17}, {17, 7}, {64, 64},
        {1000, 333}, {333, 1000}, {1001, 1000}, {4096, 1023}, {100000, 70001}};
    for (const auto& t : kTypes) {
        for (auto [dstCount, srcCount] : counts) {
            SCOPED_TRACE(testing::Message() << "type " << t.type << " " << srcCount << " -> " << dstCount);
            auto src = randomBytes(size_t(srcCount) * t.bytes, unsigned(srcCount));
            std::vector<uint8_t> dst(size_t(dstCount) * t.bytes + 16, 0xEE);
            ASSERT_EQ(CorXfmScaleRow(dst.data(), src.data(), dstCount, srcCount, t.type), 0);
            // Rounds down: from 17 pixels to 7, output 6 reads 6 * 17 / 7 = 14. The product needs
            // 64 bits, as 99999 * 70001 is above the 32-bit range.
            expectGathered(dst, src, t.bytes, dstCount, [&, srcCount = srcCount, dstCount = dstCount](size_t i) {
                return size_t(uint64_t(i) * uint64_t(srcCount) / uint64_t(dstCount));
            });
        }
    }
}

TEST(ScaleRow, ZoomFactors)
{
    // A positive factor repeats a source pixel that many times; a negative one takes every second,
    // third or fourth pixel.
    const int factors[] = {1, 2, 3, 4, -2, -3, -4};
    for (const auto& t : kTypes) {
        for (int f : factors) {
            for (int dstCount : {1, 2, 7, 17, 1000, 1001}) {
                SCOPED_TRACE(testing::Message() << "type " << t.type << " factor " << f << " count " << dstCount);
                // Exactly the source pixels the documented rule reads.
                size_t srcCount = f > 0 ? size_t((dstCount + f - 1) / f) : size_t(dstCount - 1) * size_t(-f) + 1;
                // For 7 output pixels, factor 3 needs 3 source pixels and factor -3 needs 6 * 3 +
                // 1 = 19, since nothing after the last pixel taken is needed.
                auto src = randomBytes(srcCount * t.bytes, unsigned(dstCount * 10 + f));
                std::vector<uint8_t> dst(size_t(dstCount) * t.bytes + 16, 0xEE);
                ASSERT_EQ(CorXfmScaleRowSmooth(dst.data(), src.data(), dstCount, f, t.type), 0);
                expectGathered(
                    dst, src, t.bytes, dstCount, [&](size_t i) { return f > 0 ? i / size_t(f) : i * size_t(-f); });
            }
        }
    }
}

// Zooming out by 2 or 4 takes vector kernels for 8- and 16-bit pixels with
// a scalar tail.  Every width from 1 to 80 crosses the block edges of both;
// the source ends right before an inaccessible page, so a kernel that reads
// past the last pixel the row needs faults, and odd element offsets leave
// both rows unaligned.
TEST(ScaleRow, ZoomOutKernelsMatchTheScalarRule)
{
    const long page = sysconf(_SC_PAGESIZE);
    // The widest case reads 1024 * 4 + 1 = 4097 pixels of two bytes, 8194 bytes, which fits in
    // four pages of 4096.
    const size_t span = 4 * size_t(page);
    void* map = mmap(nullptr, span + size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* base = static_cast<uint8_t*>(map);
    // The page after the span loses all access, so touching its first byte stops the test at once.
    ASSERT_EQ(mprotect(base + span, size_t(page), PROT_NONE), 0);
    std::vector<int> widths;
    for (int w = 1; w <= 80; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {255, 257, 1023, 1025});
    for (const auto& t : kTypes) {
        if (t.bytes > 2)
            continue;
        for (int f : {-2, -4}) {
            for (int dstCount : widths) {
                // Shifts the destination by one pixel, so it starts off any wider alignment.
                for (size_t dstShift : {size_t(0), t.bytes}) {
                    SCOPED_TRACE(testing::Message()
                        << "type " << t.type << " factor " << f << " count " << dstCount << " dst shift " << dstShift);
                    const size_t srcBytes = (size_t(dstCount - 1) * size_t(-f) + 1) * t.bytes;
                    ASSERT_LE(srcBytes, span);
                    // Puts the last source byte directly before the closed page. The start
                    // therefore moves with the width, which varies the source alignment too.
                    uint8_t* src = base + span - srcBytes;
                    auto noise = randomBytes(srcBytes, unsigned(dstCount * 7 - f));
                    std::memcpy(src, noise.data(), srcBytes);
                    std::vector<uint8_t> dst(dstShift + size_t(dstCount) * t.bytes + 16, 0xEE);
                    ASSERT_EQ(CorXfmScaleRowSmooth(dst.data() + dstShift, src, dstCount, f, t.type), 0);
                    // The helper counts pixels from the start of its buffer, so the shifted part
                    // is cut off here and checked on its own below.
                    std::vector<uint8_t> got(dst.begin() + long(dstShift), dst.end());
                    expectGathered(got, noise, t.bytes, dstCount, [&](size_t i) { return i * size_t(-f); });
                    for (size_t k = 0; k < dstShift; ++k)
                        ASSERT_EQ(dst[k], 0xEE) << "before the row";
                }
            }
        }
    }
    munmap(map, span + size_t(page));
}

TEST(ScaleRow, BilevelRows)
{
    for (auto [dstCount, srcCount] : {std::pair {1, 1}, {9, 9}, {17, 7}, {7, 17}, {1000, 333}, {64, 1001}}) {
        SCOPED_TRACE(testing::Message() << srcCount << " -> " << dstCount);
        auto src = randomBytes(size_t(srcCount + 7) / 8, unsigned(dstCount));
        // One byte more than the row needs, to show a write past its end.
        std::vector<uint8_t> dst(size_t(dstCount + 7) / 8 + 1, 0xFF);
        ASSERT_EQ(CorXfmScaleRow(dst.data(), src.data(), dstCount, srcCount, IMC_BILEVEL), 0);
        for (int i = 0; i < dstCount; ++i)
            ASSERT_EQ(bitAt(dst, size_t(i)), bitAt(src, size_t(uint64_t(i) * uint64_t(srcCount) / uint64_t(dstCount))));
        // Bits after the last pixel must be cleared: a row of 17 pixels fills three bytes, and
        // bits 17 to 23 have to be 0 although the buffer started as all ones.
        for (int i = dstCount; i < (dstCount + 7) / 8 * 8; ++i)
            ASSERT_EQ(bitAt(dst, size_t(i)), 0u);
        EXPECT_EQ(dst.back(), 0xFF);
    }
    for (int f : {1, 2, 3, -2, -3, 8}) {
        // 45 pixels end inside the sixth byte. The furthest pixel read is 44 * 3 = 132, well
        // within the 512 bits of the source.
        const int dstCount = 45;
        auto src = randomBytes(64, unsigned(f + 50));
        std::vector<uint8_t> dst(7, 0xFF);
        ASSERT_EQ(CorXfmScaleRowSmooth(dst.data(), src.data(), dstCount, f, IMC_BILEVEL), 0);
        for (int i = 0; i < dstCount; ++i)
            ASSERT_EQ(bitAt(dst, size_t(i)), bitAt(src, f > 0 ? size_t(i / f) : size_t(i * -f))) << f << " " << i;
    }
}

TEST(ScaleRow, PerSizeEntriesMatchTheTypedOne)
{
    // Sized for 6 bytes per pixel; the 3-byte case uses the front half of each buffer, hence the
    // shorter comparison.
    auto src = randomBytes(6 * 300, 3);
    std::vector<uint8_t> a(6 * 700), b(6 * 700);
    CorXfmScaleRow24(a.data(), src.data(), 700, 300);
    CorXfmScaleRow(b.data(), src.data(), 700, 300, IMC_RGB);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), 3 * 700));
    CorXfmScaleRow48(reinterpret_cast<WORD*>(a.data()), reinterpret_cast<const WORD*>(src.data()), 700, 300);
    CorXfmScaleRow(b.data(), src.data(), 700, 300, IMC_RGB48);
    // Whole buffers can be compared here because 700 pixels of 6 bytes fill them.
    EXPECT_EQ(a, b);
}

TEST(ScaleRow, BadArguments)
{
    uint8_t d[8], s[8] = {};
    // The row scalers report each of these refusals as -1: empty counts, a null source, a factor
    // of 0 and types they do not take.
    EXPECT_EQ(CorXfmScaleRow(d, s, 0, 4, IMC_GRAY), -1);
    EXPECT_EQ(CorXfmScaleRow(d, s, 4, 0, IMC_GRAY), -1);
    EXPECT_EQ(CorXfmScaleRow(d, nullptr, 4, 4, IMC_GRAY), -1);
    EXPECT_EQ(CorXfmScaleRow(d, s, 4, 4, 7), -1);
    EXPECT_EQ(CorXfmScaleRowSmooth(d, s, 4, 0, IMC_GRAY), -1);
    EXPECT_EQ(CorXfmScaleRowSmooth(d, s, 4, 2, 12), -1);
}

} // namespace
