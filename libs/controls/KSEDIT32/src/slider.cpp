// The slider window class "KSSLIDERWCLASS32".
//
// All geometry is worked out along the slider's axis ("along": x of a
// horizontal slider, y of a vertical one) and across it, then turned into
// window rectangles, so that both orientations share one layout.  The
// layout is recomputed from the client size on creation, WM_SIZE, a new
// style and a new minimum or maximum; between those only the positions of
// thumb, handles and band move.
//
// Rectangles are half-open as RECTs are: a thumb that "spans [p - r, p + r]"
// covers the pixels p - r to p + r, so its right edge is p + r + 1.
#include "slider.h"
#include "ksedit_internal.h"

#include "ksslider.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The state record sits in the first (pointer-sized) slot of the 4 extra bytes.
constexpr int kStateSlot = 0;
constexpr int kExtraBytes = 4;

// What the captured mouse is doing. The thumb and handle drags act on every mouse move, while the
// arrow and page drags act only on release.
enum Drag {
    kNone = 0,
    kThumb = 1,
    kRangeStart = 2,
    kRangeEnd = 3,
    kLowerArrow = 4,
    kUpperArrow = 5,
    kPageDown = 6,
    kPageUp = 7
};

// The settings at the top come from messages and the mouse. The pixel fields are derived from them
// by layout and placeMovingParts, so a change to a setting has to be followed by one of the two
// before the next hit test or paint.
struct Slider {
    HWND self = nullptr;
    HWND parent = nullptr;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 100.0;
    // Messages store the range ends as given, so they may lie outside minimum to maximum or even
    // cross. Only dragging a handle clamps them.
    double rangeStart = 0.0;
    double rangeEnd = 100.0;
    unsigned style = 0;
    double lineStep = 1.0;
    // Whole-number sliders have this recomputed in each layout, replacing what KSSM_SETPAGESTEP
    // stored. Real sliders keep the stored value, which starts at 0.
    double pageStep = 0.0;
    bool vertical = false;
    int r = 0; // thumb half-length
    int k = 0; // handle size
    int u = 0; // pixels of one unit (whole-number sliders)
    int thickness = 0;
    int length = 0; // client extent along the axis
    int across = 0; // client extent across it
    int trackStart = 0, trackEnd = 0;
    int trackTop = 0, trackBottom = 0;
    int thumbTop = 0, thumbBottom = 0;
    int p0 = 0, p1 = 0; // first and last pixel of the thumb's travel
    RECT thumb {}, startTop {}, startBottom {}, endTop {}, endBottom {}, track {}, band {}, lowerArrow {},
        upperArrow {};
    // The slider's own record of a drag in progress. Mouse moves and releases are ignored without
    // it.
    bool captured = false;
    int drag = kNone;
    bool arrowPressed = false; // the captured arrow button is shown pressed
};

// Null until onCreate has stored the record and again once WM_NCDESTROY has cleared the slot.
Slider* stateOf(HWND hwnd)
{
    return reinterpret_cast<Slider*>(GetWindowLongPtr(hwnd, kStateSlot));
}

bool real(const Slider& s)
{
    return (s.style & KSSS_REAL) != 0;
}

// Takes positions along the axis (a0, a1) and across it (c0, c1). For a vertical slider (10, 0,
// 20, 5) becomes left 0, top 10, right 5, bottom 20.
RECT rectAlong(const Slider& s, int a0, int c0, int a1, int c1)
{
    return s.vertical ? RECT {c0, a0, c1, a1} : RECT {a0, c0, a1, c1};
}

POINT pointAlong(const Slider& s, int a, int c)
{
    return s.vertical ? POINT {c, a} : POINT {a, c};
}

