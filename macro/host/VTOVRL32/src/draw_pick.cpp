// Point picking: the user clicks up to `maximum` points on one image; a
// rubber band follows the pointer from the last point, the points so far
// are shown as a line or polyline, and a right click or a second click on
// the same pixel ends the pick.
#include "draw_pick.h"
#include "state.h"
#include "tool.h"
#include "vtovrl32.h"

#include "kspfx/export.h"
#include "vtproto/appmsg.h"

#include <cstdint>
#include <cstring>
#include <string>

// Collects the points of _VtGetLine in a loop that starts a drag of the rubber band and then waits
// for the next click through PickIo. The band lives in the tool object, while the points already
// taken are shown by a listed drawing that is made once two points exist and grows afterwards. The
// picking and cancel flags of DrawState are how a nested call, arriving during the wait, stops the
// loop. finishPick removes the listed drawing and clears the state.
VT_EXPORT LONG VtDocClick(const char* prompt, void* point);
VT_EXPORT LONG VtDocGet(LONG attribute, LONG doc, void* buffer);

namespace vtovrl {

namespace {

constexpr LONG kDocActiveId = 1;
constexpr LONG kDocWindow = 2;

LONG macroClick(const char* prompt, POINT* point)
{
    if (VtDocClick(prompt, point) < 0)
        return -1;
    // The clicked window is the active one: its document is the answer.
    int16_t doc = -1;
    if (VtDocGet(kDocActiveId, -3, &doc) != 0)
        return -1;
    return doc;
}

// A failed lookup gives -1, which cannot equal the document of a running pick (0 or more), so it
// ends the pick.
LONG macroActiveDoc(void)
{
    int16_t doc = -1;
    return VtDocGet(kDocActiveId, -3, &doc) == 0 ? doc : -1;
}

HWND macroDocWindow(LONG document)
{
    uint32_t id = 0;
    return VtDocGet(kDocWindow, document, &id) == 0 ? vtHandleFromId<HWND>(id) : nullptr;
}

// The wait ends through a message to the main window; without one there is nothing to end.
void macroEndWait()
{
    if (HWND main = mainWindow())
        SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

bool samePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Pending left-button messages would otherwise end the first wait at once.
void dropPendingClicks()
{
    MSG message;
    // The range from button down to double click also takes in button up, for every window of this
    // thread.
    while (PeekMessage(&message, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE)) { }
}

// Ends a running pick or drag on behalf of a refused call.
SHORT cancelRunning(SHORT maximum)
{
    DrawState& s = drawState();
    endClickWait();
    s.picking = false;
    // With -1 the running pick ends as if complete: the loop repeats its last point and still
    // answers the document. Other refused calls make an interrupted wait end in OVRL_ABORTED.
    if (maximum == -1)
        s.cancel = true;
    return OVRL_NOT_READY;
}

void finishPick(int16_t lineId)
{
    DrawState& s = drawState();
    // -1 means that no line was listed, as when fewer than two points were taken.
    if (lineId >= 0)
        removeDrawingById(lineId);
    s.picking = false;
    s.current = nullptr;
    releaseWhenIdle();
}

} // namespace

PickIo& pickIo()
{
    static PickIo io {&macroClick, &macroActiveDoc, &macroDocWindow, &macroEndWait};
    return io;
}

void setPickSource(const PickIo* source)
{
    // The table is copied, so the caller's structure need not outlive the call.
    pickIo() = source ? *source : PickIo {&macroClick, &macroActiveDoc, &macroDocWindow, &macroEndWait};
}

void endClickWait()
{
    if (pickIo().endWait)
        pickIo().endWait();
}

MacroDrawing* pickBand()
{
    return &overlayTool().band;
}

} // namespace vtovrl

using namespace vtovrl;

PFX_EXPORT(SHORT, _VtGetLine, (const char* prompt, POINT* points, SHORT* count, SHORT maximum, WORD style),
    (prompt, points, count, maximum, style), OVRL_NO_MEMORY)
{
    try {
        DrawState& s = drawState();
        if (!ensureReady())
            return OVRL_NOT_READY;
        // Comes before the pointer check, so a call with maximum 0 or -1 can stop a running pick
        // while passing null pointers.
        if (maximum < 1 || s.picking || s.dragging)
            return cancelRunning(maximum);
        if (!points || !count)
            return OVRL_NOT_FOUND;

        dropPendingClicks();
        s.current = nullptr;
        s.picking = true;
        s.cancel = false;
        *count = 0;

        const std::string all = prompt ? prompt : "";
        const size_t feed = all.find('\n');
        const std::string first = feed == std::string::npos ? all : all.substr(0, feed);
        const std::string further = feed == std::string::npos ? all : all.substr(feed + 1);

        PickIo& io = pickIo();
        const LONG document = io.click(first.c_str(), &points[0]);
        // Messages handled during the wait may have cleared picking, so a successful click alone
        // is not enough. *count stays 0 here.
        if (!s.picking || document < 0) {
            finishPick(-1);
            return OVRL_ABORTED;
        }
        HWND window = io.docWindow(document);

        overlayTool().band = MacroDrawing {};
        overlayTool().band.window = window;
        overlayTool().band.shape = DRAW_SHAPE_LINE;
        overlayTool().band.style = style;
        overlayTool().band.count = 2;
        overlayTool().band.points = overlayTool().bandPoints;
        // Handle 2 makes the drag move the free end only; the first end stays on the last point
        // taken.
        overlayTool().band.handle = 2;
        s.current = &overlayTool().band;

        LONG result = document;
        int16_t lineId = -1;
        int i = 1;
        while (i < maximum && s.picking) {
            // i is the number of points taken so far. With one, the band alone is visible; with
            // two a line is listed; from three on that line becomes a polyline by raising its
            // count, which relies on DRAW_IN_PLACE keeping it on the caller's array.
            if (i == 2) {
                lineId = _VtDraw(points, 2, static_cast<WORD>(style | DRAW_IN_PLACE));
            } else if (i > 2) {
                if (MacroDrawing* line = findDrawing(lineId)) {
                    line->shape = DRAW_SHAPE_POLYLINE;
                    line->count = static_cast<int16_t>(i);
                    drawNow(*line);
                }
            }
            // The next point begins on the last one, so the band starts with no length.
            points[i] = points[i - 1];
            overlayTool().bandPoints[0] = points[i - 1];
            overlayTool().bandPoints[1] = points[i];
            s.current = &overlayTool().band;
            startDrag(window, points[i], false);

            POINT click {};
            const LONG clicked = io.click(further.c_str(), &click);
            bool stop = false;
            // A cancelled wait repeats the previous point, which the comparison below takes as the
            // end of the pick.
            if (clicked >= 0 && clicked == document)
                points[i] = s.cancel ? points[i - 1] : click;
            else if (s.cancel)
                points[i] = points[i - 1];
            else {
                result = OVRL_ABORTED;
                stop = true;
            }
            if (!stop && io.activeDoc() != document) {
                result = OVRL_ABORTED;
                stop = true;
            }
            endDrag();
            // Leaves before i is raised, so the repeated point is not counted: after three points,
            // a second click on the third writes points[3] but reports 3.
            if (stop || samePoint(points[i], points[i - 1]))
                break;
            ++i;
        }
        *count = static_cast<SHORT>(i);
        finishPick(lineId);
        return static_cast<SHORT>(result);
    } catch (...) {
        // A pick cut short leaves no pick running.
        drawState().picking = false;
        drawState().current = nullptr;
        throw;
    }
}
