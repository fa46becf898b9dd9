// Lines and shapes: rasterised into a coverage mask, then combined with the
// context's pixels through its raster operation.
//
// Thin lines (one device pixel) are stepped here rather than by QPainter so
// that a line leaves out its last point and styled pens keep their pattern
// across the segments of a polyline, as the drawing code of the suite
// expects from XOR rubber bands: drawing a figure twice restores the pixels.
#include "gdi_internal.h"
#include "gdi_rowkernels.h"

#include "vtsys/winuser.h"

#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace vtsys::gdi {

// Coordinates in box are device pixels, while image starts at 0,0, so each access subtracts the
// box's corner. Pixels start at 0 and later take the markers kPen, kGap or kFill, not colours;
// composeMask turns markers into colours.
Mask::Mask(const QRect& b, QImage::Format format)
    : box(b)
    , image(b.size(), format)
{
    image.fill(0);
}

// Only the corner of b is used. The size comes from the drawn image, so that box and image agree
// and row lookups through box.top() stay inside the image.
Mask::Mask(const QRect& b, const QImage& drawn)
    : box(b.topLeft(), drawn.size())
    , image(drawn)
{
}

// Points outside the box are dropped, which lets callers step along a whole shape without clipping
// it first. Apart from the gap rule below, the last marker written wins, so a fill has to be laid
// down before the pen or it would erase the outline.
void Mask::plot(int x, int y, QRgb what)
{
    if (!box.contains(x, y))
        return;
    auto* px = reinterpret_cast<QRgb*>(image.scanLine(y - box.top())) + (x - box.left());
    if (what == kGap && *px == kPen)
        return; // a dash already drawn there wins over a gap
    *px = what;
}

// Covers x0 up to but not including x1 and overwrites whatever marker is there. For a box spanning
// x 10 to 19, a call with 5 and 30 is cut to 10 and 20 and writes ten pixels.
void Mask::fillRow(int y, int x0, int x1, QRgb what)
{
    if (y < box.top() || y > box.bottom())
        return;
    x0 = std::max(x0, box.left());
    // QRect::right() is the last pixel inside the box, so one is added to get the exclusive end.
    x1 = std::min(x1, box.right() + 1);
    if (x1 <= x0)
        return;
    auto* px = reinterpret_cast<QRgb*>(image.scanLine(y - box.top()));
    std::fill(px + (x0 - box.left()), px + (x1 - box.left()), what);
}

// The painter draws in device coordinates because of the translation. Antialiasing has to stay
// off: a blended edge pixel would equal none of the markers and composeMask would skip it. The
// painter refers to this mask's image and must be gone before the mask is.
std::unique_ptr<QPainter> Mask::painter()
{
    auto p = std::make_unique<QPainter>(&image);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->translate(-box.left(), -box.top());
    return p;
}

// The margin makes room for a pen reaching past the shape: x from 10 to 20 with margin 5 becomes 5
// to 25. The result is then cut to the bounding rectangle of the clip and may be empty, which
// callers test before drawing. Since that is only a bounding rectangle, the exact clip still has
// to be applied later.
QRect drawBox(DeviceContext& dc, const QRect& bounds, int margin)
{
    const QRect grown = bounds.normalized().adjusted(-margin, -margin, margin, margin);
    return grown & dc.effectiveClip().boundingRect();
}

BrushObject* brushFromHandle(HBRUSH brush)
{
    // Values 1 to 31 are not handles but a system colour index plus one, so 6 means index 5.
    // Larger values, and null, go to the ordinary lookup.
    const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    if (v > 0 && v <= 31)
        return findBrush(GetSysColorBrush(static_cast<int>(v) - 1));
    return findBrush(brush);
}

namespace {

// A shape's rows lie far apart in a large picture, each a miss of its own
// when it is reached; asking for them all at once lets the misses overlap.
// Only as much as the cache keeps is asked for.
void prefetchRows(Surface& s, const QRect& r)
{
    // Byte offsets of the first and last pixel in a row. At 24 bits a pixel, columns 10 to 19 give
    // 30 and 57.
    const size_t from = static_cast<size_t>(r.left()) * s.bpp / 8, to = static_cast<size_t>(r.right()) * s.bpp / 8;
    // At 32 bits a pixel, a rectangle 200 wide counts 797 bytes a row, so 164 rows are still
    // fetched and 165 are not. Skipping costs only speed.
    if ((to - from + 1) * static_cast<size_t>(r.height()) > 128 * 1024)
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* row = s.row(y);
        for (size_t at = from; at <= to; at += 64)
            __builtin_prefetch(row + at, 1);
        // The loop steps 64 bytes from an offset that need not start a cache line, so it can stop
        // short of the line holding the last pixel. From 60 to 130 it touches 60 and 124, yet 130
        // may lie one line further on.
        __builtin_prefetch(row + to, 1);
    }
}

} // namespace

