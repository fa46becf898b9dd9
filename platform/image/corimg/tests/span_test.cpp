// The display range fitted to a frame's values (COR_CTL_FIT_DISPLAY_RANGE)
// and the span kernels behind it.  The expected ranges come from the plain
// loop the core ran before the kernels came in, kept here as written: every
// sample in turn, floating-point samples through the intensity range onto
// 0..65535.  Every kernel table this processor runs is checked against the
// plain loops of spankernels.h, and the fit is checked on one thread and on
// several, the pool made to share every job.
#include "corimg.h"
#include "corimg_span.h"
#include "spankernels.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

int channels(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

int sampleBytes(int type)
{
    return type == IMC_FLOAT ? 4 : type == IMC_GRAY || type == IMC_PALETTE || type == IMC_RGB ? 1 : 2;
}

// The range the core gave before: its loop, as it was.
COR_DISPLAY_RANGE plainFit(int type, const std::vector<uint8_t>& px, int64_t samples, const double intensity[2])
{
    const uint8_t* p = px.data();
    LONG lo = INT_MAX, hi = INT_MIN;
    switch (type) {
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        for (int64_t i = 0; i < samples; ++i) {
            lo = std::min<LONG>(lo, p[i]);
            hi = std::max<LONG>(hi, p[i]);
        }
        break;
    case IMC_FLOAT: {
        const double span = intensity[1] - intensity[0];
        for (int64_t i = 0; i < samples; ++i) {
            float v;
            std::memcpy(&v, p + 4 * i, 4);
            const double level = span > 0 ? (v - intensity[0]) * 65535.0 / span : 0.0;
            const LONG l = level > 0 ? static_cast<LONG>(std::min(level, 65535.0)) : LONG(0); // NaN: 0
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        break;
    }
    default:
        for (int64_t i = 0; i < samples; ++i) {
            WORD v;
            std::memcpy(&v, p + 2 * i, 2);
            lo = std::min<LONG>(lo, v);
            hi = std::max<LONG>(hi, v);
        }
        break;
    }
    COR_DISPLAY_RANGE r {};
    r.low = static_cast<WORD>(lo);
    r.high = static_cast<WORD>(hi);
    return r;
}

// Random samples of the type; floats with NaN and infinities sprinkled in
// when asked.  `narrow` keeps integer samples away from both ends, so the
// extremes are inside the image and not at the type's limits.
std::vector<uint8_t> randomSamples(int type, size_t n, uint32_t seed, bool specials, bool narrow)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(n * size_t(sampleBytes(type)));
    for (size_t i = 0; i < n; ++i) {
        if (type == IMC_FLOAT) {
            float v = std::uniform_real_distribution<float>(-3.0f, 5.0f)(rng);
            if (specials) {
                const uint32_t pick = rng() % 97;
                v = pick == 0 ? NAN : pick == 1 ? INFINITY : pick == 2 ? -INFINITY : pick == 3 ? -0.0f : v;
            }
            std::memcpy(&px[4 * i], &v, 4);
        } else if (sampleBytes(type) == 1) {
            px[i] = uint8_t(narrow ? 20 + rng() % 200 : rng());
        } else {
            const uint16_t top = type == IMC_GRAY12 ? 4096 : 0;
            uint16_t v = uint16_t(narrow ? 300 + rng() % 60000 : rng());
            if (top && narrow)
                v = uint16_t(v % 4000 + 30);
            std::memcpy(&px[2 * i], &v, 2);
        }
    }
    return px;
}

CORIMG imageOf(int type, int width, int height, const std::vector<uint8_t>& px, const double* intensity)
{
    const CORIMG img = CorImgCreateEx(width, height, 1, type, 0);
    if (img < 0)
        return img;
    if (intensity)
        CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(intensity));
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    auto* base = static_cast<uint8_t*>(CorImgGetRowPtr(a, 0));
    LONG lineBytes = 0;
    CorImgControl(img, COR_CTL_ROW_BYTES_55, 0, 0, &lineBytes);
    // The samples as one run from the frame's start, as the fit reads them.
    std::memcpy(base, px.data(), std::min(px.size(), size_t(lineBytes) * size_t(height)));
    CorImgCloseArea(a);
    return img;
}