// The pixel of a value along the axis.  With minimum = maximum every value
// sits at the start of the travel; values far outside the range (the range
// ends are stored as given) are held a little beyond the window.
int pixelOf(const Slider& s, double v)
{
    const double span = s.maximum - s.minimum;
    if (!(span > 0.0))
        return s.p0;
    // Limits whose difference overflows are halved first.
    const double along = std::isfinite(span) ? (v - s.minimum) / span
                                             : (0.5 * v - 0.5 * s.minimum) / (0.5 * s.maximum - 0.5 * s.minimum);
    // Adding 0.5 rounds to the nearest pixel. With a range of 0 to 100 and travel from pixel 10 to
    // 210, the value 33.3 gives 66.6 + 0.5 = 67.1, hence pixel 77.
    double offset = along * (s.p1 - s.p0) + 0.5;
    // An infinite quotient times a travel of zero pixels is not a number, and clamp would let that
    // through to the cast.
    if (std::isnan(offset))
        offset = 0.0;
    const double limit = 4.0 * (s.length + s.thickness) + 16.0;
    // The clamp has to precede the cast, because converting a double beyond the range of int is
    // undefined. A length of 200 and a thickness of 20 give a limit of 896.
    offset = std::clamp(offset, -limit, limit);
    return s.p0 + static_cast<int>(offset);
}

// The inverse of pixelOf. Positions beyond the travel give the exact limits, so dragging past an
// end reaches minimum or maximum whatever the rounding in between.
double valueAt(const Slider& s, int p)
{
    if (p < s.p0)
        return s.minimum;
    if (p > s.p1)
        return s.maximum;
    // Only p equal to p0 gets here when the travel is a single pixel, and the division below would
    // then be by zero.
    if (s.p1 <= s.p0)
        return s.minimum;
    double v = s.minimum + (s.maximum - s.minimum) * (p - s.p0) / (s.p1 - s.p0);
    if (!std::isfinite(v)) {
        // The difference of the limits overflowed: weigh them instead.
        const double f = static_cast<double>(p - s.p0) / (s.p1 - s.p0);
        // Each limit is scaled before the two are added, so no difference is formed. Limits of
        // -1.5e308 and 1.5e308 give 0 halfway.
        v = s.minimum * (1.0 - f) + s.maximum * f;
    }
    // Truncation goes towards zero, so 2.5 gives 2 and -2.5 gives -2. With a minimum of 2.5 the
    // result can thus fall below the range, and moveValue clamps it back.
    return real(s) ? v : std::trunc(v);
}

// Turns the value and the range ends into rectangles. It relies on the sizes, track and travel
// that layout computed, and is enough by itself when only a value or range end has changed.
void placeMovingParts(Slider& s)
{
    const int thumbAt = pixelOf(s, s.value);
    s.thumb = rectAlong(s, thumbAt - s.r, s.thumbTop, thumbAt + s.r + 1, s.thumbBottom);
    // The handles stand one unit (u pixels) outside their values, so the pixels of the range ends
    // themselves lie within the band. With rangeStart at pixel 60, u = 3 and k = 4, startAt is 57
    // and the handle covers pixels 53 to 57.
    const int startAt = pixelOf(s, s.rangeStart) - s.u;
    const int endAt = pixelOf(s, s.rangeEnd) + s.u;
    s.startTop = rectAlong(s, startAt - s.k, 0, startAt + 1, s.k);
    s.startBottom = rectAlong(s, startAt - s.k, s.across - s.k, startAt + 1, s.across);
    s.endTop = rectAlong(s, endAt, 0, endAt + s.k + 1, s.k);
    s.endBottom = rectAlong(s, endAt, s.across - s.k, endAt + s.k + 1, s.across);
    // Range ends outside the limits put the handles beyond the track, so the band is cut to it.
    // Once the ends have crossed far enough nothing remains, and the empty rectangle paints
    // nothing.
    const int bandStart = std::max(startAt, s.trackStart);
    const int bandEnd = std::min(endAt + 1, s.trackEnd);
    s.band = bandStart < bandEnd ? rectAlong(s, bandStart, s.trackTop, bandEnd, s.trackBottom) : RECT {};
}

