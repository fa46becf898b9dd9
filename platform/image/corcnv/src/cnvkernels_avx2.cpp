// The conversion library's row kernels for AVX2 and FMA.
#include "cnvkernels.h"
#include "fastkernels.h"
#include "greyrows_ssse3.h"

namespace corcnv {

#if defined(__AVX2__)
namespace fast {
namespace {

// The same per 128-bit lane: the low lane takes pixels 0-15 of a block of
// 32, the high lane pixels 16-31, so that the in-lane unpacks and the pack
// leave the 32 results in order.
inline __m256i greyPairs8(const u8* p, __m256i pairs, __m256i weights)
{
    const __m256i x
        = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(x, pairs), weights);
}

inline __m256i greyOf16(__m256i a, __m256i b, __m256i half)
{
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
}

inline void rgbToGrayAvx2(u8* __restrict dst, const u8* __restrict src, int n)
{
    const __m256i pairs
        = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kPairs)));
    const __m256i weights
        = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kWeights)));
    const __m256i half = _mm256_set1_epi16(128);
    int i = 0;
    for (; 3 * i + 100 <= 3 * n; i += 32) {
        const u8* s = src + 3 * size_t(i);
        const __m256i lo = greyOf16(greyPairs8(s, pairs, weights), greyPairs8(s + 12, pairs, weights), half);
        const __m256i hi = greyOf16(greyPairs8(s + 24, pairs, weights), greyPairs8(s + 36, pairs, weights), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    rgbToGraySsse3(dst + i, src + 3 * size_t(i), n - i);
}

inline __m256i floatLevels8(const float* p, __m256 low, __m256 scale, __m256 top)
{
    __m256 t = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(p), low), scale);
    t = _mm256_min_ps(top, t);
    return _mm256_cvttps_epi32(_mm256_add_ps(t, _mm256_set1_ps(0.5f)));
}

// The packs work per 128-bit lane and leave the four groups of eight
// interleaved by dwords; one permute puts them back in order.
inline void floatToGrayAvx2(u8* __restrict dst, const float* __restrict src, int n, FloatRange fr)
{
    const __m256 low = _mm256_set1_ps(fr.low), scale = _mm256_set1_ps(fr.scale), top = _mm256_set1_ps(fr.maxOut);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const float* s = src + i;
        const __m256i a = _mm256_packs_epi32(floatLevels8(s, low, scale, top), floatLevels8(s + 8, low, scale, top));
        const __m256i b
            = _mm256_packs_epi32(floatLevels8(s + 16, low, scale, top), floatLevels8(s + 24, low, scale, top));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    floatToGraySse2(dst + i, src + i, n - i, fr);
}

// ---- deep grey onto 8 bits by the float transform ---------------------------
// The plain loop's arithmetic on eight floats a vector: the product and the
// sum rounded apart (no FMA), max with 0 (which gives 0 for NaN, as the
// plain select does), min with the top, truncation.  The levels are then
// within 0..255, so the saturating packs only narrow them; they work per
// 128-bit lane, and one permute puts the four groups of eight in order.
inline __m256i deepLevels8(const u16* s, __m256 a, __m256 b, __m256 top)
{
    const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    const __m256 x = _mm256_add_ps(_mm256_mul_ps(v, a), b);
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), top));
}

inline void deepToByteLevelsAvx2(u8* __restrict dst, const u16* __restrict src, int n, float a, float b, float top)
{
    const __m256 va = _mm256_set1_ps(a), vb = _mm256_set1_ps(b), vtop = _mm256_set1_ps(top);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const u16* s = src + i;
        const __m256i lo = _mm256_packs_epi32(deepLevels8(s, va, vb, vtop), deepLevels8(s + 8, va, vb, vtop));
        const __m256i hi = _mm256_packs_epi32(deepLevels8(s + 16, va, vb, vtop), deepLevels8(s + 24, va, vb, vtop));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order));
    }
    deepToByteLevels(dst + i, src + i, n - i, a, b, top);
}

} // namespace
} // namespace fast

namespace ramp {
namespace {

// Eight lanes of the level in single precision: 255 d + bias stays below
// 2^24, so it and the remainder n - q span are exact; the product with the
// rounded reciprocal is off by at most one, which the remainder corrects.
struct LanesAvx2 {
    __m256i low, span;
    __m256 spanf, bias, rcp;
};

inline LanesAvx2 lanesAvx2(const uint32_t* low, const uint32_t* span, const uint32_t* bias)
{
    LanesAvx2 l;
    l.low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low));
    l.span = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span));
    l.spanf = _mm256_cvtepi32_ps(l.span);
    l.bias = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias)));
    l.rcp = _mm256_div_ps(_mm256_set1_ps(1.0f), l.spanf);
    return l;
}

