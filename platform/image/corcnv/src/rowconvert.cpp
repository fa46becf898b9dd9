// Exported row converters: argument checks, then one kernel per entry.
#include "corcnv.h"
#include "fastkernels.h"
#include "rowkernels.h"
#include "cnvkernels.h"

using namespace corcnv;

namespace {
// Checks the arguments of each exported row conversion and hands the row to a kernel, reached
// either through cnvKernels() or as a direct call to an inline template. A null pointer or a count
// below 1 makes a converter return without writing to dst, and without reporting it. CorCnvRowLut
// picks one of the look-up entries by sample type, and that entry makes the checks. Nothing is
// kept here between calls, so rows may come in any order.
inline bool bad(const void* dst, const void* src, int count)
{
    return dst == nullptr || src == nullptr || count <= 0;
}

} // namespace

VT_EXPORT void CorCnvRowBitsToGray(BYTE* dst, const BYTE* src, int count)
{
    if (bad(dst, src, count))
        return;
    bitsToGray(dst, src, count);
}

VT_EXPORT void CorCnvRowGrayToBits(BYTE* dst, const BYTE* src, int count)
{
    if (bad(dst, src, count))
        return;
    // Samples of 128 and more set their bit, the first pixel in bit 7. With 10 pixels the second
    // byte holds two of them, and its low six bits are written as 0.
    grayToBits(dst, src, count, 128);
}

VT_EXPORT void CorCnvRowMap(BYTE* dst, const BYTE* src, const BYTE* table, int count)
{
    if (bad(dst, src, count) || !table)
        return;
    cnvKernels().map8(dst, src, table, count);
}

VT_EXPORT void CorCnvRowMapRgb(BYTE* dst, const BYTE* src, const BYTE* tables, int count)
{
    if (bad(dst, src, count) || !tables)
        return;
    // Red, green and blue tables follow each other, 256 bytes each. A pixel's three samples are
    // read before any is written, so dst may equal src.
    mapRgb(dst, src, tables, count);
}

VT_EXPORT void CorCnvRowPaletteToRgb(BYTE* dst, const BYTE* src, const BYTE* palette, int count)
{
    if (bad(dst, src, count) || !palette)
        return;
    cnvKernels().paletteToRgb(dst, src, palette, count);
}

VT_EXPORT void CorCnvRowLutGray12(BYTE* dst, const WORD* src, const BYTE* table, int count)
{
    if (bad(dst, src, count) || !table)
        return;
    fast::lutGrayUnrolled<4095>(dst, src, table, count);
}

VT_EXPORT void CorCnvRowLutGray16(BYTE* dst, const WORD* src, const BYTE* table, int count)
{
    if (bad(dst, src, count) || !table)
        return;
    fast::lutGrayUnrolled<65535>(dst, src, table, count);
}

VT_EXPORT void CorCnvRowLutFloat(BYTE* dst, const float* src, const BYTE* table, int count, const double* range)
{
    if (bad(dst, src, count) || !table)
        return;
    // A null range means 0..1, and the index runs to 65535, so the table needs 65536 entries. With
    // that range 0.5 gives 32767.5, rounded to entry 32768; NaN takes entry 0.
    cnvKernels().lutFloat(dst, src, table, count, FloatRange(range, 65535.0));
}

VT_EXPORT void CorCnvRowLutRgb36(BYTE* dst, const WORD* src, const BYTE* tables, int count)
{
    if (bad(dst, src, count) || !tables)
        return;
    // Planes are 4096 bytes apart and samples above 4095 are clamped: a green 5000 reads
    // tables[4096 + 4095].
    lutRgb<4095>(dst, src, tables, count);
}

VT_EXPORT void CorCnvRowLutRgb48(BYTE* dst, const WORD* src, const BYTE* tables, int count)
{
    if (bad(dst, src, count) || !tables)
        return;
    lutRgb<65535>(dst, src, tables, count);
}

