// Line handles: rows of one image type drawn one by one (or in bands) into
// a device context.
#include "display_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace vtdisplay;

// Keeps what opening a line handle settles once: display table, palette, ramps, a private bitmap
// header and the dithering state. Each drawing call builds a RowPlan that points into this record,
// converts rows through the display state's shared scratch buffer and paints them with drawBand.
// Single rows are converted into the shared line buffer, blocks into the caller's output. Since
// handles share those buffers, nothing left in them can be relied on by a later call.
struct DisplayLineRecord {
    HDC dc = nullptr;
    int sourcePixels = 0;
    int width = 0; // displayed pixels
    // 0 resamples a row to the rectangle's width, 1 and up enlarges, a negative value reduces: -3
    // turns 300 pixels into 100.
    int factor = 1;
    int left = 0, top = 0, right = 0, bottom = 0;
    int type = IMC_GRAY;
    std::vector<BYTE> table;   // DISPLAY_TABLE_BLOCK bytes
    std::vector<BYTE> palette; // 768 bytes for IMC_PALETTE
    double range[2] = {0.0, 1.0};
    // The table's ramps, found once when the handle opens.
    bool useRamps = false;
    CORCNVRAMP ramps[3] {};
    DibHeader header {};
    Dither dither;
};

namespace vtdisplay {

// The intensity range a floating-point handle maps through (DisplayInst
// sets the image's own).
void setLineRange(DisplayLineHandle handle, const double* range)
{
    // The two values are copied, so the caller's array may go away; planFor passes them on with
    // the next row drawn.
    if (handle && range) {
        handle->range[0] = range[0];
        handle->range[1] = range[1];
    }
}

} // namespace vtdisplay

namespace {

bool needsDither(int type, int mode)
{
    // The 16-colour screen dithers grey as well as colour; a palette screen shows grey through its
    // own palette and dithers only colour.
    if (mode == DISPLAY_MODE_16)
        return type != IMC_BILEVEL;
    return mode == DISPLAY_MODE_PALETTE && isColourType(type);
}

bool prepareDither(DisplayLineRecord& h)
{
    const DisplayState& s = state();
    if (!needsDither(h.type, s.mode))
        return true;
    // Only 8-bit colour hands its table to the dither. Deep colour rows have already gone through
    // the table in convertDisplayRow and would otherwise be mapped twice.
    const bool planes = h.type == IMC_RGB || h.type == IMC_PALETTE;
    return h.dither.prepare(h.width, planes ? h.table.data() : nullptr);
}

int factorWidth(int sourcePixels, int factor, int limit)
{
    // Multiplied in 64 bits, since a wide row times a large factor can pass the int range before
    // the limit cuts it. 1000 pixels at factor 3 with a limit of 2000 give 2000.
    const int64_t w = factor >= 1 ? int64_t {sourcePixels} * factor : int64_t {sourcePixels} / -factor;
    return static_cast<int>(std::min<int64_t>(w, limit));
}

// Shared buffers sized for one drawing call of `rows` rows of the handle.
struct Buffers {
    BYTE* line = nullptr;
    BYTE* scratch = nullptr;
    uint64_t stride = 0;
};

// False when the width is out of range or memory is short; the pointers hold only until a shared
// buffer grows again.
bool buffersFor(const DisplayLineRecord& h, const RowPlan& plan, int rows, Buffers& b)
{
    DisplayState& s = state();
    if (h.width <= 0 || h.width > DISPLAY_MAX_WIDTH)
        return false;
    b.stride = dibStride(classOfType(h.type), s.mode, h.width);
    b.line = growBuffer(s.line, b.stride * static_cast<uint64_t>(std::max(rows, 1)));
    b.scratch = growBuffer(s.scratch, scratchBytes(plan));
    return b.line && b.scratch;
}

// Copies the ramps but only points to table, palette, range and dither, so the handle must outlive
// the plan.
RowPlan planFor(DisplayLineRecord& h, int factor)
{
    RowPlan p;
    p.type = h.type;
    p.mode = state().mode;
    p.factor = factor;
    p.dstCount = h.width;
    p.srcCount = h.sourcePixels;
    p.table = h.table.data();
    p.palette = h.palette.empty() ? nullptr : h.palette.data();
    p.range = h.range;
    p.dither = needsDither(h.type, p.mode) ? &h.dither : nullptr;
    p.useRamps = h.useRamps;
    std::memcpy(p.ramps, h.ramps, sizeof p.ramps);
    return p;
}

DisplayLineHandle openHandle(HDC dc, int type, int sourcePixels, int left, int top, int right, int bottom,
    const BYTE* displayTable, const BYTE* palette, int factor)
{
    if (!ensureDisplay() || displayTableSize(type) == 0 || sourcePixels <= 0)
        return nullptr;
    DisplayLineRecord* h = new (std::nothrow) DisplayLineRecord;
    if (!h)
        return nullptr;
    try {
        // The record itself comes from a non-throwing new, but the vectors can still throw; the
        // catch keeps bad_alloc from leaving the exported functions.
        h->table.assign(DISPLAY_TABLE_BLOCK, 0);
        if (type == IMC_PALETTE)
            h->palette.assign(768, 0);
    } catch (const std::bad_alloc&) {
        delete h;
        return nullptr;
    }
    DisplayState& s = state();
    h->dc = dc;
    h->type = type;
    h->sourcePixels = sourcePixels;
    h->factor = factor;
    h->left = left;
    h->top = top;
    h->right = right;
    h->bottom = bottom;
    // An empty or reversed rectangle gives a width of zero or less in either branch and is refused
    // below.
    h->width = factor == 0 ? right - left : factorWidth(sourcePixels, factor, right - left);
    if (h->width <= 0 || h->width > DISPLAY_MAX_WIDTH) {
        delete h;
        return nullptr;
    }
    const int cls = classOfType(type);
    h->header = s.headers[cls];
    h->header.header.biWidth = h->width;

    if (displayTable)
        std::memcpy(h->table.data(), displayTable, displayTableSize(type));
    else
        buildDefaultTable(type, h->table.data());
    if (type == IMC_PALETTE && palette)
        std::memcpy(h->palette.data(), palette, 768);
    {
        // Rows of a handle may be many; the table is looked at once here.
        RowPlan plan = planFor(*h, factor);
        // The number of rows to come is unknown, so the largest count is passed and the search is
        // never skipped as too costly. The table must be filled before this point.
        planRamps(plan, UINT64_MAX);
        h->useRamps = plan.useRamps;
        std::memcpy(h->ramps, plan.ramps, sizeof h->ramps);
    }

    if (s.mode == DISPLAY_MODE_PALETTE)
        selectAndRealise(dc, cls == kClassGrey ? s.grey : s.p332);
    // Comes after width and table are set, because the dither is prepared from both.
    if (!prepareDither(*h)) {
        delete h;
        return nullptr;
    }
    return h;
}

} // namespace