// The order matters: thickness gives k and r, these give the track and the travel p0 to p1, the
// travel gives the unit width u, and placeMovingParts needs them all.
void layout(Slider& s)
{
    RECT rc {};
    GetClientRect(s.self, &rc);
    const int width = std::max(0, static_cast<int>(rc.right - rc.left));
    const int height = std::max(0, static_cast<int>(rc.bottom - rc.top));
    // A square client area counts as horizontal.
    s.vertical = width < height;
    s.length = s.vertical ? height : width;
    s.across = s.vertical ? width : height;
    // At most a quarter of the length, so two arrow buttons leave at least half for the track, and
    // at least 1 even in an empty window. A window of 200 by 30 gives min(30, 50) = 30.
    int t = std::max(1, std::min(s.across, s.length / 4));
    if (s.style & KSSS_RANGE) {
        // The handles take a strip of k pixels on both sides, and the thumb fits between them.
        // With t = 27 and across = 27, k is 6, t shrinks to 15, r is 4, the track runs from 9 to
        // 18 across and the thumb from 6 to 21.
        s.k = 2 * t / 9;
        t -= 2 * s.k;
        s.r = s.k > 4 ? 2 * s.k / 3 : s.k;
        s.trackTop = 3 * s.k / 2;
        s.trackBottom = s.across - 3 * s.k / 2;
        s.thumbTop = s.k;
        s.thumbBottom = s.across - s.k;
    } else {
        // Without handles the thumb takes the full width across. With t = 30, k is 6, r is 8 and
        // the track runs from 6 to 24.
        s.k = t / 5;
        s.r = s.k > 2 ? 4 * s.k / 3 : s.k;
        s.trackTop = s.k;
        s.trackBottom = s.across - s.k;
        s.thumbTop = 0;
        s.thumbBottom = s.across;
    }
    s.thickness = t;
    if (s.style & KSSS_ARROWS) {
        s.trackStart = t;
        s.trackEnd = s.length - t;
        s.lowerArrow = rectAlong(s, 0, s.thumbTop, t, s.thumbBottom);
        s.upperArrow = rectAlong(s, s.length - t, s.thumbTop, s.length, s.thumbBottom);
    } else {
        // The inset of k leaves room for a handle standing at the very end of the track.
        s.trackStart = s.k;
        s.trackEnd = s.length - s.k;
        // Empty rectangles contain no point and are skipped by paintArrow, so buttons left from an
        // earlier style can't be hit or drawn.
        s.lowerArrow = s.upperArrow = RECT {};
    }
    s.track = rectAlong(s, s.trackStart, s.trackTop, s.trackEnd, s.trackBottom);
    s.p0 = s.trackStart + s.r;
    // In a window too short for the thumb the travel shrinks to one pixel. pixelOf and valueAt
    // rely on p1 never being below p0.
    s.p1 = std::max(s.p0, s.trackEnd - s.r);
    if (real(s)) {
        s.u = 0;
    } else {
        // A single-valued range has no unit width: the handles keep the
        // thumb's half-length from its position.
        const double span = s.maximum - s.minimum;
        const double perUnit = span > 0.0 ? (s.p1 - s.p0) / span : s.r;
        // Between 1 pixel and the thumb's half-length. With 172 pixels of travel and r = 8, a
        // range of 0 to 100 gives 1.72, hence 1, and a range of 0 to 10 gives 17.2, cut to 8.
        s.u = std::max(1, static_cast<int>(std::min<double>(perUnit, s.r)));
        const double tenth = std::isfinite(span) ? span / 10.0 : (0.5 * s.maximum - 0.5 * s.minimum) / 5.0;
        // A tenth of the range, but at least 2: a range of 0 to 100 gives 10, and 0 to 15 gives
        // 1.5, truncated to 1 and raised to 2.
        s.pageStep = std::max(2.0, std::trunc(tenth));
    }
    placeMovingParts(s);
}

// Sends a notification; false when the parent destroyed the slider in
// answer, so that the caller touches the state no more.
bool notify(Slider& s, WORD code)
{
    // The handle is copied before sending, because the record may be freed during SendMessage.
    // Afterwards only the address of s is compared, and its contents are not read.
    HWND self = s.self;
    if (s.parent)
        SendMessage(s.parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(self));
    return IsWindow(self) && stateOf(self) == &s;
}

