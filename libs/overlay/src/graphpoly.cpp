// The polyline and polygon: vertices relative to the position, the straight
// polyline read as one segment, vertex handles or box-corner handles.
#include "ovr_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

APPFW_IMPLEMENT_SERIAL(CkGraphObjPoly, CkGraphObj, 1)

namespace {

// Directions closer than this (radians) count as one line.
constexpr double kStraightTolerance = 0.1;

double distance(CPoint a, CPoint b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

LONG limitCoord(double v)
{
    const double limit = ksovr::kCoordLimit;
    return static_cast<LONG>(std::llround(std::clamp(v, -limit, limit)));
}

// One axis of a corner drag: the coordinate fixed at the opposite corner,
// the dragged one before and after.  Returns false when the box would
// collapse or turn over on this axis.
struct AxisScale {
    LONG fixed = 0;
    LONG from = 0;
    LONG to = 0;
    bool keep() const { return from == fixed; }
    bool valid() const
    {
        if (keep())
            return true;
        const LONG before = from - fixed;
        const LONG after = to - fixed;
        return after != 0 && (after > 0) == (before > 0);
    }
    LONG apply(LONG v) const
    {
        if (keep())
            return v;
        return limitCoord(fixed
            + (static_cast<double>(v) - fixed) * (static_cast<double>(to) - fixed)
                / (static_cast<double>(from) - fixed));
    }
};

} // namespace

CkGraphObjPoly::CkGraphObjPoly() = default;
CkGraphObjPoly::~CkGraphObjPoly() = default;

void CkGraphObjPoly::Serialize(CArchive& ar)
{
    CkGraphObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_arPoints.size()));
        for (const CPoint& p : m_arPoints)
            ar << int32_t(p.x) << int32_t(p.y);
        ar << int32_t(m_bConnect);
        return;
    }
    const uint32_t count = ar.ReadCount();
    if (count > ar.Remaining() / 8)
        throw appfw::ArchiveException(appfw::ArchiveException::tooLarge,
            "polygon: " + std::to_string(count) + " vertices, " + std::to_string(ar.Remaining()) + " bytes left");
    std::vector<CPoint> points(count);
    for (CPoint& p : points) {
        int32_t x, y;
        ar >> x >> y;
        p = CPoint(ksovr::clampCoord(x), ksovr::clampCoord(y));
    }
    int32_t closed;
    ar >> closed;
    m_arPoints = std::move(points);
    m_bConnect = closed != 0;
    RecalcObj();
}

// ---- Building --------------------------------------------------------------------

void CkGraphObjPoly::AddPoint(CPoint pt)
{
    InvalidateObj();
    if (m_arPoints.empty())
        m_ptPosition = pt;
    CPoint d(pt.x - m_ptPosition.x, pt.y - m_ptPosition.y);
    DocToStat(d);
    const size_t n = m_arPoints.size();
    if (n == 0) {
        m_arPoints.push_back(d);
        m_arPoints.push_back(d);
    } else if (n == 2 && m_arPoints[0] == m_arPoints[1]) {
        m_arPoints[1] = d;
    } else if (n >= 2 && m_arPoints[n - 1] == d && m_arPoints[n - 2] == d) {
        // The second click of a double click.
        return;
    } else {
        m_arPoints.push_back(d);
    }
    RecalcObj();
    InvalidateObj();
}

void CkGraphObjPoly::AddPointArray(const POINT* points, int count, BOOL relative)
{
    if (points == nullptr || count <= 0)
        return;
    InvalidateObj();
    if (m_arPoints.empty() && !relative)
        m_ptPosition = points[0];
    for (int i = 0; i < count; ++i) {
        CPoint d = points[i];
        if (!relative) {
            d = CPoint(d.x - m_ptPosition.x, d.y - m_ptPosition.y);
            DocToStat(d);
        }
        if (m_arPoints.empty() || !(m_arPoints.back() == d))
            m_arPoints.push_back(d);
    }
    RecalcObj();
    InvalidateObj();
    CreationDone(FALSE);
}

