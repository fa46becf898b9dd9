/*
 * Turns the record's histogram, level window and class bounds into GDI drawing inside one frame
 * rectangle. PaintHistogramPage runs the parts in order on the page's paint context, while
 * SegHistDrawForTest runs chosen parts on an OffscreenPicture and hands the pixels back. The parts
 * share the geometry made by GeometryOf and map the level window onto the same 256 pixel columns,
 * so a change to one mapping has to be made in the others too. The colour bar is kept as a bitmap
 * in tool().histDraw together with the window, model, image and type it was made for;
 * BuildColorBar fills that state and InvalidateColorBar empties it. DrawHistogram also writes to
 * the record: it stores the peak it scaled by.
 */
#include "histdraw.h"

#include "kspfx/export.h"
#include "opxop.h"
#include "seg.h"
#include "segtags.h"
#include "segmodel.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace seg {
namespace {

// Columns are shared out by integer division. A window of n levels up to 256 gives each level 256
// / n pixels, a wider one puts n / 256 levels into each column.
constexpr int kPlotWidth = 256;
// Fifteen rows hold three bands of five, one per channel; palette images use ten rows for their
// colours instead.
constexpr int kBarWidth = 256, kBarRows = 15, kBandRows = 5;
constexpr COLORREF kDarkGrey = RGB(96, 96, 96);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A GDI object selected into a context for one scope.
class Selected {
public:
    // A null object leaves the context as it is, so callers may pass a pen or font that could not
    // be made.
    Selected(HDC dc, HGDIOBJ object)
        : m_dc(dc)
        , m_old(object ? SelectObject(dc, object) : nullptr)
    {
    }
    ~Selected()
    {
        // m_old is null after a null object and after a failed selection; in both cases there is
        // nothing to put back.
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    // A copy would put the old object back a second time, perhaps after other selections.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A pen made for one drawing.
class OwnPen {
public:
    explicit OwnPen(COLORREF colour)
        : m_pen(CreatePen(PS_SOLID, 1, colour))
    {
    }
    // GDI objects must be out of every context before they are deleted. Declare the OwnPen before
    // the Selected that uses it: locals are destroyed in reverse order, so the pen is deselected
    // first and deleted second.
    ~OwnPen()
    {
        if (m_pen)
            DeleteObject(m_pen);
    }
    OwnPen(const OwnPen&) = delete;
    OwnPen& operator=(const OwnPen&) = delete;
    HPEN get() const { return m_pen; }

private:
    HPEN m_pen;
};

// Both ends of the window belong to it, so 0 to 255 gives 256. An empty or reversed window counts
// as one level, which keeps the divisions by this number valid.
int windowLevels(const CSegProp& prop)
{
    return std::max(1, prop.viewLast - prop.viewFirst + 1);
}

// Goes by the channel count of the record, not by the image type.
bool isColour(const CSegProp& prop)
{
    return prop.channels == 3;
}

// The pen of channel c's curve (the sheet's tools, or `fallback` made for
// this drawing while no sheet has made them).
HPEN channelPen(int c, HPEN fallback)
{
    // The pen returned stays with its owner, the tool state or the caller's OwnPen; nobody deletes
    // it through this result.
    const HPEN pen = c >= 0 && c < 3 ? tool().drawing.channelPens[c] : nullptr;
    return pen ? pen : fallback;
}

constexpr COLORREF kChannelColours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
// The complements of the channel colours, meant for the XOR drawing of the range cursors: cyan
// XORed onto white leaves red, the colour of channel 0.
constexpr COLORREF kMarkerColours[3] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0)};

// The counts lie channel after channel: with 256 levels, level 10 of channel 2 is entry 522. A
// level off the scale counts as zero, so a window reaching past the end draws along the baseline.
// The channel itself is not checked and must be below prop.channels.
double countAt(const CSegProp& prop, int channel, int level)
{
    if (!prop.histogram || level < 0 || level >= prop.levels)
        return 0.0;
    return prop.histogram[size_t(channel) * size_t(prop.levels) + size_t(level)];
}

// One curve: the current channel filled column by column, the others as a
// polyline through the columns' first pixels.
void drawCurve(HDC dc, const CSegProp& prop, const HistGeometry& g, int channel, bool filled, double scale)
{
    const int y = g.baseline(), top = g.plotTop();
    const int n = windowLevels(prop);
    // Screen y grows downwards, so the scaled count is taken off the baseline. With baseline 200,
    // top 40 and scale 1.6, a count of 50 ends at 200 - 80 = 120, while 120 would reach 8 and is
    // cut at 40. The cut matters once the vertical scale bar raises the factor above 1.
    auto heightOf = [&](double count) {
        const double h = double(y) - std::trunc(scale * count);
        return int(std::clamp(h, double(top), double(y)));
    };
    MoveToEx(dc, g.x0, y, nullptr);
    int last = y;
    if (n <= kPlotWidth) {
        // Few levels, wide steps: 64 levels give k = 4 pixels each.
        const int k = kPlotWidth / n;
        for (int i = 0; i < n; ++i) {
            const int h = heightOf(countAt(prop, channel, prop.viewFirst + i));
            const int x = g.x0 + k * i;
            if (filled) {
                // The pen is one pixel wide, so a filled level needs a vertical line for each of
                // its k pixels. LineTo leaves out its end point, hence a zero count draws nothing.
                for (int j = 0; j < k; ++j) {
                    MoveToEx(dc, x + j, y, nullptr);
                    LineTo(dc, x + j, h);
                }
            } else {
                LineTo(dc, x, h);
            }
            last = h;
        }
    } else {
        // Many levels, summed by column: 4096 levels give 16 to a column. HistogramPeak groups by
        // the same number; if the two differed, the scale would no longer fit the sums drawn here.
        const int group = n / kPlotWidth;
        for (int col = 0; col < kPlotWidth; ++col) {
            double sum = 0.0;
            const int first = prop.viewFirst + col * group;
            for (int l = first; l < first + group; ++l)
                sum += countAt(prop, channel, l);
            const int h = heightOf(sum);
            const int x = g.x0 + col;
            if (filled) {
                MoveToEx(dc, x, y, nullptr);
                LineTo(dc, x, h);
            } else {
                LineTo(dc, x, h);
            }
            last = h;
        }
    }
    // Carries the last height out to the right edge of the plot.
    LineTo(dc, g.x0 + kPlotWidth, last);
}

// The 8-bit steps of the level window (levels divided by levels / 256).
void windowIn8Bits(const CSegProp& prop, int& first, int& count)
{
    // The bar shows at most 256 shades, so deep scales are reduced first. With 65536 levels the
    // divisor is 256, and a window of 512 to 1023 becomes steps 2 to 3, a count of 2. Scales below
    // 512 levels keep their numbers.
    const int divisor = std::max(1, prop.levels / 256);
    first = prop.viewFirst / divisor;
    const int last = prop.viewLast / divisor;
    count = std::max(1, last - first + 1);
}

// The level of the bar's column `col` over a window of `count` steps from `first`.
int stepOfColumn(int first, int count, int col)
{
    // With 64 steps each one covers 4 columns, so column 10 shows first + 2. Above 256 steps,
    // columns skip steps in proportion, and the 64-bit product cannot overflow.
    if (count <= kBarWidth)
        return first + col / std::max(1, kBarWidth / count);
    return first + int((int64_t(col) * count) / kBarWidth);
}

// The colour depth code of OPXOP32's converters for a colour type.
int depthOf(int type)
{
    // The result is added to an OPX_MODEL_ code in pixelLevels; with 0 the model code is used as
    // it stands.
    return type == IMC_RGB36 ? 100 : type == IMC_RGB48 ? 200 : 0;
}

// The pixels of the bar, rows top down as displayed, 0x00RRGGBB each.
std::vector<uint32_t> barPixels(const CSegProp& prop)
{
    std::vector<uint32_t> out(size_t(kBarWidth) * kBarRows, 0);
    // Each component is cut to its own 8 bits, so none can spill into its neighbour.
    auto put = [&](int row, int col, int r, int gr, int b) {
        out[size_t(row) * kBarWidth + size_t(col)]
            = uint32_t(r & 255) << 16 | uint32_t(gr & 255) << 8 | uint32_t(b & 255);
    };
    const int type = prop.imageType;
    if (type == IMC_PALETTE) {
        uint8_t palette[768] {};
        // When the image's palette cannot be read a grey ramp takes its place: index 100 shows as
        // 100, 100, 100.
        if (CorImgControl(prop.image, COR_CTL_PALETTE, 0, 0, palette) != 0)
            for (int i = 0; i < 256; ++i)
                palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
        const int n = windowLevels(prop);
        for (int col = 0; col < kBarWidth; ++col) {
            // The clamp keeps j a valid palette index; the largest, 255, reads bytes 765 to 767 of
            // the 768.
            const int j = std::clamp(stepOfColumn(prop.viewFirst, n, col), 0, 255);
            for (int row = 0; row < 10; ++row)
                put(row, col, palette[3 * j], palette[3 * j + 1], palette[3 * j + 2]);
            for (int row = 10; row < kBarRows; ++row)
                put(row, col, j, j, j);
        }
        return out;
    }
    int first = 0, count = 1;
    windowIn8Bits(prop, first, count);
    if (!isColour(prop)) {
        for (int col = 0; col < kBarWidth; ++col) {
            const int j = std::clamp(stepOfColumn(first, count, col), 0, 255);
            for (int row = 0; row < kBarRows; ++row)
                put(row, col, j, j, j);
        }
        return out;
    }
    if (prop.colorModel != SEG_MODEL_HSI) {
        // Each column holds one step as pure red, green and blue in the three bands. Band c starts
        // at row 5 * c, the offset the range markers and pixel ticks also use.
        for (int col = 0; col < kBarWidth; ++col) {
            const int j = std::clamp(stepOfColumn(first, count, col), 0, 255);
            for (int row = 0; row < kBandRows; ++row) {
                put(row, col, j, 0, 0);
                put(row + kBandRows, col, 0, j, 0);
                put(row + 2 * kBandRows, col, 0, 0, j);
            }
        }
        return out;
    }
    // HSI triples converted to RGB: hue on top, saturation, intensity below.
    std::vector<uint8_t> hsi(size_t(kBarWidth) * kBarRows * 3);
    for (int col = 0; col < kBarWidth; ++col) {
        const int j = std::clamp(stepOfColumn(first, count, col), 0, 255);
        for (int row = 0; row < kBarRows; ++row) {
            uint8_t* p = &hsi[(size_t(row) * kBarWidth + size_t(col)) * 3];
            if (row < kBandRows) {
                // The remainder keeps hues below 252: steps 252 to 255 start again at 0 to 3.
                p[0] = uint8_t(j % 252);
                p[1] = 255;
                p[2] = 100;
            } else if (row < 2 * kBandRows) {
                p[0] = 84;
                p[1] = uint8_t(j);
                p[2] = 100;
            } else {
                p[0] = 255;
                p[1] = 255;
                p[2] = uint8_t(j);
            }
        }
    }
    std::vector<uint8_t> rgb(hsi.size());
    // The triples lie without gaps between the rows, so the whole bar converts as a single row of
    // 256 * 15 = 3840 pixels.
    OpxOpConvertRow(rgb.data(), OPX_MODEL_RGB, hsi.data(), OPX_MODEL_HSI, kBarWidth * kBarRows);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | uint32_t(rgb[3 * i + 2]);
    return out;
}

// The palette the bar is made with: the image's colours for palette
// images (made here, deleted by the caller), the library's 3-3-2 and grey
// palettes otherwise.
HPALETTE barPalette(const CSegProp& prop, bool& own)
{
    // Set first, so the caller can test it whichever way the function ends.
    own = false;
    if (prop.imageType == IMC_PALETTE) {
        uint8_t colours[768] {};
        if (CorImgControl(prop.image, COR_CTL_PALETTE, 0, 0, colours) == 0) {
            // LOGPALETTE declares just one entry at its end; the block adds room for all 256
            // behind the header.
            std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
            auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
            logical->palVersion = 0x300;
            logical->palNumEntries = 256;
            for (int i = 0; i < 256; ++i)
                logical->palPalEntry[i] = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], 0};
            own = true;
            return CreatePalette(logical);
        }
        return nullptr;
    }
    // These two stay the library's: own is false and the caller must not delete them.
    return isColour(prop) ? Inq332Palette() : InqGrayPalette();
}