// Each covered pixel is combined exactly once, however often the shape crossed itself while the
// mask was drawn; this is what keeps inverting operations right. With a null brushObj the
// context's own brush fills. In text mode the pen marker takes the text colour instead of the
// pen's.
void composeMask(DeviceContext& dc, const Mask& mask, bool textMode, BrushObject* brushObj)
{
    Target t = targetOf(dc);
    // Cutting the clip to the mask's box keeps the mask reads below inside its image.
    const QRegion region = t.clip & QRegion(mask.box);
    if (region.isEmpty())
        return;
    PenObject& pen = penOf(dc);
    BrushFill brush(dc, brushObj ? *brushObj : brushOf(dc), t.surface);
    const COLORREF fore = textMode ? dc.textColor : pen.pen.lopnColor;
    if (t.surface) {
        Surface& s = *t.surface;
        const uint32_t penRaw = dc.rawColor(fore), gapRaw = dc.rawColor(dc.bkColor);
        // Text is copied whatever raster operation the context has selected.
        const int rop = textMode ? R2_COPYPEN : dc.rop2;
        // Text (which has no fill), solid and null brushes take one row
        // kernel for the whole call.
        const MaskRowKernel kernel = shapeFastPaths() && (textMode || brush.none || brush.style == BS_SOLID)
            ? maskRowKernel(s.bpp, rop)
            : nullptr;
        if (kernel) {
            // The last member says whether fill markers are painted. It is false for text and for
            // a null brush, so those pixels keep what they had.
            const MaskColours colours {penRaw, gapRaw, brush.solid, !textMode && !brush.none};
            for (const QRect& r : region)
                prefetchRows(s, r);
            for (const QRect& r : region)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    // The mask row is found relative to the box, the surface row by the device y
                    // itself. Mixing up the two origins would shift the shape.
                    const auto* m = reinterpret_cast<const QRgb*>(mask.image.constScanLine(y - mask.box.top()));
                    kernel(s.row(y), r.left(), m + (r.left() - mask.box.left()), r.width(), colours);
                }
            return;
        }
        // An inverting operation can set bits above those a pixel uses; the result is cut back
        // before it is stored.
        const uint32_t bits = s.rawMask();
        for (const QRect& r : region)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto* m = reinterpret_cast<const QRgb*>(mask.image.constScanLine(y - mask.box.top()));
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb q = m[x - mask.box.left()];
                    uint32_t p;
                    if (q == Mask::kPen)
                        p = penRaw;
                    else if (q == Mask::kGap)
                        p = gapRaw;
                    else if (q == Mask::kFill) {
                        // The brush answers false where it leaves a pixel alone, and then nothing
                        // is written, not even the result of the raster operation.
                        if (!brush.at(x, y, p))
                            continue;
                    } else
                        continue;
                    s.set(x, y, applyRop2(rop, p, s.get(x, y)) & bits);
                }
            }
        return;
    }
    if (!t.painter)
        return;
    // A painter has no pixels to combine with: the mask is coloured and
    // painted over.
    QImage coloured(mask.box.size(), QImage::Format_ARGB32);
    // Starts fully transparent, so pixels without a marker leave the painter's picture as it was.
    coloured.fill(0);
    const COLORREF penRgb = dc.resolveColor(fore), gapRgb = dc.resolveColor(dc.bkColor);
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are swapped
    // and full opacity is added: 0x00112233 becomes 0xFF332211.
    auto argb = [](COLORREF c) {
        return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    for (int y = 0; y < coloured.height(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(mask.image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(coloured.scanLine(y));
        for (int x = 0; x < coloured.width(); ++x) {
            // Without a surface the brush's value is used as a COLORREF, not as a raw pixel, hence
            // the conversion through argb.
            uint32_t p;
            if (m[x] == Mask::kPen)
                out[x] = argb(penRgb);
            else if (m[x] == Mask::kGap)
                out[x] = argb(gapRgb);
            else if (m[x] == Mask::kFill && brush.at(x + mask.box.left(), y + mask.box.top(), p))
                out[x] = argb(p);
        }
    }
    // Saved and restored so that the clip set here does not stay on the context's painter.
    t.painter->save();
    t.painter->setClipRegion(region);
    t.painter->drawImage(mask.box.topLeft(), coloured);
    t.painter->restore();
}

namespace {

// The format of a shape's mask (see Mask).
QImage::Format shapeMaskFormat()
{
    return shapeFastPaths() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
}

// Dash patterns of thin styled pens: lengths in pixels, on then off.
struct DashPattern {
    // A count of 0 means a line without gaps. Entries with an even index are drawn and those with
    // an odd index are gaps, so the count has to be even for the pattern to wrap round correctly.
    const int* runs = nullptr;
    int count = 0;
};

// The tables are static because the returned pattern only points at them. PS_DASHDOT, for example,
// draws 9, skips 6, draws 3, skips 6 and repeats after 24 pixels. Styles not listed, solid among
// them, yield the empty pattern.
DashPattern dashesOf(UINT style)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style & PS_STYLE_MASK) {
    case PS_DASH:
        return {dash, 2};
    case PS_DOT:
        return {dot, 2};
    case PS_DASHDOT:
        return {dashDot, 4};
    case PS_DASHDOTDOT:
        return {dashDotDot, 6};
    default:
        return {};
    }
}

// The pen as it draws on one context.
struct PenDraw {
    PenDraw(DeviceContext& dc)
    {
        const LOGPEN& lp = penOf(dc).pen;
        none = (lp.lopnStyle & PS_STYLE_MASK) == PS_NULL;
        // The width follows the horizontal scale only and is at least 1. A pen 3 wide at a scale
        // of 0.25 gives 0.75, rounds to 1 and counts as thin.
        width = std::max(1, static_cast<int>(std::lround(lp.lopnWidth.x * std::fabs(dc.scaleX()))));
        thin = width <= 1;
        // Wide pens get no pattern and are stroked without gaps by QPainter.
        dashes = thin ? dashesOf(lp.lopnStyle) : DashPattern {};
        opaqueGaps = dc.bkMode == OPAQUE;
    }
    bool none = false;
    bool thin = true;
    int width = 1;
    // This state moves on with each pixel, so one PenDraw has to serve a whole figure by
    // reference. A copy carries on from the position it was copied at without moving the original.
    DashPattern dashes;
    bool opaqueGaps = true;
    // Position within the dash pattern, carried from segment to segment.
    int run = 0;
    // Pixels left in the current run; -1 means that the pattern has not been started.
    int left = -1;

    // Answers whether the next pixel is drawn and moves the pattern on, so it must be called
    // exactly once per stepped pixel. With PS_DOT, calls 1 to 3 answer true, 4 to 6 false, and the
    // seventh wraps to run 0 and is true again.
    bool dashOn()
    {
        if (!dashes.count)
            return true;
        if (left < 0)
            left = dashes.runs[0];
        while (left == 0) {
            run = (run + 1) % dashes.count;
            left = dashes.runs[run];
        }
        --left;
        return (run & 1) == 0;
    }
};

// Steps from a to b, leaving b out: plot(x, y) for each pixel in turn.
template<class Plot> void stepPoints(QPoint a, QPoint b, Plot&& plot)
{
    // Bresenham's algorithm for all directions, with dy kept negative. From (0,0) to (3,1) the
    // error starts at 2 and the pixels are (0,0), (1,0) and (2,1); the loop ends on reaching (3,1)
    // without plotting it. Equal end points plot nothing.
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        plot(x, y);
        // Taken once before either step, because both tests must judge the same error value; the
        // first branch already changes err.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The pattern advances even for pixels the mask then drops as outside its box, so the dashes keep
// their places whatever part of the line is clipped away. Gaps are marked only for an opaque
// background; otherwise they stay untouched.
void stepLine(Mask& m, PenDraw& pen, QPoint a, QPoint b)
{
    stepPoints(a, b, [&](int x, int y) {
        if (pen.dashOn())
            m.plot(x, y, Mask::kPen);
        else if (pen.opaqueGaps)
            m.plot(x, y, Mask::kGap);
    });
}

QRect boundsOf(const std::vector<QPoint>& pts);

// Points are in device pixels and raw is already in the surface's pixel form. Each segment omits
// its end, which the next one draws as its start, so only the final point of the polyline is left
// out.
template<class Px> void copyThinPolyline(Surface& s, const QRect& clip, const std::vector<QPoint>& pts, uint32_t raw)
{
    // A line wholly inside the clip (most outlines drawn over a window)
    // needs no test per pixel.
    if (clip.contains(boundsOf(pts))) {
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            stepPoints(pts[i], pts[i + 1], [&](int x, int y) { Px::store(s.row(y), x, raw); });
        return;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        stepPoints(pts[i], pts[i + 1], [&](int x, int y) {
            if (clip.contains(x, y))
                Px::store(s.row(y), x, raw);
        });
}

// A thin plain line copied onto a surface clipped by one rectangle needs no
// mask: its pixels take the pen's value, and a pixel stepped twice (where a
// polyline crosses itself) takes it twice to the same effect.
bool polylineDirect(DeviceContext& dc, const PenDraw& pen, const std::vector<QPoint>& pts)
{
    // An answer of false means that nothing has been drawn and the caller still has to take the
    // mask path. All conditions are therefore checked before the first pixel is stored.
    Surface* s = shapeFastPaths() ? dc.surface() : nullptr;
    if (!s || !pen.thin || pen.dashes.count || dc.rop2 != R2_COPYPEN)
        return false;
    const QRegion clip = dc.effectiveClip();
    // An empty clip passes this test too: its bounding rectangle contains no point, so nothing is
    // stored and the line counts as drawn.
    if (clip.rectCount() > 1)
        return false;
    const QRect box = clip.boundingRect();
    const uint32_t raw = dc.rawColor(penOf(dc).pen.lopnColor);
    // The depth is settled once here, giving each a loop with its own store; other depths are left
    // to the mask.
    switch (s->bpp) {
    case 8:
        copyThinPolyline<rowpx::Px8>(*s, box, pts, raw);
        return true;
    case 16:
        copyThinPolyline<rowpx::Px16>(*s, box, pts, raw);
        return true;
    case 24:
        copyThinPolyline<rowpx::Px24>(*s, box, pts, raw);
        return true;
    case 32:
        copyThinPolyline<rowpx::Px32>(*s, box, pts, raw);
        return true;
    default:
        return false;
    }
}

QRect boundsOf(const std::vector<QPoint>& pts)
{
    // Both corners of the result are inclusive: the points (3,7) and (10,2) give x 3 to 10 and y 2
    // to 7, which is 8 by 6 pixels. A single point gives a box of one pixel.
    if (pts.empty())
        return {};
    int x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const QPoint& p : pts) {
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Round caps and joins reach about half the width beyond the points, which the margin of the pen's
// width plus 2 in the callers' masks has room for. The colour is the pen marker, not the colour
// seen in the end.
QPen widePen(int width)
{
    QPen p(QColor::fromRgba(Mask::kPen));
    p.setWidth(width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Strokes connected points (closed: back to the first).
void strokePath(Mask& m, PenDraw& pen, const std::vector<QPoint>& pts, bool closed)
{
    if (pen.none || pts.size() < 2)
        return;
    if (pen.thin) {
        // Since each step leaves out its last point, a joint is plotted once, by the segment that
        // starts there. When the figure is closed, the extra segment draws the last point and
        // stops before the first, already drawn one, so a dash pattern counts no corner twice.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            stepLine(m, pen, pts[i], pts[i + 1]);
        if (closed)
            stepLine(m, pen, pts.back(), pts.front());
        return;
    }
    auto p = m.painter();
    p->setPen(widePen(pen.width));
    const QPolygon poly(QList<QPoint>(pts.begin(), pts.end()));
    if (closed)
        p->drawPolygon(poly);
    else
        p->drawPolyline(poly);
}

std::vector<QPoint> devicePoints(DeviceContext& dc, const POINT* pts, int count)
{
    std::vector<QPoint> out;
    // A negative count must not reach the cast, where it would turn into a huge size; it gives an
    // empty list instead.
    out.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        out.push_back(dc.toDevice(pts[i]));
    return out;
}

// Lays the points out as x, y, x, y in the caller's logical units, the form in which they are
// recorded: (1,2) and (3,4) become 1, 2, 3, 4.
std::vector<int32_t> flatten(const POINT* pts, int count)
{
    std::vector<int32_t> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(pts[i].x);
        v.push_back(pts[i].y);
    }
    return v;
}

// The box of a shape given by its bounding rectangle (right, bottom
// exclusive), in device units, normalised.
QRect shapeRect(DeviceContext& dc, int l, int t, int r, int b)
{
    // Corners are sorted after the mapping, since a mapping may flip an axis. Edges 10 and 20, in
    // either order, give pixels 10 to 19; equal edges give a width of 0, which drawBoxShape takes
    // as nothing to draw.
    const QPoint a = dc.toDevice(l, t), c = dc.toDevice(r, b);
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
        QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

// The order has to match the ops table in drawCurve, which is indexed by these values.
enum class Curve { Ellipse, RoundRect, Arc, Pie, Chord };

// Angle of a point seen from the centre of a box, in degrees counter-clockwise
// from the positive x axis with y pointing up on the screen.
double angleOf(const QRectF& box, const QPoint& p)
{
    const QPointF c = box.center();
    // The y difference is negated because device y grows downwards. From a centre of (50,50), the
    // point (50,10) gives 90 degrees. Results lie between -180 and 180, so a caller taking
    // differences has to bring them into range itself.
    return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / M_PI;
}

// The frame the box shapes share: a metafile records the call (its first
// four numbers are the box); otherwise paint(dc, box, pen, mask) draws into a
// mask over the box, which then goes onto the surface.  A box without pixels,
// on the surface or at all, draws nothing.  direct(dc, box, pen) may draw
// the shape straight onto the surface instead and answer true.
template<class Direct, class Paint>
BOOL drawBoxShape(HDC hdc, MetaOp op, std::vector<int32_t> args, Direct&& direct, Paint&& paint)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    // Read out before args is moved into the record call; afterwards the vector can no longer be
    // relied on for the box.
    const int l = args[0], t = args[1], r = args[2], b = args[3];
    if (record(*dc, op, std::move(args)))
        return TRUE;
    const QRect box = shapeRect(*dc, l, t, r, b);
    if (box.width() <= 0 || box.height() <= 0)
        return TRUE;
    PenDraw pen(*dc);
    // Tried before the mask is allocated. A direct painter that answers false must have drawn
    // nothing, or the mask would paint the same pixels a second time.
    if (direct(*dc, box, pen))
        return TRUE;
    // The mask covers only what can show within the clip, so a huge shape does not need a huge
    // image. It can come out empty even though the box is not.
    Mask m(drawBox(*dc, box, pen.width + 2), shapeMaskFormat());
    if (m.box.isEmpty())
        return TRUE;
    paint(*dc, box, pen, m);
    composeMask(*dc, m);
    return TRUE;
}

BOOL drawCurve(HDC hdc, Curve kind, int l, int t, int r, int b, int a1, int a2, int a3, int a4)
{
    // Indexed by Curve, in the order in which that enum lists its values.
    static const MetaOp ops[] = {MetaOp::Ellipse, MetaOp::RoundRect, MetaOp::Arc, MetaOp::Pie, MetaOp::Chord};
    return drawBoxShape(
        hdc, ops[static_cast<int>(kind)], {l, t, r, b, a1, a2, a3, a4},
        [](DeviceContext&, const QRect&, const PenDraw&) { return false; },
        [&](DeviceContext& dc, const QRect& box, PenDraw& pen, Mask& m) {
            // QPainter's one pixel outline reaches one pixel past the width it is given, so the
            // size is reduced by one: a box of pixels 0 to 9 becomes width 9 and its outline ends
            // on pixel 9.
            const QRectF shape(box.left(), box.top(), box.width() - 1, box.height() - 1);
            double start = 0, span = 0;
            if (kind == Curve::Arc || kind == Curve::Pie || kind == Curve::Chord) {
                // The curve runs counter-clockwise from the start radial to the end.
                start = angleOf(shape, dc.toDevice(a1, a2));
                const double end = angleOf(shape, dc.toDevice(a3, a4));
                span = end - start;
                // A start of 90 and an end of 0 give -90, which becomes 270. Equal angles give a
                // full turn of 360, not an empty arc.
                while (span <= 0)
                    span += 360.0;
            }
            // Only RoundRect uses these: there a1 and a2 are the full width and height of the
            // corner ellipse, and drawRoundedRect is given half of each as radii. For arcs, pies
            // and chords the same arguments are a point.
            const double ex = a1 * std::fabs(dc.scaleX()), ey = a2 * std::fabs(dc.scaleY());
            auto p = m.painter();
            auto draw = [&](QPainter& painter) {
                // QPainter counts angles in sixteenths of a degree, so 270 degrees become 4320.
                const int qs = static_cast<int>(std::lround(start * 16)),
                          qspan = static_cast<int>(std::lround(span * 16));
                switch (kind) {
                case Curve::Ellipse:
                    painter.drawEllipse(shape);
                    break;
                case Curve::RoundRect:
                    painter.drawRoundedRect(shape, ex / 2, ey / 2);
                    break;
                case Curve::Arc:
                    painter.drawArc(shape, qs, qspan);
                    break;
                case Curve::Pie:
                    painter.drawPie(shape, qs, qspan);
                    break;
                case Curve::Chord:
                    painter.drawChord(shape, qs, qspan);
                    break;
                }
            };
            // The inside is drawn first and the outline over it, in two passes, so that the pen
            // marker wins where they meet. An arc has no inside.
            if (kind != Curve::Arc && brushOf(dc).brush.lbStyle != BS_NULL) {
                p->setPen(Qt::NoPen);
                p->setBrush(QColor::fromRgba(Mask::kFill));
                draw(*p);
            }
            if (!pen.none) {
                // A QPen of width 0 is cosmetic and draws one pixel wide whatever the
                // transformation.
                QPen qpen = pen.thin ? QPen(QColor::fromRgba(Mask::kPen), 0) : widePen(pen.width);
                p->setPen(qpen);
                p->setBrush(Qt::NoBrush);
                draw(*p);
            }
        });
}

// Points of all polygons lie one after another in pts, and counts tells how many belong to each.
// The counts are checked before anything is recorded or drawn, so one bad count rejects the whole
// call.
BOOL drawPolygons(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !pts || !counts || polygons <= 0)
        return FALSE;
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        total += counts[i];
    }
    if (dc->recording()) {
        // Recorded as the number of polygons, then their counts, then the points as x and y. One
        // triangle takes 1 + 1 + 6 = 8 numbers. A reader needs the counts first to know how many
        // points follow.
        std::vector<int32_t> ints {polygons};
        ints.insert(ints.end(), counts, counts + polygons);
        const std::vector<int32_t> flat = flatten(pts, total);
        ints.insert(ints.end(), flat.begin(), flat.end());
        return record(*dc, MetaOp::PolyPolygon, std::move(ints)) ? TRUE : FALSE;
    }
    const std::vector<QPoint> all = devicePoints(*dc, pts, total);
    PenDraw pen(*dc);
    Mask m(drawBox(*dc, boundsOf(all), pen.width + 2), shapeMaskFormat());
    if (m.box.isEmpty())
        return TRUE;
    if (brushOf(*dc).brush.lbStyle != BS_NULL) {
        // The polygons share one path so that the fill rule works across them: with the alternate
        // mode, a square inside another leaves a hole, which separate fills would paint over.
        QPainterPath path;
        path.setFillRule(dc->polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        size_t at = 0;
        for (int i = 0; i < polygons; ++i) {
            QPolygonF poly;
            for (int k = 0; k < counts[i]; ++k)
                poly << QPointF(all[at + static_cast<size_t>(k)]);
            path.addPolygon(poly);
            path.closeSubpath();
            at += static_cast<size_t>(counts[i]);
        }
        // This painter ends with the block, before strokePath may open its own on the same image;
        // QPainter does not allow two active painters on one image.
        auto p = m.painter();
        p->setPen(Qt::NoPen);
        p->setBrush(QColor::fromRgba(Mask::kFill));
        p->drawPath(path);
    }
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
        // Each outline closes on its own first point. The pen is shared, so a dash pattern runs on
        // from one polygon into the next.
        std::vector<QPoint> one(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + counts[i]));
        strokePath(m, pen, one, true);
        at += static_cast<size_t>(counts[i]);
    }
    composeMask(*dc, m);
    return TRUE;
}

// A region filled with a solid brush through any raster operation: each
// covered pixel once, a span kernel per row of each rectangle.  False (and
// nothing drawn) when the surface or brush has no direct way.
bool fillRegionDirect(DeviceContext& dc, const QRegion& region, BrushObject* brush, int rop2)
{
    Surface* s = dc.surface();
    if (!s)
        return false;
    const SpanKernel kernel = spanKernel(s->bpp, rop2);
    if (!kernel)
        return false;
    const BrushFill fill(dc, brush ? *brush : brushOf(dc), s);
    // Nothing to paint counts as done, so the caller does not go on to build a mask.
    if (fill.none)
        return true;
    if (fill.style != BS_SOLID)
        return false;
    // The rectangles of a QRegion do not overlap, so no pixel goes through the raster operation
    // twice, which would undo an inversion.
    const QRegion covered = region & dc.effectiveClip();
    for (const QRect& r : covered)
        prefetchRows(*s, r);
    for (const QRect& r : covered)
        for (int y = r.top(); y <= r.bottom(); ++y)
            kernel(s->row(y), r.left(), r.right() + 1, fill.solid);
    return true;
}

// Tries the cheapest way first: plain spans for a solid brush that is copied, then span kernels
// for other operations, then a mask for patterned brushes and for contexts without a surface. The
// region is in device pixels. A null brush stands for the one selected in the context.
BOOL fillDeviceRegion(DeviceContext& dc, const QRegion& region, BrushObject* brush, int rop2)
{
    const QRect box = drawBox(dc, region.boundingRect(), 0);
    if (box.isEmpty())
        return TRUE;
    // A solid brush copied into a surface needs no coverage mask: each
    // covered span of a row takes the one colour.
    if (Surface* s = brush && rop2 == R2_COPYPEN ? dc.surface() : nullptr) {
        const BrushFill fill(dc, *brush, s);
        if (fill.none)
            return TRUE;
        if (fill.style == BS_SOLID) {
            // Cut down to the bits a pixel uses, as the span is stored without any further masking
            // here.
            const uint32_t raw = fill.solid & s->rawMask();
            for (const QRect& r : region& QRegion(box) & dc.effectiveClip())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    s->fillSpan(y, r.left(), r.right() + 1, raw);
            return TRUE;
        }
    }
    if (shapeFastPaths() && fillRegionDirect(dc, region & QRegion(box), brush, rop2))
        return TRUE;
    Mask m(box);
    const bool rows = shapeFastPaths();
    for (const QRect& r : region& QRegion(box))
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (rows) {
                m.fillRow(y, r.left(), r.right() + 1, Mask::kFill);
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x)
                m.plot(x, y, Mask::kFill);
        }
    // composeMask reads the operation from the context, so the requested one is put there for the
    // call and the caller's own is put back afterwards.
    const int saved = dc.rop2;
    dc.rop2 = rop2;
    composeMask(dc, m, false, brush);
    dc.rop2 = saved;
    return TRUE;
}

// A rectangle whose brush is solid or null and whose pen is thin and plain
// or null goes straight onto the surface, through any raster operation:
// row by row, the frame's pixels take the pen and the inside the brush,
// each pixel once, as the mask would have them.  The brush covers the box
// less its right column and bottom row, so with a frame it shows on the
// inside only.
// A thin dashed frame without a brush (the outlines drawn over images)
// walks its outline as the mask path strokes it, corner to corner with the
// dash pattern carried on, each pixel once: a box at least two pixels wide
// and high has no pixel on two sides.
bool dashedFrameDirect(DeviceContext& dc, Surface& s, SpanKernel kernel, const QRect& box, PenDraw pen)
{
    // In a box one pixel wide, the way down and the way back up would visit the same pixels, and
    // an inverting operation would cancel itself. The mask path, which combines each pixel once,
    // takes those boxes.
    if (box.width() < 2 || box.height() < 2)
        return false;
    const uint32_t penRaw = dc.rawColor(penOf(dc).pen.lopnColor), gapRaw = dc.rawColor(dc.bkColor);
    const QRegion clip = dc.effectiveClip();
    const bool inside = clip.rectCount() == 1 && clip.boundingRect().contains(box);
    // The frame lies wholly outside the clip, so it is finished without drawing.
    if (!inside && !clip.intersects(box))
        return true;
    // Clipping happens here, after dashOn has been called, so hidden pixels still use up the
    // pattern and the visible dashes do not shift.
    auto plot = [&](int x, int y, uint32_t raw) {
        if (inside || clip.contains(QPoint(x, y)))
            kernel(s.row(y), x, x + 1, raw);
    };
    // Top side first, then right, bottom and left. Each side leaves out its end corner, so a box 4
    // by 3 takes 3 + 2 + 3 + 2 = 10 steps, exactly its number of border pixels.
    const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        stepPoints(corners[i], corners[(i + 1) % 4], [&](int x, int y) {
            if (pen.dashOn())
                plot(x, y, penRaw);
            else if (pen.opaqueGaps)
                plot(x, y, gapRaw);
        });
    return true;
}

bool rectangleDirect(DeviceContext& dc, const QRect& box, const PenDraw& pen)
{
    Surface* s = shapeFastPaths() ? dc.surface() : nullptr;
    // Here too, false means that nothing was drawn. Wide pens need round joins from QPainter and
    // go through the mask.
    if (!s || !(pen.none || pen.thin))
        return false;
    const SpanKernel kernel = spanKernel(s->bpp, dc.rop2);
    if (!kernel)
        return false;
    const BrushFill brush(dc, brushOf(dc), s);
    if (!brush.none && brush.style != BS_SOLID)
        return false;
    // A dashed frame is done directly only without a fill; with a solid brush the mask has to
    // settle which marker each pixel gets.
    if (!pen.none && pen.dashes.count)
        return brush.none && dashedFrameDirect(dc, *s, kernel, box, pen);
    const bool framed = !pen.none, filled = !brush.none;
    const uint32_t penRaw = dc.rawColor(penOf(dc).pen.lopnColor);
    const QRegion covered = dc.effectiveClip() & QRegion(box);
    for (const QRect& r : covered)
        prefetchRows(*s, r);
    for (const QRect& r : covered)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* row = s->row(y);
            // Pixels [x0, x1] of the row, within the clip rectangle.
            auto span = [&](int x0, int x1, uint32_t raw) {
                // Limits a span to the current clip rectangle. A span that turns out empty is
                // dropped, which also covers the inside of a framed box only two pixels wide,
                // where the start lies past the end.
                x0 = std::max(x0, r.left());
                x1 = std::min(x1, r.right());
                if (x0 <= x1)
                    kernel(row, x0, x1 + 1, raw);
            };
            // Without a frame, a box of pixels 0 to 9 is filled from 0 to 8 in both directions.
            if (!framed) {
                if (filled && y < box.bottom())
                    span(box.left(), box.right() - 1, brush.solid);
            } else if (y == box.top() || y == box.bottom())
                span(box.left(), box.right(), penRaw);
            else {
                span(box.left(), box.left(), penRaw);
                // In a box one pixel wide both edges are the same pixel, and passing it through
                // the operation twice would cancel an inversion.
                if (box.right() != box.left())
                    span(box.right(), box.right(), penRaw);
                if (filled)
                    span(box.left() + 1, box.right() - 1, brush.solid);
            }
        }
    return true;
}

