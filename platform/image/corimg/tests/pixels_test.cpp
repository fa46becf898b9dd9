// Pixels and areas of every type and degenerate size, checked against an
// independent byte model of the frame.
#include "corimg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Pairs a type with the storage size the byte model works from, so expected row lengths come from
// this table and not from the library under test.
struct TypeCase {
    int type;
    int bitsPerPixel; // storage bits, 12-bit samples in 16-bit words
};

const TypeCase kPixelTypes[] = {{IMC_BILEVEL, 1}, {IMC_GRAY, 8}, {IMC_PALETTE, 8}, {IMC_RGB, 24}, {IMC_GRAY12, 16},
    {IMC_FLOAT, 32}, {IMC_GRAY16, 16}, {IMC_RGB36, 48}, {IMC_RGB48, 48}};
// Width, height. No width is a multiple of 8, so every bilevel row ends in a partly used byte.
const int kSizes[][2] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}, {7, 5}, {33, 17}};

// Rounds a row up to whole bytes: 33 bilevel pixels give (33 + 7) / 8 = 5 bytes, 7 RGB pixels give
// 21.
size_t modelLine(int width, int bits)
{
    return (static_cast<size_t>(width) * bits + 7) / 8;
}

// Multiplying i by an odd number keeps the bytes of a row distinct for 256 positions, more than
// the longest row here (33 * 48 / 8 = 198), so a read shifted by some bytes can't match by chance.
// The cast wraps: y = 16, i = 5 gives 534, stored as 22.
BYTE pattern(int y, size_t i)
{
    return static_cast<BYTE>(31 * y + 7 * i + 3);
}

