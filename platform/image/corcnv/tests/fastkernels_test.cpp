// Every faster row kernel against its plain kernel: all widths up to 67 and
// a few past the block sizes, at odd offsets of source and destination, so
// that a fault in a vector body or its tail shows as a differing byte or a
// write past the count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../src/cnvkernels.h"
#include "../src/fastkernels.h"
#include "../src/typekernels.h"
#include "vtbase/cpu.h"

namespace {

using namespace corcnv;

std::vector<int> widths()
{
    std::vector<int> w;
    for (int n = 1; n <= 67; ++n)
        w.push_back(n);
    for (int n : {127, 128, 129, 191, 255, 256, 257, 300, 517})
        w.push_back(n);
    return w;
}

const int kOffsets[] = {0, 1, 3};
constexpr uint8_t kKernelGuard = 0x5A;

bool has(const char* set)
{
#if defined(CORCNV_X86)
    if (std::string(set) == "vbmi")
        return vtCpuHas(VT_CPUF_AVX512F | VT_CPUF_AVX512BW | VT_CPUF_AVX512VBMI);
    if (std::string(set) == "avx512")
        return vtCpuHas(VT_CPUF_AVX512F | VT_CPUF_AVX512BW | VT_CPUF_AVX512VL);
    if (std::string(set) == "avx2")
        return vtCpuHas(VT_CPUF_AVX2);
    if (std::string(set) == "ssse3")
        return vtCpuHas(VT_CPUF_SSSE3);
#endif
    (void)set;
    return false;
}

// The entries that the kernel file of one instruction set fills (the
// others null), built into this program as into the library.
CnvKernels levelKernels(const std::string& set)
{
    CnvKernels k {};
    if (set == "vbmi")
        addAvx512VbmiKernels(k);
    else if (set == "avx512")
        addAvx512Kernels(k);
    else if (set == "avx2")
        addAvx2Kernels(k);
    else if (set == "ssse3")
        addSsse3Kernels(k);
    return k;
}

// Runs `fast` and `plain` on the same source (an unaligned copy of `data`
// whose first sample sits `offset` samples in) and compares `outPer` bytes
// per pixel, plus guard bytes after the count.
template<typename T>
void expectSame(const std::vector<T>& data, int samplesPer, int outPer,
    const std::function<void(u8*, const T*, int)>& fast, const std::function<void(u8*, const T*, int)>& plain,
    const char* what)
{
    for (int n : widths()) {
        for (int off : kOffsets) {
            std::vector<T> src(size_t(n * samplesPer + off));
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = data[i % data.size()];
            std::vector<u8> a(size_t(n * outPer + off + 16), kKernelGuard), b(a.size(), kKernelGuard);
            fast(a.data() + off, src.data() + off, n);
            plain(b.data() + off, src.data() + off, n);
            ASSERT_EQ(a, b) << what << ", width " << n << ", offset " << off;
        }
    }
}

std::vector<u8> randomKernelBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<u8> v(n);
    for (auto& x : v)
        x = u8(rng());
    return v;
}

// Words with the edge values mixed in (0, the 12-bit top and beyond it).
std::vector<u16> randomWords(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<u16> v(n);
    const u16 edges[] = {0, 1, 999, 1000, 1001, 4094, 4095, 4096, 59999, 60000, 60001, 65534, 65535};
    for (size_t i = 0; i < n; ++i)
        v[i] = i % 5 == 0 ? edges[(i / 5) % std::size(edges)] : u16(rng());
    return v;
}

