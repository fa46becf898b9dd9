// The drawing machinery the object classes share: zoom conversion of
// extents, pens and brushes, line endings, selection handles and their hit
// test, line regions and invalidation.
#include "ovr_internal.h"

#include <vtproto/appmsg.h>

#include <algorithm>
#include <cmath>

namespace {

// Holds what the shapes have in common: converting extents between image and screen scale,
// preparing the DC, drawing line ends and handles, and deciding what is hit or repainted. A
// shape's Draw gets its pen and brush through BeginDrawing and must restore the DC itself
// afterwards. DrawLineEnd both paints and measures, so invalidation can use the same geometry as
// drawing. The reach (pen width + 1) / 2 + 3 occurs in line regions, flat boxes and invalidation,
// and Intersects relies on it for its early way out, so these have to change together.
const double kPi = 3.14159265358979323846;

// True only for an object that keeps its size on the screen while its image is shown at another
// zoom. At 100 per cent both scales agree, and skipping the arithmetic avoids rounding.
bool convertsAtZoom(const CkGraphOverlay* owner, BOOL scaleWithImage)
{
    return owner != nullptr && !scaleWithImage && std::fabs(owner->GetZoom() - 100.0) >= ksovr::kZoomEpsilon;
}

} // namespace

// ---- Zoom conversion --------------------------------------------------------

void CkGraphObj::DocToStat(CPoint& pt)
{
    if (!convertsAtZoom(m_pOwner, m_bZoom))
        return;
    const double z = m_pOwner->GetZoom();
    // The fraction is dropped: at zoom 150, 33 becomes 4950 and then 49.
    pt.x = ksovr::truncToLong(z * pt.x) / 100;
    pt.y = ksovr::truncToLong(z * pt.y) / 100;
}

void CkGraphObj::DocToStat(CSize& size)
{
    CPoint p(size.cx, size.cy);
    DocToStat(p);
    size = CSize(p.x, p.y);
}

void CkGraphObj::StatToDoc(CPoint& pt)
{
    if (!convertsAtZoom(m_pOwner, m_bZoom))
        return;
    const double z = m_pOwner->GetZoom();
    // Drops the fraction too, so a round trip may lose a unit: at zoom 150, 33 goes to 49 and
    // comes back as 32 (4900 / 150 = 32.67).
    pt.x = ksovr::truncToLong((1.0 / z) * (100.0 * pt.x));
    pt.y = ksovr::truncToLong((1.0 / z) * (100.0 * pt.y));
}

// With force the size is converted even for an object that scales with the image. Without an
// owner, or at 100 per cent, it stays as it is either way.
void CkGraphObj::StatToDoc(CSize& size, BOOL force)
{
    if (m_pOwner == nullptr)
        return;
    const double z = m_pOwner->GetZoom();
    if (std::fabs(z - 100.0) < ksovr::kZoomEpsilon || (m_bZoom && !force))
        return;
    size.cx = ksovr::truncToLong((1.0 / z) * (100.0 * size.cx));
    size.cy = ksovr::truncToLong((1.0 / z) * (100.0 * size.cy));
}

// ---- Pens and brushes -------------------------------------------------------

float CkGraphObj::PrepareScale(UINT flags)
{
    if ((flags & GOD_SCALED) == 0 || m_pOwner == nullptr || m_pOwner->GetOwnerHwnd() == nullptr)
        return 1.0f;
    HWND top = GetAncestor(m_pOwner->GetOwnerHwnd(), GA_ROOT);
    if (top == nullptr)
        return 1.0f;
    // Two steps: the first request names the active window, and its answer is passed on as the
    // window whose zoom is asked for.
    const LRESULT active = SendMessage(top, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0);
    const LRESULT r = SendMessage(top, MSG_APP_REQUEST, REQ_WINDOW_ZOOM, active);
    // r >= 1: shown enlarged r times; r < 0: reduced -r times.  0 is no
    // answer (unknown requests answer 0) and scales nothing.
    if (r >= 0)
        return 1.0f;
    // An answer of -4 gives 4.0, so a pen 2 wide is drawn 8 wide.
    return static_cast<float>(-r);
}

// On TRUE the caller must call RestoreDC(saved) while pen and brush still exist, because they are
// selected in the DC. On FALSE the DC is already restored and the caller just returns.
BOOL CkGraphObj::BeginDrawing(CDC* dc, CPen& pen, CBrush& brush, UINT flags, int& saved)
{
    saved = dc->SaveDC();
    if (PreparePenAndBrush(dc, pen, brush, flags))
        return TRUE;
    dc->RestoreDC(saved);
    return FALSE;
}

