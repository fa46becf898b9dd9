// Drawings that macros put over image windows: lines (with bars across
// the ends), polylines, rectangles, point markers and texts, kept in the
// library's memory and painted into their window on every paint, dragged
// by the mouse, and the rubber band of point picking.
//
//     SHORT id = _VtDraw(points, 2, DRAW_HANDLES | DRAW_BARS);  // listed, drawn
//     ... the client procedure hands the mouse to onMouseMove / onLeftDown ...
//     _VtDrawGet(DRAW_GET_MOVED, id, &moved);                  // 1 once after a drag
//
// Points are image coordinates (two 32-bit values each), so a drawing
// follows zooming and scrolling; the geometry below works on them and on
// window coordinates alike, the conversion is the main program's
// (REQ_POINTS_TO_WINDOW, REQ_POINTS_TO_IMAGE).
#ifndef VTOVRL32_DRAW_H
#define VTOVRL32_DRAW_H

#include "vtsys/windows.h"

#include <cstdint>
#include <vector>

namespace vtovrl {

// One drawing.  Blocks come from the image core's allocator, zero-filled.
// A text's points hold {x, y, right, bottom} followed by the characters
// and a NUL: the anchor and, once drawn, the text's bottom-right corner.
struct MacroDrawing {
    HWND window = nullptr;
    int16_t id = 0;
    int16_t shape = 0;
    uint16_t style = 0;
    int16_t count = 0;
    POINT* points = nullptr;
    int16_t handle = 0; // the point being dragged (1-based), 0 the whole drawing
    LONG moved = 0;
    HWND notify = nullptr;
    MacroDrawing* next = nullptr;
};

// ---- Geometry (draw_geometry.cpp): plain functions of the points -------

// The colour of a style's bits 0-2 as 0x00BBGGRR.
COLORREF drawColour(uint16_t style);
// The style a drawing keeps: DRAW_BARS only on a line.
uint16_t effectiveStyle(int16_t shape, uint16_t style);
// The shape of _VtDraw's n: 3 line for 2, -10 rectangle, other negative n
// a marker, else 1 polyline.
int16_t shapeOfCount(int16_t n);
// Points _VtDraw reads for n: 2 for a rectangle, 1 for a marker, n else.
int pointsOfCount(int16_t n);

// The two ends of the bar across point `end` of the line a-b: 30 units to
// both sides, perpendicular to the line, offsets truncated.
void barEnds(POINT a, POINT b, POINT end, POINT out[2]);

// The area a drawing covers on screen (its points already converted),
// widened as repainting needs it.
RECT repaintArea(int16_t shape, uint16_t style, const POINT* points, int count);

// Hit test of one drawing at mouse m with tolerance h (all in image
// coordinates): true when hit, with *handle the point hit (1-based) or 0.
bool hitDrawing(const MacroDrawing& d, POINT m, LONG h, int16_t* handle);

// Moves a drawing (or only its point `handle`) by (dx, dy), honouring
// DRAW_HORIZONTAL_ONLY and DRAW_VERTICAL_ONLY.
void moveDrawing(MacroDrawing& d, LONG dx, LONG dy);

// ---- Painting (draw_paint.cpp) -----------------------------------------

// Draws d into dc with points already in dc's coordinates.  Rubber-band
// mode uses the XOR raster operation and the white pen (and a text's
// rectangle instead of the text).  For a text the measured bottom-right
// corner is written to *textCorner.
void paintDrawing(HDC dc, const MacroDrawing& d, const POINT* points, bool rubberBand, POINT* textCorner);

// ---- The drawings list and the mouse (draw.cpp) ------------------------

struct DrawState {
    MacroDrawing* head = nullptr;
    MacroDrawing* current = nullptr;
    uint16_t nextId = 0;
    bool dragging = false;
    bool picking = false;
    bool cancel = false;
    POINT last {};
};

DrawState& drawState();
bool anyDrawing();
MacroDrawing* currentDrawing();
MacroDrawing* findDrawing(int16_t id);

// Removes the drawings of a window (null: of every window); repaints their
// areas first when asked.
void removeDrawings(HWND window, bool repaint);
// Forgets the current drawing (process detach, application exit).
void forgetCurrentDrawing();

// Handlers of the client procedure's events; each answers what the client
// procedure returns.
int paintWindowDrawings(HWND window, int flag);
int drawIntoDC(HWND window, HDC dc);
int onSetCursor(HWND window);
int onMouseMove(HWND window, LPARAM lParam);
int onLeftDown(HWND window, LPARAM lParam);
int onLeftUp(HWND window, LPARAM lParam);
int onRightButton();

} // namespace vtovrl

#endif
