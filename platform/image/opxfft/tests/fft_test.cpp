// Transforms, spectrum images and filters of the Fourier library on small
// synthetic images.
#include "../../opxop/tests/fixtures.h"
#include "opxaoi.h"
#include "opxfft.h"
#include "vtimg/threadpool.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace fixture;

namespace {

CORIMG forward(CORIMG img, int half)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const CORIMG d = OpxFftForward(a, half, nullptr);
    CorImgCloseArea(a);
    return d;
}

std::vector<double> noise(int n, double top, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<double> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = double(rng() % (unsigned(top) + 1));
    return v;
}

// A cosine of `period` pixels along x (and `periodY` along y when given).
std::vector<double> cosine(int w, int h, double px, double py)
{
    std::vector<double> v(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y * w + x)] = 128 + 100 * std::cos(2 * M_PI * (px ? x / px : 0) + 2 * M_PI * (py ? y / py : 0));
    return v;
}

// The samples of a grey or floating-point image of any width (its size
// read from its rectangle).
std::vector<double> readAnyWidth(CORIMG img)
{
    RECT r {};
    LONG type = 0;
    std::vector<double> out;
    if (CorImgControl(img, COR_CTL_RECT, 0, 0, &r) != 0 || CorImgControl(img, COR_CTL_TYPE, 0, 0, &type) != 0)
        return out;
    const CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    for (int y = 0; y <= r.bottom; ++y) {
        const void* row = CorImgGetRowPtr(a, y);
        for (int x = 0; x <= r.right; ++x)
            out.push_back(type == IMC_FLOAT ? static_cast<const float*>(row)[x] : static_cast<const uint8_t*>(row)[x]);
    }
    CorImgCloseArea(a);
    return out;
}

} // namespace

