// Rulers of image windows: switching them on and off, their layout and the
// drawing of ticks and labels in centimetres, inches or pixels.
//
// Ruler positions are fixed point: screen pixels x 10000, rounded to pixels
// as (value + 5000) / 10000, so that divisions of a fraction of a pixel do
// not accumulate rounding errors along a band.
#include "ui/zoom.h"

#include "model/imagewin.h"
#include "model/strings_app.h"

#include <corimg.h>
#include <vtfrmwk.h>
#include <vtutil/datafile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kRulerBand = IMAGEWIN_RULER_SIZE;
constexpr int kZoomList[8] = {16, 8, 4, 2, 1, -2, -4, -10};
// Image pixels between labels, paired by index with kZoomList, so both arrays must change
// together. At zoom 1 the step of 40 spans 40 screen pixels; at -10 the step of 400 also spans 40.
constexpr int kPixelLabelSteps[8] = {5, 5, 10, 25, 40, 80, 160, 400};
constexpr UINT kUnitNames[3] = {30011, 30013, 30014};
constexpr COLORREF kRulerBack = RGB(192, 192, 192);

enum { UNITS_CM = 0, UNITS_INCH = 1, UNITS_PIXELS = 2 };

// For example, 378750 (37.875 pixels) becomes 38.
int64_t roundPixels(int64_t fixed)
{
    return (fixed + 5000) / 10000;
}

// Follows the same rule as ComputeRulerTicks, so the corner names the unit that the bands are
// drawn in. The result is always 0 to 2 and can index kUnitNames.
int effectiveUnits(const ImageWindowRecord* record, int dpi)
{
    const int units = record->rulerUnits;
    if (units != UNITS_CM && units != UNITS_INCH)
        return UNITS_PIXELS;
    return dpi > 0 ? units : UNITS_PIXELS;
}

// Draws a tick of `length` pixels at `at` from the band's inner edge.
void drawTick(HDC dc, const RECT& band, bool horizontal, int at, int length)
{
    // LineTo leaves out its end point, so exactly `length` pixels are drawn, the first on the
    // band's edge line.
    if (horizontal) {
        MoveToEx(dc, at, band.bottom - 1, nullptr);
        LineTo(dc, at, band.bottom - 1 - length);
    } else {
        MoveToEx(dc, band.right - 1, at, nullptr);
        LineTo(dc, band.right - 1 - length, at);
    }
}

// Label types: 1 a whole number, 4, 5, 6 a quarter, half and three
// quarters after the whole part.
void drawLabel(HDC dc, const RECT& band, bool horizontal, int position, int value, int type)
{
    static const char* const kFractions[3] = {"\xC2\xBC", "\xC2\xBD", "\xC2\xBE"};
    char text[32];
    // A fraction after zero stands alone: value 0 with type 5 gives the half sign without a "0",
    // value 3 gives "3" and the half sign.
    if (type == 1)
        snprintf(text, sizeof text, "%d", value);
    else if (value != 0)
        snprintf(text, sizeof text, "%d%s", value, kFractions[type - 4]);
    else
        snprintf(text, sizeof text, "%s", kFractions[type - 4]);
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    SIZE size {};
    GetTextExtentPoint32(dc, text, length, &size);
    int x, y;
    if (horizontal) {
        x = position + 3;
        y = band.top + 1;
    } else {
        x = band.right - size.cx - 4;
        y = position;
    }
    if (type != 1)
        y -= 4;
    TextOut(dc, x, y, text, length);
}

