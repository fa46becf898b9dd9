// The ellipse AOI tool: the user drags an ellipse on the image window it is
// bound to, then moves it (drag inside) or resizes it (drag a side or a
// corner band); Shift keeps it circular.  While the button is down the
// image's AOI follows quietly (REQ_SET_AOI_QUIET); on release it is set
// with REQ_SET_AOI, which records the statement and tells the other tools.
//
// The drag follows each mouse message as the window receives it: the
// window keeps painting, and losing the mouse capture ends the drag with
// the shape as it was before.
#include "aoi_internal.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <algorithm>

namespace {

// Lies outside the range 0 to TOOL_EVENT_SLOTS - 1 that start() accepts, so it cannot be mistaken
// for a real slot.
constexpr LONG kNoSlot = -1;
constexpr UINT kNotifyBound = AOI_MSG_ELLIPSE_BOUND;
constexpr UINT kFirstZoomCommand = 811;
constexpr UINT kLastZoomCommand = 818;

// kNone means the point is outside every band and keeps a drag from starting. kMove is also the
// resting value while there is no shape: it lets the first press through, and beginDrag then turns
// it into kBottomRight.
enum DragKind {
    kNone = 0,
    kMove = 1,
    kTopLeft = 2,
    kTopRight = 3,
    kBottomLeft = 4,
    kBottomRight = 5,
    kLeft = 6,
    kRight = 7,
    kTop = 8,
    kBottom = 9,
};

// The single state shared by all functions here, so there is one ellipse on one window at a time.
// The image coordinates in shape are the lasting ones; shapeWin is derived from them and goes
// stale when the view changes, which is why onPaint computes it anew.
struct EllipseToolState {
    RECT shape {};    // image coordinates
    RECT shapeWin {}; // the same in window coordinates
    RECT drag {};     // window coordinates, as the drag began
    RECT current {};  // window coordinates, as the pointer has it now
    RECT before {};   // image coordinates, restored when the capture is lost
    int kind = kMove;
    LONG phase = 1; // 1 no shape yet, 2 a shape exists
    // The finished ellipse is to be painted; false during a drag, when the rubber ellipse stands
    // in for it.
    bool drawn = false;
    // The rubber ellipse is on the window now, drawn at current, and has to be inverted once more
    // to vanish.
    bool rubber = false;
    bool dragging = false;
    bool moved = false; // the first mouse move of the drag has been seen
    bool shift = false;
    // Pointer position at the first move; the motion of a move or resize is measured from here.
    POINT reference {};
    HWND window = nullptr;
    LONG slot = kNoSlot;
    HWND notify = nullptr;
};

EllipseToolState& state()
{
    static EllipseToolState s;
    return s;
}

// The casts to short keep the sign. While the mouse is captured a point can lie left of or above
// the window: a low word of 65531 must read as -5.
POINT pointOf(LPARAM lParam)
{
    return POINT {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A drag across the opposite side swaps the edges: (50, 40, 10, 20) becomes (10, 20, 50, 40).
RECT normalised(const RECT& r)
{
    return RECT {
        std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Converts the two corners with REQ_POINTS_TO_WINDOW or REQ_POINTS_TO_IMAGE.
RECT convert(HWND window, const RECT& from, WPARAM code)
{
    POINT source[2] = {{from.left, from.top}, {from.right, from.bottom}};
    // Starts as a copy of the source, so a request nobody answers returns the corners unchanged.
    POINT target[2] = {source[0], source[1]};
    PointListRequest request {window, nullptr, nullptr, 2};
    if (code == REQ_POINTS_TO_WINDOW) {
        request.imagePoints = source;
        request.windowPoints = target;
    } else {
        request.windowPoints = source;
        request.imagePoints = target;
    }
    aoi::request(code, reinterpret_cast<LPARAM>(&request));
    return RECT {target[0].x, target[0].y, target[1].x, target[1].y};
}

// A null window must stop here, because InvalidateRect would take it to mean every window. The
// extra pixel takes in the right and bottom edges, which the outline covers but a RECT leaves out.
void invalidateShape(HWND window, const RECT& r)
{
    if (!window)
        return;
    RECT area {r.left, r.top, r.right + 1, r.bottom + 1};
    InvalidateRect(window, &area, TRUE);
}

HWND activeWindow()
{
    const LRESULT w = aoi::request(REQ_ACTIVE_WINDOW, 0);
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

// Two nested outlines, black outside and white one pixel further in, show on dark and light images
// alike. GDI leaves out the right and bottom edges of the box: with left 10 and right 20 the black
// ellipse is given 10 to 21 and covers columns 10 to 20, the white one 11 to 19.
void drawShape(HWND window)
{
    EllipseToolState& s = state();
    if (!s.drawn || !window)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const int oldRop = SetROP2(dc, R2_COPYPEN);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const RECT& r = s.shapeWin;
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    Ellipse(dc, r.left + 1, r.top + 1, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldRop);
    ReleaseDC(window, dc);
}

// Drawn twice, the rubber ellipse leaves the window as it was.
void xorEllipse(HWND window, const RECT& r)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // R2_NOT inverts the pixels whatever the pen's colour, so only a second call with the very
    // same rectangle takes the ellipse off again.
    const int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldRop);
    ReleaseDC(window, dc);
}

// Works on s.current, so it has to run before current changes. The flag makes a second call
// harmless; without it that call would draw the ellipse instead of removing it.
void eraseRubber(HWND window)
{
    EllipseToolState& s = state();
    if (s.rubber)
        xorEllipse(window, s.current);
    s.rubber = false;
}

void adoptRect(HWND window, const RECT& r, bool show)
{
    EllipseToolState& s = state();
    s.shape = r;
    s.shapeWin = convert(window, r, REQ_POINTS_TO_WINDOW);
    if (!show)
        return;
    s.drawn = true;
    s.phase = 2;
    // If a repaint is already due, drawing now would be wasted: the WM_PAINT to come draws the
    // ellipse through onPaint.
    RECT pending {};
    if (window && !GetUpdateRect(window, &pending, FALSE))
        drawShape(window);
}

// Leaves shape and shapeWin alone; the hide command still needs shapeWin to repaint the place
// where the ellipse was.
void resetShape()
{
    EllipseToolState& s = state();
    s.drawn = false;
    s.phase = 1;
    s.kind = kMove;
}

// Right and bottom are excluded, so bands that share an edge do not both claim it, and an empty
// rectangle contains no point.
bool inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT offset(RECT r, LONG dx, LONG dy)
{
    return RECT {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The band under the point and its cursor; kNone outside every band.
int hitKind(POINT p, LPCSTR* cursor)
{
    const RECT& w = state().shapeWin;
    // The bands reach a quarter of the size to either side of each edge. For a shape from (100,
    // 100) to (180, 140), e is 20 and f is 10: the top band spans x 120 to 160 and y 90 to 110,
    // the top left corner x 80 to 120 and y 90 to 110. Below 4 pixels in both directions e and f
    // are 0, the resize bands are empty and the shape can just be moved.
    const LONG e = (w.right - w.left) / 4, f = (w.bottom - w.top) / 4;
    const LONG width = w.right - w.left, height = w.bottom - w.top;
    const RECT topBand {w.left + e, w.top - f, w.right - e, w.top + f};
    const RECT leftBand {w.left - e, w.top + f, w.left + e, w.bottom - f};
    const RECT topLeft {w.left - e, w.top - f, w.left + e, w.top + f};
    struct Band {
        RECT area;
        int kind;
        LPCSTR cursor;
    };
    // The bands of the right and bottom sides are those of the left and top, shifted by the full
    // width or height.
    const Band bands[] = {
        {{w.left + e, w.top + f, w.right - e, w.bottom - f}, kMove, IDC_SIZEALL},
        {topBand, kTop, IDC_SIZENS},
        {offset(topBand, 0, height), kBottom, IDC_SIZENS},
        {leftBand, kLeft, IDC_SIZEWE},
        {offset(leftBand, width, 0), kRight, IDC_SIZEWE},
        {topLeft, kTopLeft, IDC_SIZENWSE},
        {offset(topLeft, width, 0), kTopRight, IDC_SIZENESW},
        {offset(topLeft, 0, height), kBottomLeft, IDC_SIZENESW},
        {offset(topLeft, width, height), kBottomRight, IDC_SIZENWSE},
    };
    for (const Band& b : bands)
        if (inside(b.area, p)) {
            *cursor = b.cursor;
            return b.kind;
        }
    // The cursor is left unset here, so callers must look at the kind before they use it.
    return kNone;
}

// Returns 1 if it has set the cursor. It also updates s.kind, but beginDrag leaves drawn false, so
// a cursor message in the middle of a drag stops at the cross and cannot change the kind being
// dragged.
int hitTest(HWND window)
{
    EllipseToolState& s = state();
    if (!s.drawn) {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return 1;
    }
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    LPCSTR cursor = nullptr;
    s.kind = hitKind(p, &cursor);
    if (s.kind == kNone)
        return 0;
    SetCursor(LoadCursor(nullptr, cursor));
    return 1;
}

// Half the shorter side is used around the centre: (0, 0, 100, 60) gives half 30 and centre (50,
// 30), so (20, 0, 80, 60).
RECT centredSquare(const RECT& r)
{
    const LONG half = std::min((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return RECT {cx - half, cy - half, cx + half, cy + half};
}

// The band is taken from where the button went down: the last cursor
// message may be older than the press.
bool beginDrag(HWND window, WPARAM wParam, LPARAM lParam)
{
    EllipseToolState& s = state();
    s.rubber = false;
    s.moved = false;
    const POINT p = pointOf(lParam);
    if (s.drawn) {
        LPCSTR cursor = nullptr;
        s.kind = hitKind(p, &cursor);
    }
    if (s.kind == kNone)
        return false;
    // Saved before anything changes, so that cancelDrag can go back to it.
    s.before = s.shape;
    // A new ellipse begins as an empty rectangle at the press and is stretched by its bottom right
    // corner.
    if (s.phase == 1) {
        s.drag = RECT {p.x, p.y, p.x, p.y};
        s.kind = kBottomRight;
    } else {
        s.drag = s.shapeWin;
        // The finished ellipse must be off the window before the rubber one is inverted onto it.
        // UpdateWindow repaints at once; drawn is already false by then, so that repaint does not
        // bring the ellipse back.
        s.drawn = false;
        invalidateShape(window, s.shapeWin);
        UpdateWindow(window);
        if (wParam & MK_SHIFT)
            s.drag = centredSquare(s.drag);
    }
    s.current = s.drag;
    xorEllipse(window, s.current);
    s.rubber = true;
    return true;
}

// The pressed corner stays fixed and the result may have swapped edges. With Shift the vertical
// distance sets the width: from (10, 10) to (70, 40) the right edge becomes 10 + 30 = 40.
RECT creatingRect(POINT p)
{
    const EllipseToolState& s = state();
    RECT r = s.drag;
    r.right = p.x;
    r.bottom = p.y;
    if (s.shift)
        r.right = r.left + (p.y - r.top);
    return r;
}

// Works from the rectangle at the start of the drag and the whole motion since the reference, not
// from the previous step, so rounding does not add up over many moves.
RECT reshapedRect(POINT p)
{
    const EllipseToolState& s = state();
    RECT r = s.drag;
    LONG dx = p.x - s.reference.x, dy = p.y - s.reference.y;
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const bool shift = s.shift;
    LONG half = 0;
    switch (s.kind) {
    case kMove:
        return offset(r, dx, dy);
    case kTopLeft:
    case kBottomRight:
        // Equal steps on both axes keep the square that beginDrag made when Shift was down: dx 12
        // and dy 5 both become 12.
        if (shift)
            dx = dy = std::max(dx, dy);
        (s.kind == kTopLeft ? r.left : r.right) += dx;
        (s.kind == kTopLeft ? r.top : r.bottom) += dy;
        return r;
    case kTopRight:
    case kBottomLeft:
        // On this diagonal one edge must go up as the other goes right, hence the opposite signs:
        // dx 4 and dy -10 become 10 and -10, and both sides grow by 10.
        if (shift) {
            dx = std::max(dx, -dy);
            dy = -dx;
        }
        (s.kind == kTopRight ? r.right : r.left) += dx;
        (s.kind == kTopRight ? r.top : r.bottom) += dy;
        return r;
    case kLeft:
        // Half of the new width, taken before the edge is moved; with Shift it becomes half the
        // height as well.
        half = (r.right - r.left - dx) / 2;
        r.left += dx;
        break;
    case kRight:
        half = (r.right + dx - r.left) / 2;
        r.right += dx;
        break;
    case kTop:
        half = (r.bottom - r.top - dy) / 2;
        r.top += dy;
        break;
    case kBottom:
        half = (r.bottom + dy - r.top) / 2;
        r.bottom += dy;
        break;
    default:
        return r;
    }
    // A side dragged with Shift sets the other dimension around its old centre. For (0, 0, 100,
    // 60) with the right side moved by 20, half is 60 and cy 30, which gives top -30 and bottom
    // 90: 120 by 120.
    if (shift) {
        if (s.kind == kLeft || s.kind == kRight) {
            r.top = cy - half;
            r.bottom = cy + half;
        } else {
            r.left = cx - half;
            r.right = cx + half;
        }
    }
    return r;
}

// Shift is read at the first move and holds for the whole drag; that move
// is the reference, so the small motion between the press and the first
// move does not move the shape.
void trackDrag(HWND window, WPARAM wParam, LPARAM lParam)
{
    EllipseToolState& s = state();
    const POINT p = pointOf(lParam);
    if (!s.moved) {
        s.moved = true;
        s.shift = (wParam & MK_SHIFT) != 0;
        s.reference = p;
        // A new ellipse takes its size from the pointer itself, not from the reference, so its
        // first move can already be drawn.
        if (s.phase != 1)
            return;
    }
    // The order matters: the old ellipse is taken off while current still describes it, then
    // current changes and is drawn.
    eraseRubber(window);
    s.current = s.phase == 1 ? creatingRect(p) : reshapedRect(p);
    xorEllipse(window, s.current);
    s.rubber = true;
    // Only the image rectangle is normalised; current keeps its swapped edges, as it must match
    // what was inverted on the window.
    s.shape = convert(window, normalised(s.current), REQ_POINTS_TO_IMAGE);
    aoi::request(REQ_SET_AOI_QUIET, reinterpret_cast<LPARAM>(&s.shape));
}

void endDrag(HWND window, RECT* aoiRecord)
{
    EllipseToolState& s = state();
    if (s.kind == kNone)
        return;
    eraseRubber(window);
    s.drawn = true;
    s.shape = convert(window, normalised(s.current), REQ_POINTS_TO_IMAGE);
    *aoiRecord = s.shape;
    // Computed back from the image coordinates, so the ellipse drawn now lies where a later
    // repaint will put it.
    s.shapeWin = convert(window, s.shape, REQ_POINTS_TO_WINDOW);
    drawShape(window);
    if (s.phase == 1)
        s.phase = 2;
}

// The capture went elsewhere in the middle of a drag: the outline goes back
// to what it was before the press.
void cancelDrag(HWND window)
{
    EllipseToolState& s = state();
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and that would enter this function again.
    s.dragging = false;
    if (GetCapture() == window)
        ReleaseCapture();
    ClipCursor(nullptr);
    eraseRubber(window);
    s.shape = s.before;
    aoi::request(REQ_SET_AOI_QUIET, reinterpret_cast<LPARAM>(&s.shape));
    // With no earlier shape there is nothing to bring back. Otherwise drawn is set first, so that
    // the repaint asked for here paints the old ellipse.
    if (s.phase == 2) {
        s.drawn = true;
        s.shapeWin = convert(window, s.shape, REQ_POINTS_TO_WINDOW);
        invalidateShape(window, s.shapeWin);
    }
}

// The slot is forgotten before the request goes out, so a second call sends nothing. The constant
// 0 lets event cases return the call directly.
int unregister()
{
    EllipseToolState& s = state();
    const LONG slot = s.slot;
    s.slot = kNoSlot;
    if (slot != kNoSlot)
        aoi::request(REQ_UNREGISTER_CLIENT, slot);
    return 0;
}

// Returns 1 if a drag has begun. dragging is set only after beginDrag has done its repaint, so
// that repaint is not treated as one in the middle of a drag.
int onButtonDown(HWND window, int flag, WPARAM wParam, LPARAM lParam)
{
    EllipseToolState& s = state();
    if (flag != 1 || !beginDrag(window, wParam, lParam))
        return 0;
    s.dragging = true;
    SetCapture(window);
    aoi::confineCursor(window);
    aoi::request(REQ_SET_AOI, 0);
    return 1;
}

int onButtonUp(HWND window)
{
    EllipseToolState& s = state();
    const bool wasDragging = s.dragging;
    // Cleared first: giving the capture back must not read as losing it.
    s.dragging = false;
    if (GetCapture() == window)
        ReleaseCapture();
    ClipCursor(nullptr);
    if (!wasDragging)
        return 0;
    RECT aoiRecord = s.shape;
    endDrag(window, &aoiRecord);
    // If this comes back as TE_AOI_CHANGED with the same rectangle, it equals s.shape and is
    // ignored there.
    aoi::request(REQ_SET_AOI, reinterpret_cast<LPARAM>(&aoiRecord));
    return 1;
}

void onPaint(HWND window)
{
    EllipseToolState& s = state();
    s.shapeWin = convert(window, s.shape, REQ_POINTS_TO_WINDOW);
    drawShape(window);
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void start(HWND notify, LONG command, const RECT* rect)
{
    EllipseToolState& s = state();
    s.dragging = false;
    s.notify = notify;
    resetShape();
    // The old slot is given back before a new one is asked for, so starting twice holds one slot.
    unregister();
    // Cleared before the request because a TE_SLOT_BOUND that arrives during it sets the window;
    // if none does, the active window is taken below.
    s.window = nullptr;
    ClientRegistration record {CLIENT_TYPE_BOUND, AoiEllipseProc};
    const LRESULT slot = aoi::request(REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&record));
    // The main window is tested too, since request() returns 0 without one and that would pass for
    // slot 0.
    s.slot = slot >= 0 && slot < TOOL_EVENT_SLOTS && aoi::mainWindow() ? static_cast<LONG>(slot) : kNoSlot;
    if (s.slot == kNoSlot)
        s.window = nullptr;
    else if (!s.window)
        s.window = activeWindow();
    if (rect && s.slot != kNoSlot)
        adoptRect(s.window, *rect, true);
    if (command == AOI_CMD_START)
        aoi::request(REQ_MARK_WINDOW, 0);
}

} // namespace

namespace aoi {

// ClipCursor wants screen coordinates, so both client corners are converted. The confinement
// outlasts this call: each way a drag ends has to lift it with ClipCursor(nullptr).
void confineCursor(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    const RECT screen {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    ClipCursor(&screen);
}

// Used when another main window takes over. The slot number belonged to the former one, so it is
// dropped without a request to free it.
void forgetEllipseSlot()
{
    EllipseToolState& s = state();
    s.slot = kNoSlot;
    s.window = nullptr;
    s.dragging = false;
}

LONG ellipseCommand(HWND notify, LONG command, void* record)
{
    EllipseToolState& s = state();
    switch (command) {
    case AOI_CMD_START:
    case AOI_CMD_RESTART:
        start(notify, command, static_cast<const RECT*>(record));
        return -1;
    case AOI_CMD_HIDE:
        s.dragging = false;
        resetShape();
        // shapeWin has survived the reset, and with drawn false the repaint removes the ellipse.
        invalidateShape(activeWindow(), s.shapeWin);
        aoi::request(REQ_MARK_WINDOW, 0);
        return -1;
    case AOI_CMD_STOP:
        // As in onButtonUp, dragging is cleared before the capture goes, or the release would
        // count as a lost capture and restore the old shape. A capture held by another window is
        // left alone.
        if (s.dragging && s.window && GetCapture() == s.window) {
            s.dragging = false;
            ReleaseCapture();
            ClipCursor(nullptr);
        }
        s.dragging = false;
        unregister();
        return -1;
    case AOI_CMD_DRAGSTATE:
        return s.phase;
    case AOI_CMD_SLOT:
        return s.slot;
    default:
        return -1;
    }
}

} // namespace aoi

// The client procedure registered in start(). It returns 1 for the mouse and cursor messages the
// tool has used and 0 for everything else.
VT_EXPORT int WINAPI AoiEllipseProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    EllipseToolState& s = state();
    switch (event) {
    case WM_SETCURSOR:
        return hitTest(window);
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        if (LOWORD(wParam) >= kFirstZoomCommand && LOWORD(wParam) <= kLastZoomCommand) {
            if (flag == 0)
                InvalidateRect(window, nullptr, TRUE);
            else
                onPaint(window);
        }
        return 0;
    case WM_PAINT:
        // A repaint in the middle of a drag covers part of the rubber
        // ellipse: it is taken off before and drawn whole again after.
        if (flag == 0 && s.dragging) {
            eraseRubber(window);
        } else if (flag == 1 && s.dragging) {
            xorEllipse(window, s.current);
            s.rubber = true;
        } else if (flag == 1) {
            onPaint(window);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Moves without a drag return 0, and the shape stays as it is.
        if (s.dragging) {
            trackDrag(window, wParam, lParam);
            return 1;
        }
        return 0;
    case WM_LBUTTONDOWN:
        return onButtonDown(window, flag, wParam, lParam);
    case WM_LBUTTONUP:
        return onButtonUp(window);
    case WM_CAPTURECHANGED:
        // lParam is the window that takes the capture.
        if (s.dragging && reinterpret_cast<HWND>(lParam) != window)
            cancelDrag(window);
        return 0;
    case WM_CANCELMODE:
        if (s.dragging)
            cancelDrag(window);
        return 0;
    case WM_RBUTTONUP:
        if (HWND main = aoi::mainWindow())
            SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
        return 0;
    case WM_MDIACTIVATE:
        // lParam is the window being activated: the tool keeps its slot when that is this window
        // and gives it up when it is another.
        return reinterpret_cast<HWND>(lParam) == window ? 0 : unregister();
    case TE_CLIENT_REGISTERING:
        return wParam == 0 ? unregister() : 0;
    case TE_IMAGE_CLOSED:
    case TE_APP_EXIT:
        return unregister();
    case TE_SLOT_FREED:
        // After unregister() the slot is already forgotten, so this test matters when the main
        // window frees the slot on its own. The steps below run in both cases.
        if (slot == s.slot)
            s.slot = kNoSlot;
        if (s.notify)
            SendMessage(s.notify, kNotifyBound, 0, 0);
        // Must come before the window is forgotten, as a null window would make it do nothing.
        invalidateShape(s.window, s.shapeWin);
        s.window = nullptr;
        return 0;
    case TE_SLOT_BOUND:
        s.window = window;
        if (s.notify)
            SendMessage(s.notify, kNotifyBound, 1, 0);
        return 0;
    case TE_AOI_CHANGED:
        // The AOI was set from elsewhere, so the ellipse follows it. Its old place is invalidated
        // before adoptRect overwrites shapeWin; a rectangle equal to the present one causes no
        // repaint.
        if (wParam == REQ_SET_AOI && lParam && s.window) {
            const RECT& r = *reinterpret_cast<const RECT*>(lParam);
            if (!sameRect(r, s.shape)) {
                invalidateShape(s.window, s.shapeWin);
                adoptRect(s.window, r, true);
            }
        }
        return 0;
    default:
        return 0;
    }
}