int barRowsShown(const CSegProp& prop)
{
    // One band per channel: 5 rows for grey, 15 for colour. A record without channels still shows
    // one band.
    return prop.imageType == IMC_PALETTE ? 10 : kBandRows * std::max(1, prop.channels);
}

// The bitmap is reused while the window, model, image handle and type are unchanged. Anything else
// that alters its look, such as new palette entries for the same image, needs a call to
// InvalidateColorBar.
bool barIsCurrent(const CSegProp& prop)
{
    const HistDrawState& s = tool().histDraw;
    return s.colorBar && s.barFirst == prop.viewFirst && s.barLast == prop.viewLast && s.barModel == prop.colorModel
        && s.barImage == prop.image && s.barType == prop.imageType;
}

// The level of a class bound.
int levelOf(const CSegProp& prop, float value)
{
    return ValueToLevel(prop, value);
}

// The pixel's level per channel at an image point; false when it cannot be read.
bool pixelLevels(const CSegProp& prop, POINT at, int (&levels)[3])
{
    // Area rectangles include their right and bottom edges, so equal corners mean one pixel.
    const RECT one {at.x, at.y, at.x, at.y};
    CORAREA area = CorImgOpenArea(prop.image, COR_ACCESS_READ, &one);
    if (!area)
        return false;
    const void* row = CorImgGetRowPtr(area, 0);
    bool read = row != nullptr;
    if (read) {
        switch (prop.imageType) {
        case IMC_GRAY:
        case IMC_PALETTE:
            levels[0] = *static_cast<const uint8_t*>(row);
            break;
        case IMC_GRAY12:
        case IMC_GRAY16:
            levels[0] = *static_cast<const uint16_t*>(row);
            break;
        case IMC_FLOAT:
            // Float samples have to be converted to a level; the integer types use the sample
            // itself as the level.
            levels[0] = ValueToLevel(prop, *static_cast<const float*>(row));
            break;
        case IMC_RGB: {
            uint8_t p[3];
            // The pixel is copied out because the HSI conversion below writes over its input,
            // which must not be the image's own memory.
            std::memcpy(p, row, 3);
            if (prop.colorModel == SEG_MODEL_HSI)
                OpxOpConvertRow(p, OPX_MODEL_HSI, p, OPX_MODEL_RGB, 1);
            for (int c = 0; c < 3; ++c)
                levels[c] = p[c];
            break;
        }
        case IMC_RGB36:
        case IMC_RGB48: {
            uint16_t p[3];
            std::memcpy(p, row, sizeof p);
            const int depth = depthOf(prop.imageType);
            if (prop.colorModel == SEG_MODEL_HSI)
                OpxOpConvertRow(p, depth + OPX_MODEL_HSI, p, depth + OPX_MODEL_RGB, 1);
            for (int c = 0; c < 3; ++c)
                levels[c] = p[c];
            break;
        }
        default:
            // For other image types the call reports failure and the caller draws no ticks.
            read = false;
        }
    }
    // Closed after the last use of row, which points into the area, and on both the read and the
    // failed path.
    CorImgCloseArea(area);
    return read;
}

