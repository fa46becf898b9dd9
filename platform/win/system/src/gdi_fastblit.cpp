// Row kernels of the direct DIB blits.  Plain loops the compiler can
// vectorise; the 24-bit and grey expansions have wider versions
// (gdi_fastblit_<level>.cpp) taken through the dispatch table below.
#include "gdi_fastblit.h"
#include "gdi_fastblit_kernels.h"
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

void bgrRowScalar(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    for (int i = 0; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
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

// The widest kernels the processor has and VISTREL_CPU_MAX allows, chosen
// on first use.
const WideKernels& wideKernels()
{
    static const WideKernels table = [] {
        WideKernels k {greyRow, bgrRowScalar};
        if (vtCpuCanUse(VT_CPU_SSSE3, VT_CPUF_LEVEL_SSSE3))
            addSsse3Kernels(k);
        if (vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
            addAvx2Kernels(k);
        if (vtCpuCanUse(VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512))
            addAvx512Kernels(k);
        return k;
    }();
    return table;
}

RowKernel rowKernel(Format format)
{
    switch (format) {
    case Format::Bits1:
        return bits1Row;
    case Format::Bits4:
        return bits4Row;
    case Format::Bits8:
        return bits8Row;
    case Format::GreyRamp:
        return wideKernels().grey;
    case Format::Bgr:
        return wideKernels().bgr;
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
