// Whole-area drawing of image windows: an area of the image core drawn
// stretched (DisplayInst) or zoomed by the window's factor in bands of 40
// rows (DisplayInstFactor).
#include "display_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace vtdisplay;

namespace {

// Draws an image area to a device context either stretched to a rectangle, row by row through a
// line handle, or zoomed by an integer factor in bands through a row plan. Both entry points make
// the display ready first, then readArea collects the type, inclusive rectangle, bit offset, float
// range and display table. In the zoom path a segmentation, pseudo-colour or overflow table may
// replace the grey colours, in that order of precedence, and an attached preview is merged into
// the rows. That path takes its row buffers from the shared display state but edits colours in a
// local header copy.
struct AreaFacts {
    CORIMG image = -1;
    int type = -1;
    RECT rect {};
    int width = 0;
    int height = 0;
    int frame = -1;
    int bitOffset = 0;
    double range[2] = {0.0, 1.0};
};

bool readArea(CORAREA area, AreaFacts& a, BYTE* table)
{
    if (!area)
        return false;
    a.image = CorImgAreaImage(area);
    LONG type = -1;
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0 || displayTableSize(type) == 0)
        return false;
    a.type = type;
    if (CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &a.rect) != 0)
        return false;
    // Both edges of the rectangle belong to the area: left 10 and right 19 give a width of 10.
    a.width = a.rect.right - a.rect.left + 1;
    a.height = a.rect.bottom - a.rect.top + 1;
    if (a.width <= 0 || a.height <= 0)
        return false;
    LONG frame = -1;
    // When the query fails the frame stays -1, and DisplayInstFactor then skips its lookup of a
    // table for that frame.
    if (CorImgAreaInfo(area, COR_CTL_AREA_FRAME, 0, 0, &frame) == 0)
        a.frame = frame;
    LONG offset = 0;
    if (a.type == IMC_BILEVEL && CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &offset) == 0)
        a.bitOffset = offset;
    if (a.type == IMC_FLOAT)
        CorImgAreaInfo(area, COR_CTL_INTENSITY_RANGE, 0, 0, a.range);
    // What the image is shown through: its display table through the curves
    // of its display records.
    if (table && CorImgAreaInfo(area, COR_CTL_SHOWN_TABLE, 0, 0, table) != 0
        && CorImgAreaInfo(area, COR_CTL_DISPLAY_TABLE, 0, 0, table) != 0)
        buildDefaultTable(a.type, table);
    // Missing tables do not fail the read: the chain above tries the shown table, then the display
    // table, and builds a default one when both queries fail.
    return true;
}

// Colour of a private header entry as the display mode shows it.
void setEntry(DibHeader& h, int mode, HPALETTE palette, int i, BYTE r, BYTE g, BYTE b)
{
    // The two palettised modes store a WORD index for the entry; the remaining case stores the
    // colour itself, blue first as RGBQUAD orders it.
    if (mode == DISPLAY_MODE_16)
        h.indices()[i] = static_cast<WORD>(NearestStandardColour(r, g, b));
    else if (mode == DISPLAY_MODE_PALETTE)
        h.indices()[i] = static_cast<WORD>(GetNearestPaletteIndex(palette, RGB(r, g, b)));
    else
        h.colours[i] = RGBQUAD {b, g, r, 0};
}

void setColour(BYTE* colours, int i, BYTE r, BYTE g, BYTE b)
{
    // Entries are interleaved triples here, while the image tables read by the callers are planar:
    // 256 reds, then 256 greens, then 256 blues.
    colours[3 * i] = r;
    colours[3 * i + 1] = g;
    colours[3 * i + 2] = b;
}

// A failed preview conversion: its code in the high word, so that the low
// word still says nothing was drawn.
LONG failureResult(int code)
{
    // The shift is done unsigned so that a negative code is well defined: -5 becomes 0xFFFB0000,
    // whose high word read as signed is -5 again.
    return static_cast<LONG>(static_cast<DWORD>(code) << 16);
}

// Overflow marking: values from `n` upward show red, the display value 255
// below them becomes 254 so that only overflowing pixels are red.
void markOverflow(BYTE* table, size_t size, size_t n)
{
    for (size_t i = 0; i < size; ++i) {
        if (i >= n)
            table[i] = 255;
        else if (table[i] == 255)
            table[i] = 254;
    }
}