// The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, shifted right by 5.
bool modelBit(const std::vector<BYTE>& row, int x)
{
    return (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

// The expected native row of the rectangle [left, left + w) of a model row.
std::vector<BYTE> modelSlice(const std::vector<BYTE>& row, int left, int w, int bits)
{
    // Zero filled, so the bits after the last pixel of a bilevel slice stay 0 and whole vectors
    // can be compared.
    std::vector<BYTE> out(modelLine(w, bits), 0);
    if (bits == 1) {
        for (int x = 0; x < w; ++x)
            if (modelBit(row, left + x))
                out[static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    } else {
        // Exact, since every other type takes whole bytes a pixel: left = 2 in RGB starts at byte
        // 6.
        std::memcpy(out.data(), row.data() + static_cast<size_t>(left) * bits / 8, out.size());
    }
    return out;
}

class CorImgPixels : public ::testing::TestWithParam<TypeCase> { };

} // namespace

TEST_P(CorImgPixels, RowsRoundTripThroughWholeAndSubAreas)
{
    const TypeCase tc = GetParam();
    for (const auto& size : kSizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << "type " << tc.type << " " << w << "x" << h);
        const size_t line = modelLine(w, tc.bitsPerPixel);
        ASSERT_EQ(CorImgLineBytes(w, tc.type), static_cast<LONG>(line));

        const CORIMG img = CorImgCreate(w, h, tc.type, 0);
        ASSERT_GE(img, 0);
        LONG rowBytes = 0;
        ASSERT_EQ(CorImgControl(img, COR_CTL_ROW_BYTES, 0, 0, &rowBytes), 0);
        EXPECT_EQ(rowBytes, static_cast<LONG>(line));

        // Write every row through a whole-image area.
        std::vector<std::vector<BYTE>> model(static_cast<size_t>(h), std::vector<BYTE>(line));
        CORAREA all = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(all, nullptr);
        for (int y = 0; y < h; ++y) {
            for (size_t i = 0; i < line; ++i)
                model[static_cast<size_t>(y)][i] = pattern(y, i);
            // For w = 33 the mask is the low byte of 0xff00 >> 1, 0x80, which keeps the one pixel
            // in use. The w % 8 test matters: a shift by 0 would give mask 0 and wipe a full byte.
            if (tc.bitsPerPixel == 1 && w % 8) // bits past the width are not pixels
                model[static_cast<size_t>(y)][line - 1] &= static_cast<BYTE>(0xff00 >> (w % 8));
            // The last argument 0 passes the row in the type's own layout; 1, used further down,
            // asks for 8 bits a channel.
            ASSERT_EQ(CorImgWriteRow(all, y, model[static_cast<size_t>(y)].data(), 0), 0);
        }
        // Rows of a whole-image area follow one another without gaps.
        const auto* base = static_cast<const BYTE*>(CorImgGetDataPtr(all));
        ASSERT_NE(base, nullptr);
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(all, y));
            // Asserted before the memcmp, so a null or misplaced row ends the test instead of
            // being read.
            ASSERT_EQ(row, base + static_cast<size_t>(y) * line);
            EXPECT_EQ(0, std::memcmp(row, model[static_cast<size_t>(y)].data(), line)) << "row " << y;
        }
        EXPECT_NE(CorImgGetRowPtr(all, h - 1), nullptr);
        EXPECT_EQ(CorImgGetRowPtr(all, h), nullptr);
        EXPECT_EQ(CorImgGetRowPtr(all, -1), nullptr);
        std::vector<BYTE> buffer(line + 8);
        EXPECT_EQ(CorImgReadRow(all, h, buffer.data(), 0), COR_ERR_BAD_LINE);
        EXPECT_EQ(CorImgWriteRow(all, h, buffer.data(), 0), COR_ERR_BAD_LINE);
        // Closed before the sub-areas open, so what they read has to come from the image itself.
        ASSERT_EQ(CorImgCloseArea(all), 0);

        // Every sub-rectangle with odd offsets reads the model's pixels.
        for (int left = 0; left < w; left += (w > 8 ? 5 : 1))
            for (int top = 0; top < h; top += (h > 8 ? 7 : 1)) {
                // Edges are inclusive, and right never falls below left: w = 7 gives right = 4 for
                // left = 0 (five pixels) and right = 6 for left = 6 (one pixel).
                const int right = w - 1 - (w - left) / 3;
                const int bottom = h - 1;
                RECT r {left, top, right, bottom};
                CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, &r);
                ASSERT_NE(a, nullptr);
                RECT got {};
                ASSERT_EQ(CorImgAreaInfo(a, COR_CTL_AREA_RECT, 0, 0, &got), 0);
                EXPECT_EQ(got.left, left);
                EXPECT_EQ(got.bottom, bottom);
                const int aw = right - left + 1;
                for (int y = 0; y <= bottom - top; ++y) {
                    std::vector<BYTE> out(modelLine(aw, tc.bitsPerPixel));
                    ASSERT_EQ(CorImgReadRow(a, y, out.data(), 0), 0);
                    // Row numbers count from the area's top, hence top + y in the model. For
                    // bilevel areas the comparison also requires zero padding bits in the row
                    // read.
                    EXPECT_EQ(out, modelSlice(model[static_cast<size_t>(top + y)], left, aw, tc.bitsPerPixel))
                        << "rect " << left << "," << top << " row " << y;
                }
                EXPECT_EQ(CorImgGetRowPtr(a, bottom - top + 1), nullptr);
                CorImgCloseArea(a);
            }
        EXPECT_EQ(CorImgFree(img), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, CorImgPixels, ::testing::ValuesIn(kPixelTypes));

