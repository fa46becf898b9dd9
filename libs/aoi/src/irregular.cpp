// The irregular AOI tool: point-by-point and free-hand outlines, backing up,
// finishing with a quick right click, moving a finished outline, and the
// magic wand pick.  The outline lives on the image (AOI_TAG_OUTLINE_POINTS,
// AOI_TAG_OUTLINE_COUNT); the tool only keeps the gesture state.
//
// A drag holds the mouse capture.  When another window takes it (a dialog
// popping up, the window manager), the drag ends and the outline goes back
// to what it was when the button went down, so that no half-drawn stroke or
// half-done move is left behind.
#include "irregular.h"
#include "aoi_internal.h"
#include "outline.h"

#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace aoi {

namespace {

// A right press up to this long finishes the outline; a longer one is the
// back-up gesture.
constexpr DWORD kQuickRightPress = 300;

// The main program's macro commands of the image's AOI set.
constexpr WPARAM kMultAppendCommand = 2075; // VtAoiMultAppend
constexpr WPARAM kMultShowCommand = 2076;   // VtAoiMultShow

struct IrregularState {
    LONG phase = 0;
    POINT current {};
    POINT anchor {};
    bool rubberDrawn = false;
    bool dragging = false;
    bool moving = false;
    POINT moveAnchor {};
    RECT box {};
    bool rightDown = false;
    DWORD rightDownTime = 0;
    LONG backUpBase = -1;
    LONG period = 1;
    LONG countdown = 0;
    LONG closed = 1;
    TraceSettings settings;
    AutoTraceProc autoTrace = nullptr;
    // The outline when the drag began, put back when the capture is lost.
    std::vector<POINT> before;
};

IrregularState& state()
{
    static IrregularState s;
    return s;
}

// The image's point array and count.
struct Outline {
    LONG image = -1;
    POINT* points = nullptr;
    LONG count = 0;
    explicit operator bool() const { return points != nullptr; }
};

Outline outlineOf(HWND window)
{
    Outline o;
    o.image = static_cast<LONG>(request(REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
    if (o.image < 0)
        return o;
    LONG size = 0;
    if (CorImgGetDataSize(o.image, AOI_TAG_OUTLINE_POINTS, &size) < 0 || size != sizeof(POINT*))
        return o;
    CorImgGetData(o.image, AOI_TAG_OUTLINE_POINTS, &o.points);
    LONG count = 0;
    if (CorImgGetDataSize(o.image, AOI_TAG_OUTLINE_COUNT, &size) == 0 && size == sizeof(LONG))
        CorImgGetData(o.image, AOI_TAG_OUTLINE_COUNT, &count);
    o.count = std::clamp<LONG>(count, 0, kOutlineCapacity);
    return o;
}

// The count stays process-local as the main program keeps it: a storable
// tag would be written into the image's files beside nothing it counts.
void writeCount(Outline& o, LONG count)
{
    o.count = count;
    CorImgSetLocalData(o.image, &count, sizeof count, AOI_TAG_OUTLINE_COUNT, -1);
}

void convert(HWND window, WPARAM code, POINT* image, POINT* view, int count)
{
    PointListRequest r {window, image, view, count};
    request(code, reinterpret_cast<LPARAM>(&r));
}

POINT toImage(HWND window, LPARAM lParam)
{
    POINT view {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    POINT image = view;
    convert(window, REQ_POINTS_TO_IMAGE, &image, &view, 1);
    return image;
}

POINT toWindow(HWND window, POINT image)
{
    POINT view = image;
    convert(window, REQ_POINTS_TO_WINDOW, &image, &view, 1);
    return view;
}

RECT outlineBounds(HWND window, const POINT* p, LONG n)
{
    RECT r {0, 0, 0, 0};
    if (n <= 0)
        return r;
    POINT lo = p[0];
    POINT hi = p[0];
    for (LONG i = 1; i < n; ++i) {
        lo = {std::min(lo.x, p[i].x), std::min(lo.y, p[i].y)};
        hi = {std::max(hi.x, p[i].x), std::max(hi.y, p[i].y)};
    }
    const POINT a = toWindow(window, lo);
    const POINT b = toWindow(window, {hi.x + 1, hi.y + 1});
    return {a.x - 1, a.y - 1, b.x + 3, b.y + 3};
}

void invalidateBounds(HWND window, const POINT* p, LONG n)
{
    if (n <= 0)
        return;
    const RECT r = outlineBounds(window, p, n);
    InvalidateRect(window, &r, TRUE);
}

void drawLine(HWND window, POINT from, POINT to, bool invert)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, invert ? R2_NOT : R2_COPYPEN);
    const POINT a = toWindow(window, from);
    const POINT b = toWindow(window, to);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SetROP2(dc, oldRop);
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(window, dc);
}

void toggleRubber(HWND window)
{
    IrregularState& s = state();
    drawLine(window, s.anchor, s.current, true);
    s.rubberDrawn = !s.rubberDrawn;
}

void hideRubber(HWND window)
{
    if (state().rubberDrawn)
        toggleRubber(window);
}

void drawOutline(HWND window)
{
    IrregularState& s = state();
    Outline o = outlineOf(window);
    if (!o || o.count <= 0)
        return;
    std::vector<POINT> view(static_cast<size_t>(o.count) + 1);
    convert(window, REQ_POINTS_TO_WINDOW, o.points, view.data(), static_cast<int>(o.count));
    LONG n = o.count;
    const bool finished = s.phase == 2 && !s.dragging;
    if (s.phase != 1 && s.closed)
        view[static_cast<size_t>(n++)] = view[0];
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, finished ? 2 : 1, finished ? RGB(0, 255, 0) : RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int oldRop = SetROP2(dc, s.phase == 1 || finished ? R2_COPYPEN : R2_NOT);
    Polyline(dc, view.data(), static_cast<int>(n));
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(window, dc);
    if (finished) {
        s.box = outlineBounds(window, o.points, o.count);
        s.rubberDrawn = false;
    } else if (s.phase == 1 && s.settings.traceTool == 0) {
        drawLine(window, s.anchor, s.current, true);
        s.rubberDrawn = true;
    }
}

// Appends a point unless it repeats the last one or the decimation skips
// it; a full outline is halved first.
bool addOutlinePoint(Outline& o, POINT p)
{
    IrregularState& s = state();
    if (!o)
        return false;
    if (o.count > 0 && p.x == s.anchor.x && p.y == s.anchor.y)
        return false;
    if (s.countdown > 0) {
        --s.countdown;
        return false;
    }
    if (o.count >= kOutlineCapacity) {
        o.count = halveOutline(o.points, o.count);
        s.period *= 2;
    }
    s.countdown = s.period - 1;
    o.points[o.count] = p;
    writeCount(o, o.count + 1);
    s.anchor = p;
    s.backUpBase = -1;
    return true;
}

LONG startOutlineStroke(HWND window, LPARAM lParam)
{
    IrregularState& s = state();
    if (s.phase == 0)
        s.phase = 1;
    if (s.phase == 2) {
        if (!s.moving)
            return 0;
        s.moveAnchor = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        s.dragging = true;
        InvalidateRect(window, &s.box, TRUE);
        UpdateWindow(window);
        return 1;
    }
    if (s.settings.automatic && s.autoTrace && s.autoTrace(window, lParam) >= 0)
        return 0;
    Outline o = outlineOf(window);
    if (!o)
        return 0;
    s.dragging = true;
    s.current = toImage(window, lParam);
    if (o.count == 0)
        s.anchor = s.current;
    drawLine(window, s.anchor, s.current, false);
    if (addOutlinePoint(o, s.current))
        s.rubberDrawn = true;
    return s.dragging ? 1 : 0;
}

void moveOutline(HWND window, POINT pointer)
{
    IrregularState& s = state();
    Outline o = outlineOf(window);
    if (!o)
        return;
    POINT view[2] = {pointer, s.moveAnchor};
    POINT image[2] = {pointer, s.moveAnchor};
    convert(window, REQ_POINTS_TO_IMAGE, image, view, 2);
    const LONG dx = image[0].x - image[1].x;
    const LONG dy = image[0].y - image[1].y;
    for (LONG i = 0; i < o.count; ++i) {
        o.points[i].x += dx;
        o.points[i].y += dy;
    }
    s.moveAnchor = pointer;
}

LONG distance(POINT a, POINT b)
{
    return static_cast<LONG>(std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y)));
}