// Segmentation display: a ramp across the image's display range.
void rampTable(CORIMG image, BYTE* table, size_t size)
{
    COR_DISPLAY_RANGE range {};
    int low = 0, high = static_cast<int>(size) - 1;
    bool inverted = false;
    if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0 && !range.noRange) {
        low = range.low;
        high = range.high;
        inverted = range.inverted != 0;
    }
    // The floor of 1 keeps the division valid when low equals high; the ramp is then a plain step
    // from 0 to 255.
    const int span = std::max(high - low, 1);
    for (size_t i = 0; i < size; ++i) {
        const int v = static_cast<int>(i);
        // With low 100 and high 300, the value 150 gives 50 * 255 / 200 = 63, or 192 when
        // inverted.
        int level = v < low ? 0 : v > high ? 255 : (v - low) * 255 / span;
        table[i] = static_cast<BYTE>(inverted ? 255 - level : level);
    }
}

} // namespace

VT_EXPORT void DisplayInst(HDC dc, int left, int top, int right, int bottom, CORAREA area)
{
    if (!ensureDisplay())
        return;
    std::vector<BYTE> table;
    try {
        table.assign(DISPLAY_TABLE_BLOCK, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    AreaFacts a;
    if (!readArea(area, a, table.data()))
        return;
    // Corners may come in either order. After the swaps an empty extent is widened to one pixel,
    // so screenRows is at least 1 and can be divided by.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right == left)
        ++right;
    if (bottom == top)
        ++bottom;
    BYTE palette[768] {};
    if (a.type == IMC_PALETTE)
        CorImgControl(a.image, COR_CTL_PALETTE, 0, 0, palette);
    DisplayLineHandle h = DisplayLineOpen(
        dc, a.type, a.width, left, top, right, bottom, table.data(), a.type == IMC_PALETTE ? palette : nullptr);
    if (!h)
        return;
    setLineRange(h, a.range);
    const int screenRows = bottom - top;
    // Shrinking 10 rows to 4 picks source rows 2, 4, 7 and 9; stretching 2 rows to 4 picks 0, 0,
    // 1, 1. The last screen row thus shows the last source row.
    for (int i = 0; i < screenRows; ++i) {
        // Nearest-row mapping: ceil((i + 1) x height / screen rows) - 1.
        const int64_t source = (int64_t {i + 1} * a.height + screenRows - 1) / screenRows - 1;
        const void* row = CorImgGetRowPtr(area, static_cast<int>(source));
        if (!row)
            break;
        if (a.type == IMC_BILEVEL && a.bitOffset != 0) {
            // DisplayLine starts bilevel rows at bit 0: align through a copy.
            std::vector<BYTE> aligned((static_cast<size_t>(a.width) + 7) / 8 + 1, 0);
            for (int x = 0; x < a.width; ++x) {
                // With a bit offset of 3, pixel 6 is source bit 9, mask 0x40 of byte 1, and lands
                // in mask 0x02 of aligned byte 0.
                const int bit = a.bitOffset + x;
                if (static_cast<const BYTE*>(row)[bit >> 3] & (0x80 >> (bit & 7)))
                    aligned[static_cast<size_t>(x) >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
            }
            DisplayLine(h, aligned.data(), i);
        } else {
            DisplayLine(h, row, i);
        }
    }
    // Reached after a missing row as well, since the loop is left by break, so the handle is
    // closed and the rows already drawn stay.
    DisplayLineClose(h);
}

VT_EXPORT LONG DisplayInstFactor(
    HDC dc, int left, int top, int rightLimit, int bottomLimit, CORAREA area, int factor, int, int)
{
    // A positive factor enlarges and a negative one shrinks by its magnitude. Zero must be refused
    // because it would become the divisor n below.
    if (!ensureDisplay() || factor == 0)
        return 0;
    DisplayState& s = state();
    std::vector<BYTE> table;
    try {
        table.assign(DISPLAY_TABLE_BLOCK, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    AreaFacts a;
    // Checked ahead of readArea's own test because the area is already asked for its image in the
    // next step.
    if (!area)
        return 0;
    configureColourManagement(CorImgAreaImage(area), dc);
    if (!readArea(area, a, table.data()))
        return 0;

    // Displayed size, cut at the inclusive limits.
    const int n = -factor;
    // Products are formed in 64 bits so a large zoom cannot overflow. For a width of 1003, factor
    // 3 gives 3009 and factor -4 gives 250, the remainder being dropped.
    int64_t width = factor >= 1 ? int64_t {a.width} * factor : a.width / n;
    int64_t rows = factor >= 1 ? int64_t {a.height} * factor : a.height / n;
    width = std::min<int64_t>(width, int64_t {rightLimit} - left + 1);
    rows = std::min<int64_t>(rows, int64_t {bottomLimit} - top + 1);
    // Also ends the call when shrinking leaves no pixel, as for an area 3 wide at factor -4.
    if (width <= 0 || rows <= 0 || width > DISPLAY_MAX_WIDTH)
        return 0;
    const int w = static_cast<int>(width);

    PreviewOverlay preview;
    if (const int attached = preview.attach(a.image, a.type, a.rect); attached < 0)
        return failureResult(attached);
    // Colours of grey display values, for rows the overlay turns to colour.
    BYTE greyColours[768];
    // Starts as the identity grey ramp; whichever colour table is chosen below overwrites it, so
    // overlay rows use the same colours as the plain display.
    for (int i = 0; i < 256; ++i)
        greyColours[3 * i] = greyColours[3 * i + 1] = greyColours[3 * i + 2] = static_cast<BYTE>(i);

    // Header and palette by type.
    int cls = classOfType(a.type);
    // A copy, so the entries set for this image do not alter the shared headers used by later
    // draws.
    DibHeader header = s.headers[cls];
    HPALETTE palette = cls == kClassGrey ? s.grey : s.p332;
    BYTE* tableData = table.data();
    if (cls == kClassGrey) {
        std::vector<BYTE> hold;
        // The table is asked for with frame -1 first; the area's own frame is tried only if that
        // yields nothing and the frame is known.
        const BYTE* pseudo = imageTable(a.image, -1, DISPLAY_TAG_PSEUDO_TABLE, hold);
        if (!pseudo && a.frame >= 0)
            pseudo = imageTable(a.image, a.frame, DISPLAY_TAG_PSEUDO_TABLE, hold);
        std::vector<BYTE> segHold;
        const BYTE* segment = imageTable(a.image, -1, DISPLAY_TAG_SEGMENT_TABLE, segHold);
        WORD overflow = 0;
        LONG overflowSize = 0;
        if (CorImgGetDataSize(a.image, DISPLAY_TAG_OVERFLOW, &overflowSize) == 0 && overflowSize >= 2) {
            // The read call takes no buffer length, so the block must hold the full reported size
            // even though just its first WORD is used.
            std::vector<BYTE> block(static_cast<size_t>(overflowSize));
            if (CorImgGetData(a.image, DISPLAY_TAG_OVERFLOW, block.data()) == 0)
                std::memcpy(&overflow, block.data(), sizeof overflow);
        }
        if (segment) {
            // The segmentation preview: its table colours the display
            // levels of the display range (over a pseudo-colour table too,
            // while the segmentation shows).
            if (s.mode == DISPLAY_MODE_PALETTE)
                palette = s.p332;
            header = s.headers[kClassGrey];
            for (int i = 0; i < 256; ++i) {
                setEntry(header, s.mode, palette, i, segment[i], segment[256 + i], segment[512 + i]);
                setColour(greyColours, i, segment[i], segment[256 + i], segment[512 + i]);
            }
            // Overwrites the table readArea filled: under segmentation, levels come from the
            // display range alone.
            rampTable(a.image, tableData, displayTableSize(a.type));
        } else if (pseudo) {
            if (s.mode == DISPLAY_MODE_PALETTE) {
                // Must precede the loop, because setEntry looks up the nearest indices in this
                // very palette.
                rebuildPseudoPalette(pseudo);
                palette = s.pseudo;
            }
            header = s.headers[kClassGrey];
            for (int i = 0; i < 256; ++i) {
                setEntry(header, s.mode, palette, i, pseudo[i], pseudo[256 + i], pseudo[512 + i]);
                setColour(greyColours, i, pseudo[i], pseudo[256 + i], pseudo[512 + i]);
            }
        } else if (overflow > 0) {
            // Marking needs colours the grey palette lacks.
            if (s.mode == DISPLAY_MODE_PALETTE)
                palette = s.p332;
            header = s.headers[kClassGrey];
            for (int i = 0; i < 256; ++i) {
                const BYTE v = static_cast<BYTE>(i);
                BYTE r = v, g = v, b = v;
                if (i <= 2)
                    r = g = 0, b = 255;
                else if (i >= 254)
                    r = 255, g = b = 0;
                setEntry(header, s.mode, palette, i, r, g, b);
                setColour(greyColours, i, r, g, b);
            }
            markOverflow(tableData, displayTableSize(a.type), overflow);
        }
    }
    // Under a preview every type but deep colour is drawn as colour rows.
    const bool overlay = preview.active() && !preview.deepColour();
    // Done after the grey branch, which still had to run to fill greyColours for the overlay. The
    // class set here also decides stride, dithering and band height.
    if (overlay) {
        cls = kClassColour;
        header = s.headers[kClassColour];
        palette = s.p332;
    }
    // Waits until the palette choice is final, since header indices refer to that palette.
    if (s.mode == DISPLAY_MODE_PALETTE)
        selectAndRealise(dc, palette);

    // Palette images: the segmentation table stands in for the palette.
    BYTE paletteTable[768] {};
    if (a.type == IMC_PALETTE) {
        std::vector<BYTE> segHold;
        // The table is copied out because segHold ends with this block, while the row plan uses
        // paletteTable until the last row.
        if (const BYTE* segment = imageTable(a.image, -1, DISPLAY_TAG_SEGMENT_TABLE, segHold))
            std::memcpy(paletteTable, segment, 768);
        else
            CorImgControl(a.image, COR_CTL_PALETTE, 0, 0, paletteTable);
    }
    if (overlay)
        preview.setImageMapping(tableData, paletteTable, greyColours, a.range, a.bitOffset);
    // A deep-colour preview is active without being an overlay: it supplies type and table here,
    // but the image keeps its own class and header.
    const int drawType = preview.active() ? preview.displayType() : a.type;
    const BYTE* drawTable = preview.active() ? preview.table() : tableData;

    Dither dither;
    const bool useDither = (s.mode == DISPLAY_MODE_16 && cls != kClassBilevel)
        || (s.mode == DISPLAY_MODE_PALETTE && cls == kClassColour);
    const bool ditherPlanes = !overlay && (a.type == IMC_RGB || a.type == IMC_PALETTE);
    if (useDither && !dither.prepare(w, ditherPlanes ? tableData : nullptr))
        return 0;

    // The plan refers to local tables, the range and the dither, so these must outlive the row
    // loop.
    RowPlan plan;
    plan.type = drawType;
    plan.mode = s.mode;
    plan.factor = factor;
    plan.dstCount = w;
    plan.srcCount = a.width;
    // The preview was given the bit offset in setImageMapping, so it must not be applied a second
    // time to combined rows.
    plan.bitOffset = overlay ? 0 : a.bitOffset;
    plan.table = drawTable;
    plan.treatAsMapped = overlay;
    plan.palette = paletteTable;
    plan.range = a.range;
    plan.dither = useDither ? &dither : nullptr;
    planRamps(plan, static_cast<uint64_t>(w) * static_cast<uint64_t>(rows));

    const int bandRows = cls == kClassBilevel ? 1 : DISPLAY_BAND_ROWS;
    const uint64_t stride64 = dibStride(cls, s.mode, w);
    BYTE* band = growBuffer(s.line, stride64 * bandRows);
    BYTE* scratch = growBuffer(s.scratch, scratchBytes(plan));
    if (!band || !scratch)
        return 0;
    const size_t stride = static_cast<size_t>(stride64);

    const int total = static_cast<int>(rows);
    int bandStart = 0;
    int inBand = 0;
    int lastSource = -1;
    BYTE* lastRow = nullptr;
    for (int j = 0; j < total; ++j) {
        // At factor 3, screen rows 0 to 2 show source row 0 and row 3 shows row 1; at factor -4,
        // screen row 2 shows source row 8.
        const int source = factor == 1 ? j : factor >= 2 ? j / factor : j * n;
        // The band is bottom-up: its k-th screen row is stored at row 39 - k.
        BYTE* dst = band + static_cast<size_t>(bandRows - 1 - inBand) * stride;
        if (source == lastSource && lastRow) {
            std::memcpy(dst, lastRow, stride);
        } else {
            const void* row = CorImgGetRowPtr(area, source);
            if (row && preview.active())
                row = preview.combine(source, row);
            // A missing row or failed conversion ends the loop, but rows already in the band are
            // still drawn below.
            if (!row || !convertDisplayRow(plan, row, dst, scratch))
                break;
            lastSource = source;
        }
        lastRow = dst;
        // With bands of 40, a picture of 100 rows is drawn at offsets 0 and 40 here, and its last
        // 20 rows after the loop.
        if (++inBand == bandRows) {
            drawBand(dc, cls, left, top + bandStart, w, bandRows, band, &header);
            bandStart += bandRows;
            inBand = 0;
            // The band's lowest stored row is the last one converted; it
            // stays intact until the next band fills that slot again.
            lastRow = band;
        }
    }
    // Slots fill from the end of the buffer, so a partial band starts part way in: 20 rows of 40
    // occupy slots 39 down to 20, and drawing starts at slot 20.
    if (inBand > 0)
        drawBand(
            dc, cls, left, top + bandStart, w, inBand, band + static_cast<size_t>(bandRows - inBand) * stride, &header);
    // With left 0 and rightLimit 99, a drawn width of 60 returns 39, and the full 100 pixels
    // return -1.
    return (rightLimit - left) - w;
}