// The class whose range in the current channel holds a level: colour
// images only the current class, others every class, the first winning.
int classOfLevel(const CSegProp& prop, int level)
{
    const int ch = std::clamp(prop.currentChannel, 0, 2);
    // Both ends of a range belong to the class. The comparison is made in levels, not in values,
    // so that it agrees with the columns drawn.
    auto holds = [&](int k) {
        const CSegClass& c = prop.classes[k];
        return levelOf(prop, c.low[ch]) <= level && level <= levelOf(prop, c.high[ch]);
    };
    if (isColour(prop)) {
        const int k = prop.currentClass;
        return k >= 0 && k < SEG_MAX_CLASSES && holds(k) ? k : -1;
    }
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int k = 0; k < count; ++k)
        if (holds(k))
            return k;
    return -1;
}

// The x of a range cursor on the plot, -1 below the window.
int cursorX(const CSegProp& prop, const HistGeometry& g, int cursor)
{
    // The result has no upper limit; DrawRangeCursors drops an x to the right of the plot.
    if (cursor < prop.viewFirst)
        return -1;
    const int n = windowLevels(prop);
    // With 1024 levels a column holds 4, so a cursor 7 levels above the window's start gives x0 +
    // 8 / 4 = x0 + 2. With 64 levels, one 5 levels above it gives x0 + 5 * 4 = x0 + 20.
    if (n > kPlotWidth)
        return g.x0 + (cursor - prop.viewFirst + 1) / (n / kPlotWidth);
    return g.x0 + (cursor - prop.viewFirst) * (kPlotWidth / n);
}

} // namespace