__attribute__((always_inline)) inline __m256i levelsAvx2(const u16* src, const LanesAvx2& l)
{
    const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    const __m256i d = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(v, l.low), _mm256_setzero_si256()), l.span);
    const __m256 n = _mm256_fmadd_ps(_mm256_cvtepi32_ps(d), _mm256_set1_ps(255.0f), l.bias);
    __m256 q = _mm256_floor_ps(_mm256_mul_ps(n, l.rcp));
    const __m256 r = _mm256_fnmadd_ps(q, l.spanf, n);
    const __m256 one = _mm256_set1_ps(1.0f);
    q = _mm256_add_ps(q, _mm256_and_ps(_mm256_cmp_ps(r, l.spanf, _CMP_GE_OQ), one));
    q = _mm256_sub_ps(q, _mm256_and_ps(_mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_LT_OQ), one));
    return _mm256_cvttps_epi32(q);
}

// Sixteen 32-bit levels (in order) to sixteen bytes, saturated at 255.
__attribute__((always_inline)) inline __m128i packAvx2(__m256i a, __m256i b)
{
    const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

inline void rampGrayAvx2(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p)
{
    uint32_t low[8], span[8], bias[8];
    for (int j = 0; j < 8; ++j)
        low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
    const LanesAvx2 l = lanesAvx2(low, span, bias);
    const __m128i flip = _mm_set1_epi8(char(p.flip));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i out = packAvx2(levelsAvx2(src + i, l), levelsAvx2(src + i + 8, l));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(out, flip));
    }
    rampGray(dst + i, src + i, n - i, p);
}

// Sixteen pixels (48 samples) per step.  Groups of eight samples repeat
// their channels every three groups; the 48 levels come out in red, green,
// blue order and nine byte shuffles put them in blue, green, red order.
struct BgrShuffle {
    alignas(16) u8 mask[3][3][16]; // [output register][input register][byte]
    BgrShuffle()
    {
        for (int k = 0; k < 48; ++k) {
            const int s = 3 * (k / 3) + 2 - k % 3;
            for (int i = 0; i < 3; ++i)
                mask[k / 16][i][k % 16] = s / 16 == i ? u8(s % 16) : u8(0x80);
        }
    }
};

// The flip bytes and shuffles of one row, loaded once: flips holds the red,
// green and blue flip bytes, which repeat every three samples.
struct BgrOutAvx2 {
    __m128i flip[3], mask[3][3];
};

inline BgrOutAvx2 bgrOutAvx2(const u8* flips)
{
    static const BgrShuffle shuffle;
    alignas(16) u8 flipBytes[48];
    for (int k = 0; k < 48; ++k)
        flipBytes[k] = flips[k % 3];
    BgrOutAvx2 o;
    for (int r = 0; r < 3; ++r) {
        o.flip[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(flipBytes + 16 * r));
        for (int i = 0; i < 3; ++i)
            o.mask[r][i] = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.mask[r][i]));
    }
    return o;
}

// Flips 48 levels in red, green, blue order and stores them as sixteen
// pixels in blue, green, red order.
__attribute__((always_inline)) inline void storeBgrAvx2(u8* d, const __m128i* levels, const BgrOutAvx2& o)
{
    __m128i rgb[3];
    for (int r = 0; r < 3; ++r)
        rgb[r] = _mm_xor_si128(levels[r], o.flip[r]);
    for (int r = 0; r < 3; ++r) {
        const __m128i out
            = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(rgb[0], o.mask[r][0]), _mm_shuffle_epi8(rgb[1], o.mask[r][1])),
                _mm_shuffle_epi8(rgb[2], o.mask[r][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * r), out);
    }
}

inline void rampRgbToBgrAvx2(u8* __restrict dst, const u16* __restrict src, int n, const Plane* planes)
{
    LanesAvx2 lanes[3];
    for (int g = 0; g < 3; ++g) {
        uint32_t low[8], span[8], bias[8];
        for (int j = 0; j < 8; ++j) {
            const Plane& p = planes[(8 * g + j) % 3];
            low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
        }
        lanes[g] = lanesAvx2(low, span, bias);
    }
    const u8 flips[3] = {u8(planes[0].flip), u8(planes[1].flip), u8(planes[2].flip)};
    const BgrOutAvx2 out = bgrOutAvx2(flips);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const u16* s = src + 3 * size_t(i);
        const __m128i rgb[3] = {packAvx2(levelsAvx2(s, lanes[0]), levelsAvx2(s + 8, lanes[1])),
            packAvx2(levelsAvx2(s + 16, lanes[2]), levelsAvx2(s + 24, lanes[0])),
            packAvx2(levelsAvx2(s + 32, lanes[1]), levelsAvx2(s + 40, lanes[2]))};
        storeBgrAvx2(dst + 3 * size_t(i), rgb, out);
    }
    rampRgbToBgr(dst + 3 * size_t(i), src + 3 * size_t(i), n - i, planes);
}