COR_DISPLAY_RANGE fitted(CORIMG img)
{
    EXPECT_EQ(CorImgControl(img, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr), 0);
    COR_DISPLAY_RANGE r {};
    CorImgControl(img, COR_CTL_DISPLAY_RANGE, 0, 0, &r);
    return r;
}

struct Threads {
    explicit Threads(int n)
    {
        vtimg::setPoolThreads(n);
        vtimg::setPoolAlwaysShares(n > 1);
    }
    ~Threads()
    {
        vtimg::setPoolAlwaysShares(false);
        vtimg::setPoolThreads(0);
    }
};

} // namespace

TEST(SpanKernels, everyTableGivesThePlainLoopsExtremesAtEveryLengthAndOffset)
{
    const corimg::SpanKernels* tables[4] = {};
    const int count = corimg::SpanLevels::all(tables, 4);
    ASSERT_GE(count, 1);
    for (int t = 0; t < count; ++t) {
        const corimg::SpanKernels& k = *tables[t];
        SCOPED_TRACE(k.name);
        for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(31), size_t(64), size_t(127), size_t(128),
                 size_t(129), size_t(1000), size_t(4099)}) {
            for (size_t offset : {size_t(0), size_t(1), size_t(3)}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " offset " << offset);
                const auto bytes = randomSamples(IMC_GRAY, n + offset, uint32_t(n * 7 + offset), false, false);
                uint32_t lo = 200, hi = 30, wantLo = 200, wantHi = 30;
                k.u8(bytes.data() + offset, n, lo, hi);
                corimg::spans::u8(bytes.data() + offset, n, wantLo, wantHi);
                EXPECT_EQ(lo, wantLo);
                EXPECT_EQ(hi, wantHi);
                const auto words = randomSamples(IMC_GRAY16, n + offset, uint32_t(n * 5 + offset), false, false);
                lo = 60000, hi = 7, wantLo = 60000, wantHi = 7;
                k.u16(words.data() + 2 * offset, n, lo, hi);
                corimg::spans::u16(words.data() + 2 * offset, n, wantLo, wantHi);
                EXPECT_EQ(lo, wantLo);
                EXPECT_EQ(hi, wantHi);
                for (bool specials : {false, true}) {
                    const auto floats = randomSamples(IMC_FLOAT, n + offset, uint32_t(n * 3 + offset), specials, false);
                    float flo = INFINITY, fhi = -INFINITY, wflo = INFINITY, wfhi = -INFINITY;
                    bool nan = false, wnan = false;
                    k.f32(floats.data() + 4 * offset, n, flo, fhi, nan);
                    corimg::spans::f32(floats.data() + 4 * offset, n, wflo, wfhi, wnan);
                    EXPECT_EQ(flo, wflo);
                    EXPECT_EQ(fhi, wfhi);
                    EXPECT_EQ(nan, wnan);
                }
            }
        }
    }
}

