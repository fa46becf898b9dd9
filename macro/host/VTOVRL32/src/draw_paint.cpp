// Painting one drawing into a device context: a solid pen of width 1 in
// the style's colour, or in rubber-band mode the white pen with the XOR
// raster operation, so that drawing twice leaves the window as it was.
#include "draw.h"
#include "vtovrl32.h"

#include <algorithm>
#include <cstring>

namespace vtovrl {

namespace {

// Renders one drawing into a device context from points already in its coordinates. paintDrawing
// selects pen, hollow brush, raster operation and text settings, passes the drawing to the painter
// of its shape and then restores what was selected before. The painters therefore set nothing up
// themselves and rely on that state. Coordinates come from the points argument, while shape,
// style, count and a text's characters come from the drawing.
void line(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void handleSquare(HDC dc, POINT p)
{
    // Rectangle leaves out its right and bottom edges, so p.x = 10 covers 7 to 13 and the square
    // is centred on the point.
    Rectangle(dc, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
}

void paintLines(HDC dc, const MacroDrawing& d, const POINT* p)
{
    if (d.count >= 2)
        Polyline(dc, p, d.count);
    if (!(d.style & DRAW_HANDLES))
        return;
    if (d.shape == DRAW_SHAPE_LINE && d.count == 2 && (d.style & DRAW_BARS)) {
        POINT bar[2];
        for (int end = 0; end < 2; ++end) {
            barEnds(p[0], p[1], p[end], bar);
            line(dc, bar[0], bar[1]);
        }
        // Bars take the place of the handle squares.
        return;
    }
    for (int i = 0; i < d.count; ++i)
        handleSquare(dc, p[i]);
}

void paintRectangle(HDC dc, const MacroDrawing& d, const POINT* p)
{
    if (d.count < 2)
        return;
    // The corners may come in any order: (50,10) and (20,40) become 20, 10, 51, 41, the added 1
    // making up for the edges Rectangle leaves out.
    Rectangle(dc, std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x) + 1,
        std::max(p[0].y, p[1].y) + 1);
    if (d.style & DRAW_HANDLES) {
        handleSquare(dc, p[0]);
        handleSquare(dc, p[1]);
    }
}

void paintMarker(HDC dc, int16_t shape, POINT c)
{
    const LONG x = c.x, y = c.y;
    switch (shape) {
    case DRAW_MARKER_CROSS:
        line(dc, POINT {x - 5, y - 5}, POINT {x + 5, y + 5});
        line(dc, POINT {x - 5, y + 5}, POINT {x + 5, y - 5});
        // A cross also gets the strokes of the plus and comes out as an eight-armed star.
        [[fallthrough]];
    case DRAW_MARKER_PLUS:
        line(dc, POINT {x - 5, y}, POINT {x + 5, y});
        line(dc, POINT {x, y - 5}, POINT {x, y + 5});
        break;
    case DRAW_MARKER_SQUARE:
        Rectangle(dc, x - 5, y - 5, x + 5, y + 5);
        break;
    case DRAW_MARKER_CIRCLE:
        Ellipse(dc, x - 5, y - 5, x + 5, y + 5);
        break;
    case DRAW_MARKER_TRIANGLE: {
        const POINT corners[3] = {{x, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}};
        Polygon(dc, corners, 3);
        break;
    }
    default:
        break;
    }
}

void paintText(HDC dc, const MacroDrawing& d, const POINT* p, bool rubberBand, POINT* textCorner)
{
    if (rubberBand) {
        // Text output ignores the raster operation, so characters could not be erased by drawing
        // them again; a frame can. It needs the corner measured by an earlier normal paint.
        Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y);
        return;
    }
    // The characters follow the anchor and the corner in the block.
    const char* text = reinterpret_cast<const char*>(d.points + 2);
    // Starts empty at the anchor; the DT_CALCRECT call grows it to the text's size without
    // drawing, and the second call draws.
    RECT r {p[0].x, p[0].y, p[0].x, p[0].y};
    const int length = static_cast<int>(std::strlen(text));
    DrawText(dc, text, length, &r, DT_CALCRECT | DT_NOCLIP);
    DrawText(dc, text, length, &r, DT_NOCLIP);
    if (textCorner)
        *textCorner = POINT {r.right, r.bottom};
}

} // namespace

void paintDrawing(HDC dc, const MacroDrawing& d, const POINT* points, bool rubberBand, POINT* textCorner)
{
    if (!dc || !points || d.count < 1)
        return;
    // Stays null for the rubber band or when creation fails; the stock white pen then steps in,
    // which must not be deleted here.
    HPEN pen = rubberBand ? nullptr : CreatePen(PS_SOLID, 1, drawColour(d.style));
    HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(WHITE_PEN));
    // The hollow brush lets the image show through rectangles, circles and triangles.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int oldRop = SetROP2(dc, rubberBand ? R2_XORPEN : R2_COPYPEN);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, drawColour(d.style));
    switch (d.shape) {
    case DRAW_SHAPE_POLYLINE:
    case DRAW_SHAPE_LINE:
        paintLines(dc, d, points);
        break;
    case DRAW_SHAPE_RECTANGLE:
        paintRectangle(dc, d, points);
        break;
    case DRAW_SHAPE_TEXT:
        paintText(dc, d, points, rubberBand, textCorner);
        break;
    default:
        paintMarker(dc, d.shape, points[0]);
        break;
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    // The created pen has to leave the device context before it is deleted.
    SelectObject(dc, oldPen);
    if (pen)
        DeleteObject(pen);
}

} // namespace vtovrl
