// Layout and painting of the numeric edit control.
//
// The button pictures are drawn once per button size into one bitmap of
// 3s x 2s pixels, in the layout the control blits from:
//
//     x: 0      s        2s       3s
//        +------+--------+--------+  y = 0
//        |  OK  | Cancel | up     |
//        |      |        | down   |  released
//        +------+--------+--------+  y = s
//        |  OK  | Cancel | up     |
//        |      |        | down   |  pressed
//        +------+--------+--------+  y = 2s
//
// A disabled control greys its spin buttons with two 8 x 8 checker
// brushes shared by all controls: the mask blackens every other pixel, the
// second brush paints those pixels in the button-face colour.
#include "ksedit_internal.h"

#include <algorithm>

namespace ksedit {

namespace {

// Both brushes are null while the count is 0. acquireDitherBrushes and releaseDitherBrushes change
// the three together, and paint skips the greying when either brush is null.
HBRUSH g_ditherMask = nullptr;
HBRUSH g_dither = nullptr;
int g_ditherUsers = 0;

// An 8 x 8 checker of two colours, `first` where x + y is even.
HBRUSH checkerBrush(COLORREF first, COLORREF second)
{
    // The bitmap is made to match the screen DC because a fresh memory DC holds a monochrome
    // bitmap, and one made to match that would lose the colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(dc, x, y, (x + y) % 2 == 0 ? first : second);
    // A bitmap can't be deleted while a DC holds it, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap); // the brush keeps its own copy of the pattern
    return brush;
}

// LineTo leaves out its end point, so callers that want the last pixel drawn pass an end one step
// beyond it.
void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A button face: raised when released, sunken when pressed.
void bevel(HDC dc, const RECT& r, bool pressed)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // A RECT's right and bottom lie just outside it; these are the last column and row inside, 11
    // and 11 for a 12 x 12 button at the origin.
    const int right = r.right - 1, bottom = r.bottom - 1;
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HGDIOBJ old = SelectObject(dc, pressed ? dark : light);
    line(dc, r.left, bottom, r.left, r.top);
    line(dc, r.left, r.top, right + 1, r.top);
    // Drawn after the left and top edges, so this pen takes the two shared corners, bottom left
    // and top right. Swapping light and dark between the pens is what turns raised into sunken.
    SelectObject(dc, pressed ? light : dark);
    line(dc, r.left, bottom, right, bottom);
    line(dc, right, bottom, right, r.top - 1);
    SelectObject(dc, shadow);
    // The soft inner shadow lies under the dark edge: inside the top and left when pressed, inside
    // the bottom and right when released.
    if (pressed) {
        line(dc, r.left + 1, bottom - 1, r.left + 1, r.top + 1);
        line(dc, r.left + 1, r.top + 1, right, r.top + 1);
    } else {
        line(dc, r.left + 1, bottom - 1, right - 1, bottom - 1);
        line(dc, right - 1, bottom - 1, right - 1, r.top);
    }
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(shadow);
    DeleteObject(dark);
}

void thickLines(HDC dc, const POINT* points, int count, int width, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points, count);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The square at (x, y) of side s; `d` shifts the glyph of a pressed button.
void drawOk(HDC dc, int x, int y, int s, int d)
{
    // With s = 12 the margin is 3 and the tick runs (3, 6), (5, 8), (8, 3) with a pen 2 wide; with
    // s = 32 the margin is 8 and the pen 4 wide.
    const int m = std::max(3, s / 4);
    const POINT tick[]
        = {{x + m + d, y + s / 2 + d}, {x + s / 2 - 1 + d, y + s - m - 1 + d}, {x + s - m - 1 + d, y + m + d}};
    thickLines(dc, tick, 3, std::max(2, s / 7), RGB(0, 128, 0));
}

void drawCancel(HDC dc, int x, int y, int s, int d)
{
    // Uses the margin and pen width of drawOk, so both glyphs fill the same box: for s = 12 the
    // strokes join (3, 3) to (8, 8) and (8, 3) to (3, 8).
    const int m = std::max(3, s / 4);
    const POINT a[] = {{x + m + d, y + m + d}, {x + s - m - 1 + d, y + s - m - 1 + d}};
    const POINT b[] = {{x + s - m - 1 + d, y + m + d}, {x + m + d, y + s - m - 1 + d}};
    const int width = std::max(2, s / 7);
    thickLines(dc, a, 2, width, RGB(192, 0, 0));
    thickLines(dc, b, 2, width, RGB(192, 0, 0));
}

// A triangle in the half-height box (x, y, s, s / 2), pointing up or down.
void drawArrow(HDC dc, int x, int y, int s, bool up, int d)
{
    // For s = 12 the half is 6 and the arrow 2 high, with its tip column at 5 and its top at 2, so
    // the up arrow is (5, 2), (3, 4), (7, 4).
    const int half = s / 2;
    const int h = std::max(2, half / 3);
    // An even square has no middle column, so the tip takes the one left of the centre.
    const int cx = x + s / 2 + d - (s % 2 == 0 ? 1 : 0);
    const int top = y + (half - h) / 2 + d;
    if (up) {
        const POINT t[] = {{cx, top}, {cx - h, top + h}, {cx + h, top + h}};
        fillPolygon(dc, t, 3, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT));
    } else {
        const POINT t[] = {{cx - h, top}, {cx + h, top}, {cx, top + h}};
        fillPolygon(dc, t, 3, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT));
    }
}

