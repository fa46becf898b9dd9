// Resampling areas into new images.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corimg_unfilled.h"
#include "corxfm.h"

namespace {

// Builds small images, resamples an area of them with CorXfmResize and compares single pixels with
// values worked out by hand or by a formula. ResizeImage owns one handle and frees it at the end
// of its scope, so it must not be copied. A test writes its source with fill, calls resizeWhole,
// stores the returned handle in the id of a second ResizeImage and reads it with pixel. The sample
// type given to fill and pixel must fit the image type, since both cast the row pointer without a
// check.
struct ResizeImage {
    ResizeImage(int w, int h, int type)
        : id(CorImgCreate(w, h, type, 0))
    {
    }
    ~ResizeImage()
    {
        // A negative id is an error code, not an image.
        if (id >= 0)
            CorImgFree(id);
    }
    CORIMG id;
};

template<typename T, typename F> void fill(CORIMG img, int w, int h, int spp, F f)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    // Samples of a pixel lie side by side, and w counts pixels. With spp 3, sample 7 of a row is
    // channel 1 of pixel 2.
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<T*>(CorImgGetRowPtr(a, y));
        for (int x = 0; x < w * spp; ++x)
            row[x] = T(f(x / spp, y, x % spp));
    }
    CorImgCloseArea(a);
}

template<typename T> T pixel(CORIMG img, int x, int y, int spp = 1, int c = 0)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    // The value is copied out before the area that gave the row pointer is closed. On a bilevel
    // image with T = BYTE, x counts bytes of eight pixels.
    T v = static_cast<const T*>(CorImgGetRowPtr(a, y))[x * spp + c];
    CorImgCloseArea(a);
    return v;
}

// A null r takes the whole image; otherwise the edges of r are inclusive. The caller owns the
// returned image, and a refusal comes back as a negative value.
CORIMG resizeWhole(CORIMG img, int w, int h, int smooth, const RECT* r = nullptr)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, r);
    CORIMG out = CorXfmResize(a, w, h, smooth, nullptr);
    CorImgCloseArea(a);
    return out;
}

TEST(Resize, ExactSizeForEveryTypeAndBothModes)
{
    for (int type :
        {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48}) {
        for (int smooth : {0, 1}) {
            // From 13 x 11 these sizes shrink to a single pixel, shrink both ways, widen while
            // lowering, and enlarge both ways. The source is not filled, as just size and type are
            // compared.
            for (auto [w, h] : {std::pair {1, 1}, {3, 7}, {40, 9}, {17, 33}}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " smooth " << smooth << " " << w << "x" << h);
                ResizeImage src(13, 11, type);
                ResizeImage out {0, 0, 0};
                out.id = resizeWhole(src.id, w, h, smooth);
                ASSERT_GE(out.id, 0);
                WORD size[2];
                CorImgControl(out.id, COR_CTL_SIZE, 0, 0, size);
                EXPECT_EQ(size[0], w);
                EXPECT_EQ(size[1], h);
                LONG t = -1;
                CorImgControl(out.id, COR_CTL_TYPE, 0, 0, &t);
                EXPECT_EQ(t, type);
            }
        }
    }
}

TEST(Resize, NearestTakesSourcePixels)
{
    ResizeImage src(10, 6, IMC_GRAY16);
    fill<WORD>(src.id, 10, 6, 1, [](int x, int y, int) { return x * 100 + y; });
    ResizeImage out {0, 0, 0};
    out.id = resizeWhole(src.id, 25, 4, 0);
    // Output x takes source column x * 10 / 25, rounded down, and output y takes row y * 6 / 4.
    // Output (7, 3) reads column 2 and row 4, which holds 204.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(pixel<WORD>(out.id, x, y), (x * 10 / 25) * 100 + y * 6 / 4);
}

TEST(Resize, SmoothReductionIsTheMeanAndEnlargementIsLinear)
{
    ResizeImage src(8, 4, IMC_GRAY);
    // On this checkerboard a 2 x 2 block holds two samples of 200 and two of 0, so its mean is 400
    // / 4 = 100.
    fill<BYTE>(src.id, 8, 4, 1, [](int x, int y, int) { return (x + y) % 2 ? 200 : 0; });
    ResizeImage half {0, 0, 0};
    half.id = resizeWhole(src.id, 4, 2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel<BYTE>(half.id, x, y), 100);

    ResizeImage ramp(2, 1, IMC_RGB);
    fill<BYTE>(ramp.id, 2, 1, 3, [](int x, int, int c) { return x * 100 + c; });
    ResizeImage wide {0, 0, 0};
    wide.id = resizeWhole(ramp.id, 8, 1, 1);
    // Centres of the 2 source pixels sit at output 1.5 and 5.5.
    EXPECT_EQ(pixel<BYTE>(wide.id, 0, 0, 3, 1), 1);
    // Outputs outside the two centres take the nearer source pixel unchanged instead of running
    // past it: 0 + 1 at the left end, 100 + 1 at the right.
    EXPECT_EQ(pixel<BYTE>(wide.id, 7, 0, 3, 1), 101);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(pixel<BYTE>(wide.id, x, 0, 3, 0), pixel<BYTE>(wide.id, x - 1, 0, 3, 0));
    // Output 3 lies three eighths of the way from the first centre to the second.
    EXPECT_NEAR(pixel<BYTE>(wide.id, 3, 0, 3, 0), 37.5, 1.0);
}

