// Equalisation, display tables written into pixels, despeckle and copies.
#include "corenh.h"
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// v holds the samples row by row, interleaved for RGB, and needs at least w * h entries, or three
// times that for RGB. Types other than the two 8-bit ones are written as 16-bit words, so this
// does not suit float images. The caller frees the image.
CORIMG gray(int w, int h, int type, const std::vector<int>& v)
{
    const CORIMG img = CorImgCreate(w, h, type, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < h; ++y) {
        void* r = CorImgGetRowPtr(a, y);
        const int n = (type == IMC_RGB ? 3 : 1) * w;
        for (int x = 0; x < n; ++x) {
            if (type == IMC_GRAY || type == IMC_RGB)
                static_cast<uint8_t*>(r)[x] = uint8_t(v[size_t(y * n + x)]);
            else
                static_cast<uint16_t*>(r)[x] = uint16_t(v[size_t(y * n + x)]);
        }
    }
    CorImgCloseArea(a);
    return img;
}

// Returns the samples in the order gray() takes them. It opens a read area of its own, so a test
// can call it while its read-write area is still open.
std::vector<int> read(CORIMG img)
{
    LONG type = 0;
    WORD size[2] = {};
    CorImgControl(img, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(img, COR_CTL_SIZE, 0, 0, size);
    std::vector<int> out;
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const int n = (type == IMC_RGB ? 3 : 1) * size[0];
    for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < n; ++x)
            out.push_back(type == IMC_GRAY || type == IMC_RGB ? static_cast<const uint8_t*>(CorImgGetRowPtr(a, y))[x]
                                                              : static_cast<const uint16_t*>(CorImgGetRowPtr(a, y))[x]);
    CorImgCloseArea(a);
    return out;
}

} // namespace

// The input ascends and every mode's mapping keeps order, so sorted output is expected throughout.
// The index 45 checked below is a pixel of value 104, the fifth of the ten steps.
TEST(CorEnhEqualize, ModesSpreadANarrowRange)
{
    // 100 pixels of the values 100..109 (ten each).
    std::vector<int> v(100);
    for (int i = 0; i < 100; ++i)
        v[size_t(i)] = 100 + i / 10;
    for (int mode = EQ_BESTFIT; mode <= EQ_EXPONENTIAL; ++mode) {
        SCOPED_TRACE(mode);
        const CORIMG img = gray(10, 10, IMC_GRAY, v);
        CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(CorEnhEqualize(a, mode), 0);
        CorImgCloseArea(a);
        const auto out = read(img);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
        // The bell gives the narrowest spread: the outer steps have their middles at shares 0.05
        // and 0.95, which land near 58 and 197.
        EXPECT_GT(out.back() - out.front(), 120); // bell: the middle 90 % of a Gaussian
        if (mode == EQ_BESTFIT) {
            EXPECT_EQ(out.front(), 0);
            EXPECT_EQ(out.back(), 255);
        } else if (mode == EQ_LINEAR) {
            // The middle of the fifth step is share 0.45, so 114.75, stored as 115.
            EXPECT_NEAR(out[45], 0.45 * 255, 1); // ten equal bins: centres of tenths
        } else if (mode == EQ_LOGARITHMIC) {
            // Share 0.45 lands near 52 in the logarithmic mode and near 192 in the exponential
            // one, on either side of the flat result of 115.
            EXPECT_LT(out[45], 0.45 * 255);
        } else if (mode == EQ_EXPONENTIAL) {
            EXPECT_GT(out[45], 0.45 * 255);
        }
        CorImgFree(img);
    }
    const CORIMG img = gray(4, 4, IMC_GRAY, std::vector<int>(16, 3));
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    // 5 is the first value past EQ_EXPONENTIAL.
    EXPECT_EQ(CorEnhEqualize(a, 5), COR_ERR_BAD_PARAMETER);
    CorImgCloseArea(a);
    CORAREA r = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    // The mode is valid here, so the error can only come from the area being opened for reading.
    EXPECT_EQ(CorEnhEqualize(r, 1), COR_ERR_BAD_OPERATION);
    CorImgCloseArea(r);
    CorImgFree(img);
}