void CkGraphObjPoly::ClearPointArray()
{
    m_arPoints.clear();
}

void CkGraphObjPoly::NormalizeObj()
{
    m_arPoints.erase(std::unique(m_arPoints.begin(), m_arPoints.end()), m_arPoints.end());
    RecalcObj();
}

void CkGraphObjPoly::SetConnect(BOOL closed)
{
    closed = closed != 0;
    if (closed == m_bConnect)
        return;
    m_bConnect = closed;
    InvalidateObj();
    Notify(OVN_POLYCLOSED);
}

// ---- Parameters --------------------------------------------------------------------

void CkGraphObjPoly::CopyParam(CkGraphObj* model)
{
    CkGraphObj::CopyParam(model);
    if (model != nullptr && ksovr::sameClassName(model, GetRuntimeClass()))
        m_bConnect = static_cast<CkGraphObjPoly*>(model)->m_bConnect;
}

BOOL CkGraphObjPoly::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)))
        return FALSE;
    return GetLineEnding(0) == other->GetLineEnding(0) && GetLineEnding(1) == other->GetLineEnding(1)
        && m_bConnect == static_cast<CkGraphObjPoly*>(other)->m_bConnect && CkGraphObj::IsParamEqual(other);
}

// ---- Geometry ----------------------------------------------------------------------

void CkGraphObjPoly::RecalcObj()
{
    const size_t n = m_arPoints.size();
    if (n < 2) {
        // As the region takes it: a line at the position.
        m_bStraight = TRUE;
        m_ptSegStart = m_ptSegEnd = CPoint(0, 0);
    }
    if (n == 0) {
        m_rcBound.SetRectEmpty();
        return;
    }
    CRect b(m_arPoints[0].x, m_arPoints[0].y, m_arPoints[0].x, m_arPoints[0].y);
    for (const CPoint& p : m_arPoints) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    m_rcBound = b;
    if (n < 2)
        return;
    m_bStraight = FALSE;
    m_ptSegStart = m_ptSegEnd = CPoint(0, 0);
    if (n == 2) {
        m_bStraight = TRUE;
        m_ptSegStart = m_arPoints[0];
        m_ptSegEnd = m_arPoints[1];
        return;
    }
    const double pi = 3.14159265358979323846;
    const double a0 = GetAngle(m_arPoints[0], m_arPoints[1]);
    const double a0r = a0 > 0 ? a0 - pi : a0 + pi;
    m_bStraight = TRUE;
    const bool vertical = m_arPoints[0].x == m_arPoints[1].x;
    CPoint start = m_arPoints[0], end = m_arPoints[1];
    if (vertical ? start.y > end.y : start.x > end.x)
        std::swap(start, end);
    for (size_t j = 2; j < n; ++j) {
        const double a = GetAngle(m_arPoints[j - 1], m_arPoints[j]);
        if (std::fabs(a0 - a) >= kStraightTolerance && std::fabs(a0r - a) >= kStraightTolerance) {
            m_bStraight = FALSE;
            break;
        }
        const CPoint& v = m_arPoints[j];
        if (vertical ? v.y < start.y : v.x < start.x)
            start = v;
        else if (vertical ? v.y > end.y : v.x > end.x)
            end = v;
    }
    if (m_bStraight) {
        m_ptSegStart = start;
        m_ptSegEnd = end;
    }
}

BOOL CkGraphObjPoly::IsEmpty()
{
    const size_t n = m_arPoints.size();
    return n < 2 || (n == 2 && m_arPoints[0] == m_arPoints[1]);
}

double CkGraphObjPoly::GetLength()
{
    double length = 0;
    for (size_t i = 1; i < m_arPoints.size(); ++i)
        length += distance(m_arPoints[i - 1], m_arPoints[i]);
    return length;
}