HistGeometry GeometryOf(const RECT& frame)
{
    HistGeometry g;
    g.frame = frame;
    // Centres the 256 columns: a frame from 10 to 400 gives 10 + (390 - 256) / 2 = 77. A frame
    // narrower than the plot puts x0 to the left of the frame.
    g.x0 = int(frame.left) + (int(frame.right - frame.left) - 256) / 2;
    return g;
}

// Searches the whole scale, not just the window, so moving the window at one zoom step does not
// change the curve's height. The groups start at level 0 here but at viewFirst in drawCurve. A
// drawn column can therefore exceed the peak when the window begins inside a group, and drawCurve
// cuts it at the top of the plot.
uint32_t HistogramPeak(const CSegProp& prop)
{
    if (prop.channels <= 0 || prop.levels <= 0 || !prop.histogram)
        return 0;
    const int group = std::max(1, windowLevels(prop) / kPlotWidth);
    uint32_t peak = 0;
    for (int c = 0; c < prop.channels; ++c) {
        const double* counts = prop.histogram + size_t(c) * size_t(prop.levels);
        for (int first = 0; first < prop.levels; first += group) {
            double sum = 0.0;
            for (int l = first; l < std::min(prop.levels, first + group); ++l)
                sum += counts[l];
            // The cast drops fractions: a sum below 1 leaves the peak at 0.
            peak = std::max(peak, uint32_t(sum));
        }
    }
    return peak;
}