BOOL CkGraphObj::PreparePenAndBrush(CDC* dc, CPen& pen, CBrush& brush, UINT flags)
{
    const float s = PrepareScale(flags);
    const bool mask = (flags & GOD_MASK) != 0;
    if (m_bOutline) {
        // Works on a copy, so neither scaling nor the mask colour gets into the object's own pen.
        // The brush below is handled the same way.
        LOGPEN lp = m_logPen;
        const LONG w = ksovr::truncToLong(static_cast<double>(s) * m_logPen.lopnWidth.x);
        lp.lopnWidth = POINT {w, w};
        if (mask)
            lp.lopnColor = c_rgbMask;
        if (!pen.CreatePenIndirect(&lp))
            return FALSE;
    }
    if (m_bFill) {
        LOGBRUSH lb = m_logBrush;
        if (mask)
            lb.lbColor = c_rgbMask;
        if (!brush.CreateBrushIndirect(&lb))
            return FALSE;
    }
    // Selection starts only after both objects exist, so a failure above leaves the DC untouched.
    if (m_bOutline)
        dc->SelectObject(&pen);
    else
        dc->SelectStockObject(NULL_PEN);
    if (m_bFill) {
        dc->SelectObject(&brush);
    } else {
        // Without a fill, the gaps of a dashed pen must show the image instead of the background
        // colour.
        dc->SelectStockObject(NULL_BRUSH);
        dc->SetBkMode(TRANSPARENT);
    }
    return TRUE;
}

// Line ends are drawn solid and filled in the pen's colour, whatever the line's style or the
// object's brush. The DC is not saved here; the caller has to save it before and restore it after.
BOOL CkGraphObj::PrepareLineEndingPenAndBrush(CDC* dc, CPen& pen, CBrush& brush, UINT flags)
{
    int width = m_logPen.lopnWidth.x;
    if ((flags & GOD_SCALED) != 0)
        width = ksovr::truncToLong(static_cast<double>(PrepareScale(flags)) * width);
    const COLORREF colour = (flags & GOD_MASK) != 0 ? c_rgbMask : m_logPen.lopnColor;
    if (!pen.CreatePen(PS_SOLID, width, colour) || !brush.CreateSolidBrush(colour))
        return FALSE;
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    return TRUE;
}

// Stands in for a shape without extent. The mask colour overrides the object's colours.
void CkGraphObj::DrawEmptyPoint(CDC* dc, POINT pt, UINT flags)
{
    COLORREF colour = GetRectStyle() == 2 ? m_logBrush.lbColor : m_logPen.lopnColor;
    if ((flags & GOD_MASK) != 0)
        colour = c_rgbMask;
    dc->SetPixel(pt, colour);
}

// ---- Line endings -------------------------------------------------------------

double CkGraphObj::GetAngle(CPoint a, CPoint b)
{
    if (a == b)
        return 0.0;
    // Equal x values would divide by zero below. With y growing downwards, b above a gives +90
    // degrees.
    if (a.x == b.x)
        return b.y < a.y ? kPi / 2 : -kPi / 2;
    const double t = std::atan(static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x));
    // The angle is the one that turns the negative x axis from a towards b. For a = (10,0), b =
    // (0,0) it is 0; with the two swapped it is pi, half a turn.
    if (a.x >= b.x)
        return t;
    return t > 0 ? t - kPi : t + kPi;
}

void CkGraphObj::RotatePoints(POINT* points, int count, CPoint p1, CPoint p2)
{
    if (p1 == p2)
        return;
    const double angle = GetAngle(p1, p2);
    // Starts at 1 because the first point of a turned shape is the origin, which rotation does not
    // move. With an angle of pi, (-6,3) becomes (6,-3).
    for (int i = 1; i < count; ++i) {
        const double x = points[i].x;
        const double y = points[i].y;
        const double r = std::sqrt(x * x + y * y);
        const double theta = std::atan2(y, x) + angle;
        // std::lround rounds half away from zero.
        points[i].x = static_cast<LONG>(std::lround(r * std::cos(theta)));
        points[i].y = static_cast<LONG>(std::lround(r * std::sin(theta)));
    }
}