TEST(CorEnhEqualize, DeepAndFloatSamplesStretchToTheirRange)
{
    // 100 pixels in ten narrow steps: the best fit spreads them over the
    // whole range of 16-bit samples and over the float image's intensity
    // range, in order.
    std::vector<int> v(100);
    for (int i = 0; i < 100; ++i)
        v[size_t(i)] = 1000 + i / 10;
    const CORIMG deep = gray(10, 10, IMC_GRAY16, v);
    CORAREA a = CorImgOpenArea(deep, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(CorEnhEqualize(a, EQ_BESTFIT), 0);
    CorImgCloseArea(a);
    const auto out = read(deep);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 65535);
    // Value 1004 is 4/9 of the way from 1000 to 1009, about 29127.
    EXPECT_NEAR(out[45], 65535.0 * 4 / 9, 300);
    CorImgFree(deep);

    const CORIMG f = CorImgCreate(10, 10, IMC_FLOAT, 0);
    double range[2] = {0, 0};
    CorImgControl(f, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    // With an empty range the equaliser would use a length of 1 instead, and the end values
    // checked below would not apply.
    ASSERT_LT(range[0], range[1]);
    CORAREA fa = CorImgOpenArea(f, COR_ACCESS_READWRITE, nullptr);
    // Each row has one value, from 40 % to 49 % of the range, so the ten steps hold ten pixels
    // each as in the 16-bit case.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            static_cast<float*>(CorImgGetRowPtr(fa, y))[x] = float(range[0] + (range[1] - range[0]) * (0.4 + 0.01 * y));
    ASSERT_EQ(CorEnhEqualize(fa, EQ_BESTFIT), 0);
    std::vector<float> fout;
    // Read through the open area, since read() handles integer samples only.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            fout.push_back(static_cast<const float*>(CorImgGetRowPtr(fa, y))[x]);
    CorImgCloseArea(fa);
    EXPECT_TRUE(std::is_sorted(fout.begin(), fout.end()));
    // The first and last step set the ends of the stretch, so they map to shares 0 and 1 and thus
    // to the exact limits of the range.
    EXPECT_FLOAT_EQ(fout.front(), float(range[0]));
    EXPECT_FLOAT_EQ(fout.back(), float(range[1]));
    CorImgFree(f);
}

// Inversion shows a double mapping at once: applied twice it would give back 0, 10, 100, 255. Both
// orders of calls must end with the pixels inverted once.
TEST(CorEnhLut, ApplyThenResetAndResetAloneMapOnce)
{
    // A display table that inverts the 8-bit image.
    for (bool applyFirst : {true, false}) {
        SCOPED_TRACE(applyFirst);
        const CORIMG img = gray(4, 1, IMC_GRAY, {0, 10, 100, 255});
        std::vector<BYTE> table(256);
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = BYTE(255 - i);
        ASSERT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data()), 0);
        CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        if (applyFirst) {
            ASSERT_EQ(CorEnhApplyLut(a, 0), 0);
            EXPECT_EQ(read(img), (std::vector<int> {255, 245, 155, 0}));
        }
        ASSERT_EQ(CorEnhResetLut(a, 0), 0);
        CorImgCloseArea(a);
        EXPECT_EQ(read(img), (std::vector<int> {255, 245, 155, 0}));
        CorImgControl(img, COR_CTL_DISPLAY_TABLE, 0, 0, table.data());
        // The buffer is filled again from the image; before the reset this entry was 245.
        EXPECT_EQ(table[10], 10); // the display is neutral again
        CorImgFree(img);
    }
}

