// The drawings list: the exports that make, clear and read drawings, the
// painting into image windows, and the mouse (hit test, drags).
#include "draw.h"
#include "draw_pick.h"
#include "state.h"
#include "tool.h"
#include "vtovrl32.h"

#include "corimg.h"
#include "kspfx/export.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/placement.h"

#include <cstring>
#include <new>

namespace vtovrl {

// Keeps a linked list of drawings with points in image coordinates, converting them to window
// coordinates whenever they are painted in a window. This state is shared by the exports and the
// mouse handlers: head starts the list, current is the drawing under the mouse, being dragged or
// used by a pick, and last is the mouse point that drag offsets are measured from. A press unlinks
// the drawing, moves shift it, and the release links it back at the head. Code that looks for a
// drawing must therefore check current as well as the list while dragging is set.
DrawState& drawState()
{
    return overlayTool().draw;
}

// A dragged drawing is not in the list, so an empty list alone does not mean that there are none.
bool anyDrawing()
{
    const DrawState& s = drawState();
    return s.head || (s.dragging && s.current);
}

MacroDrawing* currentDrawing()
{
    return drawState().current;
}

// Looks at current first because a dragged drawing cannot be reached from head. The pick band can
// also be current, but it is skipped so that its id never matches one a macro passes in.
MacroDrawing* findDrawing(int16_t id)
{
    DrawState& s = drawState();
    if (s.current && s.current->id == id && s.current != pickBand())
        return s.current;
    for (MacroDrawing* d = s.head; d; d = d->next)
        if (d->id == id)
            return d;
    return nullptr;
}

// ---- Coordinates and the window ------------------------------------------------

HWND activeImageWindow()
{
    return reinterpret_cast<HWND>(pfx::Request(mainWindow(), REQ_ACTIVE_WINDOW, 0));
}

// The copy gives out defined values even if the request writes nothing. image and out must not
// overlap, since memcpy is used.
void toWindow(HWND window, const POINT* image, POINT* out, int count)
{
    std::memcpy(out, image, sizeof(POINT) * static_cast<size_t>(count));
    PointListRequest request {window, const_cast<POINT*>(image), out, count};
    pfx::Request(mainWindow(), REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
}

void toImage(HWND window, const POINT* windowPoints, POINT* out, int count)
{
    std::memcpy(out, windowPoints, sizeof(POINT) * static_cast<size_t>(count));
    // The image slot of the request comes before the window slot, so here the output goes second
    // and the input third, the reverse of toWindow.
    PointListRequest request {window, out, const_cast<POINT*>(windowPoints), count};
    pfx::Request(mainWindow(), REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request));
}

namespace {

// Points of a drawing converted to its window's coordinates.
std::vector<POINT> windowPoints(const MacroDrawing& d)
{
    std::vector<POINT> out(static_cast<size_t>(d.count > 0 ? d.count : 0));
    if (!out.empty() && d.points)
        toWindow(d.window, d.points, out.data(), d.count);
    return out;
}

// SendMessage returns only after the receiver has handled the message. The handle goes in the high
// word and the code is added below it: handle 2 gives 0x20000 + code.
void notify(const MacroDrawing& d, int code)
{
    if (d.notify)
        SendMessage(d.notify, WM_COMMAND, static_cast<WPARAM>(d.id + DRAW_NOTIFY_BASE),
            static_cast<LPARAM>((static_cast<LONG>(d.handle) << 16) + code));
}

// Draws d into dc (null: its window's DC); points in image coordinates are
// converted unless keepImage.
void draw(const MacroDrawing& d, HDC dc, bool rubberBand, bool keepImage)
{
    // d is const, yet a text drawing gets its second point rewritten here, because the size of the
    // text is known only once it has been painted.
    if (!d.points || d.count < 1)
        return;
    if (!dc && (!d.window || !IsWindow(d.window)))
        return;
    std::vector<POINT> points = keepImage ? std::vector<POINT>(d.points, d.points + d.count) : windowPoints(d);
    HDC target = dc ? dc : GetDC(d.window);
    if (!target)
        return;
    POINT corner {};
    paintDrawing(target, d, points.data(), rubberBand, &corner);
    // The painted corner is in the coordinates of the target. With keepImage these are already
    // image coordinates; otherwise the corner is converted back before it is stored. A rubber-band
    // pass leaves the stored corner alone.
    if (d.shape == DRAW_SHAPE_TEXT && !rubberBand) {
        if (keepImage)
            d.points[1] = corner;
        else
            toImage(d.window, &corner, &d.points[1], 1);
    }
    if (!dc)
        ReleaseDC(d.window, target);
}

// Only marks the area as invalid, without erasing the background; the window repaints it at its
// next paint. It needs the points, so it must run before freeDrawing.
void repaintDrawingArea(const MacroDrawing& d)
{
    if (!d.window || !IsWindow(d.window) || !d.points || d.count < 1)
        return;
    const std::vector<POINT> points = windowPoints(d);
    const RECT area = repaintArea(d.shape, d.style, points.data(), d.count);
    InvalidateRect(d.window, &area, FALSE);
}

// The block comes from CorImgAlloc, so it must go back through CorImgFreeMem and never through
// delete.
MacroDrawing* newDrawing()
{
    void* block = CorImgAlloc(COR_MEM_ZEROINIT, sizeof(MacroDrawing));
    return block ? new (block) MacroDrawing : nullptr;
}

void freeDrawing(MacroDrawing* d)
{
    // With DRAW_IN_PLACE the points belong to the caller and must not be freed here.
    if (d->points && !(d->style & DRAW_IN_PLACE))
        CorImgFreeMem(d->points);
    CorImgFreeMem(d);
}

// The newest drawing goes to the head, so hitTest meets it before older ones. Ids count up from
// nextId, which returns to 0 when no drawing is left, so an id can be used again after a clear.
void addDrawing(MacroDrawing* d)
{
    DrawState& s = drawState();
    d->id = static_cast<int16_t>(s.nextId++);
    d->next = s.head;
    s.head = d;
    draw(*d, nullptr, false, false);
}

template<typename Pred> void removeIf(Pred matches, bool repaint)
{
    DrawState& s = drawState();
    // link points at the pointer that leads to d, so the head needs no special case. After a
    // removal it stays where it is, because it already leads to the next drawing.
    for (MacroDrawing** link = &s.head; *link;) {
        MacroDrawing* d = *link;
        if (!matches(*d)) {
            link = &d->next;
            continue;
        }
        *link = d->next;
        if (repaint)
            repaintDrawingArea(*d);
        // Without this, the next mouse event would use current after it has been freed.
        if (s.current == d)
            s.current = nullptr;
        freeDrawing(d);
    }
    // A drawing being dragged is out of the list: it goes as well, and the
    // drag with it, so that no later mouse event reaches freed memory.
    MacroDrawing* dragged = s.dragging ? s.current : nullptr;
    if (dragged && matches(*dragged)) {
        s.dragging = false;
        s.current = nullptr;
        ReleaseCapture();
        ClipCursor(nullptr);
        if (repaint)
            repaintDrawingArea(*dragged);
        freeDrawing(dragged);
    }
    if (!s.head && !(s.dragging && s.current))
        s.nextId = 0;
    releaseWhenIdle();
}

// The drawing under window point (x, y) of window, with its handle set.
MacroDrawing* hitTest(HWND window, POINT at)
{
    // A second point 5 pixels to the right measures the hit tolerance in image units, so that it
    // follows the zoom. If 5 window pixels cover 10 image pixels, h is 11; it never falls below 1.
    const POINT pair[2] = {at, {at.x + 5, at.y}};
    POINT image[2];
    toImage(window, pair, image, 2);
    LONG h = image[1].x - image[0].x + 1;
    if (h < 1)
        h = 1;
    for (MacroDrawing* d = drawState().head; d; d = d->next) {
        if (d->window != window || (d->style & DRAW_NO_HIT))
            continue;
        int16_t handle = 0;
        if (hitDrawing(*d, image[0], h, &handle)) {
            d->handle = handle;
            return d;
        }
    }
    return nullptr;
}

// The casts to int16_t keep the sign, which matters when a captured mouse is left of or above the
// client area: a low word of 0xFFFE is x = -2, not 65534.
POINT mousePoint(LPARAM lParam)
{
    return POINT {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

bool unlink(MacroDrawing* target)
{
    for (MacroDrawing** link = &drawState().head; *link; link = &(*link)->next)
        if (*link == target) {
            *link = target->next;
            target->next = nullptr;
            return true;
        }
    return false;
}

} // namespace

void startDrag(HWND window, POINT imagePoint, bool clip)
{
    DrawState& s = drawState();
    s.last = imagePoint;
    if (!s.current)
        return;
    // Rubber-band draws follow a fixed sequence: one here, then for each move one at the old
    // position and one at the new, and a last one in endDrag at the final position. Adding or
    // dropping one breaks the pairing.
    draw(*s.current, nullptr, true, false);
    SetCapture(window);
    if (clip) {
        RECT client {};
        GetClientRect(window, &client);
        // ClipCursor takes screen coordinates, while GetClientRect gives client ones.
        ClientToScreenRect(window, &client);
        ClipCursor(&client);
    }
}

// Needs current still set and its points unchanged since the last rubber-band draw. Frees the
// cursor whether or not startDrag confined it.
void endDrag()
{
    DrawState& s = drawState();
    if (s.current)
        draw(*s.current, nullptr, true, false);
    ReleaseCapture();
    ClipCursor(nullptr);
}

void drawNow(const MacroDrawing& d)
{
    draw(d, nullptr, false, false);
}

void removeDrawingById(int16_t id)
{
    MacroDrawing* target = findDrawing(id);
    if (target)
        removeIf([target](const MacroDrawing& d) { return &d == target; }, true);
}

// A null window matches every drawing, whichever window it is in.
void removeDrawings(HWND window, bool repaint)
{
    removeIf([window](const MacroDrawing& d) { return !window || d.window == window; }, repaint);
}

// Ends a drag without a repaint or an end notification. The drawing keeps its id and the position
// it was dragged to.
void forgetCurrentDrawing()
{
    DrawState& s = drawState();
    if (s.dragging && s.current) {
        // Out of the list while dragged: back in, so that it is not lost.
        s.dragging = false;
        ReleaseCapture();
        ClipCursor(nullptr);
        s.current->next = s.head;
        s.head = s.current;
    }
    s.current = nullptr;
}

// ---- Client procedure events ----------------------------------------------------

int paintWindowDrawings(HWND window, int flag)
{
    DrawState& s = drawState();
    if (flag)
        for (MacroDrawing* d = s.head; d; d = d->next)
            if (d->window == window)
                draw(*d, nullptr, false, false);
    // The drawing of a pick is painted whatever flag says. A drawing being dragged is not painted
    // here, as it is neither in the list nor part of a pick.
    if (s.current && s.picking && s.current->window == window)
        draw(*s.current, nullptr, true, false);
    return 0;
}

int drawIntoDC(HWND window, HDC dc)
{
    if (!dc)
        return 0;
    // The DC is addressed in image coordinates, so the points go in unconverted.
    for (MacroDrawing* d = drawState().head; d; d = d->next)
        if (d->window == window)
            draw(*d, dc, false, true);
    return 0;
}

int onSetCursor(HWND window)
{
    DrawState& s = drawState();
    if (s.picking) {
        SetCursor(overlayState().pickCursor);
        return 1;
    }
    if (!s.current || s.current->window != window)
        return 0;
    LPCSTR shape = IDC_SIZEALL;
    if (s.current->style & DRAW_VERTICAL_ONLY)
        shape = IDC_SIZENS;
    else if (s.current->style & DRAW_HORIZONTAL_ONLY)
        shape = IDC_SIZEWE;
    SetCursor(LoadCursor(nullptr, shape));
    return 1;
}

int onMouseMove(HWND window, LPARAM lParam)
{
    DrawState& s = drawState();
    const POINT at = mousePoint(lParam);
    if (!s.dragging && !s.picking) {
        // With no drag or pick under way, moving only updates which drawing is under the mouse.
        // onSetCursor and onLeftDown rely on this.
        s.current = hitTest(window, at);
        return s.current ? 1 : 0;
    }
    MacroDrawing* d = s.current;
    if (!d || d->window != window)
        return 0;
    if (s.picking) {
        RECT client {};
        GetClientRect(window, &client);
        POINT screen = at;
        ClientToScreen(window, &screen);
        const bool insideClient
            = at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom;
        // The right and bottom edges are outside: in a client area 640 wide, x = 639 counts and
        // 640 does not. WindowFromPoint also catches another window lying on top. Capture is given
        // up, but the pick goes on.
        if (!insideClient || WindowFromPoint(screen) != window) {
            ReleaseCapture();
            return 0;
        }
    }
    POINT image {};
    toImage(window, &at, &image, 1);
    draw(*d, nullptr, true, false);
    // Moves by the offset from the previous event: from last (100, 50) to (104, 47) shifts the
    // drawing by (4, -3). last must be updated afterwards, or the same offset would be applied
    // again.
    moveDrawing(*d, image.x - s.last.x, image.y - s.last.y);
    d->moved = 1;
    notify(*d, DRAW_NOTIFY_MOVE);
    draw(*d, nullptr, true, false);
    s.last = image;
    return 1;
}

int onLeftDown(HWND window, LPARAM lParam)
{
    DrawState& s = drawState();
    if (!s.current || s.picking || s.dragging || s.current->window != window)
        return 0;
    const POINT at = mousePoint(lParam);
    // Tests again at the press point, which also sets the handle that is being grabbed.
    MacroDrawing* d = hitTest(window, at);
    if (!d)
        return 0;
    s.current = d;
    s.dragging = true;
    // Unlinked before the repaint, so that the paint leaves this drawing out. UpdateWindow forces
    // that paint now, before startDrag puts the rubber band on the window.
    unlink(d);
    repaintDrawingArea(*d);
    UpdateWindow(window);
    POINT image {};
    toImage(window, &at, &image, 1);
    startDrag(window, image, true);
    notify(*d, DRAW_NOTIFY_START);
    return 1;
}

int onLeftUp(HWND, LPARAM)
{
    DrawState& s = drawState();
    if (!s.dragging || !s.current)
        return 0;
    MacroDrawing* d = s.current;
    s.dragging = false;
    // Linked back at the head, so a dragged drawing is the first one hit afterwards. current stays
    // set because endDrag still needs it.
    d->next = s.head;
    s.head = d;
    endDrag();
    draw(*d, nullptr, false, false);
    notify(*d, DRAW_NOTIFY_END);
    return 1;
}

// Acts only during a pick; a drag is not ended by the right button.
int onRightButton()
{
    DrawState& s = drawState();
    if (!s.picking)
        return 0;
    ensureReady();
    s.picking = false;
    endClickWait();
    s.cancel = true;
    return 1;
}

} // namespace vtovrl

using namespace vtovrl;

// ---- Exports ------------------------------------------------------------------------

PFX_EXPORT(SHORT, _VtDraw, (POINT * points, SHORT n, WORD style), (points, n, style), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    HWND window = activeImageWindow();
    if (!window)
        return OVRL_NOT_READY;
    if (n == 0 || !points)
        return OVRL_NOT_FOUND;
    // n carries both the shape and the number of points, which are taken apart by shapeOfCount and
    // pointsOfCount.
    const int count = pointsOfCount(n);
    MacroDrawing* d = newDrawing();
    if (!d)
        return OVRL_NO_MEMORY;
    d->window = window;
    d->shape = shapeOfCount(n);
    d->style = effectiveStyle(d->shape, style);
    d->count = static_cast<int16_t>(count);
    if (style & DRAW_IN_PLACE) {
        // The caller's array is used directly, so it must stay valid until the drawing is removed.
        d->points = points;
    } else {
        d->points = static_cast<POINT*>(CorImgAlloc(COR_MEM_ZEROINIT, static_cast<DWORD>(sizeof(POINT) * count)));
        if (!d->points) {
            CorImgFreeMem(d);
            return OVRL_NO_MEMORY;
        }
        std::memcpy(d->points, points, sizeof(POINT) * static_cast<size_t>(count));
    }
    addDrawing(d);
    return d->id;
}

PFX_EXPORT(SHORT, _VtDrawText, (const char* text, const POINT* point, WORD style), (text, point, style), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    HWND window = activeImageWindow();
    if (!window)
        return OVRL_NOT_READY;
    if (!point)
        return OVRL_NOT_FOUND;
    const char* characters = text ? text : "";
    const size_t length = std::strlen(characters);
    MacroDrawing* d = newDrawing();
    if (!d)
        return OVRL_NO_MEMORY;
    // {x, y, right, bottom}, then the characters and a NUL.
    d->points = static_cast<POINT*>(CorImgAlloc(COR_MEM_ZEROINIT, static_cast<DWORD>(2 * sizeof(POINT) + length + 1)));
    if (!d->points) {
        CorImgFreeMem(d);
        return OVRL_NO_MEMORY;
    }
    d->window = window;
    d->shape = DRAW_SHAPE_TEXT;
    // The block is allocated here, so DRAW_IN_PLACE is masked out; otherwise freeDrawing would
    // leave it allocated.
    d->style = effectiveStyle(DRAW_SHAPE_TEXT, style) & static_cast<uint16_t>(~DRAW_IN_PLACE);
    d->count = 2;
    d->points[0] = *point;
    // Starts equal to the first point; the draw inside addDrawing replaces it with the real
    // corner.
    d->points[1] = *point;
    std::memcpy(d->points + 2, characters, length + 1);
    addDrawing(d);
    return d->id;
}

PFX_EXPORT(LONG, _VtDrawClear, (SHORT id), (id), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    if (id == DRAW_CLEAR_ALL) {
        removeDrawings(nullptr, true);
    } else if (id == DRAW_CLEAR_ACTIVE) {
        // With no active window nothing is removed and the result is still OVRL_OK, whereas an
        // unknown id gives OVRL_NOT_FOUND.
        if (HWND window = activeImageWindow())
            removeDrawings(window, true);
    } else {
        if (!findDrawing(id))
            return OVRL_NOT_FOUND;
        removeDrawingById(id);
    }
    return OVRL_OK;
}

PFX_EXPORT(LONG, _VtDrawClearDoc, (SHORT document), (document), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    if (HWND window = pickIo().docWindow(document))
        removeDrawings(window, true);
    return OVRL_OK;
}

PFX_EXPORT(LONG, _VtDrawGet, (SHORT attribute, SHORT id, void* out), (attribute, id, out), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    MacroDrawing* d = findDrawing(id);
    if (!d)
        return OVRL_UNKNOWN_ID;
    switch (attribute) {
    case DRAW_GET_HANDLE:
    case DRAW_GET_COUNT:
    case DRAW_GET_MOVED: {
        if (!out)
            return OVRL_UNKNOWN_ID;
        int16_t value = attribute == DRAW_GET_HANDLE ? d->handle
            : attribute == DRAW_GET_COUNT            ? d->count
                                                     : static_cast<int16_t>(d->moved);
        // Reading the moved flag clears it, so a macro that polls sees each change once.
        if (attribute == DRAW_GET_MOVED)
            d->moved = 0;
        std::memcpy(out, &value, sizeof value);
        return OVRL_OK;
    }
    case DRAW_GET_MOUSE: {
        if (!out)
            return OVRL_UNKNOWN_ID;
        // The image point last used by a drag, shared by all drawings; the id only has to exist.
        const LONG position[2] = {drawState().last.x, drawState().last.y};
        std::memcpy(out, position, sizeof position);
        return OVRL_OK;
    }
    case DRAW_GET_POINTS:
        if (!out || !d->points || d->count < 1)
            return OVRL_UNKNOWN_ID;
        // out must have room for count points of 8 bytes each, so 24 bytes for three. They are in
        // image coordinates.
        std::memcpy(out, d->points, sizeof(POINT) * static_cast<size_t>(d->count));
        return OVRL_OK;
    default:
        return OVRL_NOT_READY;
    }
}

PFX_EXPORT(LONG, _VtDrawSet, (SHORT attribute, SHORT id, const void* value), (attribute, id, value), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    MacroDrawing* d = findDrawing(id);
    if (!d)
        return OVRL_UNKNOWN_ID;
    if (attribute != DRAW_SET_NOTIFY)
        return OVRL_NOT_READY;
    // Window handles travel as their 32-bit ids (a macro sends four bytes).
    uint32_t handle = 0;
    // A null value leaves the id at 0; otherwise exactly four bytes are read.
    if (value)
        std::memcpy(&handle, value, sizeof handle);
    d->notify = vtHandleFromId<HWND>(handle);
    return OVRL_OK;
}