// The shapes are drawn with the end point at the origin and the segment
// along the negative x axis; arrows and bars then turn to the segment's
// direction, diamonds and the circle stay upright.
BOOL CkGraphObj::DrawLineEnd(int kind, CPoint end, CPoint other, RECT* bounds, CDC* dc, float scale)
{
    // Either pointer may be null: without a DC the call only measures, without bounds it only
    // draws. The bounds are cleared first, so they are empty for GLE_NONE and for an unknown kind,
    // and only the latter returns FALSE.
    if (bounds != nullptr)
        *bounds = RECT {0, 0, 0, 0};
    if (kind == GLE_NONE)
        return TRUE;
    if (kind < GLE_NONE || kind > GLE_LONGBAR)
        return FALSE;
    // Only whole steps of size are used: a scale of 2.5 draws the same end as 2.
    const LONG d = ksovr::truncToLong(scale);
    if (kind == GLE_CIRCLE) {
        const CRect box(end.x - 5 * d, end.y - 5 * d, end.x + 5 * d, end.y + 5 * d);
        if (bounds != nullptr)
            *bounds = box;
        if (dc != nullptr)
            dc->Ellipse(&box);
        return TRUE;
    }
    POINT pts[4];
    int n = 4;
    bool rotate = true;
    switch (kind) {
    case GLE_ARROW:
        // The third point lies ahead of the two back corners (-4 against -6), which gives the
        // arrow its notched back.
        pts[0] = {0, 0}, pts[1] = {-6 * d, 3 * d}, pts[2] = {-4 * d, 0}, pts[3] = {-6 * d, -3 * d};
        break;
    case GLE_LONGARROW:
        pts[0] = {0, 0}, pts[1] = {-10 * d, 4 * d}, pts[2] = {-6 * d, 0}, pts[3] = {-10 * d, -4 * d};
        break;
    case GLE_DIAMOND:
        pts[0] = {3 * d, 0}, pts[1] = {0, 3 * d}, pts[2] = {-3 * d, 0}, pts[3] = {0, -3 * d};
        rotate = false;
        break;
    case GLE_LARGEDIAMOND:
        pts[0] = {5 * d, 0}, pts[1] = {0, 5 * d}, pts[2] = {-5 * d, 0}, pts[3] = {0, -5 * d};
        rotate = false;
        break;
    case GLE_BAR:
        // The three points lie on one line, so the polygon comes out as a stroke across the
        // segment, 6 * d long.
        pts[0] = {0, 0}, pts[1] = {0, 3 * d}, pts[2] = {0, -3 * d};
        n = 3;
        break;
    default: // GLE_LONGBAR
        pts[0] = {0, 0}, pts[1] = {0, 30 * d}, pts[2] = {0, -30 * d};
        n = 3;
        break;
    }
    if (rotate)
        RotatePoints(pts, n, end, other);
    // Starts from the first real point, as a start at (0,0) would stretch the box to the origin.
    // The pen's width is not included; a caller that invalidates has to add it.
    CRect box(pts[0].x + end.x, pts[0].y + end.y, pts[0].x + end.x, pts[0].y + end.y);
    for (int i = 0; i < n; ++i) {
        pts[i].x += end.x;
        pts[i].y += end.y;
        box.left = std::min(box.left, pts[i].x);
        box.top = std::min(box.top, pts[i].y);
        box.right = std::max(box.right, pts[i].x);
        box.bottom = std::max(box.bottom, pts[i].y);
    }
    if (bounds != nullptr)
        *bounds = box;
    if (dc != nullptr)
        dc->Polygon(pts, n);
    return TRUE;
}

// ---- Handles and hit testing ----------------------------------------------------

CRect CkGraphObj::GetHandleRect(int handle)
{
    CPoint p = GetHandlePoint(handle);
    CPoint c = p;
    if (m_pOwner != nullptr) {
        // Only handle 1 or an object that scales with the image can be converted directly. For the
        // others the distance from handle 1 is already in screen units, so it must not be zoomed.
        if (m_bZoom || handle == 1) {
            m_pOwner->DocToClient(c, GOD_WINDOW);
        } else {
            // Handle 1 in image coordinates, the offset to p in window pixels.
            CRect r(GetHandlePoint(1), p);
            m_pOwner->StatToClient(r, GOD_WINDOW);
            c = r.BottomRight();
        }
    }
    // A box of 7 by 7 pixels around the point at any zoom: for x = 50 it covers 47 to 53, the
    // right edge 54 being excluded.
    return CRect(c.x - 3, c.y - 3, c.x + 4, c.y + 4);
}