LONG trackOutlinePointer(HWND window, WPARAM keys, LPARAM lParam)
{
    IrregularState& s = state();
    s.moving = false;
    const POINT pointer {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    if (s.phase == 2) {
        if (s.dragging) {
            s.moving = true;
            drawOutline(window);
            moveOutline(window, pointer);
            drawOutline(window);
            return 1;
        }
        if (pointer.x >= s.box.left && pointer.x <= s.box.right && pointer.y >= s.box.top
            && pointer.y <= s.box.bottom) {
            s.moving = true;
            return 1;
        }
        return 0;
    }
    if (s.phase != 1 || s.settings.traceTool != 0)
        return 0;
    Outline o = outlineOf(window);
    if (s.dragging) {
        hideRubber(window);
        s.current = toImage(window, lParam);
        drawLine(window, s.anchor, s.current, false);
        addOutlinePoint(o, s.current);
        return 1;
    }
    const POINT previous = s.current;
    s.current = toImage(window, lParam);
    if ((keys & (MK_RBUTTON | MK_SHIFT)) && s.rubberDrawn && o) {
        const LONG delta = distance(s.anchor, s.current) - distance(s.anchor, previous);
        if (s.backUpBase < 0)
            s.backUpBase = o.count;
        LONG n = o.count;
        if (delta > 0 && o.count > 0)
            n = std::max<LONG>(1, o.count - delta);
        else if (delta < 0 && o.count < s.backUpBase)
            n = std::min<LONG>(s.backUpBase, o.count - delta);
        if (n != o.count) {
            const POINT current = s.current;
            s.current = previous;
            hideRubber(window);
            s.current = current;
            s.anchor = o.points[n - 1];
            const LONG old = o.count;
            writeCount(o, n);
            if (n > old)
                drawOutline(window);
            else
                invalidateBounds(window, o.points + n - 1, old - n + 1);
        }
    }
    if (s.rubberDrawn) {
        const POINT current = s.current;
        s.current = previous;
        toggleRubber(window);
        s.current = current;
    }
    toggleRubber(window);
    return 1;
}

void backUpLastPoint(HWND window)
{
    IrregularState& s = state();
    Outline o = outlineOf(window);
    if (s.phase != 1 || s.settings.traceTool != 0 || !o || o.count < 2)
        return;
    hideRubber(window);
    const POINT removed = o.points[o.count - 1];
    s.anchor = o.points[o.count - 2];
    POINT span[2] = {{std::min(removed.x, s.anchor.x), std::min(removed.y, s.anchor.y)},
        {std::max(removed.x, s.anchor.x) + 1, std::max(removed.y, s.anchor.y) + 1}};
    POINT view[2] = {};
    convert(window, REQ_POINTS_TO_WINDOW, span, view, 2);
    const RECT r {view[0].x, view[0].y, view[1].x + 1, view[1].y + 1};
    InvalidateRect(window, &r, TRUE);
    writeCount(o, o.count - 1);
}

// Ends a drag.  The flag goes first: releasing the capture sends
// WM_CAPTURECHANGED, which must not undo a drag that ended normally.
LONG endOutlineDrag(HWND window)
{
    IrregularState& s = state();
    const bool was = s.dragging;
    s.dragging = false;
    s.before.clear();
    ClipCursor(nullptr);
    if (GetCapture() == window)
        ReleaseCapture();
    if (!was)
        return 0;
    if (s.phase == 2) {
        drawOutline(window);
        return 1;
    }
    return 0;
}

// The capture went elsewhere during a drag: the outline as it was.
void abandonDrag(HWND window)
{
    IrregularState& s = state();
    if (!s.dragging)
        return;
    s.dragging = false;
    ClipCursor(nullptr);
    Outline o = outlineOf(window);
    if (o) {
        invalidateBounds(window, o.points, o.count);
        std::copy(s.before.begin(), s.before.end(), o.points);
        writeCount(o, static_cast<LONG>(s.before.size()));
        if (o.count > 0)
            s.anchor = o.points[o.count - 1];
        invalidateBounds(window, o.points, o.count);
    }
    s.before.clear();
    s.rubberDrawn = false;
    if (o.count == 0 && s.phase == 1)
        s.phase = 0;
}

LONG finishOutline(HWND window)
{
    IrregularState& s = state();
    if (s.phase != 1)
        return 0;
    s.phase = 2;
    Outline o = outlineOf(window);
    if (!o)
        return 1;
    invalidateBounds(window, o.points, o.count);
    LONG n = o.count;
    if (s.settings.traceTool == 0 && s.settings.smoothing > 0)
        n = AoiSmoothOutline(o.points, n, kOutlineCapacity, 3 * s.settings.smoothing, s.closed);
    n = AoiSimplifyOutline(o.points, n);
    writeCount(o, n);
    hideRubber(window);
    return 1;
}

// One of the main program's macro commands with a single number, and the
// statement that repeats it; false when the program refused it.
bool runMacroCommand(WPARAM command, const char* name, LONG value)
{
    HWND main = mainWindow();
    if (!main)
        return false;
    struct {
        SHORT argCount;
        WORD reserved;
        LONG_PTR values[1];
    } args {1, 0, {value}};
    if (SendMessage(main, MSG_MACRO_COMMAND, command, reinterpret_cast<LPARAM>(&args)) < 0)
        return false;
    const std::string statement = std::string(name) + "(" + std::to_string(value) + ")";
    SendMessage(main, MSG_MACRO_RECORD, MACRO_KIND_RESULT, reinterpret_cast<LPARAM>(statement.c_str()));
    return true;
}

// The image's present outline joins its AOI set, shown, as the set's own
// commands do it (VtAoiMultShow, VtAoiMultAppend).
void appendOutlineToSet()
{
    if (runMacroCommand(kMultShowCommand, "VtAoiMultShow", 1))
        runMacroCommand(kMultAppendCommand, "VtAoiMultAppend", 1);
}

// The wand's outline replaces the image's outline; 1 when it did.  With
// Ctrl held the outline replaced first joins the image's AOI set; a click
// that picks nothing leaves the set as it was too, so that trying again
// does not add the same outline twice.
LONG pickWandObject(HWND window, WPARAM keys, LPARAM lParam)
{
    IrregularState& s = state();
    if (s.phase == 2)
        return 0;
    Outline o = outlineOf(window);
    if (!o)
        return 0;
    const POINT p = toImage(window, lParam);
    std::vector<POINT> picked(static_cast<size_t>(kOutlineCapacity));
    LONG n = AoiWandOutline(o.image, p.x, p.y, s.settings.wandRange, picked.data(), kOutlineCapacity);
    if (n <= 0)
        return 0;
    if (s.settings.smoothing > 0)
        n = AoiSmoothOutline(picked.data(), n, kOutlineCapacity, 3 * s.settings.smoothing, 1);
    const bool erased = o.count > 0;
    if (erased && ((keys & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0)) {
        appendOutlineToSet();
        // The main program may have rebuilt the window's AOI meanwhile.
        o = outlineOf(window);
        if (!o)
            return 0;
    }
    invalidateBounds(window, o.points, o.count);
    std::copy(picked.begin(), picked.begin() + n, o.points);
    s.phase = 1;
    writeCount(o, n);
    if (!erased)
        drawOutline(window);
    return 1;
}

void sendAoiChanged()
{
    LONG zeros[4] = {0, 0, 0, 0};
    request(REQ_SET_AOI, reinterpret_cast<LPARAM>(zeros));
}

// The quick right click that finishes the outline belongs to the settings
// dialog: once the user closed it, right clicks do nothing.  Without a
// screen there is no dialog, and the click finishes as it would with one.
LONG rightButtonUp(HWND window)
{
    IrregularState& s = state();
    const bool was = s.rightDown;
    s.rightDown = false;
    if (!was || s.phase != 1 || (!irregularDialog() && irregularHasScreen()))
        return 0;
    const DWORD held = static_cast<DWORD>(GetMessageTime()) - s.rightDownTime;
    if (s.settings.traceTool == 0 && held > kQuickRightPress)
        return 1;
    if (!finishOutline(window))
        return 0;
    closeIrregularDialog();
    sendAoiChanged();
#pragma pack(push, 1)
    struct {
        int16_t code;
        int16_t pad;
        int32_t request;
        int32_t zero;
    } relay {517, 0, REQ_SET_AOI, 0};
#pragma pack(pop)
    request(REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&relay));
    return 1;
}

LONG leftButtonDown(HWND window, WPARAM keys, LPARAM lParam)
{
    IrregularState& s = state();
    // Begun with one tool, the outline is finished with it.
    enableToolSwitch(false);
    if (s.settings.traceTool == 1 && s.phase < 2)
        return pickWandObject(window, keys, lParam);
    Outline o = outlineOf(window);
    s.before.assign(o.points, o.points + (o ? o.count : 0));
    if (!startOutlineStroke(window, lParam)) {
        s.before.clear();
        return 0;
    }
    SetCapture(window);
    confineCursor(window);
    if (outlineOf(window).count > 0)
        request(REQ_SET_AOI, 0);
    return 1;
}

} // namespace

