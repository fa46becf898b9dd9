// Row conversion shared by all drawing: scale, map through the display
// table, convert to the screen's depth.  The per-type choice is made once
// per row here; the pixel loops are the image core's row converters and the
// two small kernels below.
#include "display_internal.h"
#include "display_kernels.h"
#include "vtbase/cpu.h"

#include "corcnv.h"
#include "corimg.h"
#include "corxfm.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vtdisplay {

const DisplayKernels& displayKernels()
{
    static const DisplayKernels table = [] {
        DisplayKernels k {swapRedBlueRow};
        if (vtCpuCanUse(VT_CPU_SSSE3, VT_CPUF_LEVEL_SSSE3))
            addSsse3DisplayKernels(k);
        return k;
    }();
    return table;
}

namespace {

// 24-bit colour through three planes, written blue, green, red.
void mapRgbToBgr(BYTE* out, const BYTE* in, const BYTE* planes, int n)
{
    const BYTE* red = planes;
    const BYTE* green = planes + 256;
    const BYTE* blue = planes + 512;
    for (int i = 0; i < n; ++i) {
        const BYTE r = in[3 * i], g = in[3 * i + 1], b = in[3 * i + 2];
        out[3 * i] = blue[b];
        out[3 * i + 1] = green[g];
        out[3 * i + 2] = red[r];
    }
}

// Red and blue exchanged: a copy through the table's kernel; in place, the
// plain loop (slower: each load then waits for the store before it).
void swapRedBlue(BYTE* out, const BYTE* in, int n)
{
    if (out != in)
        displayKernels().swapRedBlueCopy(out, in, n);
    else
        swapRedBlueRow(out, in, n);
}

} // namespace

void planRamps(RowPlan& plan, uint64_t pixels)
{
    plan.useRamps = false;
    if (!plan.table || plan.treatAsMapped)
        return;
    int entries = 0;
    bool colour = false;
    switch (plan.type) {
    case IMC_GRAY12:
        entries = 4096;
        break;
    case IMC_GRAY16:
        entries = 65536;
        break;
    case IMC_RGB36:
        entries = 4096, colour = true;
        break;
    case IMC_RGB48:
        entries = 65536, colour = true;
        break;
    default:
        return;
    }
    // Colour rows are computed straight into the bitmap's blue, green, red
    // order; the dithered screens keep the look-up.
    if (colour && plan.mode != DISPLAY_MODE_TRUE)
        return;
    if (pixels < static_cast<uint64_t>(entries))
        return;
    // A window is drawn again and again through the same table: the last
    // table looked at and what was found in it are kept, and comparing the
    // bytes costs a fraction of the search.
    struct LastSearch {
        std::vector<BYTE> table;
        bool found = false;
        CORCNVRAMP ramps[3] {};
    };
    thread_local LastSearch last;
    const size_t bytes = static_cast<size_t>(entries) * (colour ? 3 : 1);
    if (last.table.size() == bytes && std::memcmp(last.table.data(), plan.table, bytes) == 0) {
        plan.useRamps = last.found;
        std::memcpy(plan.ramps, last.ramps, sizeof plan.ramps);
        return;
    }
    plan.useRamps = colour ? CorCnvFindRampRgb(plan.table, entries, plan.ramps) == 1
                           : CorCnvFindRamp(plan.table, entries, plan.ramps) == 1;
    // The sizes tell grey from colour tables: 3 x 4096 differs from 65,536.
    try {
        last.table.assign(plan.table, plan.table + bytes);
    } catch (const std::bad_alloc&) {
        last.table.clear(); // no memory to remember: search again next time
        return;
    }
    last.found = plan.useRamps;
    std::memcpy(last.ramps, plan.ramps, sizeof last.ramps);
}

uint64_t scratchBytes(const RowPlan& plan)
{
    const uint64_t dst = plan.dstCount > 0 ? static_cast<uint64_t>(plan.dstCount) : 0;
    const uint64_t src = plan.srcCount > 0 ? static_cast<uint64_t>(plan.srcCount) : 0;
    if (plan.type == IMC_BILEVEL)
        return (src + 7) / 8 + 8;
    // Scaled source row, then a 24-bit (or 8-bit) intermediate row.
    return dst * CorImgPixelBytes(plan.type) + 3 * dst + 16;
}

