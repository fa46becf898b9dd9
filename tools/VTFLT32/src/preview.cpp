// The live preview of the sheet's pages: the sample, its drag and its drawing.
//
// The preview box (control 1099 of a page) shows a sample of the active
// image, one image pixel a screen pixel, filtered with the current filter.
// The sample starts at the image's top-left corner with the box's size;
// an image smaller than the box shrinks the box to the image, centred in
// the box's first rectangle.  Dragging inside the box moves the sample four
// times the mouse's movement the other way (the image follows the hand),
// showing the unfiltered sample until the button is released.
#include "flt.h"
#include "kspfx/host.h"

#include "opxop.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdint>

namespace flt {

namespace {

constexpr int kDragFactor = 4;
constexpr UINT kEdgeStyle = 9; // raised outer, sunken inner
constexpr int kEdgeWidth = 2;

// The box control's rectangle in page coordinates (exclusive right and
// bottom); the stored first rectangle when the page has no box.
RECT boxRect(HWND page, const FilterToolState& s)
{
    RECT r = s.previewBox;
    if (HWND box = page ? GetDlgItem(page, kPreviewBox) : nullptr) {
        GetWindowRect(box, &r);
        ScreenToClientRect(page, &r);
    }
    return r;
}

LONG width(const RECT& r)
{
    return r.right - r.left;
}

LONG height(const RECT& r)
{
    return r.bottom - r.top;
}

// The image's size from its inclusive rectangle (the 16-bit size attribute
// cannot hold sides above 65535).
bool imageSize(CORIMG image, SIZE& size)
{
    RECT r {};
    if (image < 0 || CorImgControl(image, COR_CTL_RECT, 0, 0, &r) != 0)
        return false;
    size.cx = r.right - r.left + 1;
    size.cy = r.bottom - r.top + 1;
    return size.cx > 0 && size.cy > 0;
}

// The box's first rectangle and its present one, with their frames: what
// the preview may have drawn on.
RECT paintedRect(HWND page, const FilterToolState& s)
{
    RECT r = boxRect(page, s);
    if (s.previewBoxStored)
        UnionRect(&r, &r, &s.previewBox);
    InflateRect(&r, kEdgeWidth, kEdgeWidth);
    return r;
}

void invalidateBox(HWND page, const FilterToolState& s)
{
    if (!page)
        return;
    const RECT r = paintedRect(page, s);
    InvalidateRect(page, &r, FALSE);
}

// The active image as the source: its size, the sample at its top-left
// corner, the box shrunk to the sample and centred when the image is
// smaller than the box.
bool takeSource(HWND page, FilterToolState& s, CORIMG image)
{
    SIZE size {};
    if (!imageSize(image, size)) {
        s.previewSource = -1;
        return false;
    }
    s.previewSource = image;
    s.sourceSize = size;
    const LONG boxWidth = std::max<LONG>(width(s.previewBox), 1);
    const LONG boxHeight = std::max<LONG>(height(s.previewBox), 1);
    const LONG sampleWidth = std::min<LONG>(boxWidth, size.cx);
    const LONG sampleHeight = std::min<LONG>(boxHeight, size.cy);
    s.sample = RECT {0, 0, sampleWidth - 1, sampleHeight - 1};
    s.previewSize = SIZE {sampleWidth, sampleHeight};
    if (HWND box = page ? GetDlgItem(page, kPreviewBox) : nullptr) {
        const LONG left = s.previewBox.left + (boxWidth - sampleWidth) / 2;
        const LONG top = s.previewBox.top + (boxHeight - sampleHeight) / 2;
        MoveWindow(box, left, top, sampleWidth, sampleHeight, TRUE);
    }
    return true;
}

// A preview image of the sample's size and the source's type (palette and
// display range copied); the existing one when it still fits.
bool ensurePreviewImage(FilterToolState& s)
{
    const int type = ImageType(s.previewSource);
    if (type < 0)
        return false;
    if (s.previewImage >= 0) {
        SIZE size {};
        if (ImageType(s.previewImage) != type || !imageSize(s.previewImage, size) || size.cx != s.previewSize.cx
            || size.cy != s.previewSize.cy) {
            CorImgFree(s.previewImage);
            s.previewImage = -1;
        }
    }
    if (s.previewImage < 0) {
        const CORIMG image
            = CorImgCreate(static_cast<int>(s.previewSize.cx), static_cast<int>(s.previewSize.cy), type, 0);
        if (image < 0)
            return false;
        if (type == IMC_PALETTE) {
            BYTE palette[768] = {};
            if (CorImgControl(s.previewSource, COR_CTL_PALETTE, 0, 0, palette) == 0)
                CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
        }
        s.previewImage = image;
    }
    COR_DISPLAY_RANGE range {};
    if (CorImgControl(s.previewSource, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0)
        CorImgControl(s.previewImage, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    return true;
}

// Copies the sample of the source into the preview image; the open
// preview area in *out when asked for, else closed.
bool copySample(FilterToolState& s, CORAREA* out)
{
    if (!ensurePreviewImage(s))
        return false;
    CORAREA source = CorImgOpenArea(s.previewSource, COR_ACCESS_READ, &s.sample);
    if (!source)
        return false;
    CORAREA target = CorImgOpenArea(s.previewImage, COR_ACCESS_READWRITE, nullptr);
    if (!target) {
        CorImgCloseArea(source);
        return false;
    }
    const int rc = OpxOpImage(target, source, OPX_OP_COPY, nullptr);
    CorImgCloseArea(source);
    if (rc != 0 || !out) {
        CorImgCloseArea(target);
        return rc == 0;
    }
    *out = target;
    return true;
}

// The sample moved by the drag so far, kept inside the image.
void moveSample(FilterToolState& s, POINT at)
{
    const int64_t dx = int64_t {at.x} - s.dragStart.x;
    const int64_t dy = int64_t {at.y} - s.dragStart.y;
    const int64_t w = s.sample.right - s.sample.left + 1;
    const int64_t h = s.sample.bottom - s.sample.top + 1;
    const int64_t left
        = std::clamp<int64_t>(s.dragSample.left - kDragFactor * dx, 0, std::max<int64_t>(s.sourceSize.cx - w, 0));
    const int64_t top
        = std::clamp<int64_t>(s.dragSample.top - kDragFactor * dy, 0, std::max<int64_t>(s.sourceSize.cy - h, 0));
    s.sample = RECT {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + w - 1),
        static_cast<LONG>(top + h - 1)};
}

POINT pointOf(LPARAM lParam)
{
    return POINT {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

bool inBox(HWND page, const FilterToolState& s, POINT p)
{
    const RECT r = boxRect(page, s);
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void showUnfiltered(HWND page, FilterToolState& s)
{
    copySample(s, nullptr);
    invalidateBox(page, s);
}

} // namespace

void ResetPreview(HWND page, FilterToolState& s, bool reset)
{
    FreePreview(s);
    if (!s.previewBoxStored) {
        if (HWND box = page ? GetDlgItem(page, kPreviewBox) : nullptr) {
            RECT r {};
            GetWindowRect(box, &r);
            ScreenToClientRect(page, &r);
            s.previewBox = r;
            s.previewBoxStored = 1;
        }
    }
    // The box only marks the place: the page draws the preview there and
    // takes the mouse over it, so the control itself stays out of sight.
    if (HWND box = page ? GetDlgItem(page, kPreviewBox) : nullptr) {
        if (GetWindowLong(box, GWL_STYLE) & WS_VISIBLE)
            ShowWindow(box, SW_HIDE);
    }
    const CORIMG active = ActiveImage(s.app);
    if (active < 0) {
        s.previewSource = -1;
        invalidateBox(page, s);
        return;
    }
    if (reset || active != s.previewSource) {
        if (!takeSource(page, s, active)) {
            invalidateBox(page, s);
            return;
        }
    }
    RenderPreview(page, s.current, s);
}

void RenderPreview(HWND page, const FilterParams& params, FilterToolState& s)
{
    if (s.previewSource < 0 || ImageType(s.previewSource) < 0)
        return;
    pfx::Request(s.app, REQ_GET_AOI, 0);
    CORAREA area = nullptr;
    if (!copySample(s, &area)) {
        invalidateBox(page, s);
        return;
    }
    FilterParams copy = params;
    CORIMG made = -1;
    RunOptions options;
    options.page = page;
    options.callback = nullptr;
    options.preview = true;
    const int rc = RunFilterOperation(area, copy, s, nullptr, &made, options);
    CorImgCloseArea(area);
    if (rc == 0 && made >= 0) {
        // Filters that make a new image show it in place of the sample.
        CorImgFree(s.previewImage);
        s.previewImage = made;
    } else if (made >= 0) {
        CorImgFree(made);
    }
    invalidateBox(page, s);
    if (page)
        UpdateWindow(page);
}

void ClearPreview(HWND page, FilterToolState& s)
{
    FreePreview(s);
    if (!page)
        return;
    const RECT r = boxRect(page, s);
    if (HDC dc = GetDC(page)) {
        HBRUSH brush = CreateSolidBrush(GetBkgndColor(page));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(page, dc);
    }
    invalidateBox(page, s);
}

void FreePreview(FilterToolState& s)
{
    if (s.previewImage >= 0)
        CorImgFree(s.previewImage);
    s.previewImage = -1;
}

bool PreviewMouse(HWND page, UINT message, WPARAM, LPARAM lParam, FilterToolState& s)
{
    switch (message) {
    case WM_SETCURSOR:
        if (s.dragging || s.moveCursor) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
            return true;
        }
        return false;
    case WM_MOUSEMOVE: {
        const POINT p = pointOf(lParam);
        if (s.dragging) {
            const RECT before = s.sample;
            moveSample(s, p);
            SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
            if (before.left != s.sample.left || before.top != s.sample.top)
                showUnfiltered(page, s);
            return true;
        }
        if (inBox(page, s, p)) {
            s.moveCursor = 1;
            SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
            return true;
        }
        if (s.moveCursor) {
            s.moveCursor = 0;
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
        return false;
    }
    case WM_LBUTTONDOWN: {
        const POINT p = pointOf(lParam);
        if (!inBox(page, s, p))
            return false;
        const CORIMG active = ActiveImage(s.app);
        if (active < 0)
            return true;
        if (active != s.previewSource && !takeSource(page, s, active))
            return true;
        s.dragging = 1;
        s.dragStart = p;
        s.dragSample = s.sample;
        if (page)
            SetCapture(page);
        showUnfiltered(page, s);
        return true;
    }
    case WM_LBUTTONUP:
        if (!s.dragging)
            return false;
        moveSample(s, pointOf(lParam));
        s.dragging = 0;
        ReleaseCapture();
        RenderPreview(page, s.current, s);
        return true;
    case WM_CAPTURECHANGED:
        if (s.dragging && reinterpret_cast<HWND>(lParam) != page) {
            s.dragging = 0;
            RenderPreview(page, s.current, s);
        }
        return false;
    default:
        return false;
    }
}

void PaintPreview(HWND page, HDC dc, FilterToolState& s)
{
    if (!dc)
        return;
    RECT box = boxRect(page, s);
    RECT edge = box;
    InflateRect(&edge, kEdgeWidth, kEdgeWidth);
    // A box shrunk for a small image leaves the rest of its first
    // rectangle to the page's background (an earlier sample may be there).
    const RECT painted = paintedRect(page, s);
    if (!EqualRect(&painted, &edge)) {
        HBRUSH brush = CreateSolidBrush(GetBkgndColor(page));
        FillRect(dc, &painted, brush);
        DeleteObject(brush);
    }
    KsDrawEdge(dc, &edge, kEdgeStyle, BF_RECT);
    if (s.previewImage < 0)
        return;
    CORAREA area = CorImgOpenArea(s.previewImage, COR_ACCESS_READ, nullptr);
    if (!area)
        return;
    SIZE size {};
    imageSize(s.previewImage, size);
    // One image pixel a screen pixel, from the box's top-left corner.
    const LONG right = box.left + std::min<LONG>(size.cx, width(box));
    const LONG bottom = box.top + std::min<LONG>(size.cy, height(box));
    DisplayInst(dc, box.left, box.top, right, bottom, area);
    CorImgCloseArea(area);
}

} // namespace flt