// Marks the window for a later WM_PAINT. No erasing is asked for, since paint fills the whole
// client area itself.
void repaint(Slider& s)
{
    InvalidateRect(s.self, nullptr, FALSE);
}

// Paints before returning, so setLimit has the new layout on screen before the parent hears of the
// changed value.
void repaintNow(Slider& s)
{
    InvalidateRect(s.self, nullptr, FALSE);
    UpdateWindow(s.self);
}

// Moves the value and the thumb; true when the value changed.
bool moveValue(Slider& s, double v)
{
    // std::clamp needs minimum <= maximum, which setLimit maintains by moving the opposite limit
    // along.
    v = std::clamp(v, s.minimum, s.maximum);
    if (v == s.value)
        return false;
    const RECT before = s.thumb;
    s.value = v;
    placeMovingParts(s);
    // A change too small to shift the thumb by a pixel needs no painting, yet still counts as a
    // change for the caller's notification.
    if (!EqualRect(&before, &s.thumb))
        repaint(s);
    return true;
}

bool moveRangeStart(Slider& s, double v)
{
    // The other handle is applied last and so wins over the minimum. With minimum 0 and a stored
    // rangeEnd of -5, dragging to 3 gives -5.
    v = std::min(std::max(v, s.minimum), s.rangeEnd); // stops at the other handle
    if (v == s.rangeStart)
        return false;
    s.rangeStart = v;
    placeMovingParts(s);
    repaint(s);
    return true;
}

bool moveRangeEnd(Slider& s, double v)
{
    // The mirror of moveRangeStart: the limit is applied first and the start handle last.
    v = std::max(std::min(v, s.maximum), s.rangeStart);
    if (v == s.rangeEnd)
        return false;
    s.rangeEnd = v;
    placeMovingParts(s);
    repaint(s);
    return true;
}

// A new minimum or maximum drags the other quantities along.
void setLimit(Slider& s, double limit, bool isMinimum)
{
    const double oldValue = s.value;
    if (isMinimum) {
        // With a range of 0 to 100 and a value of 20, a new minimum of 120 lifts value, maximum
        // and both range ends to 120, leaving a single-valued range.
        s.minimum = limit;
        s.value = std::max(s.value, limit);
        s.maximum = std::max(s.maximum, limit);
        s.rangeStart = std::max(s.rangeStart, limit);
        s.rangeEnd = std::max(s.rangeEnd, limit);
    } else {
        s.maximum = limit;
        s.value = std::min(s.value, limit);
        s.minimum = std::min(s.minimum, limit);
        s.rangeStart = std::min(s.rangeStart, limit);
        s.rangeEnd = std::min(s.rangeEnd, limit);
    }
    // A full layout is needed, because the unit width and the page step of whole-number sliders
    // depend on the distance between the limits.
    layout(s);
    repaintNow(s);
    // Must stay the last step, since the parent may destroy the slider while handling it.
    if (s.value != oldValue)
        notify(s, KSSN_CHANGED);
}