// The caller owns the bitmap and deletes it, as freeButtons does. Null means that the bitmap or
// the DC could not be made; whichever was made is freed first.
HBITMAP makeButtons(int s)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3 * s, 2 * s);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const int half = s / 2;
    for (int row = 0; row < 2; ++row) {
        const bool pressed = row == 1;
        const int y = row * s, d = pressed ? 1 : 0;
        const RECT ok {0, y, s, y + s}, cancel {s, y, 2 * s, y + s};
        // The two spin halves share one s x s cell, and paint copies them by the same split at s /
        // 2.
        const RECT up {2 * s, y, 3 * s, y + half}, down {2 * s, y + half, 3 * s, y + s};
        bevel(dc, ok, pressed);
        drawOk(dc, 0, y, s, d);
        bevel(dc, cancel, pressed);
        drawCancel(dc, s, y, s, d);
        bevel(dc, up, pressed);
        drawArrow(dc, 2 * s, y, s, true, d);
        bevel(dc, down, pressed);
        drawArrow(dc, 2 * s, y + half, s, false, d);
    }
    // A bitmap can be in only one DC at a time, so it must leave this one before paint can select
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// The brush the dialog paints static text on, button face without one.
HBRUSH captionBrush(const Control& c, HDC dc)
{
    // The parent is asked at each painting, so a dialog that changes its colours is followed. The
    // brush is not deleted here, since it belongs to the parent or the system.
    HWND parent = GetParent(c.self);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessage(
                       parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.self)))
                          : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

void paintCaption(Control& c, HDC dc, int width, int height)
{
    const RECT area {0, 0, width, height};
    if (width <= 0)
        return;
    FillRect(dc, &area, captionBrush(c, dc));
    // captionWidth gives 0 for this style, so this line matters when the style was set after the
    // last layout: the old caption area is cleared but gets no text.
    if (styleOf(c) & KSES_NOCAPTION)
        return;
    const int length = GetWindowTextLength(c.self);
    // One byte more than the text leaves room for the terminator; the resize then cuts the string
    // to what was really copied.
    std::string caption(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    caption.resize(static_cast<size_t>(std::max(GetWindowText(c.self, caption.data(), length + 1), 0)));
    HGDIOBJ oldFont = SelectObject(dc, c.font ? c.font : GetStockObject(DEFAULT_GUI_FONT));
    // Set after captionBrush, because the parent may have changed the mode and text colour of this
    // DC while answering.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(c.self) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT text = area;
    const UINT align = (styleOf(c) & KSES_RIGHTCAPTION) ? DT_RIGHT : DT_LEFT;
    DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | align);
    SelectObject(dc, oldFont);
}

void blit(HDC dc, HDC source, int x, int y, int w, int h, int sx, int sy)
{
    BitBlt(dc, x, y, w, h, source, sx, sy, SRCCOPY);
}

} // namespace

void fillPolygon(HDC dc, const POINT* points, int count, COLORREF inside, COLORREF edge)
{
    HBRUSH brush = CreateSolidBrush(inside);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, count);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Each call needs one releaseDitherBrushes; create and destroy make the pair.