void DrawHistogram(HDC dc, HWND page, CSegProp& prop, const HistGeometry& g)
{
    const RECT& r = g.frame;
    // Clears from the top of the plot down to the baseline. The class strip above and the colour
    // bar below lie outside, as they are painted by their own functions.
    const RECT clearRect {r.left + 1, r.top + 10, r.right - 1, r.bottom - 19};
    FillRect(dc, &clearRect, PageBackgroundBrush(page));
    const int y = g.baseline();

    {
        Selected pen(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, g.x0, y, nullptr);
        LineTo(dc, g.x0 + kPlotWidth, y);
        MoveToEx(dc, g.x0, y - 5, nullptr);
        LineTo(dc, g.x0, y + 5);
        // The right tick stands on the last of the 256 columns, x0 + 255, not one past it.
        MoveToEx(dc, g.x0 + 255, y - 5, nullptr);
        LineTo(dc, g.x0 + 255, y + 5);
    }

    // The values of the window's ends, standing on the axis.
    {
        HFONT font = tool().drawing.labelFont;
        // The font member may still be null; the stock font then serves, and stock objects need no
        // deleting.
        Selected selectedFont(dc, font ? font : GetStockObject(ANSI_VAR_FONT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        char text[40];
        SIZE extent {};
        // Nine significant digits are enough to tell any two singles apart. The lower limit of 0
        // keeps a negative bound from turning into a huge unsigned level.
        std::snprintf(text, sizeof text, "%.9g", double(LevelToValue(prop, unsigned(std::max(0, prop.viewFirst)))));
        GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent);
        // The label ends 2 pixels left of the axis, but a long number is held at the frame's left
        // edge instead of running out of it.
        int x = std::max(int(r.left), g.x0 - 2 - int(extent.cx));
        TextOut(dc, x, y - int(extent.cy), text, int(std::strlen(text)));
        std::snprintf(text, sizeof text, "%.9g", double(LevelToValue(prop, unsigned(std::max(0, prop.viewLast)))));
        GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent);
        x = std::min(g.x0 + kPlotWidth + 2, int(r.right) - int(extent.cx));
        TextOut(dc, x, y - int(extent.cy), text, int(std::strlen(text)));
        SetBkMode(dc, oldMode);
    }

    const uint32_t peak = HistogramPeak(prop);
    // The field is signed, so larger peaks are stored as 0x7FFFFFFF; the scale below still uses
    // the full value.
    prop.histogramPeak = int32_t(std::min<uint32_t>(peak, 0x7FFFFFFF));
    // A histogram without counted pixels has no curve: there is no height to scale to.
    if (peak == 0 || !prop.histogram)
        return;
    // The scroll position 0 to 50 becomes a factor of 1 to 51. Without a page, as in the test
    // entry, the factor is 1.
    const int factor = page ? GetScrollPos(GetDlgItem(page, kIdHistogramScale), SB_CTL) + 1 : 1;
    // Pixels per count: a plot 120 pixels high with a peak of 4000 and factor 2 gives 0.06, so
    // 1000 counts stand 60 pixels high.
    const double scale = double(y - g.plotTop()) / double(peak) * double(factor);

    if (!isColour(prop)) {
        OwnPen grey(kDarkGrey);
        Selected pen(dc, grey.get());
        drawCurve(dc, prop, g, 0, true, scale);
        return;
    }
    const int current = std::clamp(prop.currentChannel, 0, 2);
    const int curves = prop.showAllChannels ? 3 : 1;
    for (int i = 0; i < curves; ++i) {
        // The current channel comes first and is filled, the others follow as lines on top of it,
        // where the filling cannot hide them. With current 2 the order is 2, 0, 1.
        const int c = (current + i) % 3;
        OwnPen fallback(kChannelColours[c]);
        Selected pen(dc, channelPen(c, fallback.get()));
        drawCurve(dc, prop, g, c, i == 0, scale);
    }
}