TEST(SpanKernels, extremesAtTheTypesLimitsAndInTheLastLane)
{
    const corimg::SpanKernels* tables[4] = {};
    const int count = corimg::SpanLevels::all(tables, 4);
    for (int t = 0; t < count; ++t) {
        const corimg::SpanKernels& k = *tables[t];
        SCOPED_TRACE(k.name);
        for (size_t at : {size_t(0), size_t(63), size_t(127), size_t(255), size_t(256)}) {
            std::vector<uint8_t> bytes(257, 100);
            bytes[at] = 0;
            bytes[256 - at] = 255;
            uint32_t lo = UINT32_MAX, hi = 0;
            k.u8(bytes.data(), bytes.size(), lo, hi);
            EXPECT_EQ(lo, 0u);
            EXPECT_EQ(hi, 255u);
            std::vector<uint16_t> words(257, 30000);
            words[at] = 0;
            words[256 - at] = 65535;
            lo = UINT32_MAX, hi = 0;
            k.u16(reinterpret_cast<const uint8_t*>(words.data()), words.size(), lo, hi);
            EXPECT_EQ(lo, 0u);
            EXPECT_EQ(hi, 65535u);
            // 32768 and 32767 side by side: a signed comparison would swap them.
            std::fill(words.begin(), words.end(), uint16_t(32767));
            words[at] = 32768;
            lo = UINT32_MAX, hi = 0;
            k.u16(reinterpret_cast<const uint8_t*>(words.data()), words.size(), lo, hi);
            EXPECT_EQ(lo, 32767u);
            EXPECT_EQ(hi, 32768u);
            std::vector<float> floats(257, NAN);
            floats[at] = -2.5f;
            float flo = INFINITY, fhi = -INFINITY;
            bool nan = false;
            k.f32(reinterpret_cast<const uint8_t*>(floats.data()), floats.size(), flo, fhi, nan);
            EXPECT_EQ(flo, -2.5f);
            EXPECT_EQ(fhi, -2.5f);
            EXPECT_TRUE(nan);
        }
    }
}

// The span of the first n / sampleBytes samples at p, widened from lo..hi
// one sample at a time.
std::pair<uint32_t, uint32_t> sampleLoop(const uint8_t* p, size_t n, int sampleBytes, uint32_t lo, uint32_t hi)
{
    if (sampleBytes == 0)
        return {lo, hi};
    for (size_t i = 0; i + size_t(sampleBytes) <= n; i += size_t(sampleBytes)) {
        const uint32_t v = sampleBytes == 1 ? p[i] : uint32_t(p[i] | p[i + 1] << 8);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

// The copy that takes the span on the way writes exactly the source's bytes
// and nothing around them, and finds the span a plain loop finds, for every
// length about the registers' and the four-register step's sizes, every
// alignment of the destination (odd ones split the 16-bit samples at the
// aligned body), and with no span asked for.
TEST(SpanKernels, theCopyWritesTheSourcesBytesAndTakesThePlainLoopsSpan)
{
    const corimg::SpanKernels* tables[4] = {};
    const int count = corimg::SpanLevels::all(tables, 4);
    ASSERT_GE(count, 1);
    constexpr size_t kGuard = 64;
    std::mt19937 rng(11);
    for (int t = 0; t < count; ++t) {
        const corimg::SpanKernels& k = *tables[t];
        SCOPED_TRACE(k.name);
        for (const size_t n :
            {size_t(0), size_t(1), size_t(31), size_t(32), size_t(127), size_t(128), size_t(129), size_t(4097)})
            for (const size_t dstOffset : {size_t(0), size_t(1), size_t(2), size_t(15), size_t(16), size_t(31)})
                for (const size_t srcOffset : {size_t(0), size_t(3)})
                    for (const int sample : {0, 1, 2})
                        for (const bool fullRange : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                << "n " << n << " dst +" << dstOffset << " src +" << srcOffset << " sample " << sample
                                << (fullRange ? " full range" : " narrow"));
                            std::vector<uint8_t> src(srcOffset + n);
                            for (auto& b : src)
                                b = uint8_t(fullRange ? rng() : 40 + rng() % 150);
                            // An extreme in the last sample, past the body.
                            if (n >= 2 && !fullRange)
                                src[srcOffset + (n & ~size_t(1)) - 1] = 250;
                            // 64-byte aligned, so that the offsets give every head.
                            alignas(64) uint8_t room[kGuard + 4097 + 64 + kGuard];
                            std::memset(room, 0xA5, sizeof room);
                            uint8_t* dst = room + kGuard + dstOffset;
                            uint32_t lo = 200, hi = 60;
                            k.copy(dst, src.data() + srcOffset, n, sample, lo, hi);
                            EXPECT_TRUE(std::equal(src.begin() + long(srcOffset), src.end(), dst));
                            const auto untouched = [](uint8_t b) { return b == 0xA5; };
                            EXPECT_TRUE(std::all_of(room, dst, untouched));
                            EXPECT_TRUE(std::all_of(dst + n, room + sizeof room, untouched));
                            const auto [wantLo, wantHi] = sampleLoop(src.data() + srcOffset, n, sample, 200, 60);
                            EXPECT_EQ(lo, wantLo);
                            EXPECT_EQ(hi, wantHi);
                        }
    }
}

TEST(FitDisplayRange, everyTypeGivesTheRangeOfThePlainLoopOnOneThreadAndOnSeveral)
{
    struct Size {
        int width, height;
    };
    // Small images, one of a few rows that are not a multiple of the
    // kernels' steps, and ones spread over many chunks of the pool's work.
    const Size sizes[] = {{1, 1}, {3, 2}, {37, 5}, {1021, 67}, {2048, 300}};
    const int types[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_GRAY16, IMC_RGB36, IMC_RGB48, IMC_FLOAT};
    for (int threads : {1, 4}) {
        Threads pool(threads);
        for (int type : types)
            for (const Size& s : sizes)
                for (bool specials : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "threads " << threads << " type " << type << " " << s.width
                                                    << " x " << s.height << (specials ? " specials" : ""));
                    const int64_t samples = int64_t(s.width) * s.height * channels(type);
                    const auto px
                        = randomSamples(type, size_t(samples), uint32_t(type * 31 + s.width), specials, !specials);
                    const double intensity[2] = {-1.0, 4.0};
                    const CORIMG img = imageOf(type, s.width, s.height, px, type == IMC_FLOAT ? intensity : nullptr);
                    ASSERT_GE(img, 0);
                    double used[2] = {0, 1};
                    CorImgControl(img, COR_CTL_INTENSITY_RANGE, 0, 0, used);
                    std::vector<uint8_t> stored(px.size());
                    {
                        CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
                        std::memcpy(stored.data(), CorImgGetRowPtr(a, 0), stored.size());
                        CorImgCloseArea(a);
                    }
                    const COR_DISPLAY_RANGE want = plainFit(type, stored, samples, used);
                    const COR_DISPLAY_RANGE got = fitted(img);
                    EXPECT_EQ(got.low, want.low);
                    EXPECT_EQ(got.high, want.high);
                    EXPECT_EQ(got.noRange, 0);
                    CorImgFree(img);
                }
    }
}