void CkGraphObj::DrawHandleSelected(CDC* dc, int handle, BOOL cross)
{
    const CRect r = GetHandleRect(handle);
    const int saved = dc->SaveDC();
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(&r);
    if (cross) {
        // LineTo leaves out its end pixel, so the strokes have different end offsets; both cover
        // the middle 3 by 3 pixels.
        dc->MoveTo(r.left + 2, r.top + 2);
        dc->LineTo(r.right - 2, r.bottom - 2);
        dc->MoveTo(r.left + 2, r.bottom - 3);
        dc->LineTo(r.right - 2, r.top + 1);
    }
    dc->RestoreDC(saved);
}

void CkGraphObj::DrawHandleSpecial(CDC* dc, int handle)
{
    const CRect r = GetHandleRect(handle);
    CBrush yellow;
    if (!yellow.CreateSolidBrush(RGB(255, 255, 0)))
        return;
    const int saved = dc->SaveDC();
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectObject(&yellow);
    const POINT diamond[4]
        = {{r.left + 3, r.top}, {r.right - 1, r.top + 3}, {r.left + 3, r.bottom - 1}, {r.left, r.top + 3}};
    dc->Polygon(diamond, 4);
    dc->RestoreDC(saved);
}

void CkGraphObj::DrawAllHandles(CDC* dc)
{
    const int n = GetHandleCount();
    for (int i = 1; i <= n; ++i) {
        const CPoint p = GetHandlePoint(i);
        bool seen = false;
        // A handle at the same place as an earlier one is left out, so a shape collapsed to a
        // point gets one handle.
        for (int j = 1; j < i && !seen; ++j)
            seen = GetHandlePoint(j) == p;
        if (!seen)
            DrawHandle(dc, i);
    }
}

int CkGraphObj::HitTest(CPoint pt)
{
    if (!IsStyle(GOS_HITTEST))
        return 0;
    // The test is made in window pixels because handles keep their size at any zoom. Handles count
    // from 1, 0 means none, and where two overlap the lower number wins.
    if (m_pOwner != nullptr)
        m_pOwner->DocToClient(pt, GOD_WINDOW);
    const int n = GetHandleCount();
    for (int i = 1; i <= n; ++i)
        if (GetHandleRect(i).PtInRect(pt))
            return i;
    return 0;
}

namespace {

// How far the hit-test region of the library's own shapes may reach.
enum class RegionReach {
    unknown, // another class: only its region can tell
    box,     // the box (position, position + size), widened when flat
    segment, // the line's segment in image units, widened by the line margin
    square,  // the circle's bounding square, widened when flat
};

RegionReach regionReachOf(const CRuntimeClass* cls)
{
    // Exact classes: a class derived from one of these may build another region.
    static const CRuntimeClass* const boxes[] = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse),
        RUNTIME_CLASS(CkGraphObjRRect), RUNTIME_CLASS(CkGraphObjText)};
    static const CRuntimeClass* const line = RUNTIME_CLASS(CkGraphObjLine);
    static const CRuntimeClass* const circle = RUNTIME_CLASS(CkGraphObjCircle2Point);
    for (const CRuntimeClass* box : boxes)
        if (cls == box)
            return RegionReach::box;
    if (cls == line)
        return RegionReach::segment;
    if (cls == circle)
        return RegionReach::square;
    return RegionReach::unknown;
}

} // namespace

BOOL CkGraphObj::Intersects(const CRect& rect)
{
    if (!IsStyle(GOS_HITTEST))
        return FALSE;
    CRect r = rect;
    // A rectangle dragged up or to the left has its edges swapped and would fail the comparisons
    // below.
    r.NormalizeRect();
    // Building a region costs far more than the test: a box that misses a
    // rectangle holding the whole region cannot meet the region.  The
    // rectangle is the shape's extent widened by the most that flat boxes
    // and line regions reach beyond it, plus a pixel for the rounding of
    // polygon and ellipse edges.
    const RegionReach reach = regionReachOf(GetRuntimeClass());
    if (reach != RegionReach::unknown) {
        CRect extent;
        if (reach == RegionReach::segment) {
            // The cast is sound because this reach is given only to exactly CkGraphObjLine.
            CSize size = static_cast<CkGraphObjRectBase*>(this)->GetSize();
            if (!m_bZoom)
                StatToDoc(size);
            extent = CRect(m_ptPosition, m_ptPosition + size);
        } else {
            extent = GetBoundRect();
        }
        extent.NormalizeRect();
        // For a pen 5 wide this is 3 + 3 + 1 = 7, one more than the region's own reach. The 64-bit
        // type keeps the sums below from overflowing at extreme coordinates.
        const long long margin = (m_logPen.lopnWidth.x + 1) / 2 + 3 + 1;
        if (r.right <= extent.left - margin || r.left >= extent.right + margin || r.bottom <= extent.top - margin
            || r.top >= extent.bottom + margin)
            return FALSE;
    }
    CRgn rgn;
    GetRgn(rgn);
    if (rgn.GetSafeHandle() == nullptr)
        return FALSE;
    return rgn.RectInRegion(&r);
}