// Replaces the cached bitmap and notes what it was made for. The device context is needed for its
// colour format and palette.
void BuildColorBar(HDC dc, const CSegProp& prop)
{
    HistDrawState& s = tool().histDraw;
    if (s.colorBar)
        DeleteObject(s.colorBar);
    s.colorBar = nullptr;

    const std::vector<uint32_t> pixels = barPixels(prop);
    // A 24-bit DIB, rows bottom up (the bottom band first).
    constexpr int stride = (kBarWidth * 3 + 3) & ~3;
    // Rows of a DIB are padded to 4 bytes; 256 * 3 = 768 already fits, and the stride keeps that
    // true for another width.
    std::vector<uint8_t> bits(size_t(stride) * kBarRows);
    for (int row = 0; row < kBarRows; ++row) {
        // The top displayed row goes to the end of the buffer: row 0 is written to row 14.
        uint8_t* out = &bits[size_t(kBarRows - 1 - row) * stride];
        for (int col = 0; col < kBarWidth; ++col) {
            const uint32_t p = pixels[size_t(row) * kBarWidth + size_t(col)];
            // A 24-bit DIB stores blue, green, red, which is the order of the low bytes of
            // 0x00RRGGBB.
            out[3 * col] = uint8_t(p);
            out[3 * col + 1] = uint8_t(p >> 8);
            out[3 * col + 2] = uint8_t(p >> 16);
        }
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kBarWidth;
    info.bmiHeader.biHeight = kBarRows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    bool ownPalette = false;
    HPALETTE palette = barPalette(prop, ownPalette);
    // The palette has to be in the context, and realized, while CreateDIBitmap matches the
    // colours. It is taken out again before it may be deleted.
    HPALETTE oldPalette = palette ? KsSelectPalette(dc, palette, FALSE) : nullptr;
    if (palette)
        RealizePalette(dc);
    // If this fails colorBar is null. The key is still written below, but barIsCurrent also asks
    // for a bitmap, so the next drawing tries again.
    s.colorBar = CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    if (oldPalette)
        KsSelectPalette(dc, oldPalette, FALSE);
    if (ownPalette && palette)
        DeleteObject(palette);
    s.barFirst = prop.viewFirst;
    s.barLast = prop.viewLast;
    s.barModel = prop.colorModel;
    s.barImage = prop.image;
    s.barType = prop.imageType;
}

void DrawColorBarAndMarkers(HDC dc, const CSegProp& prop, const HistGeometry& g, const POINT* imagePoint)
{
    // Covers a first call, a changed window or model and another image; otherwise the bitmap is
    // reused.
    if (!barIsCurrent(prop))
        BuildColorBar(dc, prop);
    const HistDrawState& s = tool().histDraw;
    const int top = g.barTop();
    const int rows = barRowsShown(prop);
    if (s.colorBar) {
        bool ownPalette = false;
        HPALETTE palette = barPalette(prop, ownPalette);
        HPALETTE oldPalette = palette ? KsSelectPalette(dc, palette, FALSE) : nullptr;
        if (palette)
            RealizePalette(dc);
        // The bitmap is put on screen through a memory context. The inner scope takes it out again
        // before DeleteDC, so the cached bitmap stays free for the next call.
        HDC memory = CreateCompatibleDC(dc);
        {
            Selected bitmap(memory, s.colorBar);
            // The copy also covers the ticks an earlier call left on the bar, so a moving pixel
            // needs no erasing of its own.
            BitBlt(dc, g.x0, top, kBarWidth, rows, memory, 0, 0, SRCCOPY);
        }
        DeleteDC(memory);
        if (oldPalette)
            KsSelectPalette(dc, oldPalette, FALSE);
        if (ownPalette && palette)
            DeleteObject(palette);
    }

    {
        // The lines above and below the bar (below the whole bar: a palette
        // image's bar is 10 rows high).
        OwnPen light(kLightGrey);
        Selected pen(dc, light.get());
        MoveToEx(dc, g.x0, top - 1, nullptr);
        LineTo(dc, g.x0 + kPlotWidth, top - 1);
        MoveToEx(dc, g.x0, top + rows, nullptr);
        LineTo(dc, g.x0 + kPlotWidth, top + rows);
    }

    const int n = windowLevels(prop);
    if (prop.currentClass >= 0 && prop.currentClass < SEG_MAX_CLASSES && prop.channels > 0) {
        const CSegClass& cls = prop.classes[prop.currentClass];
        OwnPen blue(RGB(0, 0, 255));
        Selected pen(dc, blue.get());
        Selected brush(dc, GetStockObject(WHITE_BRUSH));
        for (int c = 0; c < std::min(prop.channels, 3); ++c) {
            const int low = levelOf(prop, cls.low[c]), high = levelOf(prop, cls.high[c]);
            // A range wholly outside the window has no markers.
            if (low > prop.viewLast || high < prop.viewFirst)
                continue;
            // One row above the band: the triangle is 7 rows high and its tip at yb + 3 falls on
            // the middle one of the band's 5 rows.
            const int yb = top + kBandRows * c - 1;
            int xl = 0, xh = 0;
            if (n <= kPlotWidth) {
                // The low marker stands at the first pixel of its level, the high one at the last.
                // With 64 levels and k = 4, a range of just level 10 of the window runs from x0 +
                // 40 to x0 + 43.
                const int k = kPlotWidth / n;
                xl = g.x0 + k * (low - prop.viewFirst);
                xh = g.x0 + k * (high - prop.viewFirst + 1) - 1;
            } else {
                xl = g.x0 + (low - prop.viewFirst) / (n / kPlotWidth);
                xh = g.x0 + (high - prop.viewFirst) / (n / kPlotWidth);
            }
            // A bound cut off by the window gets no triangle, so a triangle on the bar marks a
            // real end of the range. Both point inwards.
            if (low >= prop.viewFirst) {
                const POINT right[] = {{xl, yb}, {xl + 3, yb + 3}, {xl, yb + 6}};
                Polygon(dc, right, 3);
            }
            if (high <= prop.viewLast) {
                const POINT left[] = {{xh, yb}, {xh - 3, yb + 3}, {xh, yb + 6}};
                Polygon(dc, left, 3);
            }
        }
    }

    // A channel that pixelLevels does not fill stays at -1, below a window that starts at 0 or
    // higher, and is skipped.
    int levels[3] = {-1, -1, -1};
    if (imagePoint && pixelLevels(prop, *imagePoint, levels)) {
        OwnPen white(RGB(255, 255, 255));
        OwnPen red(kChannelColours[0]);
        Selected pen(dc, isColour(prop) ? white.get() : channelPen(0, red.get()));
        for (int c = 0; c < std::min(prop.channels, 3); ++c) {
            const int v = levels[c];
            if (v < prop.viewFirst || v > prop.viewLast)
                continue;
            // Half the zoom moves the tick to the middle of its level's pixels. With zoom 8 and 32
            // levels shown, level 5 of the window covers columns 40 to 47, and the tick stands at
            // 40 + 4 = 44.
            const int x = g.x0 + int(int64_t(kPlotWidth) * (v - prop.viewFirst) / n) + prop.histogramZoom / 2;
            const int y = top + kBandRows * c;
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, x, y + kBandRows);
        }
    }
}