QRegion deviceRectRegion(DeviceContext& dc, const RECT& r)
{
    // The right and bottom edges of a RECT are exclusive, hence the -1 after sorting the mapped
    // corners. Edges that meet leave no pixel, and the empty region returned then makes
    // fillDeviceRegion do nothing.
    const QPoint a = dc.toDevice(r.left, r.top), b = dc.toDevice(r.right, r.bottom);
    const QRect q = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
    return q.isValid() ? QRegion(q) : QRegion();
}

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    // The old position has to be handed out before it is replaced below.
    if (previous)
        *previous = dc->position;
    // The result is not needed: the position is kept up to date while recording too, so that later
    // calls such as LineTo start from the right place.
    record(*dc, MetaOp::MoveTo, {x, y});
    dc->position = POINT {x, y};
    return TRUE;
}

VT_EXPORT BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !position)
        return FALSE;
    *position = dc->position;
    return TRUE;
}

// Points are in logical units and the current position is neither used nor changed. The last point
// is not drawn, so two polylines that meet end to start do not touch the shared pixel twice.
VT_EXPORT BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    if (dc->recording() && record(*dc, MetaOp::Polyline, flatten(pts, count)))
        return TRUE;
    const std::vector<QPoint> dev = devicePoints(*dc, pts, count);
    PenDraw pen(*dc);
    // Tested before the mask is made, since a null pen has nothing to stroke and a polyline has no
    // inside.
    if (pen.none)
        return TRUE;
    if (polylineDirect(*dc, pen, dev))
        return TRUE;
    Mask m(drawBox(*dc, boundsOf(dev), pen.width + 2), shapeMaskFormat());
    if (m.box.isEmpty())
        return TRUE;
    strokePath(m, pen, dev, false);
    composeMask(*dc, m);
    return TRUE;
}

