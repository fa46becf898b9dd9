// Row kernels of the direct DIB blits.  Plain loops the compiler can
// vectorise; the 24-bit and grey expansions have wider versions chosen once
// at first use by what the processor offers.
#include "gdi_fastblit.h"
#include "vtbase/cpu.h"

#include <cstddef>
#include <cstring>

#include "vtbase/simd.h"
#ifdef VT_SIMD_X86
#define VT_FASTBLIT_X86 1
#endif

namespace vtsys::gdi::fastblit {

namespace {

// ---- contiguous rows ----

void bits1Row(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    int i = 0;
    int x = x0;
    // Up to the next whole byte, then 8 pixels a byte.
    for (; i < n && (x & 7); ++i, ++x)
        out[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
    const uint32_t c0 = lut[0], c1 = lut[1];
    for (; i + 8 <= n; i += 8, x += 8) {
        const unsigned b = row[x >> 3];
        for (int k = 0; k < 8; ++k)
            out[i + k] = ((b >> (7 - k)) & 1) ? c1 : c0;
    }
    for (; i < n; ++i, ++x)
        out[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
}

void bits4Row(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    int i = 0;
    int x = x0;
    if (i < n && (x & 1)) {
        out[i++] = lut[row[x >> 1] & 0x0F];
        ++x;
    }
    const uint8_t* p = row + (x >> 1);
    for (; i + 2 <= n; i += 2, ++p) {
        out[i] = lut[*p >> 4];
        out[i + 1] = lut[*p & 0x0F];
    }
    if (i < n)
        out[i] = lut[*p >> 4];
}

void bits8Row(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t a = lut[p[i]], b = lut[p[i + 1]], c = lut[p[i + 2]], d = lut[p[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}

// Grey index g -> 0x00gggggg without the table (SSE2 is part of x86-64).
void greyRow(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    int i = 0;
#ifdef VT_FASTBLIT_X86
    const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 16 <= n; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = _mm_unpacklo_epi8(g, g);
        const __m128i hi = _mm_unpackhi_epi8(g, g);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_and_si128(_mm_unpacklo_epi16(lo, lo), low24));
        _mm_storeu_si128(o + 1, _mm_and_si128(_mm_unpackhi_epi16(lo, lo), low24));
        _mm_storeu_si128(o + 2, _mm_and_si128(_mm_unpacklo_epi16(hi, hi), low24));
        _mm_storeu_si128(o + 3, _mm_and_si128(_mm_unpackhi_epi16(hi, hi), low24));
    }
#endif
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}

#ifdef VT_FASTBLIT_X86
// Each grey byte widened to a 32-bit lane, then spread over the lane's low
// three bytes by one byte shuffle: 0x00gggggg.
#define VT_GREY_SPREAD 0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1

__attribute__((target("avx2"))) void greyRowAvx2(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    const __m256i spread = _mm256_setr_epi8(VT_GREY_SPREAD, VT_GREY_SPREAD);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m256i a = _mm256_shuffle_epi8(_mm256_cvtepu8_epi32(g), spread);
        const __m256i b = _mm256_shuffle_epi8(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(g, g)), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), b);
    }
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}

__attribute__((target("avx512f,avx512bw"))) void greyRowAvx512(
    uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    const __m512i spread = _mm512_broadcast_i32x4(_mm_setr_epi8(VT_GREY_SPREAD));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        const __m512i b = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)));
        _mm512_storeu_si512(out + i, _mm512_shuffle_epi8(a, spread));
        _mm512_storeu_si512(out + i + 16, _mm512_shuffle_epi8(b, spread));
    }
    for (; i + 16 <= n; i += 16) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        _mm512_storeu_si512(out + i, _mm512_shuffle_epi8(a, spread));
    }
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}
#undef VT_GREY_SPREAD
#endif

RowKernel chooseGreyRow()
{
#ifdef VT_FASTBLIT_X86
    if (vtCpuCanUse(VT_CPU_AVX512, VT_CPUF_AVX512F | VT_CPUF_AVX512BW))
        return greyRowAvx512;
    if (vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_AVX2))
        return greyRowAvx2;