TEST(FitDisplayRange, floatRangesOfNaNsInfinitiesAndIntensityRangesWithoutFiniteEnds)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        double intensity[2];
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"NaN beside values above the range", {NAN, 1.f, 2.f, 3.f}, {0.0, 1.0}},
        {"only NaN", {NAN, NAN, NAN, NAN}, {0.0, 1.0}},
        {"infinities", {INFINITY, -INFINITY, 0.5f, 0.25f}, {0.0, 1.0}},
        {"inside the range", {0.25f, 0.5f, 0.75f, 0.1f}, {0.0, 1.0}},
        {"an empty range", {0.25f, 0.5f, 0.75f, 0.1f}, {1.0, 1.0}},
        {"a reversed range", {0.25f, 0.5f, 0.75f, 0.1f}, {1.0, 0.0}},
        {"an infinite range", {0.25f, INFINITY, -3.f, 0.1f}, {-inf, inf}},
        {"a range from infinity", {0.25f, INFINITY, -3.f, 0.1f}, {-inf, 1.0}},
        {"a range to infinity", {0.25f, INFINITY, -3.f, NAN}, {0.0, inf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(c.values.size() * 4);
        std::memcpy(px.data(), c.values.data(), px.size());
        const CORIMG img = imageOf(IMC_FLOAT, int(c.values.size()), 1, px, c.intensity);
        ASSERT_GE(img, 0);
        double used[2] = {0, 0};
        CorImgControl(img, COR_CTL_INTENSITY_RANGE, 0, 0, used);
        const COR_DISPLAY_RANGE want = plainFit(IMC_FLOAT, px, int64_t(c.values.size()), used);
        const COR_DISPLAY_RANGE got = fitted(img);
        EXPECT_EQ(got.low, want.low);
        EXPECT_EQ(got.high, want.high);
        CorImgFree(img);
    }
}

