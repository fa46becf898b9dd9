// The plane geometry of a profile path over its image, without a window:
// where the range cursors' ticks stand on a line, a band's edges, a circle's
// outline or a free-form polyline; which part of the path a mouse point
// hits; how a drag, the arrow keys and Shift change the path's rectangle
// while keeping it inside the image.
//
// The overlay and the editing on the image window call these with points
// in the coordinates they draw or test in:
//
//     vtprof::CursorTick tick;
//     if (vtprof::SegmentTick(p1, p2, record.cursorX1, record.sampleCount, false, tick))
//         ... draw tick.from - tick.to in green, then its edges shifted by tick.edgeStep
//     const WORD hit = vtprof::HitTestPath(shape, windowRect, windowPoint);
//     vtprof::ApplyDrag(edit, shape, hit, dx, dy, shift);
//     vtprof::ClampEditRect(edit, width, height, shape.thickType);
#ifndef VTPROF32_PATHMARKS_H
#define VTPROF32_PATHMARKS_H

#include "profile.h"

#include <span>
#include <vector>

namespace vtprof {

// ---- Range cursor ticks -------------------------------------------------------

// A tick across the path: from `from` to `to`; its black edge is drawn
// shifted by `edgeStep` and its white edge by -`edgeStep` (one pixel along
// the path: in x when the path runs more horizontally than vertically).
struct CursorTick {
    POINT from {};
    POINT to {};
    POINT edgeStep {};
};

// The half-extents of a tick across a path of direction (dx, dy): the tick
// runs from (x - r, y + t) to (x + r, y - t).  (dx, dy) must not be (0, 0).
struct TickSpan {
    int r = 0;
    int t = 0;
    bool alongX = false; // |dy| < |dx|
};
TickSpan TickSpanOf(int dx, int dy);

// The tick of a cursor at `at` across direction (dx, dy): the whole tick
// (X1) or the half tick ending at the cursor (X2, `half`).
CursorTick TickAt(POINT at, int dx, int dy, bool half);

// The tick of sample `index` of `n` on the segment p1-p2, ordered as the
// samples run (left to right; a vertical segment as stored).  False when
// the segment's ends coincide or n < 2: no tick.
bool SegmentTick(POINT p1, POINT p2, int index, int n, bool half, CursorTick& out);

// The tick of sample `index` of `n` on a point outline (a circle's ellipse
// or a densified polyline): at point trunc(m * index / n) of the m points,
// pointing from three points back.  False when there is no direction.
bool OutlineTick(std::span<const POINT> outline, int index, int n, bool half, CursorTick& out);

// The pixels of the polyline, one per step along the major axis of each
// segment, the last vertex left out; at most `capacity` of them.
int DensifyPolyline(const POINT* vertices, int count, POINT* out, int capacity);
std::vector<POINT> DensifyPolyline(std::span<const POINT> vertices, size_t capacity);

// ---- Hit testing --------------------------------------------------------------

// Parts of a path under the mouse.  For lines and bands a set of bits
// (1 x1, 2 y1, 4 x2, 8 y2) a drag moves; for circles the handle.
enum PathHit : WORD {
    kHitNone = 0,
    kHitStart = 3,  // a line's start point
    kHitEnd = 12,   // a line's end point
    kHitLeft = 1,   // band: left edge; circle: top-left corner
    kHitTop = 2,    // band: top edge; circle: top-right corner
    kHitRight = 4,  // band: right edge; circle: bottom-right corner
    kHitBottom = 8, // band: bottom edge; circle: bottom side
    kHitWhole = 15, // the whole path
    kHitCircleBottomLeft = 3,
    kHitCircleLeftSide = 5,
    kHitCircleRightSide = 6,
    kHitCircleTopSide = 7,
};

// What a hit test needs of the record.
struct PathShape {
    ProfileGeometry geometry = ProfileGeometry::Line;
    ThickType thickType = ThickType::Normal;
    bool freeFormComplete = false;
};

// The tolerance in window pixels around a path whose rectangle in window
// coordinates is `path`: a quarter of its extent, at most 8, at least 1.
int PathTolerance(const RECT& path);

// The part of the path `path` hit by `point`, both in the same coordinates
// (window coordinates; a free-form path is tested in image coordinates).
WORD HitTestPath(const PathShape& shape, const RECT& path, POINT point);

// ---- Editing ------------------------------------------------------------------

// A drag of (dx, dy) image pixels applied to the edit rectangle as the hit
// code says; with Shift a band moves across itself only and a circle's
// corner keeps the circle square.
void ApplyDrag(RECT& edit, const PathShape& shape, WORD hit, int dx, int dy, bool shift);

// The edit rectangle kept inside a `width` x `height` image (an end pushed
// past an edge pulls the other one along) and at least the size its kind
// needs: a line two distinct points, a band two samples and one row or
// column.
void ClampEditRect(RECT& edit, int width, int height, ThickType thickType);

// The arrow keys' move: the rectangle shifted, whole, back inside the image.
void ClampKeyMove(RECT& path, int width, int height);

// The largest part of (dx, dy) that keeps every vertex inside the image.
POINT LimitPolylineMove(std::span<const POINT> vertices, int width, int height, int dx, int dy);

} // namespace vtprof

#endif // VTPROF32_PATHMARKS_H