// Halving 8-bit grey: each sample is the mean of its 2 x 2 block rounded
// half up, (a + b + c + d + 2) / 4, in the wide kernel and in the rest of a
// row past its last whole step; widths around the kernel's 32 samples, and
// a sub-rectangle starting at an odd column.
TEST(Resize, HalvingEightBitGreyIsTheRoundedMeanOfEachBlock)
{
    // Scrambled samples, so that block sums take every remainder modulo 4.
    auto sample = [](int x, int y, int) { return int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 24); };
    // The new image is made unfilled: stale bytes would show.
    CorImgSetUnfilledPattern(0x5A);
    // In steps of 32, a width of 31 is all remainder, 64 is all whole steps, and 103 = 3 * 32 + 7
    // has both.
    for (int outW : {1, 31, 32, 33, 64, 103}) {
        SCOPED_TRACE(outW);
        // The extra column leaves room for the rectangle that starts at column 1: its right edge,
        // 2 * outW, is the last column of the source.
        const int w = 2 * outW + 1, h = 6;
        ResizeImage src(w, h, IMC_GRAY);
        fill<BYTE>(src.id, w, h, 1, sample);
        for (int left : {0, 1}) {
            const RECT r {left, 0, left + 2 * outW - 1, h - 1};
            ResizeImage half {0, 0, 0};
            half.id = resizeWhole(src.id, outW, h / 2, 1, &r);
            ASSERT_GE(half.id, 0);
            // Wrong pixels are counted, so a bad kernel gives one failure per rectangle and not
            // one per pixel.
            int wrong = 0;
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < outW; ++x) {
                    const int sx = left + 2 * x, sy = 2 * y;
                    const int sum
                        = sample(sx, sy, 0) + sample(sx + 1, sy, 0) + sample(sx, sy + 1, 0) + sample(sx + 1, sy + 1, 0);
                    // A sum of 6 has mean 1.5 and gives 8 / 4 = 2; a sum of 5 gives 7 / 4 = 1.
                    wrong += pixel<BYTE>(half.id, x, y) != (sum + 2) / 4;
                }
            EXPECT_EQ(wrong, 0) << "left " << left;
        }
    }
    // The pattern is not tied to an image, so it is set back before other tests create theirs.
    CorImgSetUnfilledPattern(-1);
}

TEST(Resize, FloatKeepsValuesAndRange)
{
    ResizeImage src(4, 1, IMC_FLOAT);
    fill<float>(src.id, 4, 1, 1, [](int x, int, int) { return -1.5f + x; });
    // Wider than the samples, which run from -1.5 to 1.5, so a range recomputed from the pixels
    // would not match. The two outputs are the means of -1.5 and -0.5, and of 0.5 and 1.5.
    double range[2] = {-2.0, 3.0};
    CorImgControl(src.id, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    ResizeImage out {0, 0, 0};
    out.id = resizeWhole(src.id, 2, 1, 1);
    EXPECT_FLOAT_EQ(pixel<float>(out.id, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(pixel<float>(out.id, 1, 0), 1.0f);
    double got[2] = {};
    CorImgControl(out.id, COR_CTL_INTENSITY_RANGE, 0, 0, got);
    EXPECT_EQ(got[0], -2.0);
    EXPECT_EQ(got[1], 3.0);
}

TEST(Resize, SubRectangleAndBilevelOffset)
{
    ResizeImage src(20, 3, IMC_BILEVEL);
    CORAREA a = CorImgOpenArea(src.id, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 3; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y));
        row[0] = 0x0F; // pixels 4..7 on
        row[1] = 0xF0; // pixels 8..11 on
        row[2] = 0x00;
    }
    CorImgCloseArea(a);
    RECT r {5, 0, 12, 2}; // pixels 5..12: on for 5..11, off for 12
    ResizeImage out {0, 0, 0};
    out.id = resizeWhole(src.id, 8, 3, 0, &r);
    ASSERT_GE(out.id, 0);
    // The area is as wide as the output, so pixels map one to one. The leftmost pixel is the top
    // bit: seven set bits for 5..11, then a clear one for 12, make 0xFE.
    EXPECT_EQ(pixel<BYTE>(out.id, 0, 1), 0xFE);
}

TEST(Resize, BadArguments)
{
    ResizeImage src(4, 4, IMC_GRAY);
    EXPECT_LT(CorXfmResize(nullptr, 2, 2, 0, nullptr), 0);
    // Zero and negative sizes are tried once in each mode.
    EXPECT_LT(resizeWhole(src.id, 0, 2, 0), 0);
    EXPECT_LT(resizeWhole(src.id, 2, -1, 1), 0);
}

} // namespace