void setIrregularAutoTrace(AutoTraceProc trace)
{
    state().autoTrace = trace;
}

void setIrregularClosed(LONG closed)
{
    state().closed = closed;
}

LONG irregularClosedMode()
{
    return state().closed;
}

void makeWandReady()
{
    if (state().settings.traceTool == 1)
        state().phase = 1;
}

TraceSettings& traceSettings()
{
    return state().settings;
}

void resetIrregularState(HWND window, bool loadSettings)
{
    if (loadSettings)
        loadTraceSettings();
    IrregularState& s = state();
    s.dragging = false;
    s.moving = false;
    s.period = 1;
    s.countdown = 0;
    s.backUpBase = -1;
    s.rubberDrawn = false;
    s.before.clear();
    const Outline o = outlineOf(window);
    s.phase = o.count > 0 ? 2 : (s.settings.traceTool == 1 ? 1 : 0);
    if (o.count > 0) {
        s.anchor = o.points[o.count - 1];
        s.box = outlineBounds(window, o.points, o.count);
    }
}

LONG irregularPhase()
{
    return state().phase;
}

} // namespace aoi

VT_EXPORT void AoiIrregularSettings(LONG smoothing, LONG wandRange, LONG traceTool)
{
    auto& settings = aoi::state().settings;
    settings.smoothing = std::clamp<LONG>(smoothing, 0, 9);
    settings.wandRange = std::max<LONG>(wandRange, 0);
    settings.traceTool = traceTool ? 1 : 0;
}