void drawRuler(ImageWindowRecord* record, HDC dc, const RECT* band, bool horizontal)
{
    if (!record || !dc || !band)
        return;
    const int dpi = ImageDpi(record);
    const RulerTicks t = ComputeRulerTicks(record->zoom, record->rulerUnits, dpi);

    // The clip region, pen, font and background colour set below are all undone by the one
    // RestoreDC at the end, so no return may come between.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, band->left, band->top, band->right, band->bottom);
    FillRect(dc, band, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    if (horizontal) {
        MoveToEx(dc, band->left, band->bottom - 1, nullptr);
        LineTo(dc, band->right, band->bottom - 1);
    } else {
        MoveToEx(dc, band->right - 1, band->top, nullptr);
        LineTo(dc, band->right - 1, band->bottom);
    }
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc, kRulerBack);

    const int origin = horizontal ? record->originX : record->originY;
    // Positions count from the window's edge, not the band's, so the horizontal ruler starts after
    // the width of the vertical one, and the other way round.
    const int otherBand = horizontal ? record->rulerWidth : record->rulerHeight;
    int firstPosition = 0;
    int value = RulerFirstLabel(t, origin, dpi, otherBand, &firstPosition);
    const int64_t end = int64_t {horizontal ? band->right : band->bottom} * 10000;
    // At least 1, since a spacing of zero would keep both loops below from ending.
    const int64_t spacing = std::max<int64_t>(t.labelSpacing / t.divisions, 1);
    const int d = t.divisions;

    // First pass: the divisions between labels.
    int m = 0;
    // These ticks come before the labels, so that text is drawn over a tick and not a tick across
    // text. `m` counts divisions since the last label; 0 is the label's own place and is left to
    // the second pass.
    for (int64_t p = firstPosition; p < end; p += spacing, m = (m + 1) % d) {
        if (m == 0)
            continue;
        int length = 8;
        if (t.units == UNITS_CM)
            length = m == d / 2 ? 12 : 8;
        else if (t.units == UNITS_INCH)
            length = m == d / 2 ? 12 : (m == d / 4 || m == d / 2 + d / 4) ? 8 : 4;
        drawTick(dc, *band, horizontal, static_cast<int>(roundPixels(p)), length);
    }

    // Second pass: labels and fractions.
    int fraction = t.fractionMode;
    // With d = 2, d / 4 is zero and the remainder taken below would divide by it.
    if (d / 2 == 0 || d / 4 == 0)
        fraction = 0;
    m = 0;
    int whole = value;
    for (int64_t p = firstPosition; p < end; p += spacing, m = (m + 1) % d) {
        const int at = static_cast<int>(roundPixels(p));
        if (m == 0) {
            drawTick(dc, *band, horizontal, at, 16);
            // The first label can lie before the window's edge; its text is skipped then, but the
            // count still advances.
            if (p >= 0)
                drawLabel(dc, *band, horizontal, at, value, 1);
            // `value` moves on to the next label at once, so the fractions that follow need the
            // number they belong to kept in `whole`.
            whole = value;
            value += t.labelStep;
        } else if (p >= 0) {
            if (fraction == 1 && m == d / 2)
                drawLabel(dc, *band, horizontal, at, whole, 5);
            else if (fraction == 2 && m % (d / 4) == 0)
                drawLabel(dc, *band, horizontal, at, whole, 3 + m / (d / 4));
        }
    }
    RestoreDC(dc, saved);
}

} // namespace

// Returns 0 when there is no image or no usable resolution; the callers then fall back to pixels.
int ImageDpi(const ImageWindowRecord* record)
{
    LONG dpm = 0;
    if (!record || record->image < 0 || CorImgControl(record->image, COR_CTL_RESOLUTION, 1, 0, &dpm) != 0 || dpm <= 0)
        return 0;
    return DpiFromDpm(dpm);
}