TEST(FastKernels, DisplayRangeMatchesThePlainKernel)
{
#if defined(__SSE2__)
    const auto words = randomWords(1200, 1);
    // Wide and narrow spans, spans below 256 (multiplier above 16 bits),
    // a span of one, the full 16 bits and a 12-bit range.
    const std::pair<uint32_t, uint32_t> ranges[]
        = {{1000, 60000}, {0, 65535}, {0, 4095}, {100, 355}, {100, 356}, {500, 501}, {7, 90}, {65000, 65535}};
    for (const auto& range : ranges) {
        const uint32_t low = range.first, high = range.second; // clang 14 captures no structured bindings
        expectSame<u16>(
            words, 1, 1,
            [&, low = low, high = high](u8* d, const u16* s, int n) { fast::deepToGrayRangeSse2(d, s, n, low, high); },
            [&, low = low, high = high](u8* d, const u16* s, int n) { deepToGrayRange(d, s, n, low, high); },
            "display range");
    }
#else
    GTEST_SKIP() << "no SSE2";
#endif
}

TEST(FastKernels, PaletteExpansionMatchesThePlainKernel)
{
    const auto pal = randomKernelBytes(768, 2);
    expectSame<u8>(
        randomKernelBytes(997, 3), 1, 3,
        [&](u8* d, const u8* s, int n) { fast::paletteToRgbPacked(d, s, pal.data(), n); },
        [&](u8* d, const u8* s, int n) { paletteToRgb(d, s, pal.data(), n); }, "palette");
#if defined(CORCNV_X86)
    if (has("vbmi")) {
        auto data = randomKernelBytes(997, 3);
        for (int v = 0; v < 256; ++v)
            data[size_t(v) * 3] = u8(v); // every entry taken, both halves
        expectSame<u8>(
            data, 1, 3, [&](u8* d, const u8* s, int n) { levelKernels("vbmi").paletteToRgb(d, s, pal.data(), n); },
            [&](u8* d, const u8* s, int n) { paletteToRgb(d, s, pal.data(), n); }, "palette byte permutes");
    }
#endif
}

TEST(FastKernels, EightBitTableVariantsMatchThePlainKernel)
{
    const auto table = randomKernelBytes(256, 4);
    auto data = randomKernelBytes(997, 5);
    for (int v = 0; v < 256; ++v)
        data[size_t(v) * 3] = u8(v); // every entry taken
    auto plain = [&](u8* d, const u8* s, int n) { map8(d, s, table.data(), n); };
    expectSame<u8>(
        data, 1, 1, [&](u8* d, const u8* s, int n) { fast::map8Unrolled(d, s, table.data(), n); }, plain, "unrolled");
#if defined(CORCNV_X86)
    if (has("vbmi"))
        expectSame<u8>(
            data, 1, 1, [&](u8* d, const u8* s, int n) { levelKernels("vbmi").map8(d, s, table.data(), n); }, plain,
            "byte permutes");
#endif
}

TEST(FastKernels, EightBitTableVariantsWorkInPlace)
{
    const auto table = randomKernelBytes(256, 6);
    const auto data = randomKernelBytes(301, 7);
    std::vector<u8> expect(data.size());
    map8(expect.data(), data.data(), table.data(), int(data.size()));
    std::vector<std::function<void(u8*, const u8*, int)>> variants
        = {[&](u8* d, const u8* s, int n) { fast::map8Unrolled(d, s, table.data(), n); }};
#if defined(CORCNV_X86)
    if (has("vbmi"))
        variants.push_back([&](u8* d, const u8* s, int n) { levelKernels("vbmi").map8(d, s, table.data(), n); });
#endif
    for (auto& f : variants) {
        auto row = data;
        f(row.data(), row.data(), int(row.size()));
        EXPECT_EQ(row, expect);
    }
}

TEST(FastKernels, DeepTablesMatchThePlainKernel)
{
    const auto table16 = randomKernelBytes(65536, 8);
    const auto table12 = randomKernelBytes(4096, 9);
    const auto words = randomWords(1500, 10);
    expectSame<u16>(
        words, 1, 1, [&](u8* d, const u16* s, int n) { fast::lutGrayUnrolled<65535>(d, s, table16.data(), n); },
        [&](u8* d, const u16* s, int n) { lutGray<65535>(d, s, table16.data(), n); }, "16-bit");
    // 12-bit rows with values above 4095 take entry 4095.
    expectSame<u16>(
        words, 1, 1, [&](u8* d, const u16* s, int n) { fast::lutGrayUnrolled<4095>(d, s, table12.data(), n); },
        [&](u8* d, const u16* s, int n) { lutGray<4095>(d, s, table12.data(), n); }, "12-bit");
}