CRect CkGraphObjPoly::GetBoundRect()
{
    CRect r = m_rcBound;
    r.OffsetRect(m_ptPosition.x, m_ptPosition.y);
    return r;
}

int CkGraphObjPoly::GetPoint(int index, CPoint& pt)
{
    if (index >= 0 && index < GetVertexCount()) {
        pt = m_ptPosition + m_arPoints[static_cast<size_t>(index)];
        return 1;
    }
    pt = CPoint(0, 0);
    return 0;
}

void CkGraphObjPoly::GetRgn(CRgn& rgn)
{
    if (m_arPoints.size() < 2 || m_bStraight) {
        // Fewer than two vertices: the line region at the position.
        CPoint s, e;
        if (m_arPoints.size() >= 2) {
            s = m_ptSegStart;
            e = m_ptSegEnd;
            StatToDoc(s);
            StatToDoc(e);
        }
        CreateLineRegion(rgn, m_ptPosition + s, m_ptPosition + e);
        return;
    }
    std::vector<POINT> pts(m_arPoints.size());
    for (size_t i = 0; i < m_arPoints.size(); ++i) {
        CPoint v = m_arPoints[i];
        StatToDoc(v);
        pts[i] = m_ptPosition + v;
    }
    if (m_bConnect) {
        rgn.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), ALTERNATE);
        return;
    }
    CreateLineRegion(rgn, pts[0], pts[1]);
    for (size_t i = 2; i < pts.size(); ++i) {
        CRgn part;
        CreateLineRegion(part, pts[i - 1], pts[i]);
        if (rgn.GetSafeHandle() != nullptr && part.GetSafeHandle() != nullptr)
            CombineRgn(rgn, rgn, part, RGN_OR);
    }
}

// ---- Handles -----------------------------------------------------------------------

BOOL CkGraphObjPoly::IsVertexEditing() const
{
    // While the object is being created its last vertex follows the mouse
    // whatever the style.
    return !m_bCreationDone || IsStyle(GOS_MOVABLE | GOS_RESIZABLE);
}

int CkGraphObjPoly::GetHandleCount()
{
    if (m_arPoints.empty())
        return 1;
    return IsVertexEditing() ? GetVertexCount() : 4;
}

CPoint CkGraphObjPoly::GetHandlePoint(int handle)
{
    if (handle < 1 || handle > GetHandleCount())
        return CPoint(0, 0);
    if (m_arPoints.size() < 2)
        return m_ptPosition;
    if (IsVertexEditing())
        return m_ptPosition + m_arPoints[static_cast<size_t>(handle - 1)];
    const CRect b = GetBoundRect();
    switch (handle) {
    case 1:
        return b.TopLeft();
    case 2:
        return CPoint(b.right, b.top);
    case 3:
        return b.BottomRight();
    default:
        return CPoint(b.left, b.bottom);
    }
}

HICON CkGraphObjPoly::GetHandleCursor(int handle)
{
    (void)handle;
    return LoadCursor(nullptr, IDC_SIZEALL);
}

void CkGraphObjPoly::GetLabelAnchor(CPoint& anchor, CSize& direction)
{
    CRect b = GetBoundRect();
    b.NormalizeRect();
    if (IsStyle(GOS_LABEL_TOPLEFT)) {
        anchor = b.TopLeft(), direction = CSize(-1, -1);
    } else if (IsStyle(GOS_LABEL_TOPRIGHT)) {
        anchor = CPoint(b.right, b.top), direction = CSize(1, -1);
    } else if (IsStyle(GOS_LABEL_BOTTOMLEFT)) {
        anchor = CPoint(b.left, b.bottom), direction = CSize(-1, 1);
    } else if (IsStyle(GOS_LABEL_BOTTOMRIGHT)) {
        anchor = b.BottomRight(), direction = CSize(1, 1);
    } else if (IsStyle(GOS_LABEL_CENTER)) {
        anchor = b.CenterPoint(), direction = CSize(1, 1);
    } else if (IsStyle(GOS_LABEL_CLASS1)) {
        anchor = b.TopLeft(), direction = CSize(-1, -1);
    } else if (IsStyle(GOS_LABEL_CLASS2)) {
        anchor = m_arPoints.empty() ? m_ptPosition : m_ptPosition + m_arPoints.back();
        direction = CSize(anchor.x < m_ptPosition.x ? -1 : 1, anchor.y < m_ptPosition.y ? -1 : 1);
    }
}