VT_EXPORT DisplayLineHandle DisplayLineOpen(HDC dc, int type, int sourcePixels, int left, int top, int right,
    int bottom, const BYTE* displayTable, const BYTE* palette)
{
    return openHandle(dc, type, sourcePixels, left, top, right, bottom, displayTable, palette, 0);
}

VT_EXPORT DisplayLineHandle DisplayLineFactorOpen(HDC dc, int type, int sourcePixels, int left, int top, int right,
    int bottom, const BYTE* displayTable, const BYTE* palette, int factor)
{
    // Zero is refused because openHandle takes it to mean resampling to the rectangle.
    if (factor == 0)
        return nullptr;
    return openHandle(dc, type, sourcePixels, left, top, right, bottom, displayTable, palette, factor);
}

VT_EXPORT DisplayLineHandle DisplayLineOpenUpdate(
    DisplayLineHandle handle, int sourcePixels, int left, int top, int right, int bottom)
{
    if (!handle)
        return nullptr;
    handle->sourcePixels = sourcePixels;
    handle->left = left;
    handle->top = top;
    handle->right = right;
    handle->bottom = bottom;
    handle->width = right - left;
    // The dither is prepared for a given width, so it has to follow the new one; table, palette
    // and ramps stay as opened.
    prepareDither(*handle);
    handle->header.header.biWidth = handle->width;
    return handle;
}

VT_EXPORT void DisplayLine(DisplayLineHandle handle, const void* row, int rowNumber)
{
    if (!handle || !row || !state().initialised)
        return;
    // Factor 0 whatever the handle was opened with: the row is resampled to the handle's width, or
    // used unscaled when the widths agree.
    RowPlan plan = planFor(*handle, 0);
    Buffers b;
    if (!buffersFor(*handle, plan, 1, b) || !convertDisplayRow(plan, row, b.line, b.scratch))
        return;
    drawBand(handle->dc, classOfType(handle->type), handle->left, handle->top + rowNumber, handle->width, 1, b.line,
        &handle->header);
}

