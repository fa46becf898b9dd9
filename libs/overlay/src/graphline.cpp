// The line (the box read as a segment from its first corner to its second)
// and the circle that two points define.
#include "ovr_internal.h"

#include <cmath>

// Implements a line stored as a position and a signed size, and a circle derived from it. The
// signs carry the direction, so the first and second ends stay distinct; the box is normalized
// only where direction does not matter. The circle reads the same segment as its radius or its
// diameter: GetCircle works this out, GetBoundRect turns it into a square, and corners, length,
// region and drawing start from that square. Line ends go through DrawLineEnd twice, measured for
// invalidation and painted in Draw.
APPFW_IMPLEMENT_SERIAL(CkGraphObjLine, CkGraphObjRectBase, 1)
APPFW_IMPLEMENT_SERIAL(CkGraphObjCircle2Point, CkGraphObjLine, 1)

namespace {

const double kPi = 3.14159265358979323846;

double segmentLength(CSize size)
{
    // Computed in double, since squaring a side of 50000 would already overflow a 32-bit integer.
    const double cx = size.cx, cy = size.cy;
    return std::sqrt(cx * cx + cy * cy);
}

} // namespace

// ---- The line ---------------------------------------------------------------------------

BOOL CkGraphObjLine::IsParamEqual(CkGraphObj* other)
{
    // The kind test comes first, as it also rejects null and objects that are not lines.
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))
        return FALSE;
    return GetLineEnding(0) == other->GetLineEnding(0) && GetLineEnding(1) == other->GetLineEnding(1)
        && CkGraphObjRectBase::IsParamEqual(other);
}

void CkGraphObjLine::InvalidateObj()
{
    if (!CanInvalidate())
        return;
    // The line's box does not cover its ends: a long bar reaches 30 pixels to either side. Each
    // end is therefore measured and invalidated on its own, widened by the pen.
    InvalidateObjRect(m_ptPosition, m_size);
    CRect segment(m_ptPosition, m_size);
    if (m_bZoom)
        m_pOwner->DocToClient(segment, GOD_WINDOW);
    else
        m_pOwner->StatToClient(segment, GOD_WINDOW);
    const CPoint start = segment.TopLeft();
    const CPoint end = segment.BottomRight();
    const LONG w = m_logPen.lopnWidth.x;
    CRect r;
    if (DrawLineEnd(m_nStartEnding, start, end, &r, nullptr, 1.0f)) {
        r.InflateRect(w, w);
        InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
    }
    if (DrawLineEnd(m_nEndEnding, end, start, &r, nullptr, 1.0f)) {
        r.InflateRect(w, w);
        InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
    }
}

void CkGraphObjLine::Draw(CDC* dc, UINT flags)
{
    CRect box(m_ptPosition, m_size);
    const float s = PrepareScale(flags);
    if (m_pOwner != nullptr) {
        if (m_bZoom) {
            m_pOwner->DocToClient(box, flags);
        } else {
            if (s != 1.0f) {
                // Only the extent is multiplied, the start stays: at a scale of 2, a width of 40
                // puts the second end 80 from the first. Objects that scale with the image skip
                // this.
                box.right = box.left + ksovr::truncToLong(static_cast<double>(s) * box.Width());
                box.bottom = box.top + ksovr::truncToLong(static_cast<double>(s) * box.Height());
            }
            m_pOwner->StatToClient(box, flags);
        }
    }
    CPen pen;
    CBrush brush;
    int saved = 0;
    if (!BeginDrawing(dc, pen, brush, flags, saved))
        return;
    const CPoint start = box.TopLeft();
    const CPoint end = box.BottomRight();
    // LineTo does not draw its last pixel, so a line without length has its point set explicitly.
    const bool empty = IsEmpty();
    if (empty) {
        DrawEmptyPoint(dc, start, flags);
    } else {
        dc->MoveTo(start);
        dc->LineTo(end);
    }
    CPen endPen;
    CBrush endBrush;
    if (PrepareLineEndingPenAndBrush(dc, endPen, endBrush, flags)) {
        DrawLineEnd(m_nStartEnding, start, end, nullptr, dc, s);
        // With both points equal the ends have no direction, so two ends of the same kind would be
        // the same figure in the same place; one is enough.
        if (!(empty && m_nStartEnding == m_nEndEnding))
            DrawLineEnd(m_nEndEnding, end, start, nullptr, dc, s);
    }
    // Takes the pens and brushes out of the DC before their destructors run.
    dc->RestoreDC(saved);
}