TEST(FastKernels, FloatThroughTableMatchesThePlainKernel)
{
#if defined(CORCNV_X86)
    if (!has("avx512"))
        GTEST_SKIP() << "no AVX-512";
    const auto table = randomKernelBytes(65536, 11);
    std::mt19937 rng(12);
    std::vector<float> values(1100);
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {std::nanf(""), inf, -inf, 0.f, -0.f, 1.f, 0.5f, -0.25f, 1e30f, -1e30f,
        std::numeric_limits<float>::denorm_min(), 1.0000001f};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 7 == 0 ? specials[(i / 7) % std::size(specials)] : float(rng() % 1000000) / 800000.f - 0.1f;
    const double ranges[][2] = {{0.0, 1.0}, {-1.0, 2.0}, {0.5, 0.5}, {1.0, 0.0}, {0.0, 1e-9}};
    for (const auto& r : ranges) {
        const FloatRange fr(r, 65535.0);
        expectSame<float>(
            values, 1, 1,
            [&](u8* d, const float* s, int n) { levelKernels("avx512").lutFloat(d, s, table.data(), n, fr); },
            [&](u8* d, const float* s, int n) { lutFloat(d, s, table.data(), n, fr); }, "float");
    }
    // The last entries of the table are reached without reading past it.
    std::vector<u8> small(65536 + 0);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = u8(i * 7);
    const float tops[3] = {1.f, 2.f, 0.99999f};
    u8 out[3];
    const double unit[2] = {0.0, 1.0};
    levelKernels("avx512").lutFloat(out, tops, small.data(), 3, FloatRange(unit, 65535.0));
    EXPECT_EQ(out[0], small[65535]);
    EXPECT_EQ(out[1], small[65535]);
#else
    GTEST_SKIP() << "not x86";
#endif
}

TEST(FastKernels, ColourToGreyMatchesThePlainKernel)
{
#if defined(CORCNV_X86)
    auto data = randomKernelBytes(3 * 997, 13);
    for (int i = 0; i < 30; ++i)
        data[size_t(i)] = 255; // the largest sum
    for (int i = 30; i < 60; ++i)
        data[size_t(i)] = 0;
    // Pixels that saturate one weighted pair each (full red and green, full
    // blue and green) and the rounding edges of single channels.
    const u8 edges[][3]
        = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {1, 0, 0}, {0, 1, 0}, {2, 0, 1}, {128, 128, 128}};
    for (size_t k = 0; k < std::size(edges); ++k)
        for (int c = 0; c < 3; ++c)
            data[size_t(3 * (40 + 3 * k) + c)] = edges[k][c];
    int tested = 0;
    if (has("ssse3")) {
        expectSame<u8>(data, 3, 1, levelKernels("ssse3").rgbToGray, rgbToGray<u8, 0, 255>, "colour to grey, SSSE3");
        ++tested;
    }
    if (has("avx2")) {
        expectSame<u8>(data, 3, 1, levelKernels("avx2").rgbToGray, rgbToGray<u8, 0, 255>, "colour to grey, AVX2");
        ++tested;
    }
    if (!tested)
        GTEST_SKIP() << "no SSSE3";
#else
    GTEST_SKIP() << "not x86";
#endif
}