VT_EXPORT int WINAPI AoiIrregProc(HWND window, int /*slot*/, int hostPhase, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace aoi;
    try {
        IrregularState& s = state();
        switch (message) {
        case WM_PAINT:
        case WM_SIZE:
            if (hostPhase == 1)
                drawOutline(window);
            else
                hideRubber(window);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_BACK)
                backUpLastPoint(window);
            return 0;
        case WM_MOUSEMOVE:
            if (hostPhase == 1 && trackOutlinePointer(window, wParam, lParam)) {
                request(REQ_SET_AOI_QUIET, 0);
                return 1;
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return hostPhase == 1 || message == WM_LBUTTONDBLCLK ? leftButtonDown(window, wParam, lParam) : 0;
        case WM_LBUTTONUP:
            if (hostPhase == 1 && endOutlineDrag(window)) {
                sendAoiChanged();
                return 1;
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window)
                abandonDrag(window);
            return 0;
        case WM_RBUTTONDOWN:
            s.rightDown = true;
            s.rightDownTime = static_cast<DWORD>(GetMessageTime());
            return 0;
        case WM_RBUTTONUP:
            return hostPhase == 1 ? rightButtonUp(window) : 0;
        case WM_MDIACTIVATE:
            if (hostPhase == 1 && reinterpret_cast<HWND>(lParam) == window)
                updateWandRangeEdit(window);
            return 0;
        default:
            return 0;
        }
    } catch (...) {
        return 0;
    }
}