BOOL CkGraphObjPoly::MoveObjTo(const CPoint& pt, BOOL moving, BOOL interactive)
{
    if (interactive && !IsStyle(GOS_MOVABLE))
        return TRUE;
    if (!(pt == m_ptPosition)) {
        InvalidateObj();
        m_ptPosition = pt;
        RecalcObj();
        InvalidateObj();
    }
    RepositionLabel();
    if (m_pOwner != nullptr && m_bCreationDone)
        Notify(moving ? OVN_MOVING : OVN_MOVED);
    return TRUE;
}

void CkGraphObjPoly::NotifyHandleMoved(int handle, BOOL moving)
{
    RecalcObj();
    InvalidateObj();
    RepositionLabel();
    if (m_bCreationDone)
        Notify(moving ? OVN_HANDLEMOVING : OVN_HANDLEMOVED, handle);
}

int CkGraphObjPoly::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    if (interactive && !IsStyle(GOS_RESIZABLE))
        return 1;
    if (m_pOwner == nullptr || handle < 1 || handle > GetHandleCount())
        return 0;
    if (m_arPoints.empty()) {
        // The one handle is the position.
        if (moving && pt == m_ptPosition)
            return 1;
        InvalidateObj();
        m_ptPosition = pt;
        NotifyHandleMoved(handle, moving);
        return 1;
    }
    if (!IsVertexEditing())
        return ScaleToCorner(handle, pt, moving, interactive);
    CPoint d(pt.x - m_ptPosition.x, pt.y - m_ptPosition.y);
    if (interactive && !m_bZoom)
        DocToStat(d);
    CPoint& vertex = m_arPoints[static_cast<size_t>(handle - 1)];
    if (vertex == d && moving)
        return 1;
    InvalidateObj();
    vertex = d;
    if (handle == 1) {
        m_ptPosition = pt;
        const CPoint origin = m_arPoints[0];
        for (CPoint& v : m_arPoints)
            v = CPoint(v.x - origin.x, v.y - origin.y);
    }
    NotifyHandleMoved(handle, moving);
    return 1;
}

int CkGraphObjPoly::ScaleToCorner(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    CPoint d(pt.x - m_ptPosition.x, pt.y - m_ptPosition.y);
    if (interactive && !m_bZoom)
        DocToStat(d);
    const CRect b = m_rcBound;
    // Handles 1 and 4 drag the left edge, 1 and 2 the top edge.
    const bool left = handle == 1 || handle == 4;
    const bool top = handle == 1 || handle == 2;
    AxisScale x {left ? b.right : b.left, left ? b.left : b.right, d.x};
    AxisScale y {top ? b.bottom : b.top, top ? b.top : b.bottom, d.y};
    if ((x.keep() && y.keep()) || !x.valid() || !y.valid())
        return 1;
    if (moving && (x.keep() || x.to == x.from) && (y.keep() || y.to == y.from))
        return 1;
    InvalidateObj();
    for (CPoint& v : m_arPoints)
        v = CPoint(x.apply(v.x), y.apply(v.y));
    // Vertex 0 back at the position, the vertices where they were scaled to.
    CPoint shift = m_arPoints[0];
    for (CPoint& v : m_arPoints)
        v = CPoint(v.x - shift.x, v.y - shift.y);
    StatToDoc(shift);
    m_ptPosition += CSize(shift.x, shift.y);
    NotifyHandleMoved(handle, moving);
    return 1;
}

// ---- Drawing -----------------------------------------------------------------------