TEST(CorImgAreas, BilevelWriteAtOddOffsetKeepsNeighbours)
{
    const CORIMG img = CorImgCreate(21, 2, IMC_BILEVEL, 0);
    CORAREA all = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    // 21 pixels take two full bytes and the top five bits of a third, 0xf8.
    const BYTE ones[3] = {0xff, 0xff, 0xf8};
    ASSERT_EQ(CorImgWriteRow(all, 0, ones, 0), 0);
    RECT r {3, 0, 12, 0};
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, &r);
    LONG bit = -1;
    EXPECT_EQ(CorImgAreaInfo(a, COR_AREA_BIT_OFFSET, 0, 0, &bit), 0);
    EXPECT_EQ(bit, 3);
    // Ten pixels packed from the first bit, although they land at bit 3 of the image row; the six
    // spare bits of the second byte must not reach pixels 13 and up.
    const BYTE zeros[2] = {0, 0};
    ASSERT_EQ(CorImgWriteRow(a, 0, zeros, 0), 0);
    const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(all, 0));
    // Pixels 3..12 cleared, 0..2 and 13..20 kept.
    EXPECT_EQ(row[0], 0xe0);
    // Byte 1 holds pixels 8..15; 8..12 are cleared, which leaves the low three bits.
    EXPECT_EQ(row[1], 0x07);
    EXPECT_EQ(row[2], 0xf8);
    // 8 bits a channel: 0 or 255 a pixel.
    BYTE wide[21] = {};
    ASSERT_EQ(CorImgReadRow(all, 0, wide, 1), 0);
    EXPECT_EQ(wide[2], 255);
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(wide[13], 255);
    CorImgCloseArea(a);
    CorImgCloseArea(all);
    CorImgFree(img);
}

TEST(CorImgAreas, RectanglesClipAndRefuse)
{
    const CORIMG img = CorImgCreate(10, 6, IMC_GRAY, 0);
    RECT partly {-3, 4, 20, 30};
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, &partly);
    ASSERT_NE(a, nullptr);
    RECT got {};
    CorImgAreaInfo(a, COR_CTL_AREA_RECT, 0, 0, &got);
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.top, 4);
    EXPECT_EQ(got.right, 9);
    EXPECT_EQ(got.bottom, 5);
    // Two WORDs, width then height: 9 - 0 + 1 = 10 and 5 - 4 + 1 = 2.
    WORD size[2] = {};
    CorImgAreaInfo(a, COR_CTL_AREA_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 10);
    EXPECT_EQ(size[1], 2);
    // A read area refuses writes.
    BYTE row[10] = {};
    EXPECT_LT(CorImgWriteRow(a, 0, row, 0), 0);
    EXPECT_EQ(CorImgAreaImage(a), img);
    CorImgCloseArea(a);
    RECT outside {10, 0, 12, 3};
    EXPECT_EQ(CorImgOpenArea(img, COR_ACCESS_READ, &outside), nullptr);
    // With inclusive edges, right = 5 would still be one pixel wide; 4 is the first empty case.
    RECT inverted {5, 3, 4, 3};
    EXPECT_EQ(CorImgOpenArea(img, COR_ACCESS_READ, &inverted), nullptr);
    EXPECT_EQ(CorImgOpenArea(img, 3, nullptr), nullptr);
    EXPECT_EQ(CorImgOpenFrameArea(img, COR_ACCESS_READ, nullptr, 1), nullptr);
    // Freeing the image releases its areas.
    CORAREA open = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    ASSERT_NE(open, nullptr);
    CorImgFree(img);
    // The stale handle is refused, not followed: a null row, and an error on closing.
    EXPECT_EQ(CorImgGetRowPtr(open, 0), nullptr);
    EXPECT_LT(CorImgCloseArea(open), 0);
}

TEST(CorImgAreas, EightBitRowsOfDeepTypes)
{
    const CORIMG img = CorImgCreate(2, 1, IMC_GRAY16, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    const WORD v[2] = {0xffff, 0x1234};
    ASSERT_EQ(CorImgWriteRow(a, 0, v, 0), 0);
    BYTE out[2] = {};
    ASSERT_EQ(CorImgReadRow(a, 0, out, 1), 0);
    EXPECT_EQ(out[0], 0xff);
    // 16-bit samples keep their high byte: 0x1234 becomes 0x12.
    EXPECT_EQ(out[1], 0x12);
    CorImgCloseArea(a);
    CorImgFree(img);

    const CORIMG f = CorImgCreate(3, 1, IMC_FLOAT, 0);
    // The 8-bit read maps this range to 0..255: 0.0 is the midpoint, 127.5, expected as 128, and
    // 5.0 is clamped to 255.
    const double range[2] = {-1.0, 1.0};
    ASSERT_EQ(CorImgControl(f, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range)), 0);
    a = CorImgOpenArea(f, COR_ACCESS_READWRITE, nullptr);
    const float fv[3] = {-1.0f, 0.0f, 5.0f};
    ASSERT_EQ(CorImgWriteRow(a, 0, fv, 0), 0);
    BYTE fo[3] = {};
    ASSERT_EQ(CorImgReadRow(a, 0, fo, 1), 0);
    EXPECT_EQ(fo[0], 0);
    EXPECT_EQ(fo[1], 128);
    EXPECT_EQ(fo[2], 255);
    CorImgCloseArea(a);
    CorImgFree(f);
}