int CkGraphObjLine::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    const HandleMove m = StartHandleMove(interactive);
    // A value of 0 or more is the final answer for a move that may not take place; a negative one
    // lets it go on.
    if (m.refused >= 0)
        return m.refused;
    CPoint start = m_ptPosition;
    CPoint end = m_ptPosition + m.size;
    // The other end stays fixed, so moving the first changes position and size: from (0,0) with
    // size (10,10), dragging handle 1 to (4,4) leaves a size of (6,6).
    if (handle == 1)
        start = pt;
    else if (handle == 2)
        end = pt;
    else
        return 0;
    return PlaceMovedHandle(handle, start, end - start, m.size, m.converted, moving);
}

void CkGraphObjLine::GetRgn(CRgn& rgn)
{
    // A line of fixed screen size has its size converted to image units, so the region is in the
    // same units as the position.
    CSize size = m_size;
    if (!m_bZoom)
        StatToDoc(size);
    CreateLineRegion(rgn, m_ptPosition, m_ptPosition + size);
}

void CkGraphObjLine::GetLabelAnchor(CPoint& anchor, CSize& direction)
{
    const CPoint start = m_ptPosition;
    const CPoint end = m_ptPosition + m_size;
    CRect box(start, end);
    // The two class styles need to know which end is which, so for them the corners keep their
    // order.
    if (!IsStyle(GOS_LABEL_CLASS1) && !IsStyle(GOS_LABEL_CLASS2))
        box.NormalizeRect();
    // True for a line running from bottom left to top right, whose left end is the lower one. From
    // (0,10) with size (20,-10), the left anchor is (0,10).
    const bool neg = (m_size.cx < 0 && m_size.cy > 0) || (m_size.cx > 0 && m_size.cy < 0);
    // The first matching style decides. Without any of them, anchor and direction keep the values
    // the caller passed in.
    if ((m_dwStyle & (GOS_LABEL_TOPLEFT | GOS_LABEL_BOTTOMLEFT)) != 0) {
        anchor = neg ? CPoint(box.left, box.bottom) : CPoint(box.left, box.top);
        direction = CSize(-1, 1);
    } else if ((m_dwStyle & (GOS_LABEL_TOPRIGHT | GOS_LABEL_BOTTOMRIGHT)) != 0) {
        anchor = neg ? CPoint(box.right, box.top) : CPoint(box.right, box.bottom);
        direction = CSize(1, 1);
    } else if (IsStyle(GOS_LABEL_CENTER)) {
        anchor = box.CenterPoint();
        direction = CSize(1, 1);
    } else if (IsStyle(GOS_LABEL_CLASS1)) {
        anchor = start;
        // The direction leads away from the other end, so the label does not run along the line.
        direction = CSize(start.x > end.x ? 1 : -1, start.y > end.y ? 1 : -1);
    } else if (IsStyle(GOS_LABEL_CLASS2)) {
        // Like the case above but for the second end, with the points first converted to screen
        // scale.
        CRect r(start, end);
        if (m_pOwner != nullptr)
            m_pOwner->DocToStat(r);
        anchor = r.BottomRight();
        direction = CSize(r.right >= r.left ? 1 : -1, r.bottom >= r.top ? 1 : -1);
    }
}

CPoint CkGraphObjLine::GetHandlePoint(int handle)
{
    if (handle == 1)
        return m_ptPosition;
    if (handle == 2)
        return m_ptPosition + m_size;
    return CPoint(0, 0);
}

int CkGraphObjLine::GetPoint(int index, CPoint& pt)
{
    if (index == 0 || index == 1) {
        // The qualified call reads the line's own ends even if a derived class overrides
        // GetHandlePoint.
        pt = CkGraphObjLine::GetHandlePoint(index + 1);
        return 1;
    }
    pt = CPoint(0, 0);
    return 0;
}

HICON CkGraphObjLine::GetHandleCursor(int handle)
{
    (void)handle;
    return LoadCursor(nullptr, IDC_SIZEALL);
}

double CkGraphObjLine::GetLength()
{
    return segmentLength(m_size);
}

// ---- The two-point circle ------------------------------------------------------------------

CkGraphObjCircle2Point::~CkGraphObjCircle2Point() = default;

void CkGraphObjCircle2Point::Serialize(CArchive& ar)
{
    // The line's data comes first, then the type, then the flag, each of these two as 32 bits.
    // Loading depends on the same order.
    CkGraphObjLine::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_nCircleType) << int32_t(m_bShowLine);
        return;
    }
    int32_t type, show;
    ar >> type >> show;
    m_nCircleType = type;
    m_bShowLine = show != 0;
}

