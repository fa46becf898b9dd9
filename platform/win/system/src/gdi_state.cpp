// State of a device context: modes and colours, coordinate mapping, saved
// states, regions and clipping.
#include "gdi_internal.h"

#include <QPainterPath>

namespace vtsys::gdi {
namespace {

// Shared body of the plain setters: the member pointer picks the field, the old value is the
// result, and failure is returned when the handle names no context. Values are not checked here,
// so setters with a limited range test it first.
template<typename T> T swapState(HDC hdc, T DcState::*field, T value, MetaOp op, T failure)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return failure;
    // The change is noted for a recording context and then made in the state as well, so the
    // getters agree with what was recorded.
    record(*dc, op, {static_cast<int32_t>(value)});
    const T previous = dc->*field;
    dc->*field = value;
    return previous;
}

template<typename T> T readState(HDC hdc, T DcState::*field, T failure)
{
    const DeviceContext* dc = findDc(hdc);
    return dc ? dc->*field : failure;
}

// Turns a region into the GDI complexity code that the region and clipping calls return.
int regionType(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN addRegion(const QRegion& r)
{
    auto o = std::make_unique<RegionObject>();
    o->region = r;
    return addHandle<HRGN>(std::move(o));
}

// Accepts corners in any order. GDI leaves out the right and bottom edges while QRect includes
// them, hence the - 1: (10, 20, 30, 40) covers x 10 to 29 and y 20 to 39. Two equal edges give an
// invalid QRect, so callers test isValid() and treat it as empty.
QRect rectOf(int l, int t, int r, int b)
{
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
}

// Everything a clipping region can ever need to cover.
const QRegion& everything()
{
    // Spans -2^24 up to 2^24 on both axes, which leaves ample room before int coordinates
    // overflow.
    static const QRegion all(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
    return all;
}

QRect deviceRect(DeviceContext& dc, int l, int t, int r, int b)
{
    // The corners are mapped one by one and ordered afterwards, since a mapping with a flipped
    // axis swaps top and bottom.
    const QPoint a = dc.toDevice(l, t), c = dc.toDevice(r, b);
    return rectOf(a.x(), a.y(), c.x(), c.y());
}

} // namespace
} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT int SetROP2(HDC hdc, int rop2)
{
    // Valid codes start at 1, so 0 can only mean failure.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return swapState(hdc, &DcState::rop2, rop2, MetaOp::SetRop2, 0);
}

VT_EXPORT int GetROP2(HDC hdc)
{
    return readState(hdc, &DcState::rop2, 0);
}

VT_EXPORT COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    // Every colour is accepted; CLR_INVALID is returned only when the context is not found.
    return swapState(hdc, &DcState::bkColor, color, MetaOp::SetBkColor, static_cast<COLORREF>(CLR_INVALID));
}

VT_EXPORT COLORREF GetBkColor(HDC hdc)
{
    return readState(hdc, &DcState::bkColor, static_cast<COLORREF>(CLR_INVALID));
}

VT_EXPORT COLORREF GetTextColor(HDC hdc)
{
    return readState(hdc, &DcState::textColor, static_cast<COLORREF>(CLR_INVALID));
}

VT_EXPORT int GetBkMode(HDC hdc)
{
    return readState(hdc, &DcState::bkMode, 0);
}

VT_EXPORT int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return swapState(hdc, &DcState::polyFillMode, mode, MetaOp::SetPolyFill, 0);
}

VT_EXPORT UINT SetTextAlign(HDC hdc, UINT align)
{
    // The alignment is a set of flags and is stored without a check.
    return swapState(hdc, &DcState::textAlign, align, MetaOp::SetTextAlign, static_cast<UINT>(GDI_ERROR));
}

VT_EXPORT UINT GetTextAlign(HDC hdc)
{
    return readState(hdc, &DcState::textAlign, static_cast<UINT>(GDI_ERROR));
}

VT_EXPORT BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    // The old origin is handed out before it is overwritten; previous may be null.
    if (previous)
        *previous = dc->brushOrg;
    dc->brushOrg = POINT {x, y};
    return TRUE;
}

// ---- mapping ----

VT_EXPORT int SetMapMode(HDC hdc, int mode)
{
    // The mapping modes are consecutive numbers, so two comparisons cover them all.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    return swapState(hdc, &DcState::mapMode, mode, MetaOp::SetMapMode, 0);
}