TEST(CorImgSizes, OverflowingAndOverLimitSizesAreRefusedWithoutAllocating)
{
    EXPECT_EQ(CorImgCreate(70000, 70000, IMC_RGB48, 0), COR_ERR_NO_MEMORY);
    // About 2.8e19 bytes, more than 64 bits hold, so a wrapped product must not pass as a small
    // size.
    EXPECT_EQ(CorImgCreate(INT_MAX, INT_MAX, IMC_RGB48, 0), COR_ERR_NO_MEMORY);
    // One frame's size fits 64 bits here; the frame count is what overflows it.
    EXPECT_EQ(CorImgCreateEx(INT_MAX, 2, INT_MAX, IMC_FLOAT, 0), COR_ERR_NO_MEMORY);
    EXPECT_EQ(CorImgLineBytes(INT_MAX, IMC_RGB48), -1); // does not fit the 32-bit answer
    // 268435456. Adding 7 to INT_MAX in int would overflow before the division.
    EXPECT_EQ(CorImgLineBytes(INT_MAX, IMC_BILEVEL), (INT_MAX / 8) + 1);
    EXPECT_EQ(CorImgLineBytes(0, IMC_GRAY), 0);
    // An unknown type answers 0, unlike the -1 for a length that does not fit.
    EXPECT_EQ(CorImgLineBytes(5, 7), 0);
    EXPECT_EQ(CorImgCreate(-1, 5, IMC_GRAY, 0), COR_ERR_BAD_SIZE);
    EXPECT_EQ(CorImgCreate(5, 5, 12, 0), COR_ERR_BAD_TYPE);

    CorImgSetMemoryLimit(1000);
    EXPECT_EQ(CorImgGetMemoryLimit(), 1000u);
    EXPECT_EQ(CorImgCreateEx(10, 10, 4, IMC_RGB, 0), COR_ERR_NO_MEMORY); // 1200 bytes
    const CORIMG small = CorImgCreateEx(10, 10, 3, IMC_RGB, 0);          // 900 fit
    ASSERT_GE(small, 0);
    // The limit applies to the whole image: 900 bytes held plus 300 for the new frame is 1200.
    EXPECT_EQ(CorImgInsertFrames(small, -1, 1, 0), COR_ERR_NO_MEMORY);
    CorImgSetMemoryLimit(0);
    EXPECT_GT(CorImgGetMemoryLimit(), 1000u);
    EXPECT_EQ(CorImgInsertFrames(small, -1, 1, 0), 0);
    CorImgFree(small);
}

TEST(CorImgSizes, LimitFromEnvironment)
{
    setenv("VISTREL_IMAGE_LIMIT_MB", "3", 1);
    // Setting 0 takes the limit from the environment, so it has to follow setenv.
    CorImgSetMemoryLimit(0);
    EXPECT_EQ(CorImgGetMemoryLimit(), 3u << 20);
    // 1024 * 1025 * 3 = 3148800 bytes, one row more than the 3145728 allowed.
    EXPECT_EQ(CorImgCreate(1024, 1025, IMC_RGB, 0), COR_ERR_NO_MEMORY);
    const CORIMG ok = CorImgCreate(1024, 1024, IMC_GRAY16, 0);
    EXPECT_GE(ok, 0);
    CorImgFree(ok);
    unsetenv("VISTREL_IMAGE_LIMIT_MB");
    // After unsetenv, or the 3 MB limit would be taken again and stay for later tests in the
    // process.
    CorImgSetMemoryLimit(0);
}