// Floats with the special values (NaN, infinities, signed zeros, the
// smallest denormal) and the rounding edges of the range mixed in.
std::vector<float> floatSamples(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<float> values(n);
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {std::nanf(""), -std::nanf(""), inf, -inf, 0.f, -0.f, 1.f, 0.5f, -0.25f, 1e30f, -1e30f,
        std::numeric_limits<float>::denorm_min(), 1.0000001f, 0.99999994f, 0.5f / 255.f, 1.5f / 255.f, 254.5f / 255.f};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 7 == 0 ? specials[(i / 7) % std::size(specials)] : float(rng() % 1000000) / 800000.f - 0.1f;
    return values;
}

TEST(FastKernels, FloatToGreyMatchesThePlainKernel)
{
#if defined(__SSE2__)
    const auto values = floatSamples(1100, 14);
    // Plain, shifted and degenerate ranges (no span, reversed, a tiny one).
    const double ranges[][2] = {{0.0, 1.0}, {-1.0, 2.0}, {0.5, 0.5}, {1.0, 0.0}, {0.0, 1e-9}, {-0.1, 0.9}};
    for (const auto& r : ranges) {
        const FloatRange fr(r, 255.0);
        auto plain = [&](u8* d, const float* s, int n) { floatToGray(d, s, n, fr); };
        expectSame<float>(
            values, 1, 1, [&](u8* d, const float* s, int n) { fast::floatToGraySse2(d, s, n, fr); }, plain,
            "float, SSE2");
#if defined(CORCNV_X86)
        if (has("avx2"))
            expectSame<float>(
                values, 1, 1, [&](u8* d, const float* s, int n) { levelKernels("avx2").floatToGray(d, s, n, fr); },
                plain, "float, AVX2");
#endif
    }
#else
    GTEST_SKIP() << "no SSE2";
#endif
}

} // namespace

// The AVX2 levels of deep grey on 8 bits against the float path's level()
// for every 16-bit value, with transforms whose products land on exact
// halves (the range 1000..60000), push past the top (255) and below 0, and
// have no span at all; then every short width and offset against the plain
// loop, so the vector body and its tail are both seen.
TEST(FastKernels, DeepGreyLevelsMatchTheFloatPathForEveryValue)
{
#if defined(CORCNV_X86)
    if (!has("avx2"))
        GTEST_SKIP() << "no AVX2";
    auto transform = [](float a, float b) {
        Transform t;
        t.a = a;
        t.b = b;
        t.top = 255.f;
        return t;
    };
    const float rangeA = 255.f / 59000.f;
    const Transform cases[] = {
        transform(rangeA, 0.5f - 1000.f * rangeA),    // a caller's range
        transform(256.f / 65536.f, 0.f),              // 16 bits onto 8 by the shift
        transform(256.f / 4096.f, 0.f),               // 12 bits onto 8 (values past 4095 saturate)
        transform(255.f / 100.f, 0.5f - 7.f * 2.55f), // a narrow range: most values past either end
        transform(0.f, 0.f),                          // no span: all 0
        transform(-0.01f, 300.f),                     // falling, from past the top to below 0
    };
    std::vector<u16> all(65536);
    for (size_t v = 0; v < all.size(); ++v)
        all[v] = u16(v);
    for (const Transform& t : cases) {
        std::vector<u8> out(65536);
        levelKernels("avx2").deepToByteLevels(out.data(), all.data(), 65536, t.a, t.b, t.top);
        int differ = 0, first = -1;
        for (int v = 0; v < 65536; ++v)
            if (out[size_t(v)] != u8(level(float(v), t)) && differ++ == 0)
                first = v;
        EXPECT_EQ(differ, 0) << "a " << t.a << " b " << t.b << ", first at " << first;
        expectSame<u16>(
            randomWords(1200, 9), 1, 1,
            [&](u8* d, const u16* s, int n) { levelKernels("avx2").deepToByteLevels(d, s, n, t.a, t.b, t.top); },
            [&](u8* d, const u16* s, int n) { deepToByteLevels(d, s, n, t.a, t.b, t.top); }, "deep grey levels");
    }
#else
    GTEST_SKIP() << "not x86";
#endif
}
