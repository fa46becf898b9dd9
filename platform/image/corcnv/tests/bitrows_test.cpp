// Bilevel rows: unpacking, packing at bit offsets, copying and converters.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "corcnv.h"

namespace {

// Widths sit on and either side of byte boundaries: 1000 fills 125 bytes exactly, and 1001 leaves
// one bit in a 126th.
const int kWidths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 64, 1000, 1001};

// Pixels run from the most significant bit down, so pixel 10 is row[1] shifted right by 5.
unsigned bitAt(const std::vector<uint8_t>& row, size_t i)
{
    return (row[i / 8] >> (7 - i % 8)) & 1u;
}

// The seed alone fixes the bytes, so a failing width or offset fails again with the same data.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

TEST(BitRows, UnpackAndThresholdRoundTrip)
{
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        auto bits = randomBytes(size_t(w + 7) / 8, unsigned(w));
        // The guard value is neither 0 nor 255, so an unpacked pixel written past the count would
        // show.
        std::vector<uint8_t> gray(size_t(w) + 8, 0x5A);
        CorCnvRowBitsToGray(gray.data(), bits.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray[size_t(i)], bitAt(bits, size_t(i)) ? 255 : 0);
        EXPECT_EQ(gray[size_t(w)], 0x5A);

        std::vector<uint8_t> back(size_t(w + 7) / 8 + 1, 0xFF);
        // gray holds only 0 and 255 by now, so this step proves bit order and padding, not the
        // exact threshold.
        CorCnvRowGrayToBits(back.data(), gray.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(bitAt(back, size_t(i)), bitAt(bits, size_t(i)));
        // The rest of the last byte is cleared, the byte after it untouched.
        for (int i = w; i < (w + 7) / 8 * 8; ++i)
            ASSERT_EQ(bitAt(back, size_t(i)), 0u);
        EXPECT_EQ(back.back(), 0xFF);
    }
}

TEST(BitRows, ThresholdIs128)
{
    const uint8_t gray[] = {127, 128, 0, 255, 129, 1, 200, 100, 128};
    // Left unset, so the seven zero bits after the ninth pixel must come from the call itself.
    uint8_t bits[2];
    CorCnvRowGrayToBits(bits, gray, 9);
    EXPECT_EQ(bits[0], 0x5A); // 0101 1010
    EXPECT_EQ(bits[1], 0x80);
}

TEST(BitRows, PackAtEveryOffsetKeepsNeighbouringBits)
{
    for (int w : kWidths) {
        for (int off = 0; off < 8; ++off) {
            SCOPED_TRACE(testing::Message() << w << " at " << off);
            auto gray = randomBytes(size_t(w), unsigned(w * 8 + off));
            // One byte more than the packed bits reach: width 3 at offset 6 covers bits 6 to 8,
            // two bytes, and the row gets three.
            auto before = randomBytes(size_t(w + off + 7) / 8 + 1, 77);
            auto row = before;
            CorCnvRowPackBits(row.data(), gray.data(), w, 100, off);
            for (size_t i = 0; i < row.size() * 8; ++i) {
                bool inside = i >= size_t(off) && i < size_t(off + w);
                // The threshold is inclusive: a grey of 100 sets its bit, 99 clears it.
                unsigned want = inside ? unsigned(gray[i - size_t(off)] >= 100) : bitAt(before, i);
                ASSERT_EQ(bitAt(row, i), want) << i;
            }
        }
    }
}

TEST(BitRows, CopyBetweenOffsetsKeepsNeighbouringBits)
{
    for (int w : {1, 3, 7, 8, 9, 17, 64, 1001}) {
        for (int s = 0; s < 8; ++s) {
            for (int d = 0; d < 8; d += 3) {
                SCOPED_TRACE(testing::Message() << w << " from " << s << " to " << d);
                // No spare byte here: the source ends with the byte that holds its last needed
                // bit.
                auto src = randomBytes(size_t(w + s + 7) / 8, unsigned(w + s));
                auto before = randomBytes(size_t(w + d + 7) / 8 + 1, unsigned(w + d + 100));
                auto dst = before;
                CorCnvRowCopyBits(dst.data(), src.data(), w, s, d);
                for (size_t i = 0; i < dst.size() * 8; ++i) {
                    bool inside = i >= size_t(d) && i < size_t(d + w);
                    // Target bit i comes from source bit i - d + s; with s = 5 and d = 3, target
                    // bit 3 takes source bit 5.
                    unsigned want = inside ? bitAt(src, i - size_t(d) + size_t(s)) : bitAt(before, i);
                    ASSERT_EQ(bitAt(dst, i), want) << i;
                }
            }
        }
    }
}

