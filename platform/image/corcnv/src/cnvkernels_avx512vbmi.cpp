// The conversion library's row kernels for AVX-512 with byte permutes (VBMI).
#include "cnvkernels.h"
#include "fastkernels.h"

namespace corcnv {

#if defined(__AVX512VBMI__)
namespace fast {
namespace {

// Byte-permute indices that spread 192 bytes (64 interleaved triples) over
// three registers: for each output byte, where it comes from.  Used both to
// split the palette into planes and to interleave looked-up planes.
struct PaletteVbmiIndices {
    alignas(64) u8 split[3][64]; // plane c, entry k: byte 3k + c of a 192-byte block (mod 128)
    uint64_t splitHigh[3] = {};  // entries whose byte lies in the block's last 64 bytes
    alignas(64) u8 join[3][64];  // output register r, byte j: plane (64r + j) % 3, pixel (64r + j) / 3
    uint64_t joinBlue[3] = {};   // output bytes that come from the blue plane
    PaletteVbmiIndices()
    {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 64; ++k) {
                const int at = 3 * k + c;
                split[c][k] = u8(at & 127);
                if (at >= 128)
                    splitHigh[c] |= 1ull << k;
            }
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 64; ++j) {
                const int t = 64 * r + j, px = t / 3, c = t % 3;
                join[r][j] = u8(c == 1 ? 64 + px : px);
                if (c == 2)
                    joinBlue[r] |= 1ull << j;
            }
    }
};

// 64 pixels per step: each plane is looked up with two permutes over its
// halves and a blend by the index's top bit, then three two-source permutes
// and three masked permutes interleave the planes.
inline void paletteToRgbVbmi(u8* __restrict dst, const u8* __restrict src, const u8* __restrict pal, int n)
{
    if (n < 64) {
        paletteToRgb(dst, src, pal, n);
        return;
    }
    static const PaletteVbmiIndices ix;
    __m512i plane[3][4];
    for (int b = 0; b < 4; ++b) {
        const u8* block = pal + 192 * b;
        const __m512i a0 = _mm512_loadu_si512(block), a1 = _mm512_loadu_si512(block + 64),
                      a2 = _mm512_loadu_si512(block + 128);
        for (int c = 0; c < 3; ++c) {
            const __m512i idx = _mm512_load_si512(ix.split[c]);
            const __m512i low = _mm512_permutex2var_epi8(a0, idx, a1);
            plane[c][b] = _mm512_mask_permutexvar_epi8(low, __mmask64(ix.splitHigh[c]), idx, a2);
        }
    }
    __m512i join[3];
    for (int r = 0; r < 3; ++r)
        join[r] = _mm512_load_si512(ix.join[r]);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i x = _mm512_loadu_si512(src + i);
        const __mmask64 top = _mm512_movepi8_mask(x);
        __m512i v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(plane[c][0], x, plane[c][1]),
                _mm512_permutex2var_epi8(plane[c][2], x, plane[c][3]));
        u8* d = dst + 3 * size_t(i);
        for (int r = 0; r < 3; ++r) {
            const __m512i rg = _mm512_permutex2var_epi8(v[0], join[r], v[1]);
            _mm512_storeu_si512(d + 64 * r, _mm512_mask_permutexvar_epi8(rg, __mmask64(ix.joinBlue[r]), join[r], v[2]));
        }
    }
    paletteToRgb(dst + 3 * size_t(i), src + i, pal, n - i);
}

// 64 look-ups per step: two byte permutes over the table's halves of 128
// and a blend by each index's top bit.  A masked first step brings the
// destination to a 64-byte boundary so that no store splits a cache line.
__attribute__((always_inline)) inline void map8Vbmi64(
    u8* dst, const u8* src, __mmask64 m, __m512i t0, __m512i t1, __m512i t2, __m512i t3)
{
    const __m512i x = _mm512_maskz_loadu_epi8(m, src);
    const __m512i lo = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i hi = _mm512_permutex2var_epi8(t2, x, t3);
    _mm512_mask_storeu_epi8(dst, m, _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), lo, hi));
}

inline void map8Vbmi(u8* dst, const u8* src, const u8* table, int n)
{
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    auto ones = [](int k) { return __mmask64(k >= 64 ? ~0ull : (1ull << k) - 1ull); };
    int i = int((64u - (reinterpret_cast<uintptr_t>(dst) & 63u)) & 63u);
    if (i > n)
        i = n;
    if (i > 0)
        map8Vbmi64(dst, src, ones(i), t0, t1, t2, t3);
    for (; i + 64 <= n; i += 64)
        map8Vbmi64(dst + i, src + i, ones(64), t0, t1, t2, t3);
    if (i < n)
        map8Vbmi64(dst + i, src + i, ones(n - i), t0, t1, t2, t3);
}

} // namespace
} // namespace fast

void addAvx512VbmiKernels(CnvKernels& k)
{
    k.map8 = fast::map8Vbmi;
    k.paletteToRgb = fast::paletteToRgbVbmi;
}
#else
void addAvx512VbmiKernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