bool convertDisplayRow(const RowPlan& plan, const void* source, BYTE* out, BYTE* scratch)
{
    const int n = plan.dstCount;
    if (n <= 0 || !source)
        return false;

    if (plan.type == IMC_BILEVEL) {
        const BYTE* bits = static_cast<const BYTE*>(source);
        if (plan.bitOffset != 0) {
            CorCnvRowCopyBits(scratch, bits, plan.srcCount, plan.bitOffset, 0);
            bits = scratch;
        }
        if (plan.factor == 1) {
            std::memcpy(out, bits, (static_cast<size_t>(n) + 7) / 8);
            return true;
        }
        if (plan.factor == 0)
            return CorXfmScaleRow(out, bits, n, plan.srcCount, IMC_BILEVEL) == 0;
        return CorXfmScaleRowSmooth(out, bits, n, plan.factor, IMC_BILEVEL) == 0;
    }

    // 1. Scale.
    const void* row = source;
    BYTE* scaled = scratch;
    BYTE* colour = scratch + static_cast<size_t>(n) * CorImgPixelBytes(plan.type) + 8;
    if (plan.factor == 0) {
        if (n != plan.srcCount) {
            if (CorXfmScaleRow(scaled, source, n, plan.srcCount, plan.type) != 0)
                return false;
            row = scaled;
        }
    } else if (plan.factor != 1) {
        if (CorXfmScaleRowSmooth(scaled, source, n, plan.factor, plan.type) != 0)
            return false;
        row = scaled;
    }

    // 2. Map and convert.
    const bool trueColour = plan.mode == DISPLAY_MODE_TRUE;
    switch (plan.type) {
    case IMC_GRAY:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16: {
        BYTE* grey = plan.mode == DISPLAY_MODE_16 ? colour : out;
        if (plan.type == IMC_GRAY)
            CorCnvRowMap(grey, static_cast<const BYTE*>(row), plan.table, n);
        else if (plan.useRamps)
            CorCnvRowRampGray(grey, static_cast<const WORD*>(row), n, plan.ramps);
        else
            CorCnvRowLut(plan.type, grey, row, plan.table, n, plan.range);
        if (plan.mode == DISPLAY_MODE_16 && plan.dither)
            plan.dither->greyTo4(grey, out, n);
        return true;
    }
    case IMC_PALETTE:
    case IMC_RGB: {
        const BYTE* rgb = static_cast<const BYTE*>(row);
        if (plan.type == IMC_PALETTE) {
            CorCnvRowPaletteToRgb(colour, rgb, plan.palette, n);
            rgb = colour;
        }
        if (trueColour) {
            if (plan.treatAsMapped)
                swapRedBlue(out, rgb, n);
            else
                mapRgbToBgr(out, rgb, plan.table, n);
        } else if (plan.dither) {
            if (plan.mode == DISPLAY_MODE_PALETTE)
                plan.dither->rgbTo332(rgb, out, n, plan.treatAsMapped);
            else
                plan.dither->rgbTo8(rgb, out, n, plan.treatAsMapped);
        }
        return true;
    }
    case IMC_RGB36:
    case IMC_RGB48:
        if (trueColour && plan.useRamps) {
            CorCnvRowRampRgbToBgr(out, static_cast<const WORD*>(row), n, plan.ramps);
        } else if (trueColour) {
            // Through the scratch row: the exchange is quick only between
            // two rows.
            CorCnvRowLut(plan.type, colour, row, plan.table, n, nullptr);
            swapRedBlue(out, colour, n);
        } else if (plan.dither) {
            CorCnvRowLut(plan.type, colour, row, plan.table, n, nullptr);
            if (plan.mode == DISPLAY_MODE_PALETTE)
                plan.dither->rgbTo332(colour, out, n, true);
            else
                plan.dither->rgbTo8(colour, out, n, true);
        }
        return true;
    default:
        return false;
    }
}

void drawBand(HDC dc, int cls, int x, int y, int width, int rows, const BYTE* bits, DibHeader* header)
{
    DisplayState& s = state();
    DibHeader& h = header ? *header : s.headers[cls];
    const LONG savedWidth = h.header.biWidth;
    const LONG savedHeight = h.header.biHeight;
    h.header.biWidth = width;
    h.header.biHeight = rows;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows),
        bits, h.info(), s.colourUse);
    h.header.biWidth = savedWidth;
    h.header.biHeight = savedHeight;
}

} // namespace vtdisplay