// Eight lanes: even and odd lanes take their 64-bit products separately and
// keep the high halves.
struct IntLanesAvx2 {
    __m128i low;
    __m256i shift, mulEven, mulOdd, addEven, addOdd;
};

__attribute__((always_inline)) inline __m256i intLevelsAvx2(const u16* src, const IntLanesAvx2& l)
{
    const __m128i v = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), l.low);
    const __m256i d = _mm256_sllv_epi32(_mm256_cvtepu16_epi32(v), l.shift);
    const __m256i pe = _mm256_add_epi64(_mm256_mul_epu32(d, l.mulEven), l.addEven);
    const __m256i po = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(d, 32), l.mulOdd), l.addOdd);
    return _mm256_blend_epi32(_mm256_srli_epi64(pe, 32), po, 0xAA);
}

// Sixteen levels below 2^24 to sixteen bytes saturated at 255 (the 16-bit
// step is clamped first: the last pack reads signed words).
__attribute__((always_inline)) inline __m128i packIntAvx2(__m256i a, __m256i b)
{
    const __m256i w
        = _mm256_min_epu16(_mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8), _mm256_set1_epi16(255));
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

inline IntLanesAvx2 intLanesAvx2(const FastPlane* const* lanePlanes)
{
    alignas(32) uint16_t low[8];
    alignas(32) uint32_t shift[8];
    alignas(32) uint64_t me[4], mo[4], ae[4], ao[4];
    for (int j = 0; j < 8; ++j) {
        const FastPlane& p = *lanePlanes[j];
        low[j] = uint16_t(p.low), shift[j] = p.shift;
        uint64_t* mul = j % 2 ? mo : me;
        uint64_t* add = j % 2 ? ao : ae;
        mul[j / 2] = p.mul, add[j / 2] = p.add;
    }
    IntLanesAvx2 l;
    l.low = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
    l.shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(shift));
    l.mulEven = _mm256_load_si256(reinterpret_cast<const __m256i*>(me));
    l.mulOdd = _mm256_load_si256(reinterpret_cast<const __m256i*>(mo));
    l.addEven = _mm256_load_si256(reinterpret_cast<const __m256i*>(ae));
    l.addOdd = _mm256_load_si256(reinterpret_cast<const __m256i*>(ao));
    return l;
}

inline void rampGrayIntAvx2(u8* __restrict dst, const u16* __restrict src, int n, const FastPlane& p, u8 flipByte)
{
    const FastPlane* same[8] = {&p, &p, &p, &p, &p, &p, &p, &p};
    const IntLanesAvx2 l = intLanesAvx2(same);
    const __m128i flip = _mm_set1_epi8(char(flipByte));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i out = packIntAvx2(intLevelsAvx2(src + i, l), intLevelsAvx2(src + i + 8, l));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(out, flip));
    }
    for (; i < n; ++i)
        dst[i] = u8(p.level(src[i]) ^ flipByte);
}

inline void rampRgbToBgrIntAvx2(
    u8* __restrict dst, const u16* __restrict src, int n, const FastPlane* planes, const u8* flips)
{
    IntLanesAvx2 lanes[3];
    for (int g = 0; g < 3; ++g) {
        const FastPlane* lanePlanes[8];
        for (int j = 0; j < 8; ++j)
            lanePlanes[j] = &planes[(8 * g + j) % 3];
        lanes[g] = intLanesAvx2(lanePlanes);
    }
    const BgrOutAvx2 out = bgrOutAvx2(flips);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const u16* s = src + 3 * size_t(i);
        const __m128i rgb[3] = {packIntAvx2(intLevelsAvx2(s, lanes[0]), intLevelsAvx2(s + 8, lanes[1])),
            packIntAvx2(intLevelsAvx2(s + 16, lanes[2]), intLevelsAvx2(s + 24, lanes[0])),
            packIntAvx2(intLevelsAvx2(s + 32, lanes[1]), intLevelsAvx2(s + 40, lanes[2]))};
        storeBgrAvx2(dst + 3 * size_t(i), rgb, out);
    }
    rampRgbToBgrFast(dst + 3 * size_t(i), src + 3 * size_t(i), n - i, planes, flips[0], flips[1], flips[2]);
}

} // namespace
} // namespace ramp

void addAvx2Kernels(CnvKernels& k)
{
    k.rgbToGray = fast::rgbToGrayAvx2;
    k.floatToGray = fast::floatToGrayAvx2;
    k.deepToByteLevels = fast::deepToByteLevelsAvx2;
    k.rampGray = ramp::rampGrayAvx2;
    k.rampRgbToBgr = ramp::rampRgbToBgrAvx2;
    k.rampGrayInt = ramp::rampGrayIntAvx2;
    k.rampRgbToBgrInt = ramp::rampRgbToBgrIntAvx2;
}
#else
void addAvx2Kernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