RulerTicks ComputeRulerTicks(int zoom, int units, int dpi)
{
    RulerTicks t;
    t.units = (units == UNITS_CM || units == UNITS_INCH) && dpi > 0 ? units : UNITS_PIXELS;
    // A zoom that is not in the list keeps this index and with it the widest step, 400.
    int k = 7;
    for (int i = 0; i < 8; ++i)
        if (kZoomList[i] == zoom)
            k = i;
    // `s` is the distance that one screen pixel covers, in image pixels x 10000: 625 at zoom 16,
    // 10000 at zoom 1, 20000 at zoom -2. The branches below convert it to inches or centimetres x
    // 10000.
    int s = zoom > 0 ? 10000 / zoom : (zoom == 0 ? 10000 : -10000 * zoom);
    int labelStep = kPixelLabelSteps[k];
    if (t.units == UNITS_INCH) {
        // Kept at 1 or more because the spacing is divided by it. At zoom 1 and 300 dpi, 10000 /
        // 300 gives 33. The label step grows by one with each 300 in `s`, which keeps labels at
        // least 33 pixels apart.
        s = std::max(s / dpi, 1);
        labelStep = s / 300 + 1;
    } else if (t.units == UNITS_CM) {
        // Multiplies by 2.54 / dpi in whole numbers: zoom 1 at 300 dpi gives 84. The 64-bit
        // product keeps large scales from overflowing.
        s = static_cast<int>(std::max<int64_t>(int64_t {s} * 254 / (int64_t {dpi} * 100), 1));
        labelStep = s / 300 + 1;
    }
    t.scale = s;
    t.labelStep = labelStep;
    // The inner division drops the fraction, so labels are whole screen pixels apart. With s = 33
    // and a step of 1 that is 303 pixels, stored as 3030000; the minimum is one pixel.
    t.labelSpacing = static_cast<int>(std::max<int64_t>((int64_t {labelStep} * 10000 / s) * 10000, 10000));
    int d = t.units == UNITS_INCH ? 8 : 10;
    // Thins out divisions that would round to less than 3 pixels. In pixel units at zoom -20,
    // labels are 20 pixels apart: ten divisions round to 2 pixels, eight round to 3, so d becomes
    // 8.
    while (roundPixels(t.labelSpacing / d) < 3 && d != 2)
        d -= 2;
    t.divisions = d;
    // Quarter labels need eighths wider than 40 pixels. Spacing that wide occurs only with a label
    // step of 1, so a fraction always follows its own whole number.
    t.fractionMode = (t.units == UNITS_INCH && d == 8 && roundPixels(t.labelSpacing / 8) > 40) ? 2 : 0;
    return t;
}

// `dpi` must be the one that `t` was computed with: centimetres and inches are chosen only for a
// positive dpi, which keeps the divisions below from dividing by zero.
int RulerFirstLabel(const RulerTicks& t, int origin, int dpi, int otherBand, int* position)
{
    int64_t units;
    if (t.units == UNITS_CM)
        units = int64_t {origin} * 25400 / dpi;
    else if (t.units == UNITS_INCH)
        units = int64_t {origin} * 10000 / dpi;
    else
        units = int64_t {origin} * 10000;
    const int64_t step = int64_t {t.labelStep} * 10000;
    const int64_t value = (units / step) * t.labelStep;
    // Steps back from the display edge by the distance between label and origin. In pixel units at
    // zoom 1 with origin 100, step 40 and a band of 20, the value is 80, which lies 20 pixels
    // before the edge, so the position is 0. Results are multiples of 200, a fiftieth of a pixel.
    if (position)
        *position = static_cast<int>((int64_t {otherBand} * 50 - (units - value * 10000) * 50 / t.scale) * 200);
    return static_cast<int>(value);
}

void LayoutRulerRects(HWND window, ImageWindowRecord* record)
{
    if (!record)
        return;
    RECT client {};
    GetClientRect(window, &client);
    // With the rulers off both are zero: the corner and bands become empty and the display takes
    // the whole client area.
    const int w = record->rulerWidth, h = record->rulerHeight;
    record->rulerCornerRect = RECT {0, 0, w, h};
    record->horzRulerRect = RECT {w, 0, client.right, h};
    record->vertRulerRect = RECT {0, h, w, client.bottom};
    record->displayRect = RECT {w, h, client.right, std::max<LONG>(client.bottom, h)};
}

void DrawRulerCorner(ImageWindowRecord* record, HDC dc, const RECT* rect)
{
    if (!record || !dc || !rect)
        return;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, rect->right - 1, rect->top, nullptr);
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    // The end point is left - 1 because LineTo does not draw it; the leftmost pixel would stay
    // grey otherwise.
    LineTo(dc, rect->left - 1, rect->bottom - 1);
    SelectObject(dc, oldPen);
    const COLORREF oldBack = SetBkColor(dc, kRulerBack);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT box = *rect;
    const char* name = LoadText(kUnitNames[effectiveUnits(record, ImageDpi(record))]);
    DrawText(dc, name, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    SetBkColor(dc, oldBack);
}

void DrawHorizontalRuler(ImageWindowRecord* record, HDC dc, const RECT* band)
{
    drawRuler(record, dc, band, true);
}

void DrawVerticalRuler(ImageWindowRecord* record, HDC dc, const RECT* band)
{
    drawRuler(record, dc, band, false);
}