void acquireDitherBrushes()
{
    if (g_ditherUsers++ == 0) {
        // The two patterns must stay in step. Where x + y is even the mask is black and clears the
        // pixel, and g_dither puts the face colour there; elsewhere white keeps the pixel under
        // AND and black keeps it under OR.
        g_ditherMask = checkerBrush(RGB(0, 0, 0), RGB(255, 255, 255));
        g_dither = checkerBrush(GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
    }
}

// Deleted with the last control, not the first: other controls still
// paint with them.
void releaseDitherBrushes()
{
    if (g_ditherUsers > 0 && --g_ditherUsers == 0) {
        DeleteObject(g_ditherMask);
        DeleteObject(g_dither);
        g_ditherMask = g_dither = nullptr;
    }
}

// Gives an even size from 12 to 32, so that the spin halves are equal: a height of 13 gives 12, 15
// gives 14, 31 gives 30 and 40 gives 32.
int buttonSize(int height)
{
    if (height <= 13)
        return 12;
    if (height >= 32)
        return 32;
    return height & ~1;
}

// The style bits hold tenths of the width less one: a portion of 4 in a control 200 wide gives 200
// * 50 / 100 = 100, and a portion of 0 still gives a tenth.
int captionWidth(const Control& c, int width)
{
    const DWORD style = styleOf(c);
    if (style & KSES_NOCAPTION)
        return 0;
    const int portion = static_cast<int>((style & KSES_CAPTIONMASK) >> 12);
    return width * (portion * 10 + 10) / 100;
}

// paint and hitButton make the same choice between OK/Cancel, spin and nothing; all three must
// agree, or clicks miss the pictures. With s = 12 the results are 24, 12 and 0.
int buttonsWidth(const Control& c, int s)
{
    const DWORD style = styleOf(c);
    if (c.editing && !(style & KSES_NOOKCANCEL))
        return 2 * s;
    return (style & KSES_NOSPIN) ? 0 : s;
}

// A size of 0 matches no result of buttonSize, so the next layout makes the bitmap again.
void freeButtons(Control& c)
{
    if (c.buttons)
        DeleteObject(c.buttons);
    c.buttons = nullptr;
    c.buttonsSize = 0;
}

// Stores the button size and caption width in the window words that paint reads, so it must run
// after a change of size or of c.editing.
void layout(Control& c)
{
    RECT rc {};
    GetClientRect(c.self, &rc);
    const int w = rc.right, h = rc.bottom;
    const int s = buttonSize(h);
    SetWindowWord(c.self, KSWW_BUTTONSIZE, static_cast<WORD>(s));
    if (s != c.buttonsSize) {
        freeButtons(c);
        c.buttons = makeButtons(s);
        // After a failure the size stays 0 and the next layout tries again.
        c.buttonsSize = c.buttons ? s : 0;
    }
    const int caption = captionWidth(c, w);
    SetWindowWord(c.self, KSWW_CAPTIONWIDTH, static_cast<WORD>(caption));
    // One pixel stays free between field and buttons. With w = 200, s = 12 and a caption of 100
    // the field is 187 - 100 = 87 wide, and 75 while OK and Cancel are shown.
    const int right = w - 1 - buttonsWidth(c, s);
    if (c.edit)
        MoveWindow(c.edit, caption, 0, std::max(0, right - caption), h, TRUE);
}

void paint(Control& c, HDC dc)
{
    RECT rc {};
    GetClientRect(c.self, &rc);
    const int w = rc.right, h = rc.bottom;
    const int s = GetWindowWord(c.self, KSWW_BUTTONSIZE);
    paintCaption(c, dc, GetWindowWord(c.self, KSWW_CAPTIONWIDTH), h);
    // Without the bitmap the control still shows its caption and field.
    if (!c.buttons)
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, c.buttons);
    const DWORD style = styleOf(c);
    if (c.editing && !(style & KSES_NOOKCANCEL)) {
        // The source column picks the button and the source row its state: y = 0 is released, y =
        // s pressed.
        blit(dc, source, w - 2 * s, 0, s, s, 0, c.pressed == kOk ? s : 0);
        blit(dc, source, w - s, 0, s, s, s, c.pressed == kCancel ? s : 0);
    } else if (!(style & KSES_NOSPIN)) {
        const int half = s / 2;
        blit(dc, source, w - s, 0, s, half, 2 * s, c.pressed == kUp ? s : 0);
        // The down arrow starts half a cell lower in the source: for s = 12 at 6 when released and
        // at 18 when pressed.
        blit(dc, source, w - s, half, s, s - half, 2 * s, (c.pressed == kDown ? s : 0) + half);
        if (!IsWindowEnabled(c.self) && g_ditherMask && g_dither) {
            // The order matters: the OR can only show the face colour on pixels that the AND has
            // turned black.
            HGDIOBJ oldBrush = SelectObject(dc, g_ditherMask);
            PatBlt(dc, w - s, 0, s, s, 0x00A000C9); // dest AND pattern
            SelectObject(dc, g_dither);
            PatBlt(dc, w - s, 0, s, s, 0x00FA0089); // dest OR pattern
            SelectObject(dc, oldBrush);
        }
    }
    // The bitmap outlives this DC and must be free for the next painting and for freeButtons.
    SelectObject(source, old);
    DeleteDC(source);
}

} // namespace ksedit