VT_EXPORT BOOL LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    if (record(*dc, MetaOp::LineTo, {x, y})) {
        dc->position = POINT {x, y};
        return TRUE;
    }
    // The start has to be taken from the position before the next statement moves it; otherwise
    // the line would have no length and draw nothing.
    const POINT pts[2] = {dc->position, POINT {x, y}};
    dc->position = POINT {x, y};
    return Polyline(hdc, pts, 2);
}

VT_EXPORT BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !pts || !count)
        return FALSE;
    // The current position becomes the first point, so even a single given point makes the two
    // that Polyline asks for.
    std::vector<POINT> all {dc->position};
    all.insert(all.end(), pts, pts + count);
    dc->position = pts[count - 1];
    return Polyline(hdc, all.data(), static_cast<int>(all.size()));
}

VT_EXPORT BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines)
{
    if (!pts || !counts)
        return FALSE;
    size_t at = 0;
    // Each part is a call of its own, so a dash pattern starts afresh with each polyline. A part
    // with fewer than two points ends the call with FALSE, while the parts before it stay drawn.
    for (DWORD i = 0; i < polylines; ++i) {
        if (!Polyline(hdc, pts + at, static_cast<int>(counts[i])))
            return FALSE;
        at += counts[i];
    }
    return TRUE;
}