TEST(BitRows, ShiftInPlace)
{
    for (int shift = 0; shift < 8; ++shift) {
        auto row = randomBytes(40, unsigned(shift));
        auto orig = row;
        // The width shrinks with the shift so that the last bit read is bit 319, the end of the 40
        // bytes. The final bits of the row, as many as the shift, are not checked.
        const int w = 40 * 8 - shift;
        CorCnvRowShiftBits(row.data(), row.data(), w, shift);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(bitAt(row, size_t(i)), bitAt(orig, size_t(i + shift))) << shift;
    }
}

TEST(BitRows, ThresholdConverterUsesItsParameter)
{
    CORCNVTABLE t = CorCnvBilevelOpen(0, 200, 1, 16);
    ASSERT_NE(t, nullptr);
    const uint8_t gray[9] = {199, 200, 255, 0, 128, 201, 10, 250, 220};
    uint8_t bits[2];
    ASSERT_EQ(CorCnvBilevelRow(t, bits, gray, 9), 0);
    EXPECT_EQ(bits[0], 0x65); // 0110 0101
    EXPECT_EQ(bits[1], 0x80);
    // The opened width is an upper limit: 9 pixels pass on a table opened for 16, 17 are refused.
    EXPECT_EQ(CorCnvBilevelRow(t, bits, gray, 17), -1); // wider than opened
    CorCnvFreeTable(t);

    // Parameter 0 means 128.
    t = CorCnvBilevelOpen(0, 0, 1, 9);
    ASSERT_EQ(CorCnvBilevelRow(t, bits, gray, 9), 0);
    EXPECT_EQ(bits[0], 0xED); // 1110 1101
    CorCnvFreeTable(t);
}

TEST(BitRows, DitheringKeepsTheMeanGrey)
{
    for (int method : {1, 2}) {
        for (int level : {0, 64, 128, 192, 255}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " level " << level);
            const int w = 64, h = 64;
            CORCNVTABLE t = CorCnvBilevelOpen(method, 0, 1, w);
            ASSERT_NE(t, nullptr);
            std::vector<uint8_t> gray(w, uint8_t(level));
            // Dividing without rounding up is enough only while w is a multiple of 8.
            std::vector<uint8_t> bits(w / 8);
            long on = 0;
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(CorCnvBilevelRow(t, bits.data(), gray.data(), w), 0);
                for (int x = 0; x < w; ++x)
                    on += bitAt(bits, size_t(x));
            }
            double mean = 255.0 * double(on) / (w * h);
            // Twelve levels allow about 192 of the 4096 pixels to be off; level 128 expects about
            // 2056 set.
            EXPECT_NEAR(mean, level, 12.0);
            CorCnvFreeTable(t);
        }
    }
}

TEST(BitRows, BadConverterArguments)
{
    EXPECT_EQ(CorCnvBilevelOpen(3, 0, 1, 10), nullptr);
    EXPECT_EQ(CorCnvBilevelOpen(0, 0, 3, 10), nullptr);
    EXPECT_EQ(CorCnvBilevelOpen(0, 0, 1, 0), nullptr);
    uint8_t b[2];
    const uint8_t g[2] = {};
    EXPECT_EQ(CorCnvBilevelRow(nullptr, b, g, 2), -1);
    // A reduction table is not a bilevel converter.
    CORCNVTABLE r = CorCnvCreate332Table();
    EXPECT_EQ(CorCnvBilevelRow(r, b, g, 2), -1);
    // The refused call leaves the table with the caller, who still has to free it.
    CorCnvFreeTable(r);
}

} // namespace