VT_EXPORT int GetMapMode(HDC hdc)
{
    return readState(hdc, &DcState::mapMode, 0);
}

namespace {

// Sets or moves one of the two origins, chosen by the member pointer.
BOOL setPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT previous, MetaOp op, bool offset)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->*field;
    // A move is turned into an absolute position before it is recorded, so the offset calls need
    // no operation of their own. Origin (10, 20) moved by (5, -5) is recorded and stored as (15,
    // 15).
    if (offset) {
        x += (dc->*field).x;
        y += (dc->*field).y;
    }
    record(*dc, op, {x, y});
    dc->*field = POINT {x, y};
    return TRUE;
}

BOOL setExtent(HDC hdc, SIZE DcState::*field, int x, int y, LPSIZE previous, MetaOp op)
{
    DeviceContext* dc = findDc(hdc);
    // A zero extent would leave the mapping without a usable scale, so it is refused before
    // anything changes.
    if (!dc || x == 0 || y == 0)
        return FALSE;
    if (previous)
        *previous = dc->*field;
    record(*dc, op, {x, y});
    // Extents only count in the scalable modes.
    if (dc->mapMode == MM_ISOTROPIC || dc->mapMode == MM_ANISOTROPIC || dc->recording())
        dc->*field = SIZE {x, y};
    // Also returned when a fixed mapping mode ignored the extents; previous then still received
    // the extents in force.
    return TRUE;
}

BOOL getPoint(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->*field;
    return TRUE;
}

} // namespace

VT_EXPORT BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    return setPoint(hdc, &DcState::windowOrg, x, y, previous, MetaOp::SetWindowOrg, false);
}

VT_EXPORT BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous)
{
    return setPoint(hdc, &DcState::viewportOrg, x, y, previous, MetaOp::SetViewportOrg, false);
}

VT_EXPORT BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous)
{
    // Passes the distances with offset true; setPoint adds them to the current origin.
    return setPoint(hdc, &DcState::viewportOrg, dx, dy, previous, MetaOp::SetViewportOrg, true);
}

VT_EXPORT BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT previous)
{
    return setPoint(hdc, &DcState::windowOrg, dx, dy, previous, MetaOp::SetWindowOrg, true);
}

VT_EXPORT BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin)
{
    return getPoint(hdc, &DcState::windowOrg, origin);
}
VT_EXPORT BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin)
{
    return getPoint(hdc, &DcState::viewportOrg, origin);
}

VT_EXPORT BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE previous)
{
    return setExtent(hdc, &DcState::windowExt, x, y, previous, MetaOp::SetWindowExt);
}

VT_EXPORT BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE previous)
{
    return setExtent(hdc, &DcState::viewportExt, x, y, previous, MetaOp::SetViewportExt);
}

VT_EXPORT BOOL LPtoDP(HDC hdc, LPPOINT pts, int count)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !pts)
        return FALSE;
    // Converts in place. A count of zero or less changes nothing and still succeeds.
    for (int i = 0; i < count; ++i) {
        const QPoint d = dc->toDevice(pts[i]);
        pts[i] = POINT {d.x(), d.y()};
    }
    return TRUE;
}

VT_EXPORT BOOL DPtoLP(HDC hdc, LPPOINT pts, int count)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !pts)
        return FALSE;
    // Results are whole logical units, so LPtoDP followed by DPtoLP need not return the exact
    // starting point when the mapping scales.
    for (int i = 0; i < count; ++i)
        pts[i] = dc->toLogical(pts[i].x, pts[i].y);
    return TRUE;
}

// ---- saved states ----

VT_EXPORT int SaveDC(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return 0;
    record(*dc, MetaOp::SaveDc, {});
    // Only the DcState part of the context is copied; everything else in the context is left out
    // of saving and restoring.
    dc->saved.push_back(static_cast<const DcState&>(*dc));
    // The level is the new depth, counted from 1, and can be passed to RestoreDC. Zero is left to
    // mean failure.
    return static_cast<int>(dc->saved.size());
}

