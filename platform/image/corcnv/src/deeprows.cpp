// Deep rows through an 8-bit display table back into their own type, and
// 8-bit grey into deep types: the display byte b stands for the value
// b x M / 255 of the type (rounded), floating point for low + b x (high -
// low) / 255 of its range.
#include "corcnv.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"

#include <algorithm>
#include <cstdint>

namespace {

// Adding 127 before the division rounds to the nearest value, and since 255 is odd there are no
// ties. For b = 128 and top = 4095, (524,160 + 127) / 255 gives 2056 (exactly 2055.5). Byte 255
// gives top itself, and 255 x 65,535 still fits an int.
inline uint16_t expand(int b, int top)
{
    return uint16_t((b * top + 127) / 255);
}

// The table is planar: channel c has its own run of Top + 1 entries starting at c x entries, while
// the pixels are interleaved. A sample is read before its own slot is written, so dst may equal
// src.
template<int Top, int Channels> void applyDeep(uint16_t* dst, const uint16_t* src, const BYTE* table, int count)
{
    constexpr int entries = Top + 1;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < Channels; ++c) {
            // A 16-bit word can hold more than a 12-bit Top; without the clamp such a value would
            // read into the next channel's run or past the table.
            const int v = std::min<int>(src[i * Channels + c], Top);
            dst[i * Channels + c] = expand(table[c * entries + v], Top);
        }
}

// The table has 65,536 entries spread over the range, and a null range means 0 to 1. With range 0
// to 2, the value 1 gives 32,767.5 and so entry 32,767; a display byte of 255 there returns 2.
void applyFloat(float* dst, const float* src, const BYTE* table, int count, const double* range)
{
    const double low = range ? range[0] : 0.0, high = range ? range[1] : 1.0;
    const double span = high - low;
    // An empty or reversed range gets factor 0, which avoids the division and sends every value to
    // entry 0.
    const double toIndex = span > 0 ? 65535.0 / span : 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = src[i];
        const double f = (v - low) * toIndex;
        // Written as a negated comparison so that NaN also takes entry 0. Both limits are tested
        // before the cast, because converting an out-of-range double to int is undefined.
        const int idx = !(f > 0) ? 0 : f >= 65535 ? 65535 : int(f);
        dst[i] = float(low + span * table[idx] / 255.0);
    }
}

template<int Top, int Channels> void greyDeep(uint16_t* dst, const BYTE* src, int count)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < Channels; ++c)
            dst[i * Channels + c] = expand(src[i], Top);
}

// The row loop of a deep type, chosen once: deep(traits) for the 12- and
// 16-bit types, floating() for floating point; 0 once it ran, -1 for any
// other type.
template<typename Deep, typename Floating> int byDeepType(int type, Deep&& deep, Floating&& floating)
{
    // The branches below are chosen at compile time, so deep is instantiated just for types with
    // 16-bit samples.
    if (!vtimg::isPixelType(type))
        return -1;
    return vtimg::visitPixelType(type, [&](auto px) {
        using P = decltype(px);
        if constexpr (P::isFloat) {
            floating();
            return 0;
        } else if constexpr (sizeof(typename P::Sample) == 2) {
            deep(px);
            return 0;
        } else {
            return -1;
        }
    });
}

} // namespace

// A count below 1 succeeds with 0 even when pointers are null; otherwise a null pointer gives -1.
// The caller must size the table for the type, as its length is not passed.
VT_EXPORT int CorCnvRowApplyLut(int type, void* dst, const void* src, const BYTE* table, int count, const double* range)
{
    if (!dst || !src || !table || count < 1)
        return count < 1 ? 0 : -1;
    auto* d = static_cast<uint16_t*>(dst);
    const auto* s = static_cast<const uint16_t*>(src);
    // The range reaches the floating point branch alone; the integer types take their top from the
    // pixel traits.
    return byDeepType(
        type,
        [&](auto px) {
            using P = decltype(px);
            applyDeep<int(P::maxValue), P::channels>(d, s, table, count);
        },
        [&] { applyFloat(static_cast<float*>(dst), static_cast<const float*>(src), table, count, range); });
}

VT_EXPORT void CorCnvRowApplyLutGray12(WORD* dst, const WORD* src, const BYTE* table, int count)
{
    CorCnvRowApplyLut(IMC_GRAY12, dst, src, table, count, nullptr);
}
VT_EXPORT void CorCnvRowApplyLutGray16(WORD* dst, const WORD* src, const BYTE* table, int count)
{
    CorCnvRowApplyLut(IMC_GRAY16, dst, src, table, count, nullptr);
}
VT_EXPORT void CorCnvRowApplyLutRgb36(WORD* dst, const WORD* src, const BYTE* tables, int count)
{
    CorCnvRowApplyLut(IMC_RGB36, dst, src, tables, count, nullptr);
}
VT_EXPORT void CorCnvRowApplyLutRgb48(WORD* dst, const WORD* src, const BYTE* tables, int count)
{
    CorCnvRowApplyLut(IMC_RGB48, dst, src, tables, count, nullptr);
}
VT_EXPORT void CorCnvRowApplyLutFloat(float* dst, const float* src, const BYTE* table, int count, const double* range)
{
    CorCnvRowApplyLut(IMC_FLOAT, dst, src, table, count, range);
}

// In place: source and destination are the same row, which relies on the row loops reading each
// sample before overwriting it.
VT_EXPORT int CorCnvRowMapDeep(int type, void* row, const BYTE* table, int count, const double* range)
{
    return CorCnvRowApplyLut(type, row, row, table, count, range);
}

// The rows must not overlap, since the wider output would overwrite grey bytes not yet read.
VT_EXPORT int CorCnvRowGrayToDeep(int type, void* dst, const BYTE* src, int count, const double* range)
{
    if (!dst || !src || count < 1)
        return count < 1 ? 0 : -1;
    return byDeepType(
        type,
        [&](auto px) {
            using P = decltype(px);
            greyDeep<int(P::maxValue), P::channels>(static_cast<uint16_t*>(dst), src, count);
        },
        [&] {
            const double low = range ? range[0] : 0.0, high = range ? range[1] : 1.0;
            auto* f = static_cast<float*>(dst);
            for (int i = 0; i < count; ++i)
                f[i] = float(low + (high - low) * src[i] / 255.0);
        });
}

// Turns planar runs into interleaved triples. The runs are entries apart, not 256: with 16
// entries, green of entry 2 moves from table[18] to palette[7]. Palette bytes past entries x 3
// keep their values.
VT_EXPORT int CorCnvPaletteFromTable(BYTE* palette, const BYTE* table, int entries)
{
    if (!palette || !table || entries < 1 || entries > 256)
        return -1;
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i * 3 + c] = table[c * entries + i];
    return 0;
}