TEST(OpxFft, ForwardThenToAreaReturnsTheImage)
{
    ASSERT_NE(OpxFftInit(), 0);
    struct Case {
        int w, h, type, half;
    };
    for (const Case& c : {Case {16, 8, IMC_GRAY, 1}, {16, 8, IMC_GRAY, 0}, {12, 7, IMC_GRAY16, 1}, {1, 1, IMC_GRAY, 1},
             {3, 5, IMC_FLOAT, 0}, {64, 32, IMC_GRAY16, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type << " half " << c.half);
        const double top = c.type == IMC_GRAY ? 255 : 65535;
        const auto v = noise(c.w * c.h, top, unsigned(c.w));
        const CORIMG img = make(c.type, c.w, c.h, v);
        const CORIMG d = forward(img, c.half);
        ASSERT_GE(d, 0);
        int w = 0, h = 0, stored = 0;
        ASSERT_EQ(OpxFftGetSize(d, &w, &h, &stored), 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(stored, c.half ? c.w / 2 + 1 : c.w);
        const CORIMG out = CorImgCreate(c.w, c.h, c.type, 0);
        {
            CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
        }
        const auto back = read(out);
        for (size_t i = 0; i < v.size(); ++i)
            ASSERT_NEAR(back[i], v[i], c.type == IMC_FLOAT ? 0.05 : 0.5 + top * 1e-6) << i;
        CorImgFree(out);
        CorImgFree(d);
        CorImgFree(img);
    }
}

// Fourier data of rows wider than 65535 floats (a 40000 pixel full-plane
// row is 80000 floats; a 70000 pixel image is wider than that itself) is
// read by every entry: its size, its spectrum, filters and the way back.
TEST(OpxFft, WideImagesGoThereAndBack)
{
    ASSERT_NE(OpxFftInit(), 0);
    struct Case {
        int w, h, half;
    };
    for (const Case& c : {Case {40000, 2, 0}, {40000, 2, 1}, {70000, 1, 1}, {70000, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " half " << c.half);
        const auto v = noise(c.w * c.h, 255, 7);
        const CORIMG img = make(IMC_GRAY, c.w, c.h, v);
        const CORIMG d = forward(img, c.half);
        ASSERT_GE(d, 0);
        int w = 0, h = 0, stored = 0;
        ASSERT_EQ(OpxFftGetSize(d, &w, &h, &stored), 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(stored, c.half ? c.w / 2 + 1 : c.w);
        // The zero frequency (centre of the magnitude image) is the sum.
        const CORIMG mag = OpxFftInverse(d, OPXFFT_FLOAT, OPXFFT_MAGNITUDE, 1.0, nullptr);
        ASSERT_GE(mag, 0);
        double sum = 0;
        for (double x : v)
            sum += x;
        const auto m = readAnyWidth(mag);
        ASSERT_EQ(m.size(), v.size());
        EXPECT_NEAR(m[size_t((c.h / 2) * c.w + c.w / 2)], sum, sum * 1e-5);
        // A low pass past the highest frequency keeps everything.
        EXPECT_EQ(OpxFftLoPass(d, 0, 0.6, 0.6, nullptr), 0);
        const CORIMG out = CorImgCreate(c.w, c.h, IMC_GRAY, 0);
        {
            CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
        }
        const auto back = readAnyWidth(out);
        ASSERT_EQ(back.size(), v.size());
        size_t off = 0;
        for (size_t i = 0; i < v.size(); ++i)
            off += back[i] != v[i];
        EXPECT_EQ(off, 0u);
        for (CORIMG i : {img, d, mag, out})
            CorImgFree(i);
    }
}

// Threads using sizes for the first time at once, while the sizes before
// them are measured in the background, all get right results, and a
// floating-point image transformed where it lies is left as it was.
TEST(OpxFft, FirstUsesOnManyThreadsAtOnce)
{
    ASSERT_NE(OpxFftInit(), 0);
    std::vector<std::thread> threads;
    std::atomic<int> wrong {0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int k = 0; k < 3; ++k) {
                // Past 65536 pixels (measured) and sizes no other test uses.
                const int w = 270 + 2 * t, h = 250 + k;
                const auto v = noise(w * h, 255, unsigned(t * 10 + k));
                const int type = k == 1 ? IMC_FLOAT : IMC_GRAY;
                const CORIMG img = make(type, w, h, v);
                const CORIMG d = forward(img, k % 2);
                const CORIMG out = CorImgCreate(w, h, type, 0);
                CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
                if (d < 0 || OpxFftToArea(a, d, nullptr) != 0 || read(img) != v)
                    ++wrong;
                const auto back = read(out);
                for (size_t i = 0; i < v.size(); ++i)
                    if (std::fabs(back[i] - v[i]) > (type == IMC_FLOAT ? 0.05 : 0.0)) {
                        ++wrong;
                        break;
                    }
                CorImgCloseArea(a);
                for (CORIMG i : {img, d, out})
                    CorImgFree(i);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(OpxFft, CosinePeaksWherePosToFreqSays)
{
    // Periods of 8 along x and 16 along y on 64 x 32.
    for (auto [px, py] : {std::pair {8.0, 0.0}, {0.0, 16.0}, {4.0, 8.0}}) {
        SCOPED_TRACE(testing::Message() << px << " " << py);
        const int w = 64, h = 32;
        const CORIMG img = make(IMC_FLOAT, w, h, cosine(w, h, px, py));
        for (int half : {1, 0}) {
            const CORIMG d = forward(img, half);
            const CORIMG mag = OpxFftInverse(d, OPXFFT_FLOAT, OPXFFT_MAGNITUDE, 1.0, nullptr);
            ASSERT_GE(mag, 0);
            auto m = read(mag);
            m[size_t((h / 2) * w + w / 2)] = 0; // the zero frequency
            // The two largest values and their frequencies.
            std::vector<size_t> idx(m.size());
            for (size_t i = 0; i < idx.size(); ++i)
                idx[i] = i;
            std::partial_sort(idx.begin(), idx.begin() + 3, idx.end(), [&](size_t a, size_t b) { return m[a] > m[b]; });
            EXPECT_GT(m[idx[1]], 1000 * m[idx[2]] + 1e-3);
            for (int k = 0; k < 2; ++k) {
                double fx = 0, fy = 0;
                ASSERT_EQ(OpxFftPosToFreq(w, h, int(idx[size_t(k)] % w), int(idx[size_t(k)] / w), &fx, &fy), 0);
                EXPECT_NEAR(std::fabs(fx), px ? 1 / px : 0, 1e-9);
                EXPECT_NEAR(std::fabs(fy), py ? 1 / py : 0, 1e-9);
            }
            CorImgFree(mag);
            CorImgFree(d);
        }
        CorImgFree(img);
    }
}

TEST(OpxFft, MagnitudeAndPhaseMultiplyBackToTheImage)
{
    const int w = 32, h = 16;
    const auto v = noise(w * h, 255, 4);
    const CORIMG img = make(IMC_FLOAT, w, h, v);
    const CORIMG d = forward(img, 0);
    const CORIMG mag = OpxFftInverse(d, OPXFFT_FLOAT, OPXFFT_MAGNITUDE, 1.0, nullptr);
    const CORIMG ph = OpxFftInverse(d, OPXFFT_FLOAT, OPXFFT_PHASE, 1.0, nullptr);
    const CORIMG m = OpxFftMultiply(mag, ph);
    ASSERT_GE(m, 0);
    const CORIMG out = CorImgCreate(w, h, IMC_FLOAT, 0);
    CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(OpxFftToArea(a, m, nullptr), 0);
    CorImgCloseArea(a);
    const auto back = read(out);
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_NEAR(back[i], v[i], 0.05);
    // Images of different sizes or types are refused.
    const CORIMG small = CorImgCreate(8, 8, IMC_FLOAT, 0);
    const CORIMG grey = CorImgCreate(w, h, IMC_GRAY, 0);
    EXPECT_EQ(OpxFftMultiply(mag, small), COR_ERR_BAD_SIZE);
    EXPECT_EQ(OpxFftMultiply(grey, ph), COR_ERR_BAD_TYPE);
    for (CORIMG i : {img, d, mag, ph, m, out, small, grey})
        CorImgFree(i);
}

TEST(OpxFft, DisplayImageIsCentredAndScaled)
{
    const int w = 32, h = 32;
    const CORIMG img = make(IMC_GRAY, w, h, cosine(w, h, 8, 0));
    const CORIMG d = forward(img, 1);
    for (int flags : {OPXFFT_MAGNITUDE, OPXFFT_MAGNITUDE | OPXFFT_LOG}) {
        const CORIMG disp = OpxFftInverse(d, OPXFFT_DISPLAY, flags, 70.0, nullptr);
        ASSERT_GE(disp, 0);
        const auto v = read(disp);
        EXPECT_EQ(v[size_t(16 * w + 16)], 255);     // the zero frequency
        EXPECT_EQ(v[size_t(16 * w + 16 + 4)], 255); // the peaks at +-1/8
        EXPECT_EQ(v[size_t(16 * w + 16 - 4)], 255);
        EXPECT_LT(v[size_t(3 * w + 5)], 10);
        // ShowToArea writes the same into an existing display area.
        const CORIMG again = CorImgCreate(w, h, IMC_GRAY, 0);
        CORAREA a = CorImgOpenArea(again, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(OpxFftShowToArea(d, a, flags, 70.0, nullptr), 0);
        CorImgCloseArea(a);
        EXPECT_EQ(read(again), v);
        CorImgFree(again);
        CorImgFree(disp);
    }
    CorImgFree(d);
    CorImgFree(img);
}

TEST(OpxFft, LowAndHighPassSplitTheFrequencies)
{
    // A slow cosine (period 32) plus a fast one (period 4): a low pass at a
    // period of 8 keeps the slow one, a high pass keeps the fast one.
    const int w = 64, h = 8;
    std::vector<double> v(size_t(w * h)), slow(v.size()), fast(v.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            slow[size_t(y * w + x)] = 40 * std::cos(2 * M_PI * x / 32);
            fast[size_t(y * w + x)] = 40 * std::cos(2 * M_PI * x / 4);
            v[size_t(y * w + x)] = 128 + slow[size_t(y * w + x)] + fast[size_t(y * w + x)];
        }
    const CORIMG img = make(IMC_FLOAT, w, h, v);
    double fx = 0, fy = 0;
    ASSERT_EQ(OpxFftPosToFreq(w, h, w / 2 - 8, h / 2 - 4, &fx, &fy), 0); // 1/8 along x
    for (int half : {1, 0})
        for (bool low : {true, false}) {
            SCOPED_TRACE(testing::Message() << "half " << half << " low " << low);
            const CORIMG d = forward(img, half);
            ASSERT_EQ(low ? OpxFftLoPass(d, 0, fx, fy, nullptr) : OpxFftHiPass(d, OPXFFT_KEEPZERO, fx, fy, nullptr), 0);
            const CORIMG out = CorImgCreate(w, h, IMC_FLOAT, 0);
            CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
            const auto r = read(out);
            for (size_t i = 0; i < r.size(); ++i)
                ASSERT_NEAR(r[i], 128 + (low ? slow[i] : fast[i]), 0.01) << i;
            CorImgFree(out);
            CorImgFree(d);
        }
    CorImgFree(img);
}

TEST(OpxFft, SpikeCutRemovesOneFrequencyAndBoostDoublesIt)
{
    const int w = 32, h = 32;
    std::vector<double> fast(size_t(w * h)), slow(fast.size()), v(fast.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            fast[size_t(y * w + x)] = 30 * std::cos(2 * M_PI * y / 4);
            slow[size_t(y * w + x)] = 30 * std::cos(2 * M_PI * x / 16);
            v[size_t(y * w + x)] = 128 + fast[size_t(y * w + x)] + slow[size_t(y * w + x)];
        }
    const CORIMG img = make(IMC_FLOAT, w, h, v);
    // The spike at +1/4 along y is the pixel (16, 24) of the centred display.
    double fx1, fy1, fx2, fy2;
    OpxFftPosToFreq(w, h, 15, 23, &fx1, &fy1);
    OpxFftPosToFreq(w, h, 17, 25, &fx2, &fy2);
    for (int flags : {OPXFFT_SYMMETRIC, OPXFFT_SYMMETRIC | OPXFFT_BOOST})
        for (int half : {0, 1}) {
            SCOPED_TRACE(testing::Message() << flags << " half " << half);
            const CORIMG d = forward(img, half);
            ASSERT_EQ(OpxFftSpike(d, flags, fx1, fy1, fx2, fy2, nullptr), 0);
            const CORIMG out = CorImgCreate(w, h, IMC_FLOAT, 0);
            CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
            const auto r = read(out);
            const double k = (flags & OPXFFT_BOOST) ? 2 : 0;
            for (size_t i = 0; i < r.size(); ++i)
                ASSERT_NEAR(r[i], 128 + slow[i] + k * fast[i], 0.01) << i;
            CorImgFree(out);
            CorImgFree(d);
        }
    CorImgFree(img);
}

TEST(OpxFft, PadUsesPowersOfTwoAndTheMean)
{
    std::vector<double> v(200 * 3, 10);
    v[0] = 610; // mean 11
    const CORIMG img = make(IMC_GRAY16, 200, 3, v);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const CORIMG p = OpxFftPad(a, 1);
    CorImgCloseArea(a);
    ASSERT_GE(p, 0);
    WORD size[2] = {};
    CorImgControl(p, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 256);
    EXPECT_EQ(size[1], 4);
    const auto r = read(p);
    EXPECT_EQ(r[0], 610);
    EXPECT_EQ(r[1], 10);
    EXPECT_EQ(r[255], 11);
    EXPECT_EQ(r[size_t(3 * 256)], 11);
    CorImgFree(p);
    CorImgFree(img);
}

TEST(OpxFft, DataWithoutItsTagIsReadByItsWidth)
{
    // Data as a file reader makes it: a plain float image of d x h.
    const int w = 16, h = 4;
    const CORIMG img = make(IMC_GRAY, w, h, noise(w * h, 255, 2));
    for (int half : {1, 0}) {
        const CORIMG d = forward(img, half);
        const int dw = half ? 2 * (w / 2 + 1) : 2 * w;
        const CORIMG plain = CorImgCreate(dw, h, IMC_FLOAT, 0);
        CORAREA s = CorImgOpenArea(d, COR_ACCESS_READ, nullptr),
                t = CorImgOpenArea(plain, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < h; ++y)
            std::memcpy(CorImgGetRowPtr(t, y), CorImgGetRowPtr(s, y), sizeof(float) * size_t(dw));
        CorImgCloseArea(s);
        CorImgCloseArea(t);
        int gw = 0, gh = 0, stored = 0;
        ASSERT_EQ(OpxFftGetSize(plain, &gw, &gh, &stored), 0);
        EXPECT_EQ(gw, w);
        EXPECT_EQ(gh, h);
        EXPECT_EQ(stored, half ? w / 2 + 1 : w);
        CorImgFree(plain);
        CorImgFree(d);
    }
    // Not Fourier data: an 8-bit image.
    EXPECT_EQ(OpxFftGetSize(img, nullptr, nullptr, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxFftInverse(img, OPXFFT_DISPLAY, OPXFFT_MAGNITUDE, 70, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxFftLoPass(img, 0, 0.1, 0.1, nullptr), COR_ERR_BAD_TYPE);
    CORAREA ro = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const CORIMG d = forward(img, 1);
    EXPECT_EQ(OpxFftToArea(ro, d, nullptr), COR_ERR_BAD_OPERATION);
    EXPECT_EQ(OpxFftForward(nullptr, 1, nullptr), COR_ERR_BAD_PARAMETER);
    CorImgCloseArea(ro);
    CorImgFree(d);
    CorImgFree(img);
}

// A size tag that does not fit its image (set by any caller of the image
// core) is refused, also when doubling the stored width passes the largest
// int.
TEST(OpxFft, SizeTagLargerThanTheImageIsRefused)
{
    const CORIMG img = make(IMC_FLOAT, 8, 4, std::vector<double>(32, 1.0));
    struct Tag {
        LONG width, height, half;
    };
    for (const Tag& t : {Tag {2147483647, 4, 1}, Tag {2147483647, 4, 0}, Tag {100, 4, 1}, Tag {-6, 4, 1}}) {
        SCOPED_TRACE(t.width);
        ASSERT_EQ(CorImgSetData(img, &t, sizeof t, 0x46465444), 0);
        int w = 0, h = 0, stored = 0;
        EXPECT_LT(OpxFftGetSize(img, &w, &h, &stored), 0);
        EXPECT_LT(OpxFftInverse(img, OPXFFT_FLOAT, OPXFFT_MAGNITUDE, 1.0, nullptr), 0);
    }
    CorImgFree(img);
}

TEST(OpxFft, OneDimensionalTransformIsNormalised)
{
    // The filter-response plot: n values 1/n give 1 at index 0 and the
    // response of a box elsewhere.
    std::vector<float> in(512, 0.0f), out(512);
    const int n = 5;
    for (int i = 0; i < n; ++i)
        in[size_t(2 * i)] = 1.0f / n;
    ASSERT_EQ(OpxFft1D(out.data(), in.data(), 256), 0);
    EXPECT_NEAR(std::hypot(out[0], out[1]) * 256, 1.0, 1e-6);
    const double f = 1.0 / 256 * 10; // bin 10
    const double box = std::fabs(std::sin(M_PI * f * n) / (n * std::sin(M_PI * f)));
    EXPECT_NEAR(std::hypot(out[20], out[21]) * 256, box, 1e-5);
    EXPECT_EQ(OpxFft1D(out.data(), in.data(), 0), COR_ERR_BAD_PARAMETER);
}

TEST(OpxFft, MagnitudeTargetFilterAndAoiClippedOutput)
{
    // A low pass on a centred magnitude image keeps the centre only.
    const int w = 16, h = 16;
    const CORIMG mag = make(IMC_FLOAT, w, h, std::vector<double>(size_t(w * h), 1.0));
    double fx, fy;
    OpxFftPosToFreq(w, h, 6, 6, &fx, &fy); // 2 steps from the centre
    ASSERT_EQ(OpxFftLoPass(mag, OPXFFT_MAGTARGET, fx, fy, nullptr), 0);
    const auto m = read(mag);
    EXPECT_EQ(m[size_t(8 * w + 8)], 1);
    EXPECT_EQ(m[size_t(8 * w + 10)], 1);
    EXPECT_EQ(m[size_t(8 * w + 11)], 0);
    CorImgFree(mag);
    // ToArea into an area clipped to a rectangle AOI changes only that part.
    const CORIMG src = make(IMC_GRAY, w, h, std::vector<double>(size_t(w * h), 200));
    const CORIMG dst = make(IMC_GRAY, w, h, std::vector<double>(size_t(w * h), 7));
    const CORIMG d = forward(src, 1);
    RECT r {2, 3, 5, 9};
    AOISHAPE s = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    OpxAoiSetImageAoi(dst, s);
    CORAREA a = OpxAoiOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
    OpxAoiCloseArea(a);
    const auto out = read(dst);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(out[size_t(y * w + x)], (x >= 2 && x <= 5 && y >= 3 && y <= 9) ? 200 : 7) << x << "," << y;
    OpxAoiSetImageAoi(dst, nullptr);
    OpxAoiFree(s);
    for (CORIMG i : {src, dst, d})
        CorImgFree(i);
}

// A size planned by measurement leaves its plan in the wisdom file of the
// cache folder, so that the next process does not measure it again.
// The first transform of a size runs at once on an estimated plan; the
// measured one follows in the background, by the measuring program (which
// alone takes the lock of measuring beside the wisdom file), and is saved
// where the cache folder was when the size was first used -- also when the
// cache folder did not exist yet, as in a fresh home.
TEST(OpxFft, MeasuredPlansAreKeptInTheCacheFolder)
{
    struct Case {
        const char* cacheFolder; // within a fresh folder
        int w, h;                // past 65536 pixels, so measured; sizes no other test plans
    };
    for (const Case c : {Case {"", 264, 250}, Case {"/.cache", 266, 250}}) {
        SCOPED_TRACE(c.cacheFolder);
        char dir[] = "/tmp/opxfft-wisdom-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string cache = std::string(dir) + c.cacheFolder;
        const char* was = std::getenv("XDG_CACHE_HOME");
        const std::string saved = was ? was : "";
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const CORIMG img = make(IMC_FLOAT, c.w, c.h, noise(c.w * c.h, 255, 5));
        const CORIMG d = forward(img, 1);
        if (was)
            setenv("XDG_CACHE_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        EXPECT_GE(d, 0);
        const std::string path = cache + "/vistrel/fftw-wisdom-f";
        // The measuring program takes the sizes queued before these first
        // (other tests' sizes, one after another; slow under sanitizers):
        // up to three minutes.
        std::string text;
        for (int i = 0; i < 3600 && text.find("fftwf_wisdom") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream file(path);
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        EXPECT_NE(text.find("fftwf_wisdom"), std::string::npos) << path;
        struct stat st { };
        EXPECT_EQ(::stat((path + ".measuring").c_str(), &st), 0) << "measured by the measuring program";
        // The measuring program's lock goes once it ended.
        for (int i = 0; i < 200; ++i) {
            const int fd = ::open((path + ".measuring").c_str(), O_RDWR | O_CLOEXEC);
            const bool free = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0)
                ::close(fd);
            if (free)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string rm = "rm -rf '" + std::string(dir) + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
        CorImgFree(d);
        CorImgFree(img);
    }
}

namespace {

// Every job of the image libraries on 8 threads, shared from its first band.
struct EightThreads {
    EightThreads()
    {
        vtimg::setPoolThreads(8);
        vtimg::setPoolAlwaysShares(true);
    }
    ~EightThreads()
    {
        vtimg::setPoolThreads(0);
        vtimg::setPoolAlwaysShares(false);
    }
};

double topOfType(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 1;
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4095;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65535;
    default:
        return 255;
    }
}

} // namespace

// The way back written into areas of every pixel type, sizes odd and even,
// small, one row, one column and large (in many bands on 8 threads), the
// area larger than the spectrum and masked by an ellipse.  The source is
// integer grey, so the way back is those integers again to far within half
// a step, whatever the plan: each sample of an integer type is the source
// value clamped to the type's range (bilevel 1 for any value from 1 up),
// every channel alike, floating point near it; pixels outside the spectrum
// or the mask keep what they held.
TEST(OpxFft, ToAreaWritesEveryPixelTypeAndSizeBack)
{
    ASSERT_NE(OpxFftInit(), 0);
    EightThreads threads;
    struct Case {
        int w, h, type, extra;
        bool ellipse;
    };
    const std::vector<Case> cases = {{33, 17, IMC_GRAY, 0, false}, {64, 48, IMC_GRAY16, 0, false},
        {1, 1, IMC_GRAY, 0, false}, {2, 1, IMC_FLOAT, 0, false}, {1000, 1, IMC_RGB, 0, false},
        {1, 300, IMC_GRAY12, 0, false}, {37, 21, IMC_BILEVEL, 3, false}, {31, 9, IMC_PALETTE, 0, false},
        {45, 30, IMC_RGB36, 2, false}, {40, 25, IMC_RGB48, 0, true}, {1024, 300, IMC_GRAY, 0, false},
        {1024, 300, IMC_RGB48, 5, true}, {1024, 300, IMC_FLOAT, 0, true}, {800, 400, IMC_GRAY16, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type << " extra " << c.extra
                                        << (c.ellipse ? " ellipse" : ""));
        const auto v = noise(c.w * c.h, 255, unsigned(c.w * 31 + c.h));
        const CORIMG src = make(IMC_GRAY, c.w, c.h, v);
        const CORIMG d = forward(src, 1);
        ASSERT_GE(d, 0);
        const int dw = c.w + c.extra, dh = c.h + c.extra, channels = channelsOf(c.type);
        const double fill = c.type == IMC_BILEVEL ? 0 : 7;
        const CORIMG dst = make(c.type, dw, dh, std::vector<double>(size_t(dw * dh * channels), fill));
        AOISHAPE shape = nullptr;
        if (c.ellipse) {
            RECT r {2, 1, dw - 3, dh - 2};
            shape = OpxAoiCreate(&r, 1, AOI_KIND_ELLIPSE); // one bounding rectangle
            OpxAoiSetImageAoi(dst, shape);
        }
        CORAREA a = OpxAoiOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
        OpxAoiCloseArea(a);
        std::vector<uint8_t> covered(size_t(dw * dh), 1);
        if (shape) {
            for (int y = 0; y < dh; ++y) {
                std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
                const LONG n = OpxAoiGetRowRuns(shape, runs.data(), y);
                for (int x = 0; x < dw; ++x) {
                    bool in = false;
                    for (LONG i = 0; i < (n < 0 ? 0 : (n & 0xFFFF)); ++i)
                        in = in || (x >= runs[size_t(i)].first && x <= runs[size_t(i)].last);
                    covered[size_t(y * dw + x)] = in;
                }
            }
            OpxAoiSetImageAoi(dst, nullptr);
            OpxAoiFree(shape);
        }
        // An area over a shape starts at the shape's bounding rectangle.
        int ox = dw, oy = dh;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                if (covered[size_t(y * dw + x)]) {
                    ox = std::min(ox, x);
                    oy = std::min(oy, y);
                }
        const auto out = read(dst);
        const double top = topOfType(c.type);
        size_t wrong = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                for (int k = 0; k < channels; ++k) {
                    const double got = out[size_t((y * dw + x) * channels + k)];
                    const int ax = x - ox, ay = y - oy; // in the area
                    const bool written = ax >= 0 && ay >= 0 && ax < c.w && ay < c.h && covered[size_t(y * dw + x)];
                    const double want = written ? std::min(v[size_t(ay * c.w + ax)], top) : fill;
                    const bool ok = c.type == IMC_FLOAT && written ? std::fabs(got - want) < 1e-3 : got == want;
                    if (!ok && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << got << ", not "
                                      << want;
                }
        EXPECT_EQ(wrong, 0u);
        for (CORIMG i : {src, d, dst})
            CorImgFree(i);
    }
}

// Into a floating-point area the way back is FFTW's own inverse of the
// Fourier data (asked here of FFTW with the plan the library makes for
// sizes this small, an estimate) times 1 / (w h) in single precision, bit
// for bit; on 8 threads as on one.
TEST(OpxFft, ToAreaOfFloatsIsFftwsInverseScaledBitForBit)
{
    ASSERT_NE(OpxFftInit(), 0);
    struct Case {
        int w, h;
    };
    for (const Case c : {Case {33, 17}, {64, 48}, {1, 1}, {255, 1}, {1, 255}, {250, 250}}) {
        for (const int poolThreads : {1, 8}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << poolThreads << " threads");
            vtimg::setPoolThreads(poolThreads);
            vtimg::setPoolAlwaysShares(poolThreads > 1);
            const auto v = noise(c.w * c.h, 4095, unsigned(c.w + 7 * c.h));
            const CORIMG src = make(IMC_FLOAT, c.w, c.h, v);
            const CORIMG d = forward(src, 1);
            ASSERT_GE(d, 0);
            const CORIMG dst = CorImgCreate(c.w, c.h, IMC_FLOAT, 0);
            CORAREA a = CorImgOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
            vtimg::setPoolThreads(0);
            vtimg::setPoolAlwaysShares(false);

            const int cw = c.w / 2 + 1;
            auto* in = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(cw * c.h)));
            auto* back = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(c.w * c.h)));
            const fftwf_plan p = fftwf_plan_dft_c2r_2d(c.h, c.w, in, back, FFTW_ESTIMATE);
            CORAREA da = CorImgOpenArea(d, COR_ACCESS_READ, nullptr);
            for (int y = 0; y < c.h; ++y)
                std::memcpy(in + size_t(y * cw), CorImgGetRowPtr(da, y), sizeof(fftwf_complex) * size_t(cw));
            CorImgCloseArea(da);
            fftwf_execute(p);
            fftwf_destroy_plan(p);
            const float scale = 1.0f / float(c.w * c.h);
            CORAREA r = CorImgOpenArea(dst, COR_ACCESS_READ, nullptr);
            size_t differ = 0;
            for (int y = 0; y < c.h; ++y) {
                const auto* row = static_cast<const float*>(CorImgGetRowPtr(r, y));
                for (int x = 0; x < c.w; ++x) {
                    const float want = back[size_t(y * c.w + x)] * scale;
                    differ += std::memcmp(&row[x], &want, sizeof want) != 0;
                }
            }
            CorImgCloseArea(r);
            EXPECT_EQ(differ, 0u);
            fftwf_free(in);
            fftwf_free(back);
            for (CORIMG i : {src, d, dst})
                CorImgFree(i);
        }
    }
}

namespace {

// ln(1 + m) as the display computed it one value at a time, with its
// reduction of the mantissa in a branch: the frozen reference of the
// display image below.
float lnOnePlusOneAtATime(float m)
{
    const float y = 1.0f + m;
    uint32_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    int e = int(bits >> 23) - 126;
    bits = (bits & 0x007FFFFFu) | 0x3F000000u;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (x < 0.70710678f) {
        e -= 1;
        x = x + x - 1.0f;
    } else
        x = x - 1.0f;
    const float z = x * x;
    float p = 7.0376836292e-2f;
    p = p * x - 1.1514610310e-1f;
    p = p * x + 1.1676998740e-1f;
    p = p * x - 1.2420140846e-1f;
    p = p * x + 1.4249322787e-1f;
    p = p * x - 1.6668057665e-1f;
    p = p * x + 2.0000714765e-1f;
    p = p * x - 2.4999993993e-1f;
    p = p * x + 3.3333331174e-1f;
    float r = p * x * z;
    const float fe = float(e);
    r += -2.12194440e-4f * fe;
    r += -0.5f * z;
    return x + r + 0.693359375f * fe;
}

} // namespace

// The 8-bit display of Fourier data, linear and logarithmic, of half and
// full planes, is a plain loop over the centred plane bit for bit: the
// magnitude of each value (a half plane's other half the conjugate of its
// mirror) times 255 gain / 70 over the largest magnitude off the zero
// frequency (its ln(1 + m) over ln(1 + largest)), at most 255, rounded;
// and near std::log1p's (an independent oracle) to within one level.
TEST(OpxFft, DisplayImageIsAPlainLoopOverTheCentredPlane)
{
    ASSERT_NE(OpxFftInit(), 0);
    struct Case {
        int w, h, half, flags;
        double gain;
        double top; // of the source's noise (0: a flat image)
    };
    const Case cases[] = {{64, 64, 1, OPXFFT_MAGNITUDE | OPXFFT_LOG, 70, 255}, {64, 64, 0, OPXFFT_MAGNITUDE, 70, 255},
        {48, 20, 1, OPXFFT_MAGNITUDE, 35, 65535}, {48, 20, 0, OPXFFT_MAGNITUDE | OPXFFT_LOG, 140, 65535},
        {37, 9, 1, OPXFFT_MAGNITUDE | OPXFFT_LOG, 0, 4095}, {512, 300, 1, OPXFFT_MAGNITUDE | OPXFFT_LOG, 70, 255},
        {16, 16, 1, OPXFFT_MAGNITUDE | OPXFFT_LOG, 70, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " half " << c.half << " flags " << c.flags << " gain "
                                        << c.gain);
        const auto v = c.top > 0 ? noise(c.w * c.h, c.top, unsigned(c.w * 3 + c.h))
                                 : std::vector<double>(size_t(c.w * c.h), 9.0);
        const CORIMG img = make(IMC_FLOAT, c.w, c.h, v);
        const CORIMG d = forward(img, c.half);
        ASSERT_GE(d, 0);
        const CORIMG disp = OpxFftInverse(d, OPXFFT_DISPLAY, c.flags, c.gain, nullptr);
        ASSERT_GE(disp, 0);
        const auto got = read(disp);
        ASSERT_EQ(got.size(), size_t(c.w * c.h));

        const int stored = c.half ? c.w / 2 + 1 : c.w;
        std::vector<float> pairs(size_t(2 * stored * c.h));
        CORAREA a = CorImgOpenArea(d, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < c.h; ++y)
            std::memcpy(&pairs[size_t(2 * stored * y)], CorImgGetRowPtr(a, y), sizeof(float) * size_t(2 * stored));
        CorImgCloseArea(a);
        auto magnitude = [&](int ky, int kx) {
            if (kx >= stored) { // the conjugate of the mirror
                ky = (c.h - ky) % c.h;
                kx = c.w - kx;
            }
            const float re = pairs[size_t(2 * (stored * ky + kx))], im = pairs[size_t(2 * (stored * ky + kx) + 1)];
            return std::sqrt(re * re + im * im);
        };
        float largest = 0;
        for (int ky = 0; ky < c.h; ++ky)
            for (int kx = ky == 0 ? 1 : 0; kx < stored; ++kx)
                largest = std::max(largest, magnitude(ky, kx));
        const bool log = (c.flags & OPXFFT_LOG) != 0;
        const double norm = log ? std::log1p(double(largest)) : double(largest);
        const double factor = norm > 0 ? 255.0 * (c.gain > 0 ? c.gain : 70.0) / 70.0 / norm : 0.0;
        size_t differ = 0, far = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const float m = magnitude((y + (c.h - c.h / 2)) % c.h, (x + (c.w - c.w / 2)) % c.w);
                const float shown = std::min((log ? lnOnePlusOneAtATime(m) : m) * float(factor), 255.0f);
                const double want = double(uint8_t(shown + 0.5f));
                const double oracle = std::min((log ? std::log1p(double(m)) : double(m)) * factor, 255.0);
                const double g = got[size_t(y * c.w + x)];
                if (g != want && differ++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << g << ", not " << want;
                far += std::fabs(g - oracle) > 1.0;
            }
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(far, 0u);
        for (CORIMG i : {img, d, disp})
            CorImgFree(i);
    }
}

// The forward transform of an image of integers (or colours) is that of the
// floating-point image of its grey values, bit for bit: each sample as it
// is, a colour pixel the mean of its three samples, a bilevel pixel 0 or 1.
TEST(OpxFft, ForwardOfEveryPixelTypeIsThatOfItsGreyValues)
{
    ASSERT_NE(OpxFftInit(), 0);
    struct Case {
        int type, w, h;
        double top;
    };
    const Case cases[] = {{IMC_GRAY, 40, 24, 255}, {IMC_PALETTE, 33, 17, 255}, {IMC_GRAY12, 40, 24, 4095},
        {IMC_GRAY16, 31, 20, 65535}, {IMC_RGB, 40, 24, 255}, {IMC_RGB48, 17, 9, 65535}, {IMC_BILEVEL, 35, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.w << "x" << c.h);
        const int channels = channelsOf(c.type);
        const auto samples = noise(c.w * c.h * channels, c.top, unsigned(c.type * 11 + c.w));
        std::vector<double> grey(size_t(c.w * c.h));
        for (size_t i = 0; i < grey.size(); ++i) {
            double s = 0;
            for (int k = 0; k < channels; ++k)
                s += samples[i * size_t(channels) + size_t(k)];
            grey[i] = double(float(s / channels));
        }
        const CORIMG img = make(c.type, c.w, c.h, samples);
        const CORIMG floats = make(IMC_FLOAT, c.w, c.h, grey);
        for (int half : {1, 0}) {
            const CORIMG d = forward(img, half), want = forward(floats, half);
            ASSERT_GE(d, 0);
            ASSERT_GE(want, 0);
            const auto got = readAnyWidth(d), expected = readAnyWidth(want);
            ASSERT_EQ(got.size(), expected.size());
            size_t differ = 0;
            for (size_t i = 0; i < got.size(); ++i)
                differ += std::memcmp(&got[i], &expected[i], sizeof got[i]) != 0;
            EXPECT_EQ(differ, 0u) << "half " << half;
            CorImgFree(d);
            CorImgFree(want);
        }
        CorImgFree(img);
        CorImgFree(floats);
    }
}

// The way back that may use up the data writes what the one that keeps it
// writes, bit for bit, in areas of every kind (the data used in place where
// its rows follow one another, copied otherwise: full planes, bilevel
// areas), and says the same of wrong arguments.
TEST(OpxFft, ToAreaUsingDataWritesWhatToAreaWrites)
{
    ASSERT_NE(OpxFftInit(), 0);
    EightThreads threads;
    struct Case {
        int w, h, type, half;
    };
    const Case cases[] = {{64, 48, IMC_GRAY, 1}, {33, 17, IMC_GRAY16, 1}, {1024, 300, IMC_FLOAT, 1},
        {1024, 300, IMC_RGB48, 1}, {255, 1, IMC_GRAY12, 1}, {40, 24, IMC_GRAY, 0}, {37, 21, IMC_BILEVEL, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type << " half " << c.half);
        const CORIMG src = make(IMC_FLOAT, c.w, c.h, noise(c.w * c.h, 300, unsigned(c.w + c.h)));
        const CORIMG d = forward(src, c.half);
        ASSERT_GE(d, 0);
        std::vector<double> outs[2];
        for (int used = 0; used < 2; ++used) {
            const CORIMG dst = CorImgCreate(c.w, c.h, c.type, 0);
            CORAREA a = CorImgOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
            ASSERT_EQ(used ? OpxFftToAreaUsingData(a, d, nullptr) : OpxFftToArea(a, d, nullptr), 0);
            CorImgCloseArea(a);
            outs[used] = read(dst);
            CorImgFree(dst);
        }
        ASSERT_EQ(outs[0].size(), outs[1].size());
        size_t differ = 0;
        for (size_t i = 0; i < outs[0].size(); ++i)
            differ += std::memcmp(&outs[0][i], &outs[1][i], sizeof(double)) != 0;
        EXPECT_EQ(differ, 0u);
        CorImgFree(d);
        CorImgFree(src);
    }
    const CORIMG grey = CorImgCreate(8, 8, IMC_GRAY, 0);
    CORAREA a = CorImgOpenArea(grey, COR_ACCESS_READWRITE, nullptr);
    EXPECT_EQ(OpxFftToAreaUsingData(a, grey, nullptr), OpxFftToArea(a, grey, nullptr)); // no Fourier data
    EXPECT_EQ(OpxFftToAreaUsingData(nullptr, grey, nullptr), OpxFftToArea(nullptr, grey, nullptr));
    EXPECT_LT(OpxFftToAreaUsingData(a, -1, nullptr), 0);
    CorImgCloseArea(a);
    CorImgFree(grey);
}

// The measuring program keeps none of this process's files open (only its
// own standard streams, on /dev/null): a pipe whose reader waits for its
// end -- a batch capturing the program's output -- ends with the program,
// not with the measurement.
TEST(OpxFft, TheMeasuringProgramHoldsNoFileOfTheProcess)
{
    char dir[] = "/tmp/opxfft-fds-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const char* was = std::getenv("XDG_CACHE_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_CACHE_HOME", dir, 1);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0); // inherited by whatever this process starts
    // A size no other test plans, large enough to be measured for a while.
    const int w = 2048, h = 1536;
    const CORIMG img = make(IMC_FLOAT, w, h, noise(w * h, 255, 9));
    const CORIMG d = forward(img, 1);
    if (was)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    ASSERT_GE(d, 0);
    const std::string lock = std::string(dir) + "/vistrel/fftw-wisdom-f.measuring";
    auto measuring = [&] {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    };
    bool seen = false;
    for (int i = 0; i < 400 && !(seen = measuring()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::close(fds[1]);
    pollfd p {fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 500), 1) << "the pipe's end did not come";
    EXPECT_NE(p.revents & POLLHUP, 0);
    EXPECT_TRUE(seen || !measuring()) << "the measuring program was not seen running";
    ::close(fds[0]);
    for (int i = 0; i < 1200 && measuring(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string rm = "rm -rf '" + std::string(dir) + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
    CorImgFree(d);
    CorImgFree(img);
}

namespace {

double rms(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s / double(std::max<size_t>(v.size(), 1)));
}

// The largest difference of two sequences over the root mean square of the
// second (rounding leaves it near 1e-6; a value taken from the wrong row,
// column or sign, near 1).
double relativeDifference(const std::vector<double>& got, const std::vector<double>& want)
{
    if (got.size() != want.size())
        return 1e9;
    double d = 0;
    for (size_t i = 0; i < got.size(); ++i)
        d = std::max(d, std::abs(got[i] - want[i]));
    return d / std::max(rms(want), 1e-30);
}

// The complex values of half-plane data, re and im in turn, row by row.
std::vector<double> halfPlane(CORIMG d, int w, int h)
{
    const int cw = w / 2 + 1;
    std::vector<double> out;
    CORAREA a = CorImgOpenArea(d, COR_ACCESS_READ, nullptr);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const float*>(CorImgGetRowPtr(a, y));
        out.insert(out.end(), row, row + 2 * cw);
    }
    CorImgCloseArea(a);
    return out;
}

} // namespace

// Sizes whose plans were never measured (a fresh cache folder) run on plans
// of their rows and columns until a measurement is at hand: their spectra
// and the ways back from half and full planes are FFTW's own
// two-dimensional transforms of the same values to within rounding, for
// powers of two, primes, odd composites, single rows and single columns,
// on one thread and on many (sizes past 262144 pixels use the threads).
TEST(OpxFft, UnmeasuredSizesAreFftwsTwoDimensionalTransforms)
{
    ASSERT_NE(OpxFftInit(), 0);
    // A file where the library's cache folder would go: no measurement can
    // be saved, so that the sizes stay on their first plans meanwhile.
    char dir[] = "/tmp/opxfft-unmeasured-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::ofstream(std::string(dir) + "/vistrel") << "not a folder\n";
    const char* was = std::getenv("XDG_CACHE_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_CACHE_HOME", dir, 1);

    struct Case {
        int w, h; // sizes no other test uses
    };
    for (const Case c : {Case {256, 272}, {257, 263}, {300, 243}, {243, 300}, {65537, 1}, {1, 65537}, {1023, 97},
             {640, 481}, {1031, 257}}) {
        for (const int poolThreads : {1, 8}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << poolThreads << " threads");
            vtimg::setPoolThreads(poolThreads);
            vtimg::setPoolAlwaysShares(poolThreads > 1);
            const int cw = c.w / 2 + 1;
            const size_t n = size_t(c.w) * size_t(c.h), cn = size_t(cw) * size_t(c.h);
            std::vector<double> v = noise(int(n), 2000, unsigned(c.w * 3 + c.h));
            for (double& x : v)
                x -= 1000; // no zero frequency far above the rest
            const CORIMG src = make(IMC_FLOAT, c.w, c.h, v);
            const CORIMG half = forward(src, 1);
            const CORIMG full = forward(src, 0);
            ASSERT_GE(half, 0);
            ASSERT_GE(full, 0);

            // FFTW's forward transform of the same floats.
            auto* real = static_cast<float*>(fftwf_malloc(sizeof(float) * n));
            auto* spec = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * cn));
            const fftwf_plan fwd = fftwf_plan_dft_r2c_2d(c.h, c.w, real, spec, FFTW_ESTIMATE);
            for (size_t i = 0; i < n; ++i)
                real[i] = float(v[i]);
            fftwf_execute(fwd);
            fftwf_destroy_plan(fwd);
            const auto* sf = reinterpret_cast<const float*>(spec);
            const std::vector<double> want(sf, sf + 2 * cn);
            const std::vector<double> got = halfPlane(half, c.w, c.h);
            EXPECT_LT(relativeDifference(got, want), 1e-4);

            // FFTW's way back from the library's half plane, scaled.
            for (size_t i = 0; i < cn; ++i) {
                spec[i][0] = float(got[2 * i]);
                spec[i][1] = float(got[2 * i + 1]);
            }
            const fftwf_plan inv = fftwf_plan_dft_c2r_2d(c.h, c.w, spec, real, FFTW_ESTIMATE);
            fftwf_execute(inv);
            fftwf_destroy_plan(inv);
            std::vector<double> back(n);
            for (size_t i = 0; i < n; ++i)
                back[i] = double(real[i]) / double(n);
            for (const CORIMG d : {half, full}) {
                SCOPED_TRACE(d == half ? "from the half plane" : "from the full plane");
                const CORIMG dst = CorImgCreate(c.w, c.h, IMC_FLOAT, 0);
                CORAREA a = CorImgOpenArea(dst, COR_ACCESS_READWRITE, nullptr);
                ASSERT_EQ(OpxFftToArea(a, d, nullptr), 0);
                CorImgCloseArea(a);
                EXPECT_LT(relativeDifference(readAnyWidth(dst), back), 1e-4);
                EXPECT_LT(relativeDifference(readAnyWidth(dst), v), 1e-4);
                CorImgFree(dst);
            }
            vtimg::setPoolThreads(0);
            vtimg::setPoolAlwaysShares(false);
            fftwf_free(real);
            fftwf_free(spec);
            for (CORIMG i : {src, half, full})
                CorImgFree(i);
        }
    }
    if (was)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(dir);
}