// Colours a strip of 8 rows above the plot, column by column, with the pen of the class that holds
// the column's level or dark grey where there is none.
void DrawClassStrip(HDC dc, const CSegProp& prop, const HistGeometry& g)
{
    const int top = int(g.frame.top) + 2, bottom = int(g.frame.top) + 10;
    const int n = windowLevels(prop);
    std::array<HPEN, SEG_MAX_CLASSES + 1> pens {}; // the classes' pens, the last one for no class
    auto penOf = [&](int k) {
        // Class -1 uses the extra last slot. Pens are made at first use, so just the classes that
        // appear cost one.
        const size_t i = k < 0 ? SEG_MAX_CLASSES : size_t(k);
        if (!pens[i]) {
            const COLORREF colour
                = k < 0 ? kDarkGrey : RGB(prop.classes[k].red, prop.classes[k].green, prop.classes[k].blue);
            pens[i] = CreatePen(PS_SOLID, 1, colour);
        }
        return pens[i];
    };
    // The pens are selected directly, not through Selected, so the old one is remembered here and
    // put back before the loop at the end deletes them.
    const HGDIOBJ oldPen = GetCurrentObject(dc, OBJ_PEN);
    // Differs from every class index and from -1 for no class, so the first column is sure to
    // select a pen.
    int shown = -2;
    auto column = [&](int x, int level) {
        const int k = classOfLevel(prop, level);
        if (k != shown) {
            SelectObject(dc, penOf(k));
            shown = k;
        }
        MoveToEx(dc, x, top, nullptr);
        LineTo(dc, x, bottom);
    };
    if (n > kPlotWidth) {
        // As in drawCurve: 1024 levels put 4 into a column, and the column takes the class of the
        // first of them.
        const int step = n / kPlotWidth;
        for (int col = 0; col <= kPlotWidth; ++col)
            column(g.x0 + col, prop.viewFirst + col * step);
    } else {
        const int k = kPlotWidth / n;
        for (int col = 0; col < kPlotWidth; ++col)
            column(g.x0 + col, prop.viewFirst + col / k);
    }
    SelectObject(dc, oldPen);
    for (HPEN pen : pens)
        if (pen)
            DeleteObject(pen);
}

void DrawRangeCursors(HDC dc, const CSegProp& prop, const HistGeometry& g)
{
    const int ch = prop.currentChannel;
    if (ch < 0 || ch > 2)
        return;
    const int xl = cursorX(prop, g, prop.cursorLow), xh = cursorX(prop, g, prop.cursorHigh);
    // Crossed cursors that both have a place on the plot are not drawn.
    if (xl >= 1 && xh >= 1 && xh < xl)
        return;
    OwnPen fallback(kMarkerColours[ch]);
    const HPEN marker = tool().drawing.markerPens[ch];
    Selected pen(dc, marker ? marker : fallback.get());
    DWORD major = 0, minor = 0, build = 0;
    // In both modes a second drawing of the same line restores the pixels. R2_NOT inverts the
    // screen and ignores the pen's colour.
    const int mode = GetWindowsVersion(&major, &minor, &build) == VT_WINVER_8001 ? R2_NOT : R2_XORPEN;
    const int oldMode = SetROP2(dc, mode);
    auto line = [&](int x) {
        // Drops the -1 that cursorX gives below the window and cursors to the right of the plot.
        if (x < g.x0 || x > g.x0 + kPlotWidth)
            return;
        MoveToEx(dc, x, g.baseline(), nullptr);
        LineTo(dc, x, g.plotTop());
    };
    line(xl);
    // Two cursors on one column are one line: drawn twice it would cancel itself.
    if (xh != xl)
        line(xh);
    SetROP2(dc, oldMode);
}

void DrawChannelFrames(HDC dc, HWND page, const CSegProp& prop)
{
    if (!isColour(prop))
        return;
    Selected brush(dc, GetStockObject(NULL_BRUSH));
    for (int c = 0; c < 3; ++c) {
        HWND button = GetDlgItem(page, 1002 + c);
        if (!button)
            continue;
        RECT r {};
        GetWindowRect(button, &r);
        // GetWindowRect answers in screen coordinates; the rectangle is mapped to the page as its
        // two corner points.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        OwnPen channel(kChannelColours[c]);
        OwnPen background(GetBkgndColor(page));
        // The current channel's button is framed in its colour, the others in the background
        // colour, which wipes the frame a button had while it was current.
        const HPEN made = c == prop.currentChannel ? tool().drawing.channelPens[c] : tool().drawing.backgroundPen;
        const HPEN fallback = c == prop.currentChannel ? channel.get() : background.get();
        Selected pen(dc, made ? made : fallback);
        // Two nested one-pixel outlines make a frame 2 pixels thick; the null brush keeps the
        // button's face from being filled.
        Rectangle(dc, int(r.left) - 2, int(r.top) - 2, int(r.right) + 1, int(r.bottom) + 1);
        Rectangle(dc, int(r.left) - 3, int(r.top) - 3, int(r.right) + 2, int(r.bottom) + 2);
    }
}