int alongOf(const Slider& s, LPARAM lParam)
{
    // These macros keep the sign. Under capture the mouse can be left of or above the window,
    // which gives negative coordinates.
    return s.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

bool hit(const RECT& r, LPARAM lParam)
{
    // PtInRect leaves out the right and bottom edges, matching the half-open rectangles.
    return PtInRect(&r, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

int thumbCentre(const Slider& s)
{
    return pixelOf(s, s.value);
}

// Capture brings the moves and the release here even when the mouse leaves the window. Each drag
// is ended by endDrag.
void beginDrag(Slider& s, int what)
{
    s.drag = what;
    s.captured = true;
    SetCapture(s.self);
}

void endDrag(Slider& s)
{
    // Read before the flag is cleared, so that an arrow button still shown pressed is redrawn
    // released.
    const bool wasPressed = s.arrowPressed;
    s.drag = kNone;
    s.arrowPressed = false;
    if (s.captured) {
        s.captured = false;
        // Another window may have taken the capture meanwhile, and it must not lose it here.
        if (GetCapture() == s.self)
            ReleaseCapture();
    }
    if (wasPressed)
        repaint(s);
}

// The thumb is tested before the handles and the track, because it lies over them. Arrow and track
// presses only record what was hit, and onButtonUp makes the step.
void onButtonDown(Slider& s, LPARAM lParam)
{
    if (s.captured)
        return;
    const int p = alongOf(s, lParam);
    const bool range = (s.style & KSSS_RANGE) != 0;
    const bool arrows = (s.style & KSSS_ARROWS) != 0;
    if (hit(s.thumb, lParam)) {
        beginDrag(s, kThumb);
        // The parent hears of the press before the value moves. The thumb then jumps so that its
        // centre is at the mouse, and this first move sends no separate notification.
        if (notify(s, KSSN_THUMBPRESSED))
            moveValue(s, valueAt(s, p));
    } else if (range && (hit(s.startTop, lParam) || hit(s.startBottom, lParam))) {
        beginDrag(s, kRangeStart);
        if (notify(s, KSSN_STARTPRESSED))
            moveRangeStart(s, valueAt(s, p));
    } else if (range && (hit(s.endTop, lParam) || hit(s.endBottom, lParam))) {
        beginDrag(s, kRangeEnd);
        if (notify(s, KSSN_ENDPRESSED))
            moveRangeEnd(s, valueAt(s, p));
    } else if (arrows && (hit(s.lowerArrow, lParam) || hit(s.upperArrow, lParam))) {
        beginDrag(s, hit(s.lowerArrow, lParam) ? kLowerArrow : kUpperArrow);
        s.arrowPressed = true;
        repaint(s);
    } else if (hit(s.track, lParam)) {
        // Only the side of the thumb is remembered; the release must still be on that side for the
        // page step to happen.
        beginDrag(s, p < thumbCentre(s) ? kPageDown : kPageUp);
    }
}

// The parent is told only when the value really changed. Each notification ends its case, as the
// state may be gone afterwards. Page drags ignore moves.
void onMouseMove(Slider& s, LPARAM lParam)
{
    if (!s.captured)
        return;
    const int p = alongOf(s, lParam);
    switch (s.drag) {
    case kThumb:
        if (moveValue(s, valueAt(s, p)))
            notify(s, KSSN_THUMBMOVED);
        break;
    case kRangeStart:
        if (moveRangeStart(s, valueAt(s, p)))
            notify(s, KSSN_STARTMOVED);
        break;
    case kRangeEnd:
        if (moveRangeEnd(s, valueAt(s, p)))
            notify(s, KSSN_ENDMOVED);
        break;
    case kLowerArrow:
    case kUpperArrow: {
        // The button pops up while the mouse is off it and goes down again on return, as the
        // release counts only over the button.
        const bool over = hit(s.drag == kLowerArrow ? s.lowerArrow : s.upperArrow, lParam);
        if (over != s.arrowPressed) {
            s.arrowPressed = over;
            repaint(s);
        }
        break;
    }
    default:
        break;
    }
}

void onButtonUp(Slider& s, LPARAM lParam)
{
    if (!s.captured)
        return;
    const int p = alongOf(s, lParam);
    // Copied because endDrag resets it. The drag is ended first, so the parent's handler runs with
    // no drag or capture left.
    const int drag = s.drag;
    HWND self = s.self;
    endDrag(s);
    WORD code = 0;
    bool changed = false;
    switch (drag) {
    case kThumb:
        moveValue(s, valueAt(s, p));
        code = KSSN_THUMBRELEASED;
        // The end of a drag is reported even if the value is the same as before, unlike the arrow
        // and page steps below.
        changed = true;
        break;
    case kRangeStart:
        moveRangeStart(s, valueAt(s, p));
        code = KSSN_STARTRELEASED;
        changed = true;
        break;
    case kRangeEnd:
        moveRangeEnd(s, valueAt(s, p));
        code = KSSN_ENDRELEASED;
        changed = true;
        break;
    case kLowerArrow:
    case kUpperArrow:
        // A release off the button cancels the step. With maximum 100 and a step of 5, 98 goes to
        // 100, and a further click changes nothing and sends nothing.
        if (hit(drag == kLowerArrow ? s.lowerArrow : s.upperArrow, lParam))
            changed = moveValue(s, s.value + (drag == kLowerArrow ? -s.lineStep : s.lineStep));
        code = KSSN_CHANGED;
        break;
    case kPageDown:
        // The release must be clear of the thumb: with its centre at 100 and r = 8, pixel 91 pages
        // down and pixel 92 does not.
        if (hit(s.track, lParam) && p < thumbCentre(s) - s.r)
            changed = moveValue(s, s.value - s.pageStep);
        code = KSSN_CHANGED;
        break;
    case kPageUp:
        if (hit(s.track, lParam) && p > thumbCentre(s) + s.r)
            changed = moveValue(s, s.value + s.pageStep);
        code = KSSN_CHANGED;
        break;
    default:
        break;
    }
    if (changed && IsWindow(self))
        notify(s, code);
}

// ---- painting --------------------------------------------------------------

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo does not draw the end point itself, which the coordinates in frame allow for.
    LineTo(dc, x1, y1);
}

// A frame one pixel wide: `topLeft` on the top and left edges, `bottomRight`
// on the others.
void frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    HPEN light = CreatePen(PS_SOLID, 1, topLeft);
    HPEN dark = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ old = SelectObject(dc, light);
    // The light lines stop short of the top right corner. The dark ones drawn afterwards take that
    // corner and also the bottom left one, hence the end at left - 1.
    line(dc, r.left, r.bottom - 1, r.left, r.top);
    line(dc, r.left, r.top, r.right - 1, r.top);
    SelectObject(dc, dark);
    line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

// The colour is a COLOR_ index, not an RGB value. The brush belongs to the system and is not
// deleted.
void fill(HDC dc, const RECT& r, int colour)
{
    if (r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, GetSysColorBrush(colour));
}

// Two nested frames give the raised look; the inner one is left out when the block is too small
// for it.
void raisedBlock(HDC dc, const RECT& r)
{
    fill(dc, r, COLOR_BTNFACE);
    frame(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNTEXT));
    const RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (inner.right - inner.left >= 2 && inner.bottom - inner.top >= 2)
        frame(dc, inner, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
}

void paintArrow(const Slider& s, HDC dc, const RECT& button, bool lower, bool pressed)
{
    if (button.right <= button.left || button.bottom <= button.top)
        return;
    if (pressed) {
        fill(dc, button, COLOR_BTNFACE);
        frame(dc, button, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        raisedBlock(dc, button);
    }
    // Work along and across the axis so that a vertical slider's buttons
    // point up and down.
    int a0 = s.vertical ? button.top : button.left;
    // The last pixel inside the button, as polygon corners are pixels and not half-open edges.
    int a1 = (s.vertical ? button.bottom : button.right) - 1;
    int c0 = s.vertical ? button.left : button.top;
    int c1 = (s.vertical ? button.right : button.bottom) - 1;
    const int half = (a1 - a0 + 1) / 2; // half the button's width along the axis
    // The margin grows with the button: 12 pixels give half = 6 and a margin of 2, 30 pixels give
    // half = 15 and a margin of 4.
    const int inset = half <= 6 ? 2 : half <= 9 ? 3 : 4;
    // Moves the triangle one pixel in both directions without resizing it: in a 30 pixel button it
    // spans 4 to 25 released and 5 to 26 pressed.
    const int shift = pressed ? 1 : 0;
    a0 += inset + shift;
    a1 -= inset - shift;
    c0 += inset + shift;
    c1 -= inset - shift;
    if (a1 <= a0 || c1 <= c0)
        return;
    const int middle = (c0 + c1) / 2;
    const int tip = lower ? a0 : a1;
    const int base = lower ? a1 : a0;
    const POINT points[3] = {pointAlong(s, tip, middle), pointAlong(s, base, c0), pointAlong(s, base, c1)};
    ksedit::fillPolygon(dc, points, 3, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT));
}

// A handle part: a right-angled wedge whose upright edge marks the band's
// end and whose point leans towards the track.
void paintHandlePart(const Slider& s, HDC dc, const RECT& part, bool start, bool above)
{
    if (part.right - part.left < 1 || part.bottom - part.top < 1)
        return;
    const int a0 = s.vertical ? part.top : part.left;
    const int a1 = (s.vertical ? part.bottom : part.right) - 1;
    const int c0 = s.vertical ? part.left : part.top;
    const int c1 = (s.vertical ? part.right : part.bottom) - 1;
    // The upright edge faces the band: the last pixel of a start handle, the first of an end
    // handle. The flat side lies on the window's edge.
    const int upright = start ? a1 : a0;
    const int outer = start ? a0 : a1;
    const int flat = above ? c0 : c1;
    const int point = above ? c1 : c0;
    const POINT points[3] = {pointAlong(s, outer, flat), pointAlong(s, upright, flat), pointAlong(s, upright, point)};
    ksedit::fillPolygon(dc, points, 3, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT));
}

// Painted from back to front: the frame goes over the ends of the band, and the thumb comes last
// because it may cover track, band and handles.
void paint(Slider& s, HDC dc)
{
    RECT client {};
    GetClientRect(s.self, &client);
    fill(dc, client, COLOR_BTNFACE);
    if (s.style & KSSS_ARROWS) {
        paintArrow(s, dc, s.lowerArrow, true, s.drag == kLowerArrow && s.arrowPressed);
        paintArrow(s, dc, s.upperArrow, false, s.drag == kUpperArrow && s.arrowPressed);
    }
    fill(dc, s.track, COLOR_WINDOW);
    const bool range = (s.style & KSSS_RANGE) != 0;
    if (range)
        fill(dc, s.band, COLOR_HIGHLIGHT);
    frame(dc, s.track, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (range) {
        paintHandlePart(s, dc, s.startTop, true, true);
        paintHandlePart(s, dc, s.startBottom, true, false);
        paintHandlePart(s, dc, s.endTop, false, true);
        paintHandlePart(s, dc, s.endBottom, false, false);
    }
    raisedBlock(dc, s.thumb);
}

// ---- the window procedure ----------------------------------------------------

LRESULT onCreate(HWND hwnd)
{
    // No exception may leave a window procedure, so a failed allocation is reported as -1, which
    // makes the window's creation fail.
    auto* s = new (std::nothrow) Slider;
    if (!s)
        return -1;
    s->self = hwnd;
    s->parent = GetParent(hwnd);
    s->style = static_cast<unsigned>(GetWindowLong(hwnd, GWL_STYLE)) & (KSSS_REAL | KSSS_RANGE | KSSS_ARROWS);
    // From here the window owns the record, until WM_NCDESTROY deletes it. self is already set, as
    // layout reads the client size through it.
    SetWindowLongPtr(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(s));
    layout(*s);
    return 0;
}

// Null pointers, infinities and NaN are refused and leave `out` alone, so the message has no
// effect. The clamping and layout arithmetic count on finite settings.
bool readNumber(LPARAM lParam, double& out)
{
    const auto* p = reinterpret_cast<const double*>(lParam);
    if (!p || !std::isfinite(*p))
        return false;
    out = *p;
    return true;
}

void writeNumber(LPARAM lParam, double v)
{
    if (auto* p = reinterpret_cast<double*>(lParam))
        *p = v;
}

// A value set by message is not reported back to the parent, but a new limit that moves the value
// is. The slider may therefore be gone when this returns.
void onSetMessage(Slider& s, UINT msg, double v)
{
    switch (msg) {
    case KSSM_SETMIN:
        setLimit(s, v, true);
        break;
    case KSSM_SETMAX:
        setLimit(s, v, false);
        break;
    case KSSM_SETVALUE:
        moveValue(s, v);
        break;
    case KSSM_SETLINESTEP:
        s.lineStep = v;
        break;
    case KSSM_SETPAGESTEP:
        s.pageStep = v;
        break;
    case KSSM_SETRANGESTART:
    case KSSM_SETRANGEEND: {
        // Neither end is clamped here. The handle's old rectangle is kept for comparison, so a
        // change below one pixel repaints nothing.
        const RECT before = msg == KSSM_SETRANGESTART ? s.startTop : s.endTop;
        (msg == KSSM_SETRANGESTART ? s.rangeStart : s.rangeEnd) = v;
        placeMovingParts(s);
        if (!EqualRect(&before, msg == KSSM_SETRANGESTART ? &s.startTop : &s.endTop))
            repaint(s);
        break;
    }
    default:
        break;
    }
}

LRESULT CALLBACK sliderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return onCreate(hwnd);
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY find no record and get the
    // default handling.
    Slider* s = stateOf(hwnd);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Messages of the control from another process: refused, as the
    // system's controls refuse them (some name records by address).
    if (msg >= WM_USER && vtsysMessageSenderProcess() != 0)
        return 0;
    switch (msg) {
    case KSSM_GETMIN:
        writeNumber(lParam, s->minimum);
        return 0;
    case KSSM_GETMAX:
        writeNumber(lParam, s->maximum);
        return 0;
    case KSSM_GETVALUE:
        writeNumber(lParam, s->value);
        return 0;
    case KSSM_GETLINESTEP:
        writeNumber(lParam, s->lineStep);
        return 0;
    case KSSM_GETPAGESTEP:
        writeNumber(lParam, s->pageStep);
        return 0;
    case KSSM_GETRANGESTART:
        writeNumber(lParam, s->rangeStart);
        return 0;
    case KSSM_GETRANGEEND:
        writeNumber(lParam, s->rangeEnd);
        return 0;
    case KSSM_SETMIN:
    case KSSM_SETMAX:
    case KSSM_SETVALUE:
    case KSSM_SETLINESTEP:
    case KSSM_SETPAGESTEP:
    case KSSM_SETRANGESTART:
    case KSSM_SETRANGEEND:
        if (double v = 0.0; readNumber(lParam, v))
            onSetMessage(*s, msg, v);
        return 0;
    case KSSM_SETSTYLE:
        // Only the record changes; the window's own style bits stay as they were at creation.
        s->style = static_cast<unsigned>(lParam) & (KSSS_REAL | KSSS_RANGE | KSSS_ARROWS);
        layout(*s);
        repaint(*s);
        return 0;
    case WM_SIZE:
        layout(*s);
        repaint(*s);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(*s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        onButtonDown(*s, lParam);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(*s, lParam);
        return 0;
    case WM_LBUTTONUP:
        onButtonUp(*s, lParam);
        return 0;
    case WM_CANCELMODE:
        // Drops the drag without notifying the parent. The value stays where the last move left
        // it.
        endDrag(*s);
        return 0;
    case WM_NCDESTROY:
        // The slot is cleared before the record is freed, so a later message can't reach freed
        // memory.
        SetWindowLongPtr(hwnd, kStateSlot, 0);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// True only when this code registered the class itself, so that unregisterSliderClass leaves a
// class registered elsewhere alone.
bool g_registered = false;

// Registration and removal must name the same module, so both take it from here.
HINSTANCE sliderModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&sliderProc));
}

} // namespace

namespace ksedit {

void registerSliderClass()
{
    WNDCLASS wc {};
    // When the class is found already, the flag keeps its value, so a repeated call does not lose
    // an earlier registration.
    if (GetClassInfo(nullptr, KSSLIDER_CLASS, &wc))
        return;
    // CS_GLOBALCLASS lets other modules of the process create sliders. The redraw styles
    // invalidate the whole window on resizing, which moves every part.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = sliderProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hInstance = sliderModule();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = KSSLIDER_CLASS;
    g_registered = RegisterClass(&wc) != 0;
}

// The sliders have to be destroyed first, because UnregisterClass fails while a window of the
// class exists. The flag is cleared either way.
void unregisterSliderClass()
{
    if (g_registered)
        UnregisterClass(KSSLIDER_CLASS, sliderModule());
    g_registered = false;
}

} // namespace ksedit