namespace {

// A GRAY16 image of 64 x 32 whose samples run lowest..highest (both
// reached), written through an area.
CORIMG spanned(WORD lowest, WORD highest)
{
    const CORIMG img = CorImgCreate(64, 32, IMC_GRAY16, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 32; ++y) {
        auto* row = static_cast<WORD*>(CorImgGetRowPtr(a, y));
        for (int x = 0; x < 64; ++x)
            row[x] = WORD(lowest + (x + 64 * y) % (highest - lowest + 1));
    }
    CorImgCloseArea(a);
    return img;
}

std::pair<int, int> fittedSpan(CORIMG img)
{
    COR_DISPLAY_RANGE r {};
    EXPECT_EQ(CorImgControl(img, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr), 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_RANGE, 0, 0, &r), 0);
    return {r.low, r.high};
}

} // namespace

// The span a frame's maker states is what the fit takes, until an area
// that may write the frame opens or an undo state is restored into it:
// then the fit reads the samples again.
TEST(FrameSpan, theFitTakesTheStatedSpanUntilThePixelsMayChange)
{
    const CORIMG img = spanned(100, 1100);
    ASSERT_EQ(CorImgSetFrameSpan(img, 0, 100, 1100), 0);
    EXPECT_EQ(fittedSpan(img), std::make_pair(100, 1100));
    // A span stated that the samples do not have shows that the fit took it.
    ASSERT_EQ(CorImgSetFrameSpan(img, 0, 7, 9), 0);
    EXPECT_EQ(fittedSpan(img), std::make_pair(7, 9));
    // A reader leaves it.
    CORAREA reader = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    CorImgCloseArea(reader);
    EXPECT_EQ(fittedSpan(img), std::make_pair(7, 9));
    // A writer, even one that writes nothing, ends it.
    CORAREA writer = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    EXPECT_EQ(CorImgSetFrameSpan(img, 0, 7, 9), COR_ERR_BAD_OPERATION) << "refused while a writer is open";
    CorImgCloseArea(writer);
    EXPECT_EQ(fittedSpan(img), std::make_pair(100, 1100));
    // Undone: the samples saved come back, their span with them.
    const LONG state = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(state, 0);
    writer = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    CorImgWriteRow(writer, 5, std::vector<WORD>(64, 50000).data(), 0);
    CorImgCloseArea(writer);
    ASSERT_EQ(CorImgSetFrameSpan(img, 0, 100, 50000), 0);
    ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
    EXPECT_EQ(fittedSpan(img), std::make_pair(100, 1100));
    CorImgUndoFree(img, state);
    CorImgFree(img);
}

TEST(FrameSpan, spansOfTheWrongImageFrameTypeOrRangeAreRefused)
{
    struct Case {
        int type, frame;
        DWORD low, high;
        int result;
    };
    const Case cases[] = {
        {IMC_GRAY16, 0, 0, 65535, 0},
        {IMC_GRAY16, 0, 5, 5, 0},
        {IMC_GRAY, 1, 0, 255, 0},
        {IMC_RGB48, 0, 3, 60000, 0},
        {IMC_GRAY16, 0, 6, 5, COR_ERR_BAD_PARAMETER},
        {IMC_GRAY16, 0, 0, 65536, COR_ERR_BAD_PARAMETER},
        {IMC_GRAY, 0, 0, 256, COR_ERR_BAD_PARAMETER},
        {IMC_GRAY16, 2, 0, 1, COR_ERR_BAD_PARAMETER},
        {IMC_GRAY16, -1, 0, 1, COR_ERR_BAD_PARAMETER},
        {IMC_BILEVEL, 0, 0, 1, COR_ERR_BAD_TYPE},
        {IMC_FLOAT, 0, 0, 1, COR_ERR_BAD_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " frame " << c.frame << " " << c.low << ".." << c.high);
        const CORIMG img = CorImgCreateEx(8, 4, 2, c.type, 0);
        ASSERT_GE(img, 0);
        EXPECT_EQ(CorImgSetFrameSpan(img, c.frame, c.low, c.high), c.result);
        CorImgFree(img);
    }
    EXPECT_EQ(CorImgSetFrameSpan(-5, 0, 0, 1), COR_ERR_BAD_IMAGE);
}