void CkGraphObjCircle2Point::GetCircle(CPoint& centre, long& radius)
{
    // The length loses its fraction here, and halving may lose another. A size of (30,40) gives
    // 50: that is the radius from centre to rim, or a radius of 25 as a diameter.
    const long length = ksovr::truncToLong(segmentLength(m_size));
    if (m_nCircleType == C2P_CENTER_RIM) {
        centre = m_ptPosition;
        radius = length;
    } else if (m_nCircleType == C2P_DIAMETER) {
        // From (10,10) with size (30,40) the centre is (25,30).
        centre = CPoint((2 * m_ptPosition.x + m_size.cx) / 2, (2 * m_ptPosition.y + m_size.cy) / 2);
        radius = length / 2;
    } else {
        // Types the system does not use: about the image origin.
        centre = CPoint(0, 0);
        radius = length;
    }
}

CRect CkGraphObjCircle2Point::GetBoundRect()
{
    CPoint c;
    long r = 0;
    GetCircle(c, r);
    return CRect(c.x - r, c.y - r, c.x + r, c.y + r);
}

int CkGraphObjCircle2Point::GetPoint(int index, CPoint& pt)
{
    const CRect sq = GetBoundRect();
    switch (index) {
    // The corners run clockwise on the screen from the top left. The result is 1 for a valid index
    // and 0 otherwise.
    case 0:
        pt = CPoint(sq.left, sq.top);
        return 1;
    case 1:
        pt = CPoint(sq.right, sq.top);
        return 1;
    case 2:
        pt = CPoint(sq.right, sq.bottom);
        return 1;
    case 3:
        pt = CPoint(sq.left, sq.bottom);
        return 1;
    default:
        pt = CPoint(0, 0);
        return 0;
    }
}

double CkGraphObjCircle2Point::GetLength()
{
    // The square is as wide as the diameter, so this is the circumference, based on the truncated
    // radius: 157.08 for a radius of 25.
    return kPi * GetBoundRect().Width();
}

void CkGraphObjCircle2Point::CopyParam(CkGraphObj* model)
{
    CkGraphObjRectBase::CopyParam(model);
    // The class is compared before the cast, since a model of another class need not have these
    // two fields.
    if (model != nullptr && ksovr::sameClassName(model, GetRuntimeClass())) {
        auto* circle = static_cast<CkGraphObjCircle2Point*>(model);
        m_nCircleType = circle->m_nCircleType;
        m_bShowLine = circle->m_bShowLine;
    }
}

BOOL CkGraphObjCircle2Point::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjCircle2Point)))
        return FALSE;
    auto* circle = static_cast<CkGraphObjCircle2Point*>(other);
    return m_nCircleType == circle->m_nCircleType && m_bShowLine == circle->m_bShowLine
        && CkGraphObjLine::IsParamEqual(other);
}

void CkGraphObjCircle2Point::InvalidateObj()
{
    if (!CanInvalidate())
        return;
    const CRect sq = GetBoundRect();
    InvalidateObjRect(sq.TopLeft(), CSize(sq.Width() + 1, sq.Height() + 1));
}

void CkGraphObjCircle2Point::Draw(CDC* dc, UINT flags)
{
    CRect sq = GetBoundRect();
    if (m_pOwner != nullptr) {
        if (m_bZoom)
            m_pOwner->DocToClient(sq, flags);
        else
            m_pOwner->StatToClient(sq, flags);
    }
    // Without length the radius is 0, so the corner of the square is also its centre.
    if (IsEmpty()) {
        DrawEmptyPoint(dc, sq.TopLeft(), flags);
        return;
    }
    const int saved = dc->SaveDC();
    BOOL prepared = FALSE;
    {
        // The inner block keeps pen and brush alive until RestoreDC has deselected them, and frees
        // them before the line is drawn.
        CPen pen;
        CBrush brush;
        prepared = PreparePenAndBrush(dc, pen, brush, flags);
        // Ellipse leaves out the right and bottom edges, hence the extra 1.
        if (prepared)
            dc->Ellipse(sq.left, sq.top, sq.right + 1, sq.bottom + 1);
        dc->RestoreDC(saved);
    }
    // The line comes after the restore because it saves and sets up the DC itself, and last so
    // that the circle's fill does not cover it.
    if (prepared && m_bShowLine)
        CkGraphObjLine::Draw(dc, flags);
}

void CkGraphObjCircle2Point::GetRgn(CRgn& rgn)
{
    CRect sq = GetBoundRect();
    // A circle of radius 1 is only 2 wide and could hardly be hit without the widening.
    InflateRectIfFlat(sq);
    rgn.CreateEllipticRgnIndirect(&sq);
}

void CkGraphObjCircle2Point::GetLabelAnchor(CPoint& anchor, CSize& direction)
{
    ksovr::boxLabelAnchor(*this, GetBoundRect(), anchor, direction);
}