void CkGraphObj::CreateLineRegion(CRgn& rgn, CPoint p1, CPoint p2)
{
    // Two equal points give no direction to widen across, so the region is a small square around
    // them.
    if (p1 == p2) {
        const CRect square(p1.x - 3, p1.y - 3, p1.x + 3, p1.y + 3);
        rgn.CreateRectRgnIndirect(&square);
        return;
    }
    POINT c[4] = {p1, p1, p2, p2};
    // The corners are moved to both sides of the segment. With a pen 1 wide t is 4, and
    // (0,0)-(10,10) gives (-4,4), (4,-4), (14,6), (6,14). The sign changes keep the shift across
    // the line; without them, a line rising to the right would be shifted along itself and enclose
    // nothing.
    const LONG t = (m_logPen.lopnWidth.x + 1) / 2 + 3;
    if (p1.y != p2.y) {
        const LONG s = p2.x < p1.x ? -t : t;
        c[0].x = p1.x - s;
        c[1].x = p1.x + s;
        c[2].x = p2.x + s;
        c[3].x = p2.x - s;
    }
    if (p1.x != p2.x) {
        const LONG s = p2.y < p1.y ? -t : t;
        c[0].y = p1.y + s;
        c[1].y = p1.y - s;
        c[2].y = p2.y - s;
        c[3].y = p2.y + s;
    }
    rgn.CreatePolygonRgn(c, 4, ALTERNATE);
}

// ---- Invalidation -------------------------------------------------------------

BOOL CkGraphObj::CanInvalidate()
{
    // A TRUE result also guarantees an owner with a window, which the callers use without testing
    // again.
    if (m_pOwner == nullptr || IsCategory(CAT_SYSTEM))
        return FALSE;
    const HWND owner = m_pOwner->GetOwnerHwnd();
    if (owner == nullptr)
        return FALSE;
    if (m_pOwner->m_nUpdating > 0) {
        // The whole view is invalidated once the update ends.
        m_pOwner->m_bInvalidWhileUpdating = TRUE;
        return FALSE;
    }
    // Nothing is added while the whole window waits to be painted (many
    // objects made at once): the object's rectangle is not worked out.
    RECT pending {}, client {};
    if (GetUpdateRect(owner, &pending, FALSE) && GetClientRect(owner, &client) && pending.left <= client.left
        && pending.top <= client.top && pending.right >= client.right && pending.bottom >= client.bottom)
        return FALSE;
    return TRUE;
}

void CkGraphObj::InvalidateObjRect(const CPoint& origin, const CSize& size)
{
    if (!CanInvalidate())
        return;
    // The extra 1 brings in the last row and column, which a rectangle otherwise excludes.
    CRect r(origin.x, origin.y, origin.x + size.cx + 1, origin.y + size.cy + 1);
    if (m_bZoom)
        m_pOwner->DocToClient(r, GOD_WINDOW);
    else
        m_pOwner->StatToClient(r, GOD_WINDOW);
    // Must come before the inflating: a negative size gives swapped edges, and growing such a
    // rectangle would shrink the area. Half the pen is then added, and 3 pixels, as far as a
    // handle reaches from its point.
    r.NormalizeRect();
    const LONG w = (m_logPen.lopnWidth.x + 1) / 2;
    r.InflateRect(w, w);
    r.InflateRect(3, 3);
    InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
}

// Gives a thin shape enough area to be hit: a width of 0 with a pen 1 wide grows to 8. The
// rectangle should be normalized, since a negative width also counts as flat.
void CkGraphObj::InflateRectIfFlat(CRect& rect)
{
    const LONG t = (m_logPen.lopnWidth.x + 1) / 2 + 3;
    if (rect.Width() < 3) {
        rect.left -= t;
        rect.right += t;
    }
    if (rect.Height() <= 2) {
        rect.top -= t;
        rect.bottom += t;
    }
}
