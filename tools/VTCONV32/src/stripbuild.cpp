// The test strip image: a title band and a grid of cells, each cell the
// source (or a reduced copy of it) drawn through other display settings or
// halftoned with another type or screen, each with a label naming its
// setting.
//
// Every image and area made here goes through the engine's CreateImage /
// OpenFrameArea so that the tests' hook can fail them and count them; one
// owner (Build below) lets go of all of them on every way out, and the
// source's display records are written back on every way out too.
#include "engine.h"
#include "strip.h"
#include "tool.h"

#include "corcnv.h"
#include "corxfm.h"
#include "vtproto/appmsg.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace conv {

int StripMulDiv(long long a, long long b, long long c)
{
    // The sign of the rounding step comes from product and divisor, since the quotient may already
    // be 0: 5/2 goes from 2 to 3, -5/2 from -2 to -3, and -1/2 from 0 to -1.
    if (c == 0)
        return -1;
    const long long p = a * b;
    long long q = p / c;
    const long long r = p % c;
    if (2 * std::llabs(r) >= std::llabs(c))
        q += (p < 0) != (c < 0) ? -1 : 1;
    return static_cast<int>(q);
}

namespace {

// Height kept for the title: the first row of cells starts at y = 25, and LayoutTestStrip adds the
// same amount to the strip's height.
constexpr int kTitleBand = 25;
// Limits of the strip in pixels, enforced by LayoutTestStrip. areaSize reads sizes as 16-bit
// words, so a width above 65535 could not be read back.
constexpr int kMaxWidth = 65535;
constexpr int kMaxHeight = 32767;

// Palette images count as colour although they store one byte a pixel: their display has three
// channel records and three table planes.
bool isColour(int type)
{
    return type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The size arrives as two 16-bit words, width first; both stay 0 if the query writes nothing.
void areaSize(CORAREA area, int& width, int& height)
{
    WORD size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    width = size[0];
    height = size[1];
}

// The gamma table value at the index of a gamma (x 10000).
LONG tableGamma(LONG gamma)
{
    // The round trip snaps a gamma to the nearest thing the display can use, so a recorded
    // argument names the gamma that was really drawn.
    return CorImgIndexToGamma(CorImgGammaToIndex(gamma));
}

// Gamma in hundredths, rounded as a whole: rounding the fraction alone,
// (v mod 10000 + 50) / 100, gives 1.100 for 1.9953, which a replayed
// statement would read as 11.00.
LONG hundredths(LONG v)
{
    return (v + 50) / 100;
}

std::string gammaLabel(LONG v)
{
    // Splitting after the rounding lets a carry reach the whole part: 19953 becomes 200 hundredths
    // and reads " 2.00 ".
    const LONG h = hundredths(v);
    char text[32];
    std::snprintf(text, sizeof text, " %ld.%02ld ", static_cast<long>(h / 100), static_cast<long>(h % 100));
    return text;
}

// Writes the gamma in hundredths without a decimal point, the form the macro statements carry:
// 10000 becomes "100" and 19953 becomes "200".
std::string gammaArgument(LONG gamma)
{
    const LONG h = hundredths(tableGamma(gamma));
    char text[32];
    std::snprintf(text, sizeof text, "%ld%02ld", static_cast<long>(h / 100), static_cast<long>(h % 100));
    return text;
}

// Patterns with a single %d are fine too, as printf functions ignore surplus arguments. The text
// is cut at 127 characters.
std::string format(const char* pattern, int a, int b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The step of a range at position i of n: the first value when there is
// one position only (MulDiv by 0 would give -1).
int along(int difference, int i, int n)
{
    // The last position yields the whole difference, so a range ends exactly on its second value.
    // From 50 to 75 over four cells the steps are 0, 8, 17 and 25, which gives 50, 58, 67 and 75.
    return n > 1 ? StripMulDiv(difference, i, n - 1) : 0;
}

// Converts percent to the display's contrast, an angle in degrees: 50 gives 45, the neutral slope
// of 1 in StripDisplayTable, and 100 gives 90.
int contrastScale(int percent)
{
    return StripMulDiv(percent, 1000, 1111);
}

bool cancelled(ProgressCallback progress, int position, int shift)
{
    // Position is shifted like the total announced in Build::run, so both use one scale. Exactly 1
    // cancels; without a callback nothing does.
    return progress && progress(PROGRESS_STEP, position >> shift, 0, 0) == 1;
}

// Source row i goes into the target rows that the accumulator gives it:
// rows (from 0) while a < n, a growing by the source height m each time.
template<typename Put> void spreadRow(int& a, int& next, int m, int n, Put put)
{
    // Shrinking 4 rows to 2 uses source rows 0 and 2. Growing 2 rows to 5 puts row 0 into targets
    // 0 to 2 and row 1 into 3 and 4. The test on next keeps the target index inside the cell.
    while (a < n && next < n) {
        put(next);
        a += m;
        ++next;
    }
    // Has to happen for each source row, even one that lands nowhere; that is why callers skipping
    // a row still call this with an empty function.
    a -= n;
}

// ---- Labels -------------------------------------------------------------------

struct MemoryDC {
    // May be null, which users test before drawing. The fonts selected into it belong to the
    // environment or the system, so deleting the context is all the cleanup needed.
    HDC dc = CreateCompatibleDC(nullptr);
    ~MemoryDC()
    {
        if (dc)
            DeleteDC(dc);
    }
};

// The fallback is a stock font, which needs no deleting, so callers treat both results alike.
HFONT labelFont(const StripEnvironment* environment)
{
    return environment && environment->font ? environment->font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
}

// The size stays 0 x 0 when measuring fails; DrawStripLabel takes that as nothing to draw.
SIZE extent(HDC dc, const std::string& text)
{
    SIZE size {0, 0};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Draws the text black on white into a one-bit bitmap, then converts it row by row to the pixel
// type of the area and writes it centred. Mode 2 sets it at the bottom, other modes at the top.
// Answers 0 when drawn or when there is nothing to draw, 1 on failure.
int DrawStripLabel(CORAREA area, const std::string& text, int mode, const StripEnvironment* environment)
{
    StripHook& hook = StripTestHook();
    // Counts down to the chosen call: 2 lets two labels through and fails the third. The counter
    // is then -1, so later labels are drawn again.
    if (hook.failLabel >= 0 && hook.failLabel-- == 0)
        return 1;
    int aw = 0, ah = 0;
    areaSize(area, aw, ah);
    const int type = static_cast<int>(CorImgTypeOf(CorImgAreaImage(area)));
    double range[2] = {0.0, 1.0};
    if (type == IMC_FLOAT)
        CorImgAreaInfo(area, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    MemoryDC memory;
    if (!memory.dc)
        return 1;
    // Wide areas (the title of a wide strip) take the context's own font.
    if (aw < 1024)
        SelectObject(memory.dc, labelFont(environment));
    SIZE size = extent(memory.dc, text);
    std::vector<std::string> lines {text};
    const size_t comma = text.find(',');
    // A label too wide for its area is broken at its first comma, which is dropped, if two lines
    // fill less than half the height. With lines of 16 pixels the area must have at least 66 rows,
    // since 32 has to be below ah / 2.
    if (comma != std::string::npos && size.cx > aw && 2 * size.cy < ah / 2) {
        lines = {text.substr(0, comma), text.substr(comma + 1)};
        size.cx = std::max(extent(memory.dc, lines[0]).cx, extent(memory.dc, lines[1]).cx);
    }
    const int tw = static_cast<int>(size.cx), th = static_cast<int>(size.cy);
    if (tw <= 0 || th <= 0)
        return 0;
    const int bh = th * static_cast<int>(lines.size());
    // One plane and one bit a pixel: the rows read back below are then packed bits whatever the
    // colour depth of the screen.
    const HBITMAP bitmap = CreateBitmap(tw, bh, 1, 1, nullptr);
    if (!bitmap)
        return 1;
    const HGDIOBJ before = SelectObject(memory.dc, bitmap);
    const RECT whole {0, 0, tw, bh};
    FillRect(memory.dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory.dc, RGB(0, 0, 0));
    SetBkColor(memory.dc, RGB(255, 255, 255));
    SetBkMode(memory.dc, OPAQUE);
    for (size_t i = 0; i < lines.size(); ++i)
        TextOut(memory.dc, 0, th * static_cast<int>(i), lines[i].c_str(), static_cast<int>(lines[i].size()));
    // The bitmap has to leave the context first: GDI does not delete a bitmap that is still
    // selected.
    SelectObject(memory.dc, before);
    // Device-dependent rows are padded to 16 bits.
    const size_t rowBytes = (static_cast<size_t>(tw) + 15) / 16 * 2;
    std::vector<BYTE> bits(rowBytes * static_cast<size_t>(bh));
    const LONG got = GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    DeleteObject(bitmap);
    if (got <= 0)
        return 1;

    // Centres the text, or starts it at the left edge when it is wider than the area: aw = 100 and
    // tw = 40 give x = 30, while aw = 30 gives x = 0 and 30 pixels drawn.
    const int x = std::max(0, aw / 2 - tw / 2);
    const int count = std::min(tw, aw - x);
    if (count <= 0)
        return 0;
    // A bilevel area may begin in the middle of a byte, so its first pixel's bit position has to
    // be added to x.
    LONG bitOffset = 0;
    if (type == IMC_BILEVEL)
        CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &bitOffset);
    std::vector<BYTE> grey(static_cast<size_t>(tw) + 8);
    const int rows = std::min(bh, ah);
    for (int i = 0; i < rows; ++i) {
        // Mode 2 puts the text at the bottom of the area.
        const int bitmapRow = mode == 2 ? bh - 1 - i : i;
        // Both rows count from the bottom in mode 2, so an area lower than the text loses the top
        // of the text and keeps the last line.
        const int areaRow = mode == 2 ? ah - 1 - i : i;
        auto* target = static_cast<BYTE*>(CorImgGetRowPtr(area, areaRow));
        if (!target)
            return 1;
        CorCnvRowBitsToGray(grey.data(), bits.data() + rowBytes * static_cast<size_t>(bitmapRow), tw);
        switch (type) {
        case IMC_BILEVEL: {
            // Offset 5 and x = 30 give bit 35, which is bit 3 of byte 4.
            const int first = static_cast<int>(bitOffset) + x;
            CorCnvRowPackBits(target + first / 8, grey.data(), count, 128, first % 8);
            break;
        }
        case IMC_GRAY:
        // Grey bytes go in as palette indices. In the palette that Build::run gives colour
        // halftone strips, index 0 is black and 255 is white, so the text needs no lookup.
        case IMC_PALETTE:
            std::memcpy(target + x, grey.data(), static_cast<size_t>(count));
            break;
        case IMC_RGB:
            CorCnvRowGrayToRgb(target + 3 * x, grey.data(), count);
            break;
        default:
            // The deep types are handled by one converter; a floating-point area also has to
            // supply its intensity range, as its samples have no fixed white.
            if (CorCnvRowGrayToDeep(type, target + static_cast<size_t>(x) * CorImgPixelBytes(type), grey.data(), count,
                    type == IMC_FLOAT ? range : nullptr)
                != 0)
                return 1;
            break;
        }
    }
    return 0;
}

// ---- Cells --------------------------------------------------------------------

// The row buffer: three parts, each wide enough for one row of any type of
// the wider of strip and source.
struct RowBuffer {
    // Allocated once in Build::run, so that drawing a row allocates nothing.
    std::vector<BYTE> bytes;
    // Bytes in one part: eight for each pixel of the wider of strip and source. The largest pixel
    // handled here, three 16-bit samples, takes six.
    size_t part = 0;
    // Valid for parts 0 to 2. The pointer holds as long as bytes is not resized.
    BYTE* at(int i) { return bytes.data() + part * static_cast<size_t>(i); }
};

// Draws the source through a display table into a cell, scaling it when the sizes differ. Answers
// 0 when done, 1 for a cancel and 2 for a failure; drawCells relies on this difference to keep
// quiet after a cancel.
int RenderStripCell(RowBuffer& buffer, CORAREA cell, CORAREA source, const std::vector<BYTE>& table,
    const BYTE* palette, int base, int shift, ProgressCallback progress)
{
    int sw = 0, sh = 0, cw = 0, ch = 0;
    areaSize(source, sw, sh);
    areaSize(cell, cw, ch);
    const int type = static_cast<int>(CorImgTypeOf(CorImgAreaImage(source)));
    const int cellType = static_cast<int>(CorImgTypeOf(CorImgAreaImage(cell)));
    // Measured in the cell's type, because a palette source is drawn into an RGB cell and its rows
    // grow from one to three bytes a pixel.
    const size_t cellRowBytes = static_cast<size_t>(cw) * CorImgPixelBytes(cellType);
    double range[2] = {0.0, 1.0};
    if (type == IMC_FLOAT)
        CorImgAreaInfo(source, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    // Equal sizes are the case for the reduced copy and for a resize of 100 percent. Rows then go
    // straight from source to cell, without scaling or copying.
    const bool straight = sw == cw && sh == ch;
    // Each stage has its own part, so no step overwrites what it still reads: scaling fills part
    // 0, palette expansion part 1 and the finished row part 2.
    BYTE* scaled = buffer.at(0);
    BYTE* expanded = buffer.at(1);
    BYTE* mapped = buffer.at(2);
    // The row mapper, chosen once for the source type.
    auto map = [&](BYTE* dst, const BYTE* src) {
        switch (type) {
        case IMC_GRAY:
            CorCnvRowMap(dst, src, table.data(), cw);
            break;
        case IMC_PALETTE:
            CorCnvRowPaletteToRgb(expanded, src, palette, cw);
            CorCnvRowMapRgb(dst, expanded, table.data(), cw);
            break;
        case IMC_RGB:
            CorCnvRowMapRgb(dst, src, table.data(), cw);
            break;
        default:
            CorCnvRowApplyLut(type, dst, src, table.data(), cw, type == IMC_FLOAT ? range : nullptr);
            break;
        }
    };
    int a = 0, next = 0;
    for (int i = 0; i < sh; ++i) {
        if (cancelled(progress, base + i, shift))
            return 1;
        const auto* src = static_cast<const BYTE*>(CorImgGetRowPtr(source, i));
        if (!src)
            return 2;
        if (straight) {
            auto* dst = static_cast<BYTE*>(CorImgGetRowPtr(cell, i));
            if (!dst)
                return 2;
            map(dst, src);
            continue;
        }
        // A source row that reaches no target row is passed over before the costly scaling and
        // mapping, but still moves the accumulator.
        if (a >= ch || next >= ch) {
            spreadRow(a, next, sh, ch, [](int) {});
            continue;
        }
        if (CorXfmScaleRow(scaled, src, cw, sw, type) != 0)
            return 2;
        map(mapped, scaled);
        bool failed = false;
        // When the cell is higher than the source, one finished row is copied into several cell
        // rows. The lambda cannot leave the method, so it notes a missing row in the flag tested
        // below.
        spreadRow(a, next, sh, ch, [&](int j) {
            auto* dst = static_cast<BYTE*>(CorImgGetRowPtr(cell, j));
            if (!dst)
                failed = true;
            else
                std::memcpy(dst, mapped, cellRowBytes);
        });
        if (failed)
            return 2;
    }
    return 0;
}

// One source row as cw pixels of 8-bit grey (bilevel halftone) or 24-bit
// colour (colour halftone), into `out`.
bool halftoneInput(int type, bool colour, const BYTE* src, int sw, int cw, BYTE* out, BYTE* work, BYTE* work2,
    const BYTE* palette, const std::vector<BYTE>& table, const double* range)
{
    if (colour) {
        switch (type) {
        case IMC_PALETTE:
            // Indices are scaled while they are one byte each, and only the cw pixels that are
            // needed get expanded.
            if (CorXfmScaleRow8(work, src, cw, sw) != 0)
                return false;
            CorCnvRowPaletteToRgb(out, work, palette, cw);
            return true;
        case IMC_RGB:
            return CorXfmScaleRow24(out, src, cw, sw) == 0;
        case IMC_RGB36:
        case IMC_RGB48:
            // Deep colour: the top eight bits of each sample, then scaled.
            if (type == IMC_RGB36)
                CorCnvRowRgb36To24(work, reinterpret_cast<const WORD*>(src), sw);
            else
                CorCnvRowRgb48To24(work, reinterpret_cast<const WORD*>(src), sw);
            return CorXfmScaleRow24(out, work, cw, sw) == 0;
        default:
            break; // grey sources: the grey below on all three channels
        }
    }
    // From here the source is brought to 8-bit grey at its own width, then scaled once at the end.
    // An 8-bit grey row is used in place, without a copy.
    const BYTE* grey = src;
    switch (type) {
    case IMC_GRAY:
        break;
    case IMC_PALETTE:
        // Goes by way of RGB: work takes three bytes a source pixel and work2 the grey made from
        // them.
        CorCnvRowPaletteToRgb(work, src, palette, sw);
        CorCnvRowRgbToGray(work2, work, sw);
        grey = work2;
        break;
    case IMC_RGB:
        CorCnvRowRgbToGray(work, src, sw);
        grey = work;
        break;
    case IMC_RGB36:
        CorCnvRowRgb36ToGray(work, reinterpret_cast<const WORD*>(src), sw);
        grey = work;
        break;
    case IMC_RGB48:
        CorCnvRowRgb48ToGray(work, reinterpret_cast<const WORD*>(src), sw);
        grey = work;
        break;
    default:
        // Deep grey: as the screen shows it.
        if (CorCnvRowLut(type, work, src, table.data(), sw, range) != 0)
            return false;
        grey = work;
        break;
    }
    // Bilevel strips want the scaled grey itself, so it goes directly to the output. Colour strips
    // still have to triple it, so it waits in work2.
    BYTE* scaledGrey = colour ? work2 : out;
    if (grey == work2 && colour) {
        std::memcpy(work, work2, static_cast<size_t>(sw));
        grey = work;
    }
    if (CorXfmScaleRow8(scaledGrey, grey, cw, sw) != 0)
        return false;
    // The same grey in all three channels lets a grey source pass through the three-channel
    // halftone.
    if (colour)
        CorCnvRowGrayToRgb(out, scaledGrey, cw);
    return true;
}

// Scales each source row, halftones it and writes it as packed bits or palette indices. It answers
// like RenderStripCell: 0 done, 1 cancelled, 2 failed. The source is read at full size, since no
// reduced copy exists for halftone strips.
int RenderHalftoneCell(CORAREA cell, CORAREA source, CORCNVTABLE context, RowBuffer& buffer, const BYTE* palette,
    bool colour, const std::vector<BYTE>& table, int base, int shift, ProgressCallback progress,
    const StripEnvironment* environment)
{
    int sw = 0, sh = 0, cw = 0, ch = 0;
    areaSize(source, sw, sh);
    areaSize(cell, cw, ch);
    const int type = static_cast<int>(CorImgTypeOf(CorImgAreaImage(source)));
    LONG bitOffset = 0;
    // Needed for packed bits; a colour cell stores whole bytes.
    if (!colour)
        CorImgAreaInfo(cell, COR_AREA_BIT_OFFSET, 0, 0, &bitOffset);
    double range[2] = {0.0, 1.0};
    if (type == IMC_FLOAT)
        CorImgAreaInfo(source, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    static const BYTE kDefaultMap[8] = {0, 3, 28, 31, 224, 227, 252, 255};
    // Maps the eight on/off combinations to entries of the strip's palette: 224 is 7 shl 5, full
    // red, 28 is 7 shl 2, full green, 3 is full blue, and the others are their sums.
    const BYTE* colourIndex = environment ? environment->colourIndex : kDefaultMap;
    BYTE* input = buffer.at(0);
    BYTE* onOff = buffer.at(1);
    // The two scratch rows share the third part: work holds up to three
    // bytes a source pixel, work2 one.
    BYTE* work = buffer.at(2);
    // With a wider side of 1000 pixels a part has 8000 bytes: work2 starts at 6000, well past the
    // 3000 that work can fill, and has 2000 of its own.
    BYTE* work2 = buffer.at(2) + buffer.part * 3 / 4;
    int a = 0, next = 0;
    for (int i = 0; i < sh; ++i) {
        if (cancelled(progress, base + i, shift))
            return 1;
        // Decided before the row is fetched, so skipped rows cost little and never advance the
        // halftone's screen.
        if (a >= ch || next >= ch) {
            spreadRow(a, next, sh, ch, [](int) {});
            continue;
        }
        const auto* src = static_cast<const BYTE*>(CorImgGetRowPtr(source, i));
        if (!src)
            return 2;
        if (!halftoneInput(type, colour, src, sw, cw, input, work, work2, palette, table, range))
            return 2;
        bool failed = false;
        // The halftone runs once for every cell row, so that its screen
        // goes on down the cell even where a source row repeats.
        spreadRow(a, next, sh, ch, [&](int j) {
            auto* dst = static_cast<BYTE*>(CorImgGetRowPtr(cell, j));
            if (!dst) {
                failed = true;
                return;
            }
            // Without a halftone context a bilevel cell is simply cut at 128 from its grey input.
            if (context) {
                if (CorCnvHalftoneRow(context, onOff, input, cw) != 0) {
                    failed = true;
                    return;
                }
                if (colour) {
                    for (int p = 0; p < cw; ++p) {
                        // Red, green and blue count 4, 2 and 1: red and blue on give 5, which
                        // looks up 227 in the default map, magenta.
                        const int on = (onOff[3 * p] ? 4 : 0) + (onOff[3 * p + 1] ? 2 : 0) + (onOff[3 * p + 2] ? 1 : 0);
                        dst[p] = colourIndex[on];
                    }
                } else {
                    CorCnvRowPackBits(dst, onOff, cw, 128, static_cast<int>(bitOffset));
                }
            } else if (!colour) {
                CorCnvRowPackBits(dst, input, cw, 128, static_cast<int>(bitOffset));
            }
        });
        if (failed)
            return 2;
    }
    return 0;
}

// ---- The strip ----------------------------------------------------------------

int stripTypeOf(int kind, int sourceType, int halftoneColour)
{
    // The strip type of a halftone depends on the chosen output alone, not on the source.
    if (kind == kStripHalftone)
        return halftoneColour == kHalftoneColour ? IMC_PALETTE : IMC_BILEVEL;
    switch (sourceType) {
    case IMC_GRAY:
    case IMC_RGB:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return sourceType;
    // Cells change each channel separately, which yields colours that the source palette may not
    // hold, so the strip has to be RGB.
    case IMC_PALETTE:
        return IMC_RGB;
    default:
        // Tells Build::run that no strip can be made from this source type.
        return -1;
    }
}

// The white row of the strip type over `width` pixels.
void whiteRow(BYTE* row, int type, int width, double floatHigh)
{
    const size_t n = static_cast<size_t>(width);
    switch (type) {
    case IMC_BILEVEL:
        // Bit 1 shows white (the image core reads a set bit as 255).
        std::memset(row, 0xFF, (n + 7) / 8);
        break;
    case IMC_GRAY:
    // For a palette strip, index 255 is the white entry of the palette set in Build::run.
    case IMC_PALETTE:
    case IMC_RGB:
        std::memset(row, 255, n * CorImgPixelBytes(type));
        break;
    case IMC_FLOAT:
        // White is the upper end of the strip's intensity range, not a fixed number.
        std::fill_n(reinterpret_cast<float*>(row), n, static_cast<float>(floatHigh));
        break;
    default: {
        // 12-bit samples are stored in 16-bit words, so their white is 4095. Colour types need
        // three words a pixel.
        const WORD top = type == IMC_GRAY12 || type == IMC_RGB36 ? 4095 : 65535;
        std::fill_n(reinterpret_cast<WORD*>(row), n * (isColour(type) ? 3 : 1), top);
        break;
    }
    }
}

// Repeats the steps of CellDisplayValues, so that a label names the setting its cell is drawn
// with; a change to one has to be made in the other.
std::string cellLabel(int kind, const TestStripRecord& r, int k, int c, int row, int cells)
{
    // Gamma runs in even steps over table indices, not over gamma values, and each index is turned
    // back into a gamma for the text.
    const int iFrom = CorImgGammaToIndex(r.gammaFrom), iTo = CorImgGammaToIndex(r.gammaTo);
    switch (kind) {
    case kStripGamma:
        return gammaLabel(CorImgIndexToGamma(iFrom + along(iTo - iFrom, k, cells)));
    case kStripBrightness:
        return format(" %d%% ", r.brightnessFrom + along(r.brightnessTo - r.brightnessFrom, k, cells));
    case kStripContrast:
        return format(" %d%% ", r.contrastFrom + along(r.contrastTo - r.contrastFrom, k, cells));
    case kStripGammaBrightness:
    case kStripGammaContrast: {
        const std::string g = gammaLabel(CorImgIndexToGamma(iFrom + along(iTo - iFrom, c, r.columns)));
        const int second = kind == kStripGammaBrightness
            ? r.brightnessFrom + along(r.brightnessTo - r.brightnessFrom, row, r.rows)
            : r.contrastFrom + along(r.contrastTo - r.contrastFrom, row, r.rows);
        // The gamma text brings its own blanks, so the result reads " G= 1.00 ,B=50% ". Its comma
        // is where DrawStripLabel breaks a label that is too wide.
        return std::string(" G=") + g + (kind == kStripGammaBrightness ? ",B=" : ",C=") + format("%d%% ", second);
    }
    case kStripBrightnessContrast:
        return format("B=%d%%,C=%d%%", r.brightnessFrom + along(r.brightnessTo - r.brightnessFrom, c, r.columns),
            r.contrastFrom + along(r.contrastTo - r.contrastFrom, row, r.rows));
    default: {
        // An index outside the list gives an empty name, so incomplete lists still produce a
        // label.
        const auto name = [](const std::vector<std::string>& names, int i) {
            return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
        };
        // With one type, each cell repeats that type's name and only the screen name changes;
        // otherwise cell k shows type k.
        const std::string type
            = r.halftoneOption == kHalftoneOneType ? name(r.typeNames, r.halftoneType) : name(r.typeNames, k);
        return " " + type + "," + name(r.screenNames, k) + " ";
    }
    }
}

// The label measured for the layout: one sample label, or for halftone
// strips the widest of them all.
SIZE labelExtent(int kind, const TestStripRecord& r, const StripEnvironment* environment)
{
    // The numeric labels vary little, so one sample stands for them all. Halftone names differ in
    // length and are measured one by one below.
    if (kind != kStripHalftone)
        return MeasureStripText(StripSampleLabel(kind), environment);
    SIZE widest {0, 0};
    const int cells = r.columns * r.rows;
    for (int k = 0; k < cells; ++k) {
        // Cells are numbered along the rows, so the remainder is the column and the quotient the
        // row: with 3 columns, cell 5 is column 2 of row 1.
        const SIZE s = MeasureStripText(cellLabel(kind, r, k, k % r.columns, k / r.columns, cells), environment);
        if (s.cx > widest.cx)
            widest.cx = s.cx;
        widest.cy = std::max(widest.cy, s.cy);
    }
    return widest;
}

std::string titleOf(int kind, const TestStripRecord& r)
{
    // Colour strips add the name of their channel combination, one text for each mask: channels 7
    // picks 2007. The mask keeps the number within 2000 to 2007.
    if (kind != kStripHalftone && isColour(r.imageType))
        return r.title + "," + Text(static_cast<UINT>(2000 + (r.channels & 7)));
    if (kind == kStripHalftone && r.halftoneColour == kHalftoneColour)
        return Text(2010) + " " + r.title;
    return r.title;
}

// Records the macro command that would make the same strip again. Gammas go in as hundredths after
// snapping to the table, and the channel bits are spread over three 0/1 arguments.
void recordStatement(HWND app, int kind, const TestStripRecord& r)
{
    const int red = r.channels & 1 ? 1 : 0, green = r.channels & 2 ? 1 : 0, blue = r.channels & 4 ? 1 : 0;
    char text[512];
    const std::string gf = gammaArgument(r.gammaFrom), gt = gammaArgument(r.gammaTo);
    switch (kind) {
    case kStripGamma:
        std::snprintf(text, sizeof text, "VtWsTestStrips(%d, %d, LUT_GAMMA, %s, %s, %d, %d, %d, %d)", r.columns, r.rows,
            gf.c_str(), gt.c_str(), r.resize, red, green, blue);
        break;
    case kStripBrightness:
    case kStripContrast:
        std::snprintf(text, sizeof text, "VtWsTestStrips(%d, %d, %s, %d, %d, %d, %d, %d, %d)", r.columns, r.rows,
            kind == kStripBrightness ? "LUT_BRIGHTNESS" : "LUT_CONTRAST",
            kind == kStripBrightness ? r.brightnessFrom : r.contrastFrom,
            kind == kStripBrightness ? r.brightnessTo : r.contrastTo, r.resize, red, green, blue);
        break;
    case kStripGammaBrightness:
        std::snprintf(text, sizeof text,
            "VtWsTestStrips2(%d, %d, LUT_GAMMA, %s, %s,  LUT_BRIGHTNESS, %d, %d, %d, %d, %d, %d)", r.columns, r.rows,
            gf.c_str(), gt.c_str(), r.brightnessFrom, r.brightnessTo, r.resize, red, green, blue);
        break;
    case kStripGammaContrast:
        std::snprintf(text, sizeof text,
            "VtWsTestStrips2(%d, %d, LUT_GAMMA, %s, %s, LUT_CONTRAST, %d, %d, %d, %d, %d, %d)", r.columns, r.rows,
            gf.c_str(), gt.c_str(), r.contrastFrom, r.contrastTo, r.resize, red, green, blue);
        break;
    case kStripBrightnessContrast:
        std::snprintf(text, sizeof text,
            "VtWsTestStrips2(%d, %d, LUT_BRIGHTNESS, %d, %d, LUT_CONTRAST, %d, %d, %d, %d, %d, %d)", r.columns, r.rows,
            r.brightnessFrom, r.brightnessTo, r.contrastFrom, r.contrastTo, r.resize, red, green, blue);
        break;
    default: {
        const int cells = r.columns * r.rows;
        const bool one = r.halftoneOption == kHalftoneOneType;
        const auto screenOf = [&](int k) {
            return k < static_cast<int>(r.halftoneScreens.size()) ? r.halftoneScreens[static_cast<size_t>(k)] : 0;
        };
        // The halftone command reads its types and screens from arrays, so the assignments have to
        // be recorded before it. One type with four cells records screens 0 to 3 and a single
        // type; all types record one type and its chosen screen a cell.
        for (int k = 0; k < cells; ++k)
            pfx::Record(app, format("vtHalfScreens(%d) = %d", k, one ? k : screenOf(k)), MACRO_KIND_PLAIN);
        if (one)
            pfx::Record(app, format("vtHalfTypes(0) = %d", r.halftoneType), MACRO_KIND_PLAIN);
        else
            for (int k = 0; k < cells; ++k)
                pfx::Record(app, format("vtHalfTypes(%d) = %d", k, k), MACRO_KIND_PLAIN);
        // The first argument tells the two options apart: 0 for one type, 1 for all types.
        std::snprintf(text, sizeof text, "VtWsTestStripsHalftone(%d, %d, vtHalfTypes(0), vtHalfScreens(0), %d, %d)",
            one ? 0 : 1, r.halftoneColour == kHalftoneColour ? 1 : 0, r.outputDpi, r.resize);
        break;
    }
    }
    pfx::Record(app, text);
}

// Everything one build holds, let go of on every way out.
class Build {
public:
    // Keeps a reference to the record, which therefore has to outlive the object.
    Build(HWND app, const TestStripRecord& record)
        : m_app(app)
        , m_record(record)
    {
    }
    ~Build()
    {
        // The end is reported only if a begin was, so a failure before the progress started sends
        // nothing.
        if (m_progressBegun && m_progress)
            m_progress(PROGRESS_END, 0, 0, 0);
        // Areas are closed before the images they lie on are freed. The source's records come
        // last.
        if (m_copyArea)
            CloseArea(m_copyArea);
        FreeImage(m_copy);
        for (CORAREA a : {m_cellArea, m_labelArea})
            if (a)
                CloseArea(a);
        // Holds an unfinished strip; run sets the member to -1 when it hands the finished one out.
        FreeImage(m_strip);
        restoreRecords();
    }

    CORIMG run(CORAREA source, int aw, int ah, int kind, ProgressCallback progress, StripEnvironment* environment);

private:
    // What the steps after the layout share.
    struct Plan {
        int kind, sourceType, stripType, aw, ah, cells, shift;
        bool halftone, colourHalftone, copied;
        StripLayout layout;
        SIZE labelSize;
        double stripWhite; // the upper end of a floating-point strip's range
        // drawn is what the cells are rendered from: the reduced copy when there is one, else the
        // source itself.
        CORAREA source, drawn;
        CORIMG sourceImage, drawnImage;
        ProgressCallback progress;
        StripEnvironment* environment;
        // Points into a vector local to run, so a plan must not be kept beyond that call.
        const BYTE* palette;
    };
    // Each answers 0, or -1 after saying why (nothing for a cancel).
    int fillBackground(const Plan& p, RowBuffer& buffer);
    int fillCopy(const Plan& p, RowBuffer& buffer);
    int drawCells(const Plan& p, RowBuffer& buffer);

    void saveRecords(CORIMG image)
    {
        m_source = image;
        // Colour images have four records, the master at 0 and the channels at 1 to 3; others have
        // the master alone.
        m_savedCount = isColour(m_record.imageType) ? 4 : 1;
        for (int c = 0; c < m_savedCount; ++c) {
            COR_DISPLAY_RECORD* r = nullptr;
            // The first record that cannot be read lowers the count, which also ends the loop.
            // Restoring then writes back exactly the records that were saved.
            if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &r) == 0 && r)
                m_saved[c] = *r;
            else
                m_savedCount = c;
        }
    }
    // Puts the display settings back that drawCells changes in the live records of the source,
    // then has the image redrawn. The count is set to 0 so that a second call does nothing.
    void restoreRecords()
    {
        for (int c = 0; c < m_savedCount; ++c) {
            COR_DISPLAY_RECORD* r = nullptr;
            if (CorImgControl(m_source, COR_CTL_DISPLAY_RECORD, c, 0, &r) == 0 && r)
                *r = m_saved[c];
        }
        if (m_savedCount > 0)
            CorImgControl(m_source, COR_CTL_REDRAW, 0, 0, nullptr);
        m_savedCount = 0;
    }
    // Answers -1 in both cases, so a step can return it directly; only a real failure shows a
    // message, as the user already knows of a cancel.
    int fail(bool cancel)
    {
        if (!cancel)
            Message(m_app, nullptr, Text(1011), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // Coordinates include right and bottom, so callers pass left + width - 1.
    CORAREA openOnStrip(int left, int top, int right, int bottom)
    {
        const RECT r {left, top, right, bottom};
        return OpenFrameArea(m_strip, COR_ACCESS_READWRITE, &r, 0, false);
    }
    // Clears both members, so that the destructor does not close the same areas again.
    void closeCell()
    {
        CloseArea(m_cellArea);
        m_cellArea = nullptr;
        CloseArea(m_labelArea);
        m_labelArea = nullptr;
    }

    // The members below hold -1 or null while there is nothing to let go of; the destructor relies
    // on that.
    HWND m_app;
    const TestStripRecord& m_record;
    ProgressCallback m_progress = nullptr;
    bool m_progressBegun = false;
    CORIMG m_strip = -1;
    CORIMG m_copy = -1;
    CORAREA m_copyArea = nullptr;
    CORAREA m_cellArea = nullptr;
    CORAREA m_labelArea = nullptr;
    CORIMG m_source = -1;
    COR_DISPLAY_RECORD m_saved[4] {};
    int m_savedCount = 0;
};

// Makes the strip in a fixed order: layout, buffers, strip image, reduced copy, background, cells,
// title, statement. Each step may simply return, because the destructor cleans up. The caller owns
// the image that is answered.
CORIMG Build::run(CORAREA source, int aw, int ah, int kind, ProgressCallback progress, StripEnvironment* environment)
{
    const TestStripRecord& r = m_record;
    const bool halftone = kind == kStripHalftone;
    const bool colourHalftone = halftone && r.halftoneColour == kHalftoneColour;
    const CORIMG sourceImage = CorImgAreaImage(source);
    const int sourceType = static_cast<int>(CorImgTypeOf(sourceImage));
    const int stripType = stripTypeOf(kind, sourceType, r.halftoneColour);
    if (stripType < 0 || sourceType == IMC_BILEVEL || r.columns < 1 || r.rows < 1)
        return fail(false);
    LONG ppm = 0;
    CorImgAreaInfo(source, COR_CTL_RESOLUTION, 1, 0, &ppm);
    // Pixels a metre to dpi with rounding: 11811 x 254 + 500 is 3000494, which gives 300.
    const int dpi = static_cast<int>((static_cast<long long>(ppm) * 254 + 500) / 10000);

    // Title, labels, layout.
    const std::string title = titleOf(kind, r);
    // Has to precede any change of the display records. Halftone strips read the records without
    // changing them, so they need no copy.
    if (!halftone)
        saveRecords(sourceImage);
    const SIZE titleSize = MeasureStripText(title, environment);
    const SIZE labelSize = labelExtent(kind, r, environment);
    const StripLayout L = LayoutTestStrip(kind, r, aw, ah, dpi, titleSize, labelSize);
    const int M = L.cellWidth, N = L.cellHeight, W = L.width, H = L.height;
    const int cells = r.columns * r.rows;

    // Palette and row buffer.
    std::vector<BYTE> palette(768);
    if (sourceType == IMC_PALETTE)
        CorImgAreaInfo(source, COR_CTL_PALETTE, 0, 0, palette.data());
    RowBuffer buffer;
    {
        StripHook& hook = StripTestHook();
        // Sized by the wider of strip and source, since rows of both widths pass through the
        // parts.
        const size_t part = static_cast<size_t>(std::max(W, aw)) * 8;
        try {
            // The hook throws what a failing allocation would, so both take the same way out.
            if (hook.failBuffer)
                throw std::bad_alloc();
            buffer.bytes.assign(part * 3, 0);
            buffer.part = part;
        } catch (const std::bad_alloc&) {
            Message(m_app, nullptr, Text(1015), MB_OK | MB_ICONEXCLAMATION);
            return -1;
        }
    }

    // The strip.
    m_strip = CreateImage(W, H, 1, stripType);
    // Other negative codes are brought to -1, the one value this class uses for "no image".
    if (m_strip < 0) {
        m_strip = -1;
        Message(m_app, nullptr, Text(1016), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    CorImgControl(m_strip, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
    // dpi to pixels a metre: 300 x 3937 / 100 is 11811. Other strips keep the source's resolution,
    // which may differ between x and y.
    const LONG stripPpm = halftone ? static_cast<LONG>(static_cast<long long>(r.outputDpi) * 3937 / 100) : ppm;
    LONG sourcePpmY = stripPpm;
    if (!halftone)
        CorImgAreaInfo(source, COR_CTL_RESOLUTION, 2, 0, &sourcePpmY);
    CorImgControl(m_strip, COR_CTL_SET_RESOLUTION, 1, stripPpm, nullptr);
    CorImgControl(m_strip, COR_CTL_SET_RESOLUTION, 2, halftone ? stripPpm : sourcePpmY, nullptr);
    double range[2] = {0.0, 1.0};
    if (sourceType == IMC_FLOAT && stripType == IMC_FLOAT) {
        // The cells are mapped into the source's range, so the strip takes it.
        CorImgAreaInfo(source, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        CorImgControl(m_strip, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    double stripRange[2] = {0.0, 1.0};
    // Read back after the range was set above; its upper end is the white of the background.
    if (stripType == IMC_FLOAT)
        CorImgControl(m_strip, COR_CTL_INTENSITY_RANGE, 0, 0, stripRange);

    // The reduced copy the cells are drawn from.
    CORAREA drawn = source;
    CORIMG drawnImage = sourceImage;
    // Scaling once into a copy spares each cell its own scaling. If the copy or its area cannot be
    // had, the cells are drawn from the source and RenderStripCell scales them, so this is no
    // failure.
    if (!halftone && r.resize < 100) {
        m_copy = CreateImage(M, N, 1, sourceType);
        if (m_copy >= 0) {
            CorImgControl(m_copy, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
            // The copy stands in for the source, so it takes over what gives its samples their
            // meaning: palette, resolution and, for floating point, the range.
            if (sourceType == IMC_PALETTE)
                CorImgControl(m_copy, COR_CTL_SET_PALETTE, 0, 0, palette.data());
            CorImgControl(m_copy, COR_CTL_SET_RESOLUTION, 1, ppm, nullptr);
            CorImgControl(m_copy, COR_CTL_SET_RESOLUTION, 2, sourcePpmY, nullptr);
            if (sourceType == IMC_FLOAT) {
                CorImgAreaInfo(source, COR_CTL_INTENSITY_RANGE, 0, 0, range);
                CorImgControl(m_copy, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
            }
            m_copyArea = OpenFrameArea(m_copy, COR_ACCESS_READWRITE, nullptr, 0, false);
            if (!m_copyArea) {
                // Freed and reset here, so that the destructor does not free it a second time.
                FreeImage(m_copy);
                m_copy = -1;
            } else {
                drawn = m_copyArea;
                drawnImage = m_copy;
            }
        } else {
            m_copy = -1;
        }
    }
    const bool copied = m_copyArea != nullptr;

    // The colour halftone's palette of eight levels of red and green,
    // four of blue.
    if (colourHalftone) {
        std::vector<BYTE> p(768);
        for (int k = 0; k < 256; ++k) {
            // Three bits give levels 0 to 7 spread over 0 to 255: 1 becomes 36 and 7 becomes 255.
            // The two blue bits go in steps of 85. Entry 0 is thus black and 255 white.
            p[3 * k] = static_cast<BYTE>(StripMulDiv(k >> 5, 3643, 100));
            p[3 * k + 1] = static_cast<BYTE>(StripMulDiv((k >> 2) & 7, 3643, 100));
            p[3 * k + 2] = static_cast<BYTE>((k & 3) * 85);
        }
        CorImgControl(m_strip, COR_CTL_SET_PALETTE, 0, 0, p.data());
    }

    // Progress.
    m_progress = progress;
    // One unit for each background row and for each source row of each cell, plus one pass for the
    // copy. The start positions in fillBackground, fillCopy and drawCells have to follow this sum.
    int total = H + (cells + (copied ? 1 : 0)) * ah;
    int shift = 0;
    // Halves the total until it fits 16 signed bits and counts the halvings: 100000 becomes 25000
    // with shift 2, and positions are shifted by the same amount.
    while (total > 32767) {
        total /= 2;
        ++shift;
    }
    if (progress) {
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(r.title.c_str()));
        m_progressBegun = true;
        progress(PROGRESS_RANGE, 0, total, 0);
    }

    // The background, then the copy.
    const Plan plan {kind, sourceType, stripType, aw, ah, cells, shift, halftone, colourHalftone, copied, L, labelSize,
        stripRange[1], source, drawn, sourceImage, drawnImage, progress, environment, palette.data()};
    // Comes first, because gaps, bands and title background are never painted again; what is drawn
    // later covers the white.
    if (const int rc = fillBackground(plan, buffer); rc != 0)
        return rc;
    if (copied)
        if (const int rc = fillCopy(plan, buffer); rc != 0)
            return rc;

    // Colour strips show the channel records alone.
    if (stripType == IMC_RGB || stripType == IMC_RGB36 || stripType == IMC_RGB48) {
        COR_DISPLAY_RECORD* master = nullptr;
        if (CorImgControl(drawnImage, COR_CTL_DISPLAY_RECORD, 0, 0, &master) == 0 && master) {
            // These are the neutral values: no brightness offset, slope 1 and gamma 1. For the
            // source itself saveRecords has kept the old ones.
            master->brightness = 50;
            master->contrast = 45;
            master->gamma = static_cast<WORD>(CorImgGammaToIndex(10000));
        }
    }

    // The cells, row by row.
    if (const int rc = drawCells(plan, buffer); rc != 0)
        return rc;

    // The title.
    m_labelArea = openOnStrip(0, 0, W - 1, H <= 26 ? H - 1 : kTitleBand);
    if (!m_labelArea)
        return fail(false);
    if (DrawStripLabel(m_labelArea, title, 1, environment) != 0)
        return fail(false);
    closeCell();

    // The statement, once the strip is made: a cancelled or failed
    // strip records nothing.
    recordStatement(m_app, kind, r);
    // Clearing the member hands the strip to the caller; otherwise the destructor would free it.
    const CORIMG made = m_strip;
    m_strip = -1;
    return made;
}

int Build::fillBackground(const Plan& p, RowBuffer& buffer)
{
    const int W = p.layout.width, H = p.layout.height;
    CORAREA whole = OpenFrameArea(m_strip, COR_ACCESS_READWRITE, nullptr, 0, false);
    if (!whole)
        return fail(false);
    // One white row is built in the strip's pixel type and then copied to every row.
    whiteRow(buffer.at(0), p.stripType, W, p.stripWhite);
    // Bilevel rows are packed: 10 pixels take 2 bytes.
    const size_t rowBytes = p.stripType == IMC_BILEVEL ? (static_cast<size_t>(W) + 7) / 8
                                                       : static_cast<size_t>(W) * CorImgPixelBytes(p.stripType);
    for (int k = 0; k < H; ++k) {
        void* row = CorImgGetRowPtr(whole, k);
        // A missing row is a failure and gets the message; with a row in hand the stop was a
        // cancel and stays silent. The area is local and not held by the class, so it has to be
        // closed by hand here.
        if (cancelled(p.progress, k, p.shift) || !row) {
            CloseArea(whole);
            return fail(row != nullptr);
        }
        std::memcpy(row, buffer.at(0), rowBytes);
    }
    CloseArea(whole);
    return 0;
}

// Scales the source into the reduced copy with the row scheme of RenderStripCell, but without a
// display table: the cells apply theirs later, so the samples must still be the source's own.
int Build::fillCopy(const Plan& p, RowBuffer& buffer)
{
    const int M = p.layout.cellWidth, N = p.layout.cellHeight, H = p.layout.height;
    int a = 0, next = 0;
    for (int i = 0; i < p.ah; ++i) {
        // Continues after the H background rows.
        if (cancelled(p.progress, H + i, p.shift))
            return fail(true);
        if (a >= N || next >= N) {
            spreadRow(a, next, p.ah, N, [](int) {});
            continue;
        }
        const void* src = CorImgGetRowPtr(p.source, i);
        if (!src || CorXfmScaleRow(buffer.at(0), src, M, p.aw, p.sourceType) != 0)
            return fail(false);
        bool failed = false;
        spreadRow(a, next, p.ah, N, [&](int j) {
            void* dst = CorImgGetRowPtr(m_copyArea, j);
            if (!dst)
                failed = true;
            else
                std::memcpy(dst, buffer.at(0), static_cast<size_t>(M) * CorImgPixelBytes(p.sourceType));
        });
        if (failed)
            return fail(false);
    }
    return 0;
}

// Draws each cell and its label before going on to the next. The areas are members, so the returns
// on failure leave closing them to the destructor.
int Build::drawCells(const Plan& p, RowBuffer& buffer)
{
    const TestStripRecord& r = m_record;
    const int M = p.layout.cellWidth, N = p.layout.cellHeight, S = p.layout.slot, B = p.layout.band;
    const int H = p.layout.height;
    // Halftoning leaves the display records alone, so one table serves all cells. The other kinds
    // build a table for each cell below.
    const std::vector<BYTE> sourceTable = p.halftone ? StripDisplayTable(p.sourceImage) : std::vector<BYTE>();
    for (int row = 0; row < r.rows; ++row) {
        for (int c = 0; c < r.columns; ++c) {
            const int k = row * r.columns + c;
            // Each slot has 4 pixels before it: with S = 100, no title offset and no cell offset,
            // column 2 starts at 4 + 2 x 104 = 212.
            const int left = p.layout.titleOffset + 4 + c * (S + 4) + p.layout.cellOffset;
            const int top = kTitleBand + row * (N + B);
            m_cellArea = openOnStrip(left, top, left + M - 1, top + N - 1);
            if (!m_cellArea)
                return fail(false);
            int result = 0;
            if (p.halftone) {
                // One type varies the screen from cell to cell; all types vary the type, each with
                // its chosen screen, or 0 where none is listed.
                const int type = r.halftoneOption == kHalftoneOneType ? r.halftoneType : k;
                const int screen = r.halftoneOption == kHalftoneOneType
                    ? k
                    : (k < static_cast<int>(r.halftoneScreens.size()) ? r.halftoneScreens[static_cast<size_t>(k)] : 0);
                // Each cell gets its own context, so its pattern starts afresh. It is freed before
                // the result is looked at, so a cancel or failure does not leak it.
                const CORCNVTABLE context
                    = CorCnvHalftoneCreate(type, screen, p.colourHalftone ? 3 : 1, p.layout.width);
                result = RenderHalftoneCell(m_cellArea, p.source, context, buffer, p.palette, p.colourHalftone,
                    sourceTable, H + k * p.ah, p.shift, p.progress, p.environment);
                CorCnvFreeTable(context);
            } else {
                const CellDisplay v = CellDisplayValues(r, k, c, row);
                // Writes into the live record of the image being drawn, not into a copy. All three
                // fields are set each time, so nothing of the previous cell's setting is left.
                const auto put = [&](int channel) {
                    COR_DISPLAY_RECORD* rec = nullptr;
                    if (CorImgControl(p.drawnImage, COR_CTL_DISPLAY_RECORD, channel, 0, &rec) == 0 && rec) {
                        rec->brightness = static_cast<WORD>(v.brightness);
                        rec->contrast = static_cast<WORD>(v.contrast);
                        rec->gamma = static_cast<WORD>(v.gamma);
                    }
                };
                if (isColour(p.sourceType)) {
                    // Bit 0 belongs to record 1, as record 0 is the master. Channels 5 changes red
                    // and blue, while green keeps the image's own setting.
                    for (int bit = 0; bit < 3; ++bit)
                        if (r.channels & (1 << bit))
                            put(bit + 1);
                } else {
                    put(0);
                }
                // Has to follow the changes above, since the table is worked out from the records
                // as they are now.
                const std::vector<BYTE> table = StripDisplayTable(p.drawnImage);
                // The cells' progress starts after the background and, if there was one, the copy.
                result = RenderStripCell(buffer, m_cellArea, p.drawn, table, p.palette,
                    H + k * p.ah + (p.copied ? p.ah : 0), p.shift, p.progress);
            }
            if (result != 0)
                return fail(result == 1);
            CORAREA labelArea = m_cellArea;
            // Without a label band the label is written over the bottom of the cell, whose area is
            // still open. With one, the cell is closed and an area below it opened, as wide as the
            // slot, so that the label may be wider than the cell.
            if (p.layout.labelBand) {
                closeCell();
                const int labelLeft = p.layout.titleOffset + 4 + c * (S + 4);
                m_labelArea = openOnStrip(labelLeft, top + N, labelLeft + S - 1, top + N + p.labelSize.cy - 1);
                if (!m_labelArea)
                    return fail(false);
                labelArea = m_labelArea;
            }
            if (DrawStripLabel(labelArea, cellLabel(p.kind, r, k, c, row, p.cells), 2, p.environment) != 0)
                return fail(false);
            closeCell();
        }
    }
    return 0;
}

} // namespace

// Takes the kind from the record, so record.kind has to be set beforehand, as BuildTestStrip does.
std::string StripCellLabel(const TestStripRecord& r, int k, int c, int row)
{
    return cellLabel(r.kind, r, k, c, row, r.columns * r.rows);
}

std::string StripSampleLabel(int kind)
{
    // Gamma 1 after its trip through the table, in the same form as the drawn labels.
    const std::string g = gammaLabel(CorImgIndexToGamma(CorImgGammaToIndex(10000)));
    switch (kind) {
    case kStripGamma:
        return g;
    case kStripGammaBrightness:
        return " G=" + g + ",B=100% ";
    case kStripGammaContrast:
        return " G=" + g + ",C=100% ";
    case kStripBrightnessContrast:
        // Measured with the blanks that the drawn labels of this kind lack.
        return " B=100%,C=100% ";
    // Brightness and contrast strips share this sample; 100 is the widest percentage.
    default:
        return " 100% ";
    }
}

// The display setting of one cell. What a strip does not vary stays neutral: brightness 50,
// contrast 45, gamma 1. Strips of one quantity run over all cells by k; strips of two run the
// first along the columns and the second down the rows.
CellDisplay CellDisplayValues(const TestStripRecord& r, int k, int c, int row)
{
    const int cells = r.columns * r.rows;
    const int neutral = CorImgGammaToIndex(10000);
    const int iFrom = CorImgGammaToIndex(r.gammaFrom), iTo = CorImgGammaToIndex(r.gammaTo);
    const int dGamma = iTo - iFrom;
    const int dBright = r.brightnessTo - r.brightnessFrom, dContrast = r.contrastTo - r.contrastFrom;
    switch (r.kind) {
    case kStripGamma:
        return {50, 45, iFrom + along(dGamma, k, cells)};
    case kStripBrightness:
        return {r.brightnessFrom + along(dBright, k, cells), 45, neutral};
    case kStripContrast:
        // The percentage is stepped first and converted after: from 50 to 75 over four cells, cell
        // 2 is 50 + 17 = 67 percent, which becomes contrast 60.
        return {50, contrastScale(r.contrastFrom + along(dContrast, k, cells)), neutral};
    case kStripGammaBrightness:
        return {r.brightnessFrom + along(dBright, row, r.rows), 45, iFrom + along(dGamma, c, r.columns)};
    case kStripGammaContrast:
        return {50, contrastScale(r.contrastFrom + along(dContrast, row, r.rows)), iFrom + along(dGamma, c, r.columns)};
    case kStripBrightnessContrast:
        return {r.brightnessFrom + along(dBright, c, r.columns),
            contrastScale(r.contrastFrom + along(dContrast, row, r.rows)), neutral};
    default:
        return {50, 45, neutral};
    }
}

SIZE MeasureStripText(const std::string& text, const StripEnvironment* environment)
{
    // A context that cannot be had gives a size of 0 x 0.
    MemoryDC memory;
    if (!memory.dc)
        return {0, 0};
    SelectObject(memory.dc, labelFont(environment));
    return extent(memory.dc, text);
}

// Works out the geometry without drawing. A 400 x 300 source at 50 percent in 2 x 2 cells with a
// 60 x 16 label gives cells of 200 x 150, no label band, a width of 2 x 204 + 4 = 412 and a height
// of 2 x 154 + 25 = 333.
StripLayout LayoutTestStrip(int kind, const TestStripRecord& r, int aw, int ah, int sourceDpi, SIZE title, SIZE label)
{
    StripLayout L;
    const bool halftone = kind == kStripHalftone;
    const int Lw = static_cast<int>(label.cx), Lh = static_cast<int>(label.cy);
    const auto cellSize = [&](int& m, int& n) {
        if (halftone) {
            // Halftone cells keep their printed size: 400 pixels at 50 percent are 200, and going
            // from 150 to 300 dpi makes them 400. A source resolution of 0 makes StripMulDiv
            // answer -1, which the check below turns into a 1 x 1 cell.
            m = StripMulDiv(StripMulDiv(aw, r.resize, 100), r.outputDpi, sourceDpi);
            n = StripMulDiv(StripMulDiv(ah, r.resize, 100), r.outputDpi, sourceDpi);
        } else {
            m = StripMulDiv(aw, r.resize, 100);
            n = StripMulDiv(ah, r.resize, 100);
        }
        if (m < 1 || n < 1)
            m = n = 1;
    };
    int M = 0, N = 0;
    cellSize(M, N);
    int S = M, X0 = 0, B = 4;
    // The label does not fit the cell's width, so it gets a band below and the slot becomes as
    // wide as the label.
    if (M < Lw) {
        L.labelBand = true;
        B = Lh + 4;
        S = Lw;
        if (halftone) {
            // Halftone cells are not enlarged to suit the label, as that would change their
            // printed size; they are centred instead, 40 pixels in a slot of 60 with 10 before
            // them.
            X0 = (Lw - M) / 2;
            L.wideSlot = true;
        } else if (aw < Lw) {
            M = aw;
            N = ah;
            X0 = (Lw - aw) / 2;
            L.wideSlot = true;
        } else {
            // Widens the cell to the label and keeps its aspect: 40 x 30 with a 60 pixel label
            // becomes 60 x 45. The height has to be worked out first, while M is still the old
            // width.
            N = StripMulDiv(Lw, N, M);
            M = Lw;
        }
    } else if (N / 4 < Lh) {
        L.labelBand = true;
        B = Lh + 4;
    }
    // Worked out in 64 bits because large sources with many cells could overflow an int before the
    // limits below apply.
    long long W = static_cast<long long>(r.columns) * (S + 4) + 4;
    long long H = static_cast<long long>(r.rows) * (N + B) + kTitleBand;
    bool limited = false;
    if (W > kMaxWidth) {
        W = kMaxWidth;
        if (halftone) {
            // Height that the limited width leaves at the source's aspect.
            H = static_cast<long long>(ah) * kMaxWidth / aw + kTitleBand;
        } else if (!L.wideSlot) {
            // The narrower cells keep their aspect: with the height kept
            // 20000 x 1000 cells would become 16378 x 1000, squeezed by a
            // fifth.
            const int narrower = static_cast<int>((W - r.columns * 4LL - 4) / r.columns);
            H = static_cast<long long>(r.rows) * (std::max(1, StripMulDiv(narrower, N, M)) + B) + kTitleBand;
        }
        limited = true;
    }
    // Tested after the width, because limiting the width may already have brought the height down.
    if (H > kMaxHeight) {
        H = kMaxHeight;
        W = static_cast<long long>(aw) * (kMaxHeight - kTitleBand) / ah;
        limited = true;
    }
    if (limited) {
        if (L.wideSlot) {
            if (halftone)
                cellSize(M, N);
            else {
                M = aw;
                N = ah;
            }
        } else {
            // The width formula solved for one cell: 65535 pixels in 4 columns leave (65535 - 16 -
            // 4) / 4 = 16378. At least one pixel is kept each way.
            M = std::max(1, static_cast<int>((W - r.columns * 4LL - 4) / r.columns));
            N = std::max(1, static_cast<int>((H - r.rows * static_cast<long long>(B) - kTitleBand) / r.rows));
            S = M; // the slot is what the limited width leaves a column
        }
    }
    // A title wider than the grid widens the strip, and all columns move in by half the
    // difference: 412 against a title of 500 shifts them by 44.
    if (W < title.cx) {
        L.titleOffset = static_cast<int>((title.cx - W) / 2);
        W = title.cx;
    }
    L.cellWidth = M;
    L.cellHeight = N;
    L.slot = S;
    L.cellOffset = X0;
    L.band = B;
    L.width = static_cast<int>(W);
    L.height = static_cast<int>(H);
    return L;
}

std::vector<BYTE> StripDisplayTable(CORIMG image)
{
    const int type = static_cast<int>(CorImgTypeOf(image));
    LONG bytes = 0;
    CorImgControl(image, COR_CTL_TABLE_BYTES, 0, 0, &bytes);
    std::vector<BYTE> table(static_cast<size_t>(std::max<LONG>(bytes, 0)));
    if (table.empty() || CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
        return std::vector<BYTE>(256 * 3, 0);
    // The number of planes follows from the table's size: 768 bytes with 256 levels are 3. A type
    // without levels gives no planes instead of a division by zero.
    const size_t levels = static_cast<size_t>(CorImgTypeLevels(type));
    const size_t planes = levels ? table.size() / levels : 0;
    const bool colour = isColour(type);
    for (size_t p = 0; p < planes; ++p) {
        COR_DISPLAY_RECORD* rec = nullptr;
        // Colour planes 0 to 2 belong to records 1 to 3, a grey plane to record 0. A record that
        // cannot be had leaves the image core's plane unchanged.
        if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, colour ? static_cast<LONG>(p + 1) : 0, 0, &rec) != 0 || !rec)
            continue;
        // The response of the display record (as the enhancement library
        // defines the display): gamma, then contrast as the slope in
        // degrees about the middle, then brightness as an offset.
        const double gamma = std::max(1e-3, CorImgIndexToGamma(rec->gamma) / 10000.0);
        // Contrast 45 gives slope 1, which changes nothing. The limit of 89 degrees keeps the
        // tangent finite, as it has no value at 90.
        const double slope = std::tan(std::clamp(static_cast<double>(rec->contrast), 0.0, 89.0) * M_PI / 180.0);
        // 50 is neutral, 75 adds half the full scale and 0 takes all of it away.
        const double offset = (static_cast<double>(rec->brightness) - 50.0) / 50.0;
        BYTE response[256];
        for (int v = 0; v < 256; ++v) {
            // With neutral settings each value maps to itself: 128 gives 0.502 and comes back as
            // 128. With brightness 75 the same value reaches 1.002, is limited to 1 and becomes
            // 255.
            double x = std::pow(v / 255.0, 1.0 / gamma);
            x = 0.5 + (x - 0.5) * slope + offset;
            response[v] = static_cast<BYTE>(std::floor(std::clamp(x, 0.0, 1.0) * 255.0 + 0.5));
        }
        // The response is applied to what the image core's table yields, not to the raw sample.
        // The entries are bytes, so they cannot leave the 256 responses, however many levels the
        // type has.
        BYTE* plane = table.data() + p * levels;
        for (size_t v = 0; v < levels; ++v)
            plane[v] = response[plane[v]];
    }
    return table;
}

StripHook& StripTestHook()
{
    // One object for the whole module, made on first use. Its default values inject no failure,
    // and a setting stays until it is changed back or used up.
    static StripHook hook;
    return hook;
}

CORIMG BuildTestStrip(HWND app, CORAREA source, int left, int top, int right, int bottom, int kind,
    TestStripRecord& record, ProgressCallback progress, StripEnvironment* environment)
{
    // Arguments out of range are answered without a message, before anything has been made or
    // changed.
    if (!source || right < left || bottom < top || kind < kStripGamma || kind > kStripHalftone)
        return -1;
    try {
        // The cell and label methods read the kind from the record, so it has to agree with the
        // argument before the build starts.
        record.kind = kind;
        // Lives inside the try block: when an allocation throws, its destructor restores the
        // source's display and frees the images before the message below appears.
        Build build(app, record);
        return build.run(source, right - left + 1, bottom - top + 1, kind, progress, environment);
    } catch (const std::bad_alloc&) {
        // Reached by allocations outside the row buffer's own handler, such as tables, palettes
        // and texts.
        Message(app, nullptr, Text(1015), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
}

} // namespace conv

// The table is filled by position, so its entries have to stay in the order of the members of
// StripTestEntries. It is static, so the pointer stays valid after the call and callers have
// nothing to free.
PFX_EXPORT(const conv::StripTestEntries*, ConvStripTestEntries, (), (), nullptr)
{
    static const conv::StripTestEntries entries {&conv::BuildTestStrip, &conv::CellDisplayValues,
        &conv::MeasureStripText, &conv::LayoutTestStrip, &conv::StripDisplayTable, &conv::GetStripEnvironment,
        &conv::ReleaseStripEnvironment, &conv::StripTestHook, &conv::Hook, &conv::StripMulDiv, &conv::StripCellLabel,
        &conv::StripSampleLabel};
    return &entries;
}