// A single polygon is a set of one, so it is also recorded as a PolyPolygon.
VT_EXPORT BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    const INT counts[1] = {count};
    return drawPolygons(hdc, pts, counts, 1);
}

VT_EXPORT BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    return drawPolygons(hdc, pts, counts, polygons);
}

VT_EXPORT BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    // The painter below runs only when rectangleDirect declines, for example for a wide pen, a
    // patterned brush or a context without a surface. It has to cover the same pixels as the
    // direct way.
    return drawBoxShape(hdc, MetaOp::Rectangle, {left, top, right, bottom}, rectangleDirect,
        [](DeviceContext& dc, const QRect& box, PenDraw& pen, Mask& m) {
            // The brush covers the rectangle less its right column and bottom row;
            // the pen's frame lies on the outermost pixels.
            if (brushOf(dc).brush.lbStyle != BS_NULL)
                for (int y = box.top(); y < box.bottom(); ++y) {
                    if (shapeFastPaths()) {
                        // The exclusive end is box.right() itself, which leaves out the right
                        // column just as the pixel loop below does.
                        m.fillRow(y, box.left(), box.right(), Mask::kFill);
                        continue;
                    }
                    for (int x = box.left(); x < box.right(); ++x)
                        m.plot(x, y, Mask::kFill);
                }
            if (!pen.none) {
                if (pen.thin && !pen.dashes.count) {
                    // Corners are plotted by both loops, which does no harm: the mask only keeps
                    // the marker, and the raster operation is applied once later on.
                    for (int x = box.left(); x <= box.right(); ++x) {
                        m.plot(x, box.top(), Mask::kPen);
                        m.plot(x, box.bottom(), Mask::kPen);
                    }
                    for (int y = box.top(); y <= box.bottom(); ++y) {
                        m.plot(box.left(), y, Mask::kPen);
                        m.plot(box.right(), y, Mask::kPen);
                    }
                } else {
                    // Same order of corners as in dashedFrameDirect, so the dashes fall on the
                    // same pixels whichever way is taken.
                    const std::vector<QPoint> corners {
                        box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
                    strokePath(m, pen, corners, true);
                }
            }
        });
}