VT_EXPORT void DisplayLineFactor(DisplayLineHandle handle, const void* row, int rowNumber)
{
    if (!handle || !row || !state().initialised)
        return;
    // The factor acts along the row only; each call paints one screen row, so repeating or
    // skipping rows is up to the caller.
    RowPlan plan = planFor(*handle, handle->factor);
    Buffers b;
    if (!buffersFor(*handle, plan, 1, b) || !convertDisplayRow(plan, row, b.line, b.scratch))
        return;
    drawBand(handle->dc, classOfType(handle->type), handle->left, handle->top + rowNumber, handle->width, 1, b.line,
        &handle->header);
}

// The output must hold capacity rows of the displayed stride; it is filled and painted anew for
// each block.
VT_EXPORT void DisplayBufferedLineFactor(DisplayLineHandle handle, const void* firstRow, int firstRowNumber,
    LONG rowDistance, int rowCount, int capacity, BYTE* output)
{
    if (!handle || !firstRow || !output || rowCount <= 0 || capacity <= 0 || !state().initialised)
        return;
    // A handle without a factor resamples each row and shows rows 1:1.
    const int f = handle->factor == 0 ? 1 : handle->factor;
    // A block must hold at least one zoomed source row.
    if (f >= 1 && capacity < f)
        return;
    RowPlan plan = planFor(*handle, handle->factor);
    DisplayState& s = state();
    BYTE* scratch = growBuffer(s.scratch, scratchBytes(plan));
    if (!scratch || handle->width <= 0)
        return;
    const size_t stride = static_cast<size_t>(dibStride(classOfType(handle->type), s.mode, handle->width));
    const BYTE* base = static_cast<const BYTE*>(firstRow);
    const int cls = classOfType(handle->type);

    // Source rows per block, chosen so the screen rows fit the capacity: capacity 10 at factor 3
    // takes 3 source rows for 9 screen rows, capacity 4 at factor -3 takes up to 12 for 4.
    const int blockSource
        = f >= 1 ? capacity / f : static_cast<int>(std::min<int64_t>(int64_t {capacity} * -f, rowCount));
    int drawn = 0;
    for (int first = 0; first < rowCount; first += blockSource) {
        const int sourceRows = std::min(blockSource, rowCount - first);
        // Reduction rounds up, so a short last block still shows its remainder: 8 source rows at
        // factor -3 give 7 / 3 + 1 = 3 screen rows.
        const int screenRows = f >= 1 ? sourceRows * f : (sourceRows - 1) / -f + 1;
        // Stored row k is the k-th from the bottom: it shows the block's
        // source row (sourceRows - 1 - k'), so the block appears upright.
        int converted = -1;
        for (int k = 0; k < screenRows; ++k) {
            // With 2 source rows at factor 3, k = 0 to 5 reads rows 1, 1, 1, 0, 0, 0; with 8 rows
            // at factor -3, k = 0 to 2 reads 7, 4, 1.
            const int kk = f == 1 ? k : f >= 2 ? k / f : k * -f;
            const int source = sourceRows - 1 - kk;
            BYTE* dst = output + static_cast<size_t>(k) * stride;
            // Enlarged rows repeat, so the stored row before is copied instead of converted again.
            // Starting from -1 in each block means its first row never takes this path.
            if (source == converted) {
                std::memcpy(dst, dst - stride, stride);
                continue;
            }
            // The row distance counts bytes and may be negative. On failure the blocks already
            // painted stay on the screen.
            if (!convertDisplayRow(plan, base + static_cast<ptrdiff_t>(first + source) * rowDistance, dst, scratch))
                return;
            converted = source;
        }
        drawBand(handle->dc, cls, handle->left, handle->top + firstRowNumber + drawn, handle->width, screenRows, output,
            &handle->header);
        // Counted in screen rows, not source rows, so that the next block joins directly below
        // this one.
        drawn += screenRows;
    }
}

VT_EXPORT void DisplayLineClose(DisplayLineHandle handle)
{
    // Frees the record with its tables; the device context belongs to the caller and is not
    // released. A null handle does nothing.
    delete handle;
}
