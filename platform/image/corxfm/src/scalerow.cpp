// Exported row scalers: checks, then one template per pixel size.
#include "corxfm.h"
#include "scalekernels.h"
#include "scalekernels_sse2.h"

#include <type_traits>

using namespace corxfm;

namespace {

// Counts must be positive before any kernel runs: dstCount is a divisor in the scalers, and a
// negative count cast to size_t would become a huge copy length.
bool badArgs(const void* dst, const void* src, int dstCount, int srcCount)
{
    return dst == nullptr || src == nullptr || dstCount < 1 || srcCount < 1;
}

template<typename P> int scaleAs(void* dst, const void* src, int dstCount, int srcCount)
{
    scaleNearest(static_cast<P*>(dst), static_cast<const P*>(src), dstCount, srcCount);
    return 0;
}

// The source must reach the last pixel taken: for 10 destination pixels, factor 3 reads source
// pixels 0 to 3 and factor -3 reads up to pixel 27.
template<typename P> int zoomAs(void* dst, const void* src, int dstCount, int factor)
{
    P* d = static_cast<P*>(dst);
    const P* s = static_cast<const P*>(src);
    int done = 0;
#if defined(__SSE2__)
    // Grey images zoomed out by 2 or 4 take the vector kernels; the scalar
    // loop finishes the row.
    if constexpr (std::is_same_v<P, uint8_t> || std::is_same_v<P, uint16_t>) {
        // The overload follows from P. The kernels stop while at least one destination pixel is
        // left, so 20 sixteen-bit pixels give done = 16, and 16 give only 8.
        if (factor == -4)
            done = sse2::takeEvery4th(d, s, dstCount);
        else if (factor == -2)
            done = sse2::takeEvery2nd(d, s, dstCount);
    }
#endif
    // zoomRow counts from the start of the row it is given, so the source must skip what the
    // kernel consumed: 16 pixels done at factor -4 move s by 64. A nonzero done implies a negative
    // factor, so the negated value is positive.
    if (done > 0)
        s += size_t(done) * size_t(-factor);
    zoomRow(d + done, s, dstCount - done, factor);
    return 0;
}

int scaleBits(BYTE* dst, const BYTE* src, int dstCount, int srcCount)
{
    if (dstCount == srcCount) {
        const int full = dstCount / 8;
        std::memcpy(dst, src, size_t(full));
        // Keeps the leading bits of the last byte and clears its padding, as gatherBits does. For
        // 13 bits, 0xFF00 >> 5 is 0x07F8, whose low byte 0xF8 keeps the top five.
        if (dstCount & 7)
            dst[full] = BYTE(src[full] & (0xFF00u >> (dstCount & 7)));
        return 0;
    }
    // The product is formed in 64 bits because two int counts can overflow 32. The index stays
    // below srcCount: 20 bits scaled to 8 take bit 3 * 20 / 8 = 7 for i = 3, and bit 17 last.
    const uint64_t s = uint64_t(srcCount), d = uint64_t(dstCount);
    gatherBits(dst, src, dstCount, [s, d](size_t i) { return size_t(uint64_t(i) * s / d); });
    return 0;
}

int zoomBits(BYTE* dst, const BYTE* src, int dstCount, int factor)
{
    // Equal counts select the byte copy in scaleBits instead of gathering bit by bit.
    if (factor == 1)
        return scaleBits(dst, src, dstCount, dstCount);
    if (factor > 1) {
        const size_t n = size_t(factor);
        gatherBits(dst, src, dstCount, [n](size_t i) { return i / n; });
    } else {
        const size_t n = size_t(-factor);
        gatherBits(dst, src, dstCount, [n](size_t i) { return i * n; });
    }
    return 0;
}

// The row loop of a pixel type, chosen once: bits() for bilevel rows,
// units(std::type_identity<U> {}) for the others, U the unit one pixel is
// moved as (its samples, whatever they mean); -1 for an unknown type.
template<typename Bits, typename Units> int byPixelUnit(int type, Bits&& bits, Units&& units)
{
    switch (type) {
    case IMC_BILEVEL:
        return bits();
    // Pixels are picked or repeated, never blended, so palette indices stay valid and can share
    // the byte path with grey.
    case IMC_GRAY:
    case IMC_PALETTE:
        return units(std::type_identity<uint8_t> {});
    case IMC_GRAY12:
    case IMC_GRAY16:
        return units(std::type_identity<uint16_t> {});
    case IMC_RGB:
        return units(std::type_identity<Pixel<3>> {});
    // Moved as 32-bit integers, so the float's bit pattern arrives unchanged with no arithmetic on
    // it.
    case IMC_FLOAT:
        return units(std::type_identity<uint32_t> {});
    case IMC_RGB36:
    case IMC_RGB48:
        return units(std::type_identity<Pixel<6>> {});
    default:
        return -1;
    }
}

} // namespace

VT_EXPORT int CorXfmScaleRow(void* dst, const void* src, int dstCount, int srcCount, int type)
{
    if (badArgs(dst, src, dstCount, srcCount))
        return -1;
    // Both lambdas capture by reference, which is fine because byPixelUnit calls one of them
    // before returning. The unit argument is an empty tag; only its type is used, to pick the
    // template.
    return byPixelUnit(
        type, [&] { return scaleBits(static_cast<BYTE*>(dst), static_cast<const BYTE*>(src), dstCount, srcCount); },
        [&](auto unit) { return scaleAs<typename decltype(unit)::type>(dst, src, dstCount, srcCount); });
}

VT_EXPORT int CorXfmScaleRowSmooth(void* dst, const void* src, int dstCount, int factor, int type)
{
    // No source count is passed in, so 1 fills that place in the check and the caller answers for
    // the source length. Factor 0 is refused because zoomRow would treat it as a step of zero and
    // repeat the first pixel.
    if (badArgs(dst, src, dstCount, 1) || factor == 0)
        return -1;
    return byPixelUnit(
        type, [&] { return zoomBits(static_cast<BYTE*>(dst), static_cast<const BYTE*>(src), dstCount, factor); },
        [&](auto unit) { return zoomAs<typename decltype(unit)::type>(dst, src, dstCount, factor); });
}

VT_EXPORT int CorXfmScaleRow8(BYTE* dst, const BYTE* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_GRAY);
}
VT_EXPORT int CorXfmScaleRow16(WORD* dst, const WORD* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_GRAY16);
}
// Counts are whole pixels of three bytes, not bytes.
VT_EXPORT int CorXfmScaleRow24(BYTE* dst, const BYTE* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_RGB);
}
VT_EXPORT int CorXfmScaleRowFloat(float* dst, const float* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_FLOAT);
}
// Counts are pixels here too, each three WORDs moved together as six bytes.
VT_EXPORT int CorXfmScaleRow48(WORD* dst, const WORD* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_RGB48);
}
// Counts are bits, so the destination receives (dstCount + 7) / 8 bytes.
VT_EXPORT int CorXfmScaleRowBits(BYTE* dst, const BYTE* src, int dstCount, int srcCount)
{
    return CorXfmScaleRow(dst, src, dstCount, srcCount, IMC_BILEVEL);
}