VT_EXPORT BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return drawCurve(hdc, Curve::Ellipse, left, top, right, bottom, 0, 0, 0, 0);
}

// The last two numbers are the width and height of the corner ellipse, not radii.
VT_EXPORT BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h)
{
    return drawCurve(hdc, Curve::RoundRect, left, top, right, bottom, w, h, 0, 0);
}

// The two extra points only give directions from the centre of the box and need not lie on the
// curve. This holds for Pie and Chord as well.
VT_EXPORT BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return drawCurve(hdc, Curve::Arc, left, top, right, bottom, xs, ys, xe, ye);
}

VT_EXPORT BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return drawCurve(hdc, Curve::Pie, left, top, right, bottom, xs, ys, xe, ye);
}

VT_EXPORT BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return drawCurve(hdc, Curve::Chord, left, top, right, bottom, xs, ys, xe, ye);
}

// The raster operation plays no part. On a surface the result is the colour read back from the raw
// value, which may differ from the one asked for if the pixel format cannot hold it. CLR_INVALID
// means that no pixel was set.
VT_EXPORT COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return CLR_INVALID;
    if (record(*dc, MetaOp::SetPixel, {x, y, static_cast<int32_t>(color)}))
        return color;
    const QPoint p = dc->toDevice(x, y);
    if (!dc->effectiveClip().contains(p))
        return CLR_INVALID;
    if (Surface* s = dc->surface()) {
        const uint32_t raw = dc->rawColor(color);
        s->set(p.x(), p.y(), raw);
        return s->colorOf(raw);
    }
    if (QPainter* painter = dc->painter()) {
        const COLORREF c = dc->resolveColor(color);
        painter->setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        painter->drawPoint(p);
        return c;
    }
    return CLR_INVALID;
}