TEST(CorEnhLut, DeepDisplayRangeAndBrightnessAreBurntIn)
{
    // 16-bit with the display range 1000..2000: 1500 shows mid grey.
    const CORIMG img = gray(3, 1, IMC_GRAY16, {500, 1500, 3000});
    // 500 lies below the range and shows 0, 3000 lies above it and shows 255, and 1500 shows about
    // 127.
    COR_DISPLAY_RANGE r {1000, 2000, 0, 0, 0, 255};
    ASSERT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &r), 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(CorEnhResetLut(a, 0), 0);
    const auto out = read(img);
    EXPECT_EQ(out[0], 0);
    // One step of the 0..255 table is 257 in 16-bit units, so the tolerance allows the table to
    // round mid grey one step either way.
    EXPECT_NEAR(out[1], 127 * 65535 / 255, 300);
    EXPECT_EQ(out[2], 65535);
    // Brightness 75 lifts an 8-bit mid grey by half the range.
    const CORIMG g = gray(1, 1, IMC_GRAY, {100});
    COR_DISPLAY_RECORD* rec = nullptr;
    ASSERT_EQ(CorImgControl(g, COR_CTL_DISPLAY_RECORD, 0, 0, &rec), 0);
    // The pointer leads to the image's own record, so this changes the display directly, and the
    // same pointer shows the reset value afterwards.
    rec->brightness = 75;
    CORAREA ga = CorImgOpenArea(g, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(CorEnhResetLut(ga, 0), 0);
    // The exact result, 227.5, lies between two levels; the tolerance accepts 227 as well as 228.
    EXPECT_NEAR(read(g)[0], 100 + 127.5, 0.5);
    EXPECT_EQ(rec->brightness, 50);
    CorImgCloseArea(ga);
    CorImgCloseArea(a);
    CorImgFree(g);
    CorImgFree(img);
    const CORIMG f = CorImgCreate(2, 2, IMC_FLOAT, 0);
    CORAREA fa = CorImgOpenArea(f, COR_ACCESS_READWRITE, nullptr);
    // Floating-point images are outside the types a display table can be written into, so the call
    // fails before touching the pixels.
    EXPECT_EQ(CorEnhApplyLut(fa, 0), COR_ERR_BAD_TYPE);
    CorImgCloseArea(fa);
    CorImgFree(f);
}

TEST(CorEnhDespeckle, StrengthDecidesWhichOutliersGo)
{
    std::vector<int> v(25, 100);
    // Index 6 is column 1, row 1 and index 18 is column 3, row 3. No 3 x 3 neighbourhood centred
    // on one contains the other, so the median at both is 100.
    v[6] = 140;  // 40 of 255: about 16 %
    v[18] = 250; // 150: about 59 %, above every threshold (at most 49.5 %)
    // The thresholds are 0, 25 and 49.5 percent. The 16 % outlier goes only at strength 100, while
    // the 59 % one goes at all three.
    for (auto [strength, small, large] : {std::tuple {100, 100, 100}, {50, 140, 100}, {1, 140, 100}}) {
        SCOPED_TRACE(strength);
        const CORIMG img = gray(5, 5, IMC_GRAY, v);
        CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(CorEnhDespeckle(a, 3, strength, nullptr), 0);
        EXPECT_EQ(CorEnhDespeckle(a, 2, strength, nullptr), COR_ERR_BAD_PARAMETER);
        CorImgCloseArea(a);
        const auto out = read(img);
        EXPECT_EQ(out[6], small);
        EXPECT_EQ(out[18], large);
        CorImgFree(img);
    }
}

// The source is 4 x 3 and the target 3 x 4, so 3 x 3 pixels are shared. Of these the shape leaves
// out column 0, and row 3 stays at 1 because the source has no such row.
TEST(CorEnhCombine, CopiesTheSharedPartIntoTheCoveredPixels)
{
    const CORIMG src = gray(4, 3, IMC_RGB, std::vector<int>(36, 9));
    const CORIMG dst = gray(3, 4, IMC_RGB, std::vector<int>(36, 1));
    // The expected result has column 2 changed, so the right edge of the rectangle counts as
    // covered.
    RECT r {1, 0, 2, 3};
    AOISHAPE s = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    OpxAoiSetImageAoi(dst, s);
    CORAREA t = CorImgOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
    OpxAoiSetAreaShape(t, s);
    CORAREA so = CorImgOpenArea(src, COR_ACCESS_READ, nullptr);
    ASSERT_EQ(CorEnhCombine(t, so, 0, 0), 0);
    CorImgCloseArea(t);
    const auto out = read(dst);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out[size_t((y * 3 + x) * 3)], (x >= 1 && y < 3) ? 9 : 1) << x << "," << y;
    const CORIMG grey = gray(2, 2, IMC_GRAY, std::vector<int>(4, 0));
    CORAREA g = CorImgOpenArea(grey, COR_ACCESS_READWRITE, nullptr);
    // The source is still the open RGB area, so the types differ and nothing is copied.
    EXPECT_EQ(CorEnhCombine(g, so, 0, 0), COR_ERR_BAD_TYPE);
    CorImgCloseArea(g);
    CorImgCloseArea(so);
    // The shape is taken off the image before it is freed, so dst does not go on referring to it.
    OpxAoiSetImageAoi(dst, nullptr);
    OpxAoiFree(s);
    for (CORIMG i : {src, dst, grey})
        CorImgFree(i);
}