void CkGraphObjPoly::InvalidateObj()
{
    if (!CanInvalidate())
        return;
    const CRect& b = m_rcBound;
    if (m_bZoom) {
        InvalidateObjRect(m_ptPosition + CSize(b.left, b.top), CSize(b.Width(), b.Height()));
    } else {
        // The box seen from the position, one rectangle per corner (the
        // position may lie anywhere in or at the edge of the box).
        const CSize corners[4]
            = {CSize(b.left, b.top), CSize(b.left, b.bottom), CSize(b.right, b.bottom), CSize(b.right, b.top)};
        for (const CSize& c : corners)
            InvalidateObjRect(m_ptPosition, c);
    }
    if (m_bConnect || m_arPoints.size() < 2)
        return;
    auto viewPoint = [this](const CPoint& v) {
        if (m_bZoom) {
            CPoint p = m_ptPosition + v;
            m_pOwner->DocToClient(p, GOD_WINDOW);
            return p;
        }
        CRect r(m_ptPosition, CSize(v.x, v.y));
        m_pOwner->StatToClient(r, GOD_WINDOW);
        return r.BottomRight();
    };
    const LONG w = m_logPen.lopnWidth.x;
    const size_t n = m_arPoints.size();
    CRect r;
    if (!(m_arPoints[0] == m_arPoints[1])
        && DrawLineEnd(m_nStartEnding, viewPoint(m_arPoints[0]), viewPoint(m_arPoints[1]), &r, nullptr, 1.0f)) {
        r.InflateRect(w, w);
        InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
    }
    if (!(m_arPoints[n - 1] == m_arPoints[n - 2])
        && DrawLineEnd(m_nEndEnding, viewPoint(m_arPoints[n - 1]), viewPoint(m_arPoints[n - 2]), &r, nullptr, 1.0f)) {
        r.InflateRect(w, w);
        InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
    }
}

void CkGraphObjPoly::Draw(CDC* dc, UINT flags)
{
    if (m_arPoints.empty())
        return;
    CPoint origin = m_ptPosition;
    if (m_pOwner != nullptr)
        m_pOwner->DocToClient(origin, flags);
    if (IsEmpty()) {
        DrawEmptyPoint(dc, origin, flags);
        return;
    }
    std::vector<POINT> pts(m_arPoints.size());
    for (size_t i = 0; i < m_arPoints.size(); ++i)
        pts[i] = m_bZoom ? m_ptPosition + m_arPoints[i] : origin + m_arPoints[i];
    if (m_bZoom && m_pOwner != nullptr)
        m_pOwner->DocToClient(static_cast<CPoint*>(pts.data()), static_cast<int>(pts.size()), flags);
    CPen pen;
    CBrush brush;
    int saved = 0;
    if (!BeginDrawing(dc, pen, brush, flags, saved))
        return;
    const float s = PrepareScale(flags);
    const int count = static_cast<int>(pts.size());
    if (m_bConnect) {
        dc->Polygon(pts.data(), count);
        dc->RestoreDC(saved);
        return;
    }
    Polyline(dc->GetSafeHdc(), pts.data(), count);
    CPen endPen;
    CBrush endBrush;
    if (PrepareLineEndingPenAndBrush(dc, endPen, endBrush, flags)) {
        auto differs = [](const POINT& a, const POINT& b) { return a.x != b.x || a.y != b.y; };
        for (int i = 1; i < count; ++i)
            if (differs(pts[static_cast<size_t>(i)], pts[0])) {
                DrawLineEnd(m_nStartEnding, pts[0], pts[static_cast<size_t>(i)], nullptr, dc, s);
                break;
            }
        const POINT last = pts.back();
        for (int i = count - 2; i >= 0; --i)
            if (differs(pts[static_cast<size_t>(i)], last)) {
                DrawLineEnd(m_nEndEnding, last, pts[static_cast<size_t>(i)], nullptr, dc, s);
                break;
            }
    }
    dc->RestoreDC(saved);
}