VT_EXPORT BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

VT_EXPORT COLORREF GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = findDc(hdc);
    // Only a surface has pixels to read; a context that has just a painter answers CLR_INVALID.
    if (!dc || !dc->surface())
        return CLR_INVALID;
    const QPoint p = dc->toDevice(x, y);
    if (!dc->effectiveClip().contains(p))
        return CLR_INVALID;
    Surface& s = *dc->surface();
    return s.colorOf(s.get(p.x(), p.y()));
}

VT_EXPORT HBRUSH GetSysColorBrush(int index)
{
    // The lock covers both the test and the creation, so two threads asking for the same index get
    // one brush and the same handle.
    static std::mutex mutex;
    static uint32_t ids[32] = {};
    // The valid indices 0 to 30 match the values 1 to 31 that brushFromHandle accepts; both limits
    // have to change together.
    if (index < 0 || index >= 31)
        return nullptr;
    std::lock_guard lock(mutex);
    // An id of 0 means that this brush has not been made yet. It is created on first request and
    // reused from then on.
    if (!ids[index]) {
        auto b = std::make_unique<BrushObject>();
        b->brush = LOGBRUSH {BS_SOLID, GetSysColor(index), 0};
        b->stock = true;
        ids[index] = addObject(std::move(b));
    }
    return vtHandleFromId<HBRUSH>(ids[index]);
}