// The kernel makers use widens the span it is given exactly as the plain
// loop does, for both sample sizes and any count.
TEST(FrameSpan, theSampleKernelWidensTheSpanAsThePlainLoop)
{
    std::mt19937 rng(5);
    for (const int bytes : {1, 2})
        for (const size_t count : {size_t(0), size_t(1), size_t(31), size_t(1000), size_t(65537)}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, " << count << " samples");
            std::vector<uint8_t> px(count * size_t(bytes) + 1);
            for (auto& b : px)
                b = uint8_t(rng() % 200 + 20);
            DWORD lo = 120, hi = 130, wantLo = lo, wantHi = hi;
            for (size_t i = 0; i < count; ++i) {
                uint32_t v = px[i];
                if (bytes == 2) {
                    uint16_t w;
                    std::memcpy(&w, px.data() + 2 * i, 2);
                    v = w;
                }
                wantLo = std::min<DWORD>(wantLo, v);
                wantHi = std::max<DWORD>(wantHi, v);
            }
            CorImgSampleSpan(px.data(), count, bytes, &lo, &hi);
            EXPECT_EQ(lo, wantLo);
            EXPECT_EQ(hi, wantHi);
        }
    DWORD lo = 1, hi = 2;
    const uint8_t four[4] = {0, 0, 0, 9};
    CorImgSampleSpan(four, 1, 4, &lo, &hi);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 2u);
}

// The exported copy gives the bytes and span of a copy followed by the
// span's kernel for 8-bit, 16-bit (an odd destination included) and other
// sample sizes, and copies without a span when given nowhere to put it.
TEST(FrameSpan, theCopyingSampleKernelGivesTheCopyAndTheSpanOfTheSampleKernel)
{
    std::mt19937 rng(9);
    std::vector<uint8_t> src(70001);
    for (auto& b : src)
        b = uint8_t(rng() % 180 + 30);
    src[5] = 7;
    src[69998] = 251;
    struct Case {
        int sampleBytes;
        size_t bytes, dstOffset;
        bool spanOut;
    };
    for (const Case c :
        {Case {1, 70001, 0, true}, Case {1, 70001, 1, true}, Case {2, 70000, 0, true}, Case {2, 70001, 1, true},
            Case {2, 33, 3, true}, Case {4, 70000, 0, true}, Case {1, 70001, 0, false}, Case {2, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.sampleBytes << " bytes a sample, " << c.bytes << " bytes to +"
                                        << c.dstOffset << (c.spanOut ? "" : ", no span"));
        std::vector<uint8_t> dst(c.bytes + c.dstOffset + 1, 0x5A);
        DWORD lo = 100, hi = 110, wantLo = lo, wantHi = hi;
        CorImgSampleSpan(src.data(), c.bytes / size_t(c.sampleBytes), c.sampleBytes, &wantLo, &wantHi);
        CorImgCopySampleSpan(dst.data() + c.dstOffset, src.data(), c.bytes, c.sampleBytes, c.spanOut ? &lo : nullptr,
            c.spanOut ? &hi : nullptr);
        EXPECT_TRUE(std::equal(src.begin(), src.begin() + long(c.bytes), dst.begin() + long(c.dstOffset)));
        EXPECT_EQ(dst.back(), 0x5A);
        if (c.spanOut) {
            EXPECT_EQ(lo, wantLo);
            EXPECT_EQ(hi, wantHi);
        } else {
            EXPECT_EQ(lo, 100u);
            EXPECT_EQ(hi, 110u);
        }
    }
}