VT_EXPORT BOOL RestoreDC(HDC hdc, int level)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // A negative level counts back from the newest state. With three saved, -1 gives 3 and -3
    // gives 1, while 0 and -4 fall outside the range and are refused.
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return FALSE;
    record(*dc, MetaOp::RestoreDc, {level});
    // A memory context keeps the bitmap selection bookkeeping straight.
    const HBITMAP current = dc->bitmap;
    // Copied out before the resize below destroys it.
    static_cast<DcState&>(*dc) = dc->saved[static_cast<size_t>(target - 1)];
    // The restored state and all newer ones are dropped: restoring level 2 of 3 leaves one.
    dc->saved.resize(static_cast<size_t>(target - 1));
    // If the restore changed the bitmap, the one leaving is released and the one returning is
    // marked as held by this context. Stock bitmaps are never marked.
    if (current != dc->bitmap) {
        if (BitmapObject* old = findBitmap(current))
            old->selectedInto = 0;
        if (BitmapObject* now = findBitmap(dc->bitmap); now && !now->stock)
            now->selectedInto = vtHandleId(hdc);
    }
    return TRUE;
}

// ---- regions ----

VT_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    const QRect r = rectOf(left, top, right, bottom);
    // An empty rectangle still yields a valid handle, to an empty region.
    return addRegion(r.isValid() ? QRegion(r) : QRegion());
}

VT_EXPORT HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

VT_EXPORT HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    const QRect r = rectOf(left, top, right, bottom);
    return addRegion(r.isValid() ? QRegion(r, QRegion::Ellipse) : QRegion());
}

VT_EXPORT HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

VT_EXPORT HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h)
{
    const QRect r = rectOf(left, top, right, bottom);
    if (!r.isValid())
        return addRegion(QRegion());
    QPainterPath path;
    // w and h are the full width and height of the corner ellipse while Qt takes radii, so 10 by
    // 10 gives a radius of 5.
    path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), w / 2.0, h / 2.0);
    // The curve becomes a polygon with whole-number points, so the corners are approximate.
    return addRegion(QRegion(path.toFillPolygon().toPolygon()));
}

VT_EXPORT HRGN CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    // Fewer than three points enclose no area; unlike an empty rectangle, this gives no handle at
    // all.
    if (!pts || count < 3)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    // Any mode other than WINDING is treated as alternate filling.
    return addRegion(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

VT_EXPORT int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    RegionObject* d = findRegion(dest);
    RegionObject* a = findRegion(src1);
    RegionObject* b = findRegion(src2);
    // The destination must already exist, since its contents are replaced. Copying ignores the
    // second source, which may then be null.
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    // Each result is computed in full before it is assigned, so the destination may also be one of
    // the sources.
    switch (mode) {
    case RGN_AND:
        d->region = a->region & b->region;
        break;
    case RGN_OR:
        d->region = a->region | b->region;
        break;
    case RGN_XOR:
        d->region = a->region ^ b->region;
        break;
    case RGN_DIFF:
        d->region = a->region - b->region;
        break;
    case RGN_COPY:
        d->region = a->region;
        break;
    default:
        return ERROR;
    }
    return regionType(d->region);
}

VT_EXPORT BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    RegionObject* r = findRegion(region);
    if (!r)
        return FALSE;
    const QRect q = rectOf(left, top, right, bottom);
    // Replaces the contents and keeps the handle, so whoever holds the handle sees the new shape.
    r->region = q.isValid() ? QRegion(q) : QRegion();
    return TRUE;
}

VT_EXPORT int OffsetRgn(HRGN region, int dx, int dy)
{
    RegionObject* r = findRegion(region);
    if (!r)
        return ERROR;
    r->region.translate(dx, dy);
    return regionType(r->region);
}