#endif
    return greyRow;
}

inline uint32_t bgrAt(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

void bgrRowScalar(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    for (int i = 0; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
}

#ifdef VT_FASTBLIT_X86
// Four 3-byte pixels of a 16-byte load -> four 0x00RRGGBB words.
#define VT_BGR_SHUFFLE 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1

__attribute__((target("ssse3"))) void bgrRowSsse3(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    const __m128i shuffle = _mm_setr_epi8(VT_BGR_SHUFFLE);
    int i = 0;
    // Each 16-byte load reads 4 bytes past its 4 pixels: stop while 6
    // pixels (18 bytes) are left so that no load passes the row's end.
    for (; i + 6 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, shuffle));
    }
    for (; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
}

__attribute__((target("avx2"))) void bgrRowAvx2(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    const __m256i shuffle = _mm256_setr_epi8(VT_BGR_SHUFFLE, VT_BGR_SHUFFLE);
    int i = 0;
    // 8 pixels from two 16-byte loads at 0 and 12 bytes; the second one
    // ends 28 bytes in, so 10 pixels must be left.
    for (; i + 10 <= n; i += 8) {
        const uint8_t* q = p + 3 * i;
        const __m256i v
            = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(v, shuffle));
    }
    for (; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
}
#undef VT_BGR_SHUFFLE
#endif

RowKernel chooseBgrRow()
{
#ifdef VT_FASTBLIT_X86
    if (vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_AVX2))
        return bgrRowAvx2;
    if (vtCpuCanUse(VT_CPU_SSSE3, VT_CPUF_SSSE3))
        return bgrRowSsse3;
#endif
    return bgrRowScalar;
}

void xrgbRow(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 4 * static_cast<ptrdiff_t>(x0);
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        out[i] = v & 0x00FFFFFFu;
    }
}

// ---- listed columns ----

void bits1Mapped(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t* lut)
{
    for (int i = 0; i < n; ++i)
        out[i] = lut[(row[cols[i] >> 3] >> (7 - (cols[i] & 7))) & 1];
}

void bits4Mapped(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t* lut)
{
    for (int i = 0; i < n; ++i) {
        const uint8_t b = row[cols[i] >> 1];
        out[i] = lut[(cols[i] & 1) ? (b & 0x0F) : (b >> 4)];
    }
}

void bits8Mapped(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t* lut)
{
    for (int i = 0; i < n; ++i)
        out[i] = lut[row[cols[i]]];
}

void bgrMapped(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t*)
{
    for (int i = 0; i < n; ++i)
        out[i] = bgrAt(row + 3 * static_cast<ptrdiff_t>(cols[i]));
}

void xrgbMapped(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t*)
{
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(cols[i]), 4);
        out[i] = v & 0x00FFFFFFu;
    }
}

} // namespace

RowKernel rowKernel(Format format)
{
    static const RowKernel bgr = chooseBgrRow();
    static const RowKernel grey = chooseGreyRow();
    switch (format) {
    case Format::Bits1:
        return bits1Row;
    case Format::Bits4:
        return bits4Row;
    case Format::Bits8:
        return bits8Row;
    case Format::GreyRamp:
        return grey;
    case Format::Bgr:
        return bgr;
    case Format::Xrgb:
        return xrgbRow;
    }
    return nullptr;
}

MappedKernel mappedKernel(Format format)
{
    switch (format) {
    case Format::Bits1:
        return bits1Mapped;
    case Format::Bits4:
        return bits4Mapped;
    case Format::Bits8:
    case Format::GreyRamp:
        return bits8Mapped;
    case Format::Bgr:
        return bgrMapped;
    case Format::Xrgb:
        return xrgbMapped;
    }
    return nullptr;
}

bool isGreyRamp(const uint32_t* lut)
{
    for (uint32_t i = 0; i < 256; ++i)
        if (lut[i] != i * 0x010101u)
            return false;
    return true;
}

} // namespace vtsys::gdi::fastblit