// The result tells only whether the type has a look-up: 0 is returned even if the entry refused
// its arguments. The range matters for IMC_FLOAT alone; the RGB types need three tables in a row.
VT_EXPORT int CorCnvRowLut(int type, void* dst, const void* src, const BYTE* table, int count, const double* range)
{
    auto* d = static_cast<BYTE*>(dst);
    switch (type) {
    case IMC_GRAY12:
        CorCnvRowLutGray12(d, static_cast<const WORD*>(src), table, count);
        return 0;
    case IMC_GRAY16:
        CorCnvRowLutGray16(d, static_cast<const WORD*>(src), table, count);
        return 0;
    case IMC_FLOAT:
        CorCnvRowLutFloat(d, static_cast<const float*>(src), table, count, range);
        return 0;
    case IMC_RGB36:
        CorCnvRowLutRgb36(d, static_cast<const WORD*>(src), table, count);
        return 0;
    case IMC_RGB48:
        CorCnvRowLutRgb48(d, static_cast<const WORD*>(src), table, count);
        return 0;
    default:
        return -1;
    }
}

VT_EXPORT void CorCnvRowGrayToRgb(BYTE* dst, const BYTE* src, int count)
{
    if (bad(dst, src, count))
        return;
    grayToRgb(dst, src, count);
}

VT_EXPORT void CorCnvRowGray12ToGray(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    // The clamp comes before the shift: 5000 becomes 4095 and then 255, where 5000 >> 4 = 312
    // would wrap to 56 in a byte.
    deepToGray<4, 4095>(dst, src, count);
}

VT_EXPORT void CorCnvRowGray12ToRgb(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    deepToRgb<4, 4095>(dst, src, count);
}

VT_EXPORT void CorCnvRowGray16ToGray(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    deepToGray<8, 65535>(dst, src, count);
}

VT_EXPORT void CorCnvRowGray16ToRgb(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    deepToRgb<8, 65535>(dst, src, count);
}

VT_EXPORT void CorCnvRowFloatToGray(BYTE* dst, const float* src, int count, const double* range)
{
    if (bad(dst, src, count))
        return;
    cnvKernels().floatToGray(dst, src, count, FloatRange(range, 255.0));
}

VT_EXPORT void CorCnvRowFloatToRgb(BYTE* dst, const float* src, int count, const double* range)
{
    if (bad(dst, src, count))
        return;
    floatToRgb(dst, src, count, FloatRange(range, 255.0));
}

VT_EXPORT void CorCnvRowRgbToGray(BYTE* dst, const BYTE* src, int count)
{
    if (bad(dst, src, count))
        return;
    cnvKernels().rgbToGray(dst, src, count);
}

VT_EXPORT void CorCnvRowRgb36ToGray(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    rgbToGray<u16, 4, 4095>(dst, src, count);
}

VT_EXPORT void CorCnvRowRgb48ToGray(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    rgbToGray<u16, 8, 65535>(dst, src, count);
}

VT_EXPORT void CorCnvRowRgb36To24(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    deepRgbTo24<4, 4095>(dst, src, count);
}

VT_EXPORT void CorCnvRowRgb48To24(BYTE* dst, const WORD* src, int count)
{
    if (bad(dst, src, count))
        return;
    deepRgbTo24<8, 65535>(dst, src, count);
}

VT_EXPORT void CorCnvRowDeepToGrayRange(BYTE* dst, const WORD* src, int count, int low, int high)
{
    if (bad(dst, src, count))
        return;
    // A negative low would turn into a huge value in the unsigned conversion below.
    if (low < 0)
        low = 0;
    if (high > 65535)
        high = 65535;
    // The kernel divides by high - low, so an empty or reversed range must not reach it. A low
    // above 65535 also ends here and gives all 0.
    if (high <= low) {
        // No span: a step at low.
        for (int i = 0; i < count; ++i)
            dst[i] = src[i] > low ? 255 : 0;
        return;
    }
#if defined(__SSE2__)
    fast::deepToGrayRangeSse2(dst, src, count, uint32_t(low), uint32_t(high));
#else
    // For 1000..3000 the multiplier is 8356, and a sample of 2000 gives (1000 * 8356 + 32768) >>
    // 16 = 128.
    deepToGrayRange(dst, src, count, uint32_t(low), uint32_t(high));
#endif
}