void InvalidateRulers(HWND view, int updateNow)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record || record->rulerWidth == 0 || record->rulerHeight == 0)
        return;
    // The corner and the top band are painted before the left band is invalidated. Together, their
    // bounding rectangle would span nearly the whole view. No background erase is asked for, as
    // the drawing fills its own.
    InvalidateRect(view, &record->rulerCornerRect, FALSE);
    InvalidateRect(view, &record->horzRulerRect, FALSE);
    if (updateNow)
        UpdateWindow(view);
    InvalidateRect(view, &record->vertRulerRect, FALSE);
    if (updateNow)
        UpdateWindow(view);
}

namespace {

// The whole client area is on the screen, so its pixels can be moved.
bool fullyVisible(HWND view)
{
    HDC dc = GetDC(view);
    if (!dc)
        return false;
    RECT box {}, client {};
    // A covered or partly off-screen window gives a complex region or a smaller box, and a scroll
    // would then have no pixels to move for the hidden parts.
    const int kind = GetClipBox(dc, &box);
    ReleaseDC(view, dc);
    GetClientRect(view, &client);
    return kind == SIMPLEREGION && EqualRect(&box, &client);
}

} // namespace

void SetRulersVisible(HWND view, int show)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    const bool shown = record->rulerWidth != 0;
    // Kept from before the layout, which may change the origin; both branches compare against it.
    const POINT oldOrigin {record->originX, record->originY};
    if (show && !shown) {
        record->rulerWidth = record->rulerHeight = kRulerBand;
        // The existing picture is moved right and down by the band instead of being drawn again,
        // which works only if all of it is on the screen.
        const bool shift = fullyVisible(view);
        if (shift)
            ScrollWindow(view, kRulerBand, kRulerBand, nullptr, nullptr);
        else
            InvalidateRect(view, nullptr, TRUE);
        UpdateViewLayout(view, record, 0);
        // A layout that had to move the origin leaves nothing to keep.
        if (shift && (record->originX != oldOrigin.x || record->originY != oldOrigin.y))
            InvalidateRect(view, nullptr, TRUE);
        InvalidateRulers(view, 1);
    } else if (!show && shown) {
        int w = 0, h = 0;
        ImageSize(record, &w, &h);
        HWND frame = GetParent(view);
        // Only a normal-sized frame that itself has a parent is shrunk; a maximized or minimized
        // one keeps its size.
        if (frame && GetParent(frame) && !IsZoomed(frame) && !IsIconic(frame)) {
            RECT fr {}, client {};
            GetWindowRect(frame, &fr);
            GetClientRect(view, &client);
            // Frame size without the ruler bands: image plus the frame's
            // own border, caption and scroll bars.
            const int neededW = ZoomScale(w, record->zoom) + (fr.right - fr.left) - client.right;
            const int neededH = ZoomScale(h, record->zoom) + (fr.bottom - fr.top) - client.bottom;
            const int curW = fr.right - fr.left, curH = fr.bottom - fr.top;
            // The frame only ever shrinks. For an image drawn 400 wide in a client area of 420 and
            // a frame of 440, the needed width is 400 + 20 = 420, so the frame gives up 20.
            if (curW > neededW || curH > neededH)
                SetWindowPos(frame, nullptr, 0, 0, std::min(curW, neededW), std::min(curH, neededH),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const int oldW = record->displayRect.right - record->displayRect.left;
        const int oldH = record->displayRect.bottom - record->displayRect.top;
        record->rulerWidth = record->rulerHeight = 0;
        UpdateViewLayout(view, record, 0);
        const int newW = record->displayRect.right - record->displayRect.left;
        const int newH = record->displayRect.bottom - record->displayRect.top;
        // An unchanged display size means that the picture only changed place, so its pixels can
        // be moved; otherwise the whole view is repainted. With the same origin the move is one
        // band left and up, and a changed origin adds its scaled difference.
        if (newW == oldW && newH == oldH) {
            // ScrollWindow repaints only what the move uncovers.
            const int dx = ZoomScale(oldOrigin.x - record->originX, record->zoom) - kRulerBand;
            const int dy = ZoomScale(oldOrigin.y - record->originY, record->zoom) - kRulerBand;
            ScrollWindow(view, dx, dy, nullptr, nullptr);
            UpdateWindow(view);
        } else {
            InvalidateRect(view, nullptr, TRUE);
            UpdateWindow(view);
        }
    }
    // Runs even when the rulers were already in the requested state, and after any new layout, so
    // that the geometry passed on is the current one.
    PassGeometryToOutline(view, record);
}