void PaintHistogramPage(HWND page, CSegProp& prop, const HistGeometry& g)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(page, &paint);
    if (!dc)
        return;
    if (isColour(prop))
        DrawChannelFrames(dc, page, prop);
    else
        EnableWindow(GetDlgItem(page, kIdResetClass), prop.classCount == 1);
    RECT meet {};
    // The histogram parts are skipped when the update rectangle misses the frame, for example when
    // just a button was uncovered.
    if (IntersectRect(&meet, &paint.rcPaint, &g.frame)) {
        // The order counts: this call clears the plot, so the cursors, which combine with the
        // pixels already there, have to come last. The context is clipped to the update region, so
        // they are applied to just the pixels painted afresh.
        DrawHistogram(dc, page, prop, g);
        DrawColorBarAndMarkers(dc, prop, g, nullptr);
        DrawClassStrip(dc, prop, g);
        DrawRangeCursors(dc, prop, g);
    }
    DWORD major = 0, minor = 0, build = 0;
    if (GetWindowsVersion(&major, &minor, &build) == VT_WINVER_8001) {
        Selected pen(dc, GetStockObject(BLACK_PEN));
        Selected brush(dc, GetStockObject(NULL_BRUSH));
        for (const int id : {kIdPick, kIdUndo, 1006, 1007, kIdClassColour}) {
            HWND control = GetDlgItem(page, id);
            if (!control)
                continue;
            RECT r {};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
            Rectangle(dc, int(r.left) - 1, int(r.top) - 1, int(r.right) + 1, int(r.bottom) + 1);
        }
    }
    EndPaint(page, &paint);
}

// For the page's end: also asks for a repaint of the image window, which InvalidateColorBar alone
// does not do.
void DropColorBar()
{
    if (HWND window = ActiveWindow())
        InvalidateRect(window, nullptr, FALSE);
    InvalidateColorBar();
}

// Does not repaint anything itself; callers that need the new bar on screen invalidate the page as
// well.
void InvalidateColorBar()
{
    HistDrawState& s = tool().histDraw;
    if (s.colorBar)
        DeleteObject(s.colorBar);
    s.colorBar = nullptr;
    s.barFirst = s.barLast = s.barModel = -1;
}

} // namespace seg

namespace seg {

// A memory context over a 32-bit DIB section, rows top down: what a test
// draws on and reads back.
OffscreenPicture::OffscreenPicture(int width, int height)
    : m_width(width)
    , m_height(height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    // The pixel memory belongs to the bitmap and goes with it, so m_bits must not be freed or used
    // after the destructor.
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    if (m_dc && m_bitmap)
        m_old = SelectObject(m_dc, m_bitmap);
}

// Undoes the constructor in reverse and copes with one that stopped halfway: the bitmap leaves the
// context first, then the bitmap and the context are deleted.
OffscreenPicture::~OffscreenPicture()
{
    if (m_old)
        SelectObject(m_dc, m_old);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

bool OffscreenPicture::copyTo(uint32_t* out) const
{
    if (!m_bits || !out)
        return false;
    // GDI may still hold drawing calls in its batch; they must be carried out before the memory is
    // read directly.
    GdiFlush();
    // Rows of 32-bit pixels have no padding, so one copy takes the whole picture. The caller's
    // buffer needs width * height entries.
    std::memcpy(out, m_bits, size_t(m_width) * size_t(m_height) * sizeof(uint32_t));
    return true;
}

} // namespace seg

// Test entry: parts of the histogram area (1 curves and axis, 2 colour bar
// and markers, 4 class strip, 8 range cursors, 16 the range cursors once
// more) of the record of `image` drawn in that order into a white width x
// height picture whose frame is the whole picture, the colour bar made
// afresh; with pointX >= 0 the bar's ticks of that image pixel.
// The pixels (0x00RRGGBB, rows top down) go to `pixels`; the answer is the
// plot's x origin, -1 without a record or picture.
PFX_EXPORT(int, SegHistDrawForTest,
    (CORIMG image, int parts, int pointX, int pointY, int width, int height, uint32_t* pixels),
    (image, parts, pointX, pointY, width, height, pixels), -1)
{
    CSegProp* prop = seg::AttachedProp(image);
    if (!prop || width <= 0 || height <= 0)
        return -1;
    seg::OffscreenPicture picture(width, height);
    if (!picture.dc())
        return -1;
    const RECT frame {0, 0, width, height};
    FillRect(picture.dc(), &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const seg::HistGeometry g = seg::GeometryOf(frame);
    const POINT point {pointX, pointY};
    // Forces the bar to be built for this picture's context, whatever an earlier drawing left in
    // the cache.
    seg::InvalidateColorBar();
    if (parts & 1)
        seg::DrawHistogram(picture.dc(), nullptr, *prop, g);
    if (parts & 2)
        seg::DrawColorBarAndMarkers(picture.dc(), *prop, g, pointX >= 0 ? &point : nullptr);
    if (parts & 4)
        seg::DrawClassStrip(picture.dc(), *prop, g);
    if (parts & 8)
        seg::DrawRangeCursors(picture.dc(), *prop, g);
    // Together with part 8 this draws the cursors twice, and the second pass takes the first one
    // away again.
    if (parts & 16)
        seg::DrawRangeCursors(picture.dc(), *prop, g);
    return picture.copyTo(pixels) ? g.x0 : -1;
}
