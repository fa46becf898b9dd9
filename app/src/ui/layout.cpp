// View layout of image windows: scroll ranges, frame fitting, the mapping
// between window and image coordinates, and the painting of the image part.
#include "ui/zoom.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "ui/imagewin.h"
#include "model/record.h"

#include "vtproto/appmsg.h"
#include <corimg.h>
#include <opxaoi.h>
#include <vtfrmwk.h>
#include <vtutil/display.h>
#include <vtutil/placement.h>

#include <algorithm>

namespace {

// Computes how much of an image fits in its window, how far it can scroll and where its pixels
// land on screen, then paints the visible part. The layout pass derives the scroll limits from
// image size, zoom and free area, resizes the frame if needed, clamps the origin and has the
// display rectangle laid out. Painting and the coordinate conversions then read zoom, origin and
// display rectangle from the window record, so they are right only after a layout pass. A positive
// zoom magnifies by that factor, a negative one reduces by its absolute value. One shared flag
// keeps layout passes from nesting.
ImageWindowUiContext& views()
{
    return Ui().imageWindows;
}

int width(const RECT& r)
{
    return r.right - r.left;
}
int height(const RECT& r)
{
    return r.bottom - r.top;
}

// The frame rectangle in the coordinates of its parent (the MDI client).
RECT frameRectInParent(HWND frame)
{
    // A frame without a parent keeps its screen coordinates, as the conversion is skipped.
    RECT r {};
    GetWindowRect(frame, &r);
    if (HWND parent = GetParent(frame)) {
        POINT tl {r.left, r.top};
        POINT br {r.right, r.bottom};
        ScreenToClient(parent, &tl);
        ScreenToClient(parent, &br);
        r = RECT {tl.x, tl.y, br.x, br.y};
    }
    return r;
}

// Display area of the view in screen coordinates by GUI style, as if
// neither scroll bar were shown.
RECT displayAreaOnScreen(HWND view, const ImageWindowRecord* record)
{
    // The result must not depend on the bars now visible, because the layout pass uses it to
    // decide which bars to show. In style 1 the client area already excludes visible bars, so
    // their sizes are added back; the other styles start from the whole window rectangle, which
    // contains them anyway.
    RECT area {};
    const int style = GetGuiStyle();
    if (style == 1) {
        GetClientRect(view, &area);
        POINT tl {area.left, area.top};
        POINT br {area.right, area.bottom};
        ClientToScreen(view, &tl);
        ClientToScreen(view, &br);
        area = RECT {tl.x, tl.y, br.x, br.y};
        const LONG bits = GetWindowLong(view, GWL_STYLE);
        if (bits & WS_VSCROLL)
            area.right += GetSystemMetrics(SM_CXVSCROLL);
        if (bits & WS_HSCROLL)
            area.bottom += GetSystemMetrics(SM_CYHSCROLL);
    } else {
        GetWindowRect(view, &area);
        if (style == 0)
            InflateRect(&area, -9, -9);
    }
    // The ruler bands lie along the left and top edges, so only those two sides move inwards.
    area.left += record->rulerWidth;
    area.top += record->rulerHeight;
    // A window lower than its ruler band would give a negative height; the area then collapses to
    // height zero.
    area.bottom = std::max(area.bottom, area.top);
    return area;
}

// A bar shows only with a range to scroll; a hidden one keeps position 0.
void setScrollBar(HWND view, int bar, int range, int redraw)
{
    const LONG bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    // Read before ShowScrollBar, which changes this style bit; afterwards the old state could no
    // longer be told and the frame change below would be missed.
    const bool wasShown = (GetWindowLong(view, GWL_STYLE) & bit) != 0;
    ShowScrollBar(view, bar, range > 0 ? TRUE : FALSE);
    SetScrollRange(view, bar, 0, range, redraw);
    // The client area changes with the bar.
    if (wasShown != (range > 0))
        SetWindowPos(
            view, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

// Reports the image size in pixels, with 1 for success. Both outputs are written in every case, 0
// by 0 on failure, so callers that ignore the result still calculate with defined numbers. w and h
// must not be null.
int ImageSize(const ImageWindowRecord* record, int* w, int* h)
{
    WORD size[2] = {0, 0};
    if (!record || record->image < 0 || CorImgControl(record->image, COR_CTL_SIZE, 0, 0, size) != 0) {
        *w = *h = 0;
        return 0;
    }
    *w = size[0];
    *h = size[1];
    return 1;
}

// Decides which bars are needed, given that each bar takes room from the other direction. With
// content 110 by 95, an area of 100 by 100 and bars of 17, the width overflows; the horizontal bar
// leaves a height of 83, so 95 no longer fits and the vertical bar is needed too. With content 100
// by 95 neither is shown.
ScrollBarNeed ScrollBarsNeeded(int contentW, int contentH, int areaW, int areaH, int barW, int barH)
{
    // Content exactly as large as the area fits without a bar.
    ScrollBarNeed need {contentW > areaW, contentH > areaH};
    if (need.horizontal && !need.vertical)
        need.vertical = contentH > areaH - barH;
    else if (need.vertical && !need.horizontal)
        need.horizontal = contentW > areaW - barW;
    return need;
}

int IsViewLayoutRunning()
{
    return views().inLayout ? 1 : 0;
}

// Recomputes scroll limits, bars, origin and display rectangle after a change of size, zoom or
// image. It returns 1 when the scaled image leaves part of the display rectangle uncovered, and 0
// when it covers it or when no layout was done.
int UpdateViewLayout(HWND view, ImageWindowRecord* record, int redraw)
{
    // Showing bars and resizing windows below sends size messages straight back to the windows,
    // which may ask for another layout; the flag turns such nested calls into no-ops.
    if (views().inLayout || !record || !IsWindow(view))
        return 0;
    // The flag is cleared by hand near the end, so a return added in between would block every
    // later layout of all image windows.
    views().inLayout = true;
    const int z = record->zoom;
    int w = 0, h = 0;
    ImageSize(record, &w, &h);

    const RECT area = displayAreaOnScreen(view, record);
    // In style 0 the bars take nothing from the area, so they count as zero wide here.
    const int barsX = GetGuiStyle() == 0 ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    const int barsY = GetGuiStyle() == 0 ? 0 : GetSystemMetrics(SM_CYHSCROLL);
    const ScrollBarNeed need
        = ScrollBarsNeeded(ZoomScale(w, z), ZoomScale(h, z), width(area), height(area), barsX, barsY);
    const int vw = static_cast<int16_t>(width(area) - (need.vertical ? barsX : 0));
    const int vh = static_cast<int16_t>(std::max(height(area) - (need.horizontal ? barsY : 0), 0));
    // The excess is the part of the scaled image that does not fit, in screen pixels. A negative
    // value means the image is smaller than the view, which must be noted before the value is cut
    // off at zero.
    int excessX = ZoomScale(w, z) - vw;
    int excessY = ZoomScale(h, z) - vh;
    const bool smallerX = excessX < 0;
    const bool smallerY = excessY < 0;
    excessX = std::max(excessX, 0);
    excessY = std::max(excessY, 0);
    // Scroll positions count image pixels, not screen pixels. An image 1000 wide at zoom 2 in a
    // view 600 wide has an excess of 2000 - 600 = 1400, which gives a largest origin of 700.
    record->maxOriginX = ZoomUnscale(excessX, z);
    record->maxOriginY = ZoomUnscale(excessY, z);

    {
        // This object lives to the end of the block, so it covers both the bar changes and the
        // resizing of the frame.
        const RecordingOff quiet;
        setScrollBar(view, SB_HORZ, record->maxOriginX, redraw);
        setScrollBar(view, SB_VERT, record->maxOriginY, redraw);

        // A frame larger than its image shrinks to it, in the direction
        // where the image is smaller; its top-left stays.
        HWND frame = GetParent(view);
        // A maximized or minimized frame keeps its size, and a frame without a parent is left
        // alone as well.
        if ((smallerX || smallerY) && frame && GetParent(frame) && !IsZoomed(frame) && !IsIconic(frame)) {
            const int style = GetGuiStyle();
            const RECT fr = frameRectInParent(frame);
            // Starting from the present size and taking minimums means this step can only shrink
            // the frame. Even the minimum width does not widen a frame that is already narrower.
            int cx = width(fr), cy = height(fr);
            if (smallerX)
                cx = std::min(cx,
                    std::max(MinimumImageFrameWidth(),
                        std::min(ZoomScale(w, z), vw) + 2 * GetSystemMetrics(SM_CXFRAME) + record->rulerWidth
                            + (record->maxOriginY > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0) - (style == 1 ? 0 : 1)));
            if (smallerY)
                cy = std::min(cy,
                    2 * GetSystemMetrics(SM_CYFRAME) + record->rulerHeight + std::min(ZoomScale(h, z), vh)
                        + GetSystemMetrics(SM_CYCAPTION) + (record->maxOriginX > 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0)
                        + (style == 1 ? 1 : 0));
            if (cx != width(fr) || cy != height(fr)) {
                SetWindowPos(frame, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                // Mostly this runs inside the frame's own layout, which does
                // not lay out again: the view takes the smaller frame here,
                // or it would overhang it with the scroll bar cut off.
                RECT inner {};
                GetClientRect(frame, &inner);
                MoveWindow(view, 0, 0, width(inner), height(inner), redraw);
            }
        }
    }

    // A smaller image, a lower zoom or a larger view can leave the old origin beyond the new
    // limit, so it is clamped before the scroll boxes and the rulers use it.
    record->originX = std::clamp(record->originX, 0, record->maxOriginX);
    record->originY = std::clamp(record->originY, 0, record->maxOriginY);
    SetScrollPos(view, SB_HORZ, record->originX, TRUE);
    SetScrollPos(view, SB_VERT, record->originY, TRUE);

    LayoutRulerRects(view, record);
    // Read after LayoutRulerRects, so that the result compares the image with the current display
    // rectangle.
    const RECT& d = record->displayRect;
    views().inLayout = false;
    return (ZoomScale(w, z) < width(d) || ZoomScale(h, z) < height(d)) ? 1 : 0;
}

// Enlarges or moves the frame so that the whole scaled image shows if the MDI client has room. It
// is the counterpart of the shrinking in UpdateViewLayout: where the image fits, the frame never
// gets smaller here.
void FitFrameToImage(HWND view, ImageWindowRecord* record)
{
    HWND frame = GetParent(view);
    HWND mdiClient = frame ? GetParent(frame) : nullptr;
    if (!record || !mdiClient)
        return;
    int w = 0, h = 0;
    ImageSize(record, &w, &h);
    const int z = record->zoom;

    // The frame's border and caption, measured on the frame less the
    // scroll bars it shows now.
    RECT fr = frameRectInParent(frame);
    RECT client {};
    GetClientRect(view, &client);
    const LONG bits = GetWindowLong(view, GWL_STYLE);
    const int barW = GetSystemMetrics(SM_CXVSCROLL);
    const int barH = GetSystemMetrics(SM_CYHSCROLL);
    // What remains is border, caption and whatever else surrounds the view. A frame 420 wide with
    // a client 395 wide and a visible bar of 17 has an overhead of 420 - 395 - 17 = 8.
    const int overheadX = width(fr) - width(client) - ((bits & WS_VSCROLL) ? barW : 0);
    const int overheadY = height(fr) - height(client) - ((bits & WS_HSCROLL) ? barH : 0);
    const int neededW = ZoomScale(w, z) + record->rulerWidth + overheadX;
    const int neededH = ZoomScale(h, z) + record->rulerHeight + overheadY;

    RECT mdi {};
    GetClientRect(mdiClient, &mdi);
    const int maxW = width(mdi) + 1;
    const int maxH = height(mdi) + 1;
    // Bars only where the image does not fit from the frame's place.
    const ScrollBarNeed need = ScrollBarsNeeded(neededW, neededH, maxW - fr.left, maxH - fr.top, barW, barH);
    int x = fr.left, y = fr.top, cx, cy;
    // A direction that needs a bar gets the full extent of the MDI client, starting at its edge;
    // the other direction keeps its position and adds room for the crossing bar.
    if (need.horizontal) {
        x = 0;
        cx = maxW;
    } else {
        cx = std::max(neededW + (need.vertical ? barW : 0), width(fr));
    }
    if (need.vertical) {
        y = 0;
        cy = maxH;
    } else {
        cy = std::max(neededH + (need.horizontal ? barH : 0), height(fr));
    }
    SetWindowPos(frame, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fits the frame and then reports the geometry. A minimized frame is not resized, but the outline
// still receives the current values.
void ApplyFrameFit(HWND view)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    HWND frame = GetParent(view);
    if (frame && !IsIconic(frame))
        FitFrameToImage(view, record);
    PassGeometryToOutline(view, record);
}

void PassGeometryToOutline(HWND view, const ImageWindowRecord* record)
{
    if (!record)
        return;
    const RECT& d = record->displayRect;
    const int z = record->zoom;
    // The zoom is passed as a fraction: zoom 3 becomes 3 over 1, zoom -4 becomes 1 over 4.
    VtFrmDraw(view, d.left, d.top, d.right, d.bottom, record->originX, record->originY, z > 0 ? z : 1, z > 0 ? 1 : -z);
}

void DrawImageArea(ImageWindowRecord* record, HDC dc, int left, int top, int right, int bottom)
{
    if (!record || !dc || record->image < 0)
        return;
    // Only the part of the display rectangle that needs paint is drawn.
    RECT wanted {left, top, right, bottom};
    if (!IntersectRect(&wanted, &wanted, &record->displayRect))
        return;
    int w = 0, h = 0;
    if (!ImageSize(record, &w, &h) || w == 0 || h == 0)
        return;
    const int z = record->zoom;
    const int dl = record->displayRect.left;
    const int dt = record->displayRect.top;

    // Moves the wanted window part into image coordinates by taking off the display offset,
    // undoing the zoom and adding the scroll origin.
    RECT image {ZoomUnscale(wanted.left - dl, z) + record->originX, ZoomUnscale(wanted.top - dt, z) + record->originY,
        ZoomUnscale(wanted.right - dl, z) + record->originX, ZoomUnscale(wanted.bottom - dt, z) + record->originY};
    // When magnified, the right and bottom edges can fall inside a pixel. At zoom 4 an edge at 10
    // lies in pixel 2, and the added one makes sure that this partly visible pixel is included.
    if (z > 1) {
        ++image.right;
        ++image.bottom;
    }
    // The exposed part lies wholly to the right of or below the image, so there is nothing to
    // draw.
    if (image.left >= w || image.top >= h)
        return;
    // Destination from the unlimited rectangle: a right edge cut at the
    // image's last pixel must not shift the first one.
    const int extra = z > 1 ? 1 : 0;
    // The destination is calculated back from whole image pixels, so it can start a little before
    // the wanted part. At zoom 4 a wanted left of 5 gives pixel 1 and a destination left of 4,
    // which keeps the pixel grid steady between partial paints.
    const int destLeft = ZoomScale(image.left - record->originX, z) + dl;
    const int destTop = ZoomScale(image.top - record->originY, z) + dt;
    int destRight = ZoomScale(image.right - record->originX, z) - extra + dl;
    int destBottom = ZoomScale(image.bottom - record->originY, z) - extra + dt;
    // Destination edges are inclusive, while the wanted rectangle ends one past its last pixel;
    // hence the minus one.
    destRight = std::min<int>(destRight, wanted.right - 1);
    destBottom = std::min<int>(destBottom, wanted.bottom - 1);
    image.right = std::min<LONG>(image.right, w - 1);
    image.bottom = std::min<LONG>(image.bottom, h - 1);
    if (image.right < image.left || image.bottom < image.top)
        return;

    // The area handle must be closed again once drawn; a return added before CorImgCloseArea would
    // leave it open.
    CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READ, &image);
    if (!area)
        return;
    DisplayInstFactor(dc, destLeft, destTop, destRight, destBottom, area, z, 0, 0);
    CorImgCloseArea(area);
}

// ---- Coordinate conversion -------------------------------------------------

void WindowToImagePoint(const ImageWindowRecord* record, const POINT* in, POINT* out)
{
    if (!record || !in || !out)
        return;
    const int z = record->zoom;
    // Copied first, so that in and out may be the same point. The result is not limited to the
    // image, and a position outside it gives coordinates outside it.
    const POINT p = *in;
    out->x = ZoomUnscale(p.x - record->displayRect.left, z) + record->originX;
    out->y = ZoomUnscale(p.y - record->displayRect.top, z) + record->originY;
}

void ImageToWindowPoint(const ImageWindowRecord* record, const POINT* in, POINT* out)
{
    if (!record || !in || !out)
        return;
    const int z = record->zoom;
    const POINT p = *in;
    // Gives the top left corner of the magnified pixel, unlike ImageToWindowPoints, which gives
    // its centre. With no scrolling or offset, pixel 3 at zoom 4 becomes 12 here and 14 there.
    out->x = ZoomScale(p.x - record->originX, z) + record->displayRect.left;
    out->y = ZoomScale(p.y - record->originY, z) + record->displayRect.top;
}

namespace {

bool isIdentityMapping(const ImageWindowRecord* r)
{
    return r->zoom == 1 && r->displayRect.left == 0 && r->displayRect.top == 0 && r->originX == 0 && r->originY == 0;
}

// Converts a list of points with the view's mapping; the identity mapping
// passes them through (in place too).  Null for a window without a record.
template<class Convert> POINT* convertPoints(HWND view, const POINT* in, POINT* out, int count, Convert convert)
{
    const ImageWindowRecord* r = GetImageWindowRecord(view);
    if (!r || !in || !out)
        return nullptr;
    // The shortcut skips the conversion of each point. The copy tolerates identical arrays and a
    // negative count, but an output that starts inside the input range would be overwritten while
    // still being read.
    if (isIdentityMapping(r)) {
        if (in != out)
            std::copy(in, in + std::max(count, 0), out);
        return out;
    }
    for (int i = 0; i < count; ++i)
        convert(r, &in[i], &out[i]);
    return out;
}

} // namespace

POINT* ImageToWindowPoints(HWND view, const POINT* in, POINT* out, int count)
{
    // The reduced case divides as integers: at zoom -4 image positions 4 to 7 past the origin all
    // land on window position 1.
    return convertPoints(view, in, out, count, [](const ImageWindowRecord* r, const POINT* from, POINT* to) {
        const int z = r->zoom;
        const LONG dl = r->displayRect.left, dt = r->displayRect.top;
        const POINT p = *from;
        if (z == 1) {
            *to = POINT {dl + p.x - r->originX, dt + p.y - r->originY};
        } else if (z > 0) {
            // The centre of the magnified pixel.
            *to = POINT {dl + (p.x - r->originX) * z + z / 2, dt + (p.y - r->originY) * z + z / 2};
        } else {
            *to = POINT {dl + (p.x - r->originX) / -z, dt + (p.y - r->originY) / -z};
        }
    });
}

POINT* WindowToImagePoints(HWND view, const POINT* in, POINT* out, int count)
{
    return convertPoints(view, in, out, count, WindowToImagePoint);
}

void ImageToWindowRect(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out)
{
    if (!record || !out)
        return;
    POINT a {left, top}, b {right, bottom};
    ImageToWindowPoint(record, &a, &a);
    ImageToWindowPoint(record, &b, &b);
    *out = RECT {a.x, a.y, b.x, b.y};
}

void WindowToImageRect(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out)
{
    if (!record || !out)
        return;
    // Only the top left corner goes through the mapping; the size is converted by itself. A
    // rectangle 8 wide at zoom 4 therefore comes out 2 wide wherever it starts.
    POINT a {left, top};
    WindowToImagePoint(record, &a, &a);
    const int z = record->zoom;
    *out = RECT {a.x, a.y, a.x + ZoomUnscale(right - left, z), a.y + ZoomUnscale(bottom - top, z)};
}

void GetImageAreaScreenRect(const ImageWindowRecord* record, HWND view, RECT* out)
{
    if (!record || !out)
        return;
    // The client area leaves out visible scroll bars, so only the ruler bands have to be taken
    // off.
    RECT c {};
    GetClientRect(view, &c);
    POINT tl {c.left, c.top}, br {c.right, c.bottom};
    ClientToScreen(view, &tl);
    ClientToScreen(view, &br);
    *out = RECT {tl.x + record->rulerWidth, tl.y + record->rulerHeight, br.x, br.y};
}

namespace {

// Client rectangle of the active image window less the ruler bands.
const ImageWindowRecord* activeImageArea(RECT* area)
{
    // Without an active window or record the result is null and the caller's rectangle stays
    // untouched.
    HWND view = GetActiveImageWindow();
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return nullptr;
    GetClientRect(view, area);
    area->left += record->rulerWidth;
    area->top += record->rulerHeight;
    return record;
}

} // namespace

void GetActiveVisibleRect(RECT* out)
{
    if (!out)
        return;
    *out = RECT {};
    RECT area {};
    const ImageWindowRecord* record = activeImageArea(&area);
    if (!record)
        return;
    int w = 0, h = 0;
    ImageSize(record, &w, &h);
    // The far corner is the position of the last pixel, so the visible area ends at the image
    // where the image is smaller than the window. Without an active window the caller gets an
    // empty rectangle.
    RECT last {};
    ImageToWindowRect(record, 0, 0, w - 1, h - 1, &last);
    area.right = std::min(area.right, last.right);
    area.bottom = std::min(area.bottom, last.bottom);
    *out = area;
}

int ClipToActiveWindow(int left, int top, int right, int bottom, RECT* out)
{
    RECT area {};
    if (!out || !activeImageArea(&area))
        return 0;
    const RECT r {left, top, right, bottom};
    // The input is in client coordinates of the active window. Without an overlap IntersectRect
    // empties the output, whereas without an active window the output is not written.
    return IntersectRect(out, &r, &area) ? 1 : 0;
}

// Gives the bounds of the image's AOI cut to the image, and 1. The output is written only on
// success, so callers can fall back to the whole image.
int GetImageAoiBounds(int image, RECT* out)
{
    if (!out || image < 0)
        return 0;
    // SendMessage returns only after the main window has handled the request, so the shape below
    // is fetched after that.
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_APP_REQUEST, 71, 0);
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    if (!shape)
        return 0;
    RECT bounds {};
    if (OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) != 0)
        return 0;
    RECT whole {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return 0;
    // Inclusive rectangles on both sides.
    const RECT clipped {std::max(bounds.left, whole.left), std::max(bounds.top, whole.top),
        std::min(bounds.right, whole.right), std::min(bounds.bottom, whole.bottom)};
    // With inclusive edges a single pixel has left equal to right, so only left greater than right
    // is empty. IntersectRect would reject such a rectangle.
    if (clipped.left > clipped.right || clipped.top > clipped.bottom)
        return 0;
    *out = clipped;
    return 1;
}

// The result tells which rectangle was delivered: 1 for the AOI bounds, 0 for the whole image.
// With 0 the output is still filled, so it does not mean failure.
int GetImageRect(const ImageWindowRecord* record, RECT* out)
{
    if (!record || !out)
        return 0;
    if (GetImageAoiBounds(record->image, out))
        return 1;
    *out = RECT {};
    CorImgControl(record->image, COR_CTL_RECT, 0, 0, out);
    return 0;
}

void GetWindowRectOrImage(RECT* out, const ImageWindowRecord* record, int useAoi)
{
    if (!record || !out)
        return;
    // With useAoi 0 the AOI is not looked up, and the main window gets no request either.
    if (useAoi && GetImageAoiBounds(record->image, out))
        return;
    *out = RECT {};
    CorImgControl(record->image, COR_CTL_RECT, 0, 0, out);
}

// Converts a client size into image pixels at the given zoom. Each output may be null. The client
// edges count as inclusive: 0 to 799 is 800 wide, which at zoom 2 gives a width of 400 and a half
// width of 200. A null client counts as one pixel, not as zero.
void VisibleImageSizes(int zoom, const RECT* client, int* halfWidth, int* halfHeight, int* width, int* height)
{
    const int cw = client ? client->right - client->left : 0;
    const int ch = client ? client->bottom - client->top : 0;
    if (width)
        *width = ZoomUnscale(cw + 1, zoom);
    if (height)
        *height = ZoomUnscale(ch + 1, zoom);
    if (halfWidth)
        *halfWidth = ZoomUnscale((cw + 1) / 2, zoom);
    if (halfHeight)
        *halfHeight = ZoomUnscale((ch + 1) / 2, zoom);
}