VT_EXPORT int GetRgnBox(HRGN region, LPRECT rect)
{
    RegionObject* r = findRegion(region);
    if (!r || !rect)
        return ERROR;
    // QRect's right and bottom are the last pixels inside, so 1 is added for RECT: pixels 10 to 29
    // become left 10, right 30. An empty region gives all zeros.
    const QRect b = r->region.boundingRect();
    *rect = r->region.isEmpty() ? RECT {} : RECT {b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return regionType(r->region);
}

VT_EXPORT BOOL PtInRegion(HRGN region, int x, int y)
{
    RegionObject* r = findRegion(region);
    return r && r->region.contains(QPoint(x, y));
}

VT_EXPORT BOOL RectInRegion(HRGN region, const RECT* rect)
{
    RegionObject* r = findRegion(region);
    if (!r || !rect)
        return FALSE;
    const QRect q = rectOf(rect->left, rect->top, rect->right, rect->bottom);
    // A partial overlap is enough; an empty rectangle never counts.
    return q.isValid() && r->region.intersects(q);
}

VT_EXPORT BOOL EqualRgn(HRGN a, HRGN b)
{
    RegionObject* ra = findRegion(a);
    RegionObject* rb = findRegion(b);
    // Two handles that name no region do not compare equal; both must exist.
    return ra && rb && ra->region == rb->region;
}

// ---- clipping ----

VT_EXPORT int SelectClipRgn(HDC hdc, HRGN region)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    // A null handle removes the clip set by the application. The result then describes whatever
    // clipping is still in effect.
    if (!region) {
        dc->clip.reset();
        return regionType(dc->effectiveClip());
    }
    RegionObject* r = findRegion(region);
    if (!r)
        return ERROR;
    // The region is copied, so the caller may change or delete its own afterwards. It is taken in
    // device coordinates, without mapping.
    dc->clip = r->region;
    return regionType(dc->effectiveClip());
}

VT_EXPORT int GetClipRgn(HDC hdc, HRGN region)
{
    DeviceContext* dc = findDc(hdc);
    RegionObject* r = findRegion(region);
    if (!dc || !r)
        return -1;
    // With no clip set, 0 is returned and the caller's region stays untouched; 1 means it received
    // a copy.
    if (!dc->clip)
        return 0;
    r->region = *dc->clip;
    return 1;
}

VT_EXPORT int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    // When the call goes into a recording, the clip is not touched and the answer is a fixed one.
    if (record(*dc, MetaOp::IntersectClip, {left, top, right, bottom}))
        return SIMPLEREGION;
    const QRect r = deviceRect(*dc, left, top, right, bottom);
    // With no clip yet, the intersection starts from the all-covering region. An empty rectangle
    // leaves an empty clip, which hides all drawing and is not the same as no clip.
    dc->clip = dc->clip.value_or(everything()) & (r.isValid() ? QRegion(r) : QRegion());
    return regionType(dc->effectiveClip());
}

VT_EXPORT int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    const QRect r = deviceRect(*dc, left, top, right, bottom);
    // Subtracting needs something to subtract from, so a context without a clip starts from the
    // all-covering region. Even an empty rectangle thus leaves a clip set, and GetClipRgn then
    // returns 1.
    dc->clip = dc->clip.value_or(everything()) - (r.isValid() ? QRegion(r) : QRegion());
    return regionType(dc->effectiveClip());
}

VT_EXPORT int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    // The distances are logical and the clip is in device pixels, so they are scaled and cut
    // towards zero: 3 units at a scale of 1.5 move it by 4 pixels. Without a clip there is nothing
    // to move.
    if (dc->clip)
        dc->clip->translate(static_cast<int>(dx * dc->scaleX()), static_cast<int>(dy * dc->scaleY()));
    return regionType(dc->effectiveClip());
}

VT_EXPORT int GetClipBox(HDC hdc, LPRECT rect)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !rect)
        return ERROR;
    const QRegion r = dc->effectiveClip();
    if (r.isEmpty()) {
        *rect = RECT {};
        return NULLREGION;
    }
    const QRect b = r.boundingRect();
    // The outer edges are converted, again with 1 added on the right and bottom. A mapping with a
    // flipped axis reverses their order, which the min and max in the next step put right.
    const POINT a = dc->toLogical(b.left(), b.top()), c = dc->toLogical(b.right() + 1, b.bottom() + 1);
    *rect = RECT {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return regionType(r);
}

VT_EXPORT BOOL PtVisible(HDC hdc, int x, int y)
{
    DeviceContext* dc = findDc(hdc);
    // The point is logical and is mapped first, because the clip is kept in device pixels.
    return dc && dc->effectiveClip().contains(dc->toDevice(x, y));
}

VT_EXPORT BOOL RectVisible(HDC hdc, const RECT* rect)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !rect)
        return FALSE;
    const QRect r = deviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // True as soon as part of the rectangle may show; a rectangle that maps to no pixels is never
    // visible.
    return r.isValid() && dc->effectiveClip().intersects(r);
}