VT_EXPORT int FillRect(HDC hdc, const RECT* rect, HBRUSH hbr)
{
    DeviceContext* dc = findDc(hdc);
    BrushObject* brush = brushFromHandle(hbr);
    if (!dc || !rect || !brush)
        return 0;
    // The brush is recorded by its style, colour and hatch, not by its handle, so the recording
    // does not depend on the handle staying valid.
    if (dc->recording()) {
        const LOGBRUSH& lb = brush->brush;
        record(*dc, MetaOp::FillRect,
            {rect->left, rect->top, rect->right, rect->bottom, static_cast<int32_t>(lb.lbStyle),
                static_cast<int32_t>(lb.lbColor), static_cast<int32_t>(lb.lbHatch)});
        return 1;
    }
    return fillDeviceRegion(*dc, deviceRectRegion(*dc, *rect), brush, R2_COPYPEN);
}

VT_EXPORT int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbr)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return 0;
    // Four bars, each one logical unit thick. They overlap in the corners, which is harmless
    // because FillRect copies the colour.
    const RECT sides[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
        {rect->left, rect->bottom - 1, rect->right, rect->bottom},
        {rect->left, rect->top, rect->left + 1, rect->bottom}, {rect->right - 1, rect->top, rect->right, rect->bottom}};
    for (const RECT& r : sides)
        if (!FillRect(hdc, &r, hbr))
            return 0;
    return 1;
}

VT_EXPORT BOOL InvertRect(HDC hdc, const RECT* rect)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !rect)
        return FALSE;
    if (dc->recording()) {
        // Recorded as the pattern operation that inverts.
        return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
    }
    return fillDeviceRegion(*dc, deviceRectRegion(*dc, *rect), nullptr, R2_NOT);
}

VT_EXPORT BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !rect)
        return FALSE;
    const QRegion r = deviceRectRegion(*dc, *rect);
    if (r.isEmpty())
        return TRUE;
    // Every other pixel of the frame is inverted, so a second call erases it.
    const QRect box = r.boundingRect();
    // No margin is needed, because the frame lies on the outermost pixels within the box.
    Mask m(drawBox(*dc, box, 0));
    if (m.box.isEmpty())
        return TRUE;
    for (int x = box.left(); x <= box.right(); ++x) {
        // Pixels whose x + y is even are chosen, counted in device coordinates and not from the
        // corner. With the left edge at 3 and the top at 4, the first one is x = 4. The same rule
        // on the sides keeps the pattern even round the corners.
        if (((x + box.top()) & 1) == 0)
            m.plot(x, box.top(), Mask::kFill);
        if (box.bottom() != box.top() && ((x + box.bottom()) & 1) == 0)
            m.plot(x, box.bottom(), Mask::kFill);
    }
    // Starts below the top row and stops above the bottom one, as the corners belong to those
    // rows.
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        if (((box.left() + y) & 1) == 0)
            m.plot(box.left(), y, Mask::kFill);
        if (box.right() != box.left() && ((box.right() + y) & 1) == 0)
            m.plot(box.right(), y, Mask::kFill);
    }
    const int saved = dc->rop2;
    dc->rop2 = R2_NOT;
    // A brush is passed explicitly because composeMask leaves fill markers alone when the brush is
    // null, as the context's own may be. Its colour does not matter, since R2_NOT looks only at
    // the destination.
    composeMask(*dc, m, false, findBrush(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    dc->rop2 = saved;
    return TRUE;
}

VT_EXPORT BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    DeviceContext* dc = findDc(hdc);
    RegionObject* rgn = findRegion(hrgn);
    BrushObject* brush = brushFromHandle(hbr);
    if (!dc || !rgn || !brush)
        return FALSE;
    return fillDeviceRegion(*dc, rgn->region, brush, R2_COPYPEN);
}

VT_EXPORT BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = findDc(hdc);
    RegionObject* rgn = findRegion(hrgn);
    if (!dc || !rgn)
        return FALSE;
    // Unlike FillRgn, this uses the context's selected brush and its current raster operation.
    return fillDeviceRegion(*dc, rgn->region, nullptr, dc->rop2);
}

VT_EXPORT BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = findDc(hdc);
    RegionObject* rgn = findRegion(hrgn);
    if (!dc || !rgn)
        return FALSE;
    return fillDeviceRegion(*dc, rgn->region, nullptr, R2_NOT);
}

VT_EXPORT BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    DeviceContext* dc = findDc(hdc);
    RegionObject* rgn = findRegion(hrgn);
    BrushObject* brush = brushFromHandle(hbr);
    if (!dc || !rgn || !brush || w <= 0 || h <= 0)
        return FALSE;
    const QRegion& r = rgn->region;
    // A pixel is inside if the region also holds the pixels w to its left and right and h above
    // and below. For a square of pixels 0 to 9 with w and h of 2, that leaves 2 to 7 and a frame
    // two pixels thick. With 5 nothing is left inside, and the whole region is filled.
    const QRegion inner = r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, h) & r.translated(0, -h);
    return fillDeviceRegion(*dc, r - inner, brush, R2_COPYPEN);
}
