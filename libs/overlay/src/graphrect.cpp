// Box objects: the box geometry with its eight handles and the square
// constraint, and the rectangle, ellipse and rounded rectangle drawn in it.
#include "ovr_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

APPFW_IMPLEMENT_SERIAL(CkGraphObjRectBase, CkGraphObj, 1)
APPFW_IMPLEMENT_SERIAL(CkGraphObjRect, CkGraphObjRectBase, 1)
APPFW_IMPLEMENT_SERIAL(CkGraphObjEllipse, CkGraphObjRectBase, 1)
APPFW_IMPLEMENT_SERIAL(CkGraphObjRRect, CkGraphObjRectBase, 1)

namespace {

const double kPi = 3.14159265358979323846;

// Ramanujan's first approximation of an ellipse's perimeter.
double ellipsePerimeter(double a, double b)
{
    return kPi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
}

// Reduces the longer side of the box (left, top, right, bottom) to the
// shorter one by moving only the dragged corner; h and v are that corner's
// horizontal and vertical coordinates, sh and sv their signs (+1 for a left
// or top edge, -1 for a right or bottom one).  The opposite corner stays.
void squareBox(LONG left, LONG top, LONG right, LONG bottom, LONG& h, LONG& v, int sh, int sv)
{
    const LONG w = right - left;
    const LONG ht = bottom - top;
    if (std::labs(w) == std::labs(ht))
        return;
    const bool sameSign = (w >= 0 && ht >= 0) || (w <= 0 && ht <= 0);
    if (sameSign) {
        if (std::labs(w) > std::labs(ht))
            h += sh * (w - ht);
        else
            v += -sv * (w - ht);
        return;
    }
    const LONG d = std::labs(w) - std::labs(ht);
    const LONG o = w > 0 ? d : -d;
    if (d > 0)
        h += sh * o;
    else
        v += sv * o;
}

} // namespace

// ---- The box ----------------------------------------------------------------------

CkGraphObjRectBase::~CkGraphObjRectBase() = default;

void CkGraphObjRectBase::Serialize(CArchive& ar)
{
    CkGraphObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_size.cx) << int32_t(m_size.cy) << int32_t(m_bSquare);
        return;
    }
    int32_t cx, cy, square;
    ar >> cx >> cy >> square;
    m_size = CSize(ksovr::clampCoord(cx), ksovr::clampCoord(cy));
    m_bSquare = square != 0;
}

void CkGraphObjRectBase::CopyParam(CkGraphObj* model)
{
    CkGraphObj::CopyParam(model);
    if (model != nullptr && ksovr::sameClassName(model, GetRuntimeClass()))
        m_bSquare = static_cast<CkGraphObjRectBase*>(model)->m_bSquare;
}

BOOL CkGraphObjRectBase::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjRectBase)))
        return FALSE;
    return m_bSquare == static_cast<CkGraphObjRectBase*>(other)->m_bSquare && CkGraphObj::IsParamEqual(other);
}

void CkGraphObjRectBase::InvalidateObj()
{
    if (CanInvalidate())
        InvalidateObjRect(m_ptPosition, m_size);
}

BOOL CkGraphObjRectBase::IsSquare()
{
    return m_bSquare || GetKeyState(VK_SHIFT) < 0;
}

// The end of a handle move: the new position and size (image units; the
// size is kept in window pixels again when `converted`), the object
// redrawn where it changed, its label placed and the move told.
int CkGraphObjRectBase::PlaceMovedHandle(
    int handle, CPoint position, CSize newSize, CSize oldSize, bool converted, BOOL moving)
{
    if (position != m_ptPosition || newSize != oldSize) {
        InvalidateObj();
        m_ptPosition = position;
        if (converted)
            DocToStat(newSize);
        m_size = newSize;
        InvalidateObj();
    }
    RepositionLabel();
    Notify(moving ? OVN_HANDLEMOVING : OVN_HANDLEMOVED, handle);
    return 1;
}

CkGraphObjRectBase::HandleMove CkGraphObjRectBase::StartHandleMove(BOOL interactive)
{
    HandleMove m;
    if (interactive && !IsStyle(GOS_RESIZABLE)) {
        m.refused = 1;
        return m;
    }
    if (m_pOwner == nullptr) {
        m.refused = 0;
        return m;
    }
    m.size = m_size;
    m.converted = interactive && !m_bZoom;
    if (m.converted)
        StatToDoc(m.size);
    return m;
}

int CkGraphObjRectBase::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    const HandleMove m = StartHandleMove(interactive);
    if (m.refused >= 0)
        return m.refused;
    const CSize size = m.size;
    LONG left = m_ptPosition.x, top = m_ptPosition.y;
    LONG right = left + size.cx, bottom = top + size.cy;
    const bool square = handle >= 1 && handle <= 8 && IsSquare();
    switch (handle) {
    case 1:
        left = pt.x, top = pt.y;
        if (square)
            squareBox(left, top, right, bottom, left, top, +1, +1);
        break;
    case 2:
        if (!square)
            top = pt.y;
        break;
    case 3:
        right = pt.x, top = pt.y;
        if (square)
            squareBox(left, top, right, bottom, right, top, -1, +1);
        break;
    case 4:
        if (!square)
            right = pt.x;
        break;
    case 5:
        right = pt.x, bottom = pt.y;
        if (square)
            squareBox(left, top, right, bottom, right, bottom, -1, -1);
        break;
    case 6:
        if (!square)
            bottom = pt.y;
        break;
    case 7:
        left = pt.x, bottom = pt.y;
        if (square)
            squareBox(left, top, right, bottom, left, bottom, +1, -1);
        break;
    case 8:
        if (!square)
            left = pt.x;
        break;
    default:
        return 0;
    }
    return PlaceMovedHandle(handle, CPoint(left, top), CSize(right - left, bottom - top), size, m.converted, moving);
}

void CkGraphObjRectBase::GetLabelAnchor(CPoint& anchor, CSize& direction)
{
    ksovr::boxLabelAnchor(*this, GetBoundRect(), anchor, direction);
}

CPoint CkGraphObjRectBase::GetHandlePoint(int handle)
{
    const LONG x = m_ptPosition.x, y = m_ptPosition.y, cx = m_size.cx, cy = m_size.cy;
    switch (handle) {
    case 1:
        return CPoint(x, y);
    case 2:
        return CPoint(x + cx / 2, y);
    case 3:
        return CPoint(x + cx, y);
    case 4:
        return CPoint(x + cx, y + cy / 2);
    case 5:
        return CPoint(x + cx, y + cy);
    case 6:
        return CPoint(x + cx / 2, y + cy);
    case 7:
        return CPoint(x, y + cy);
    case 8:
        return CPoint(x, y + cy / 2);
    default:
        return CPoint(0, 0);
    }
}

int CkGraphObjRectBase::GetPoint(int index, CPoint& pt)
{
    if (index < 0 || index > 3) {
        pt = CPoint(0, 0);
        return 0;
    }
    pt = CkGraphObjRectBase::GetHandlePoint(1 + 2 * index);
    return 1;
}

HICON CkGraphObjRectBase::GetHandleCursor(int handle)
{
    const bool flipped = (m_size.cx < 0 && m_size.cy > 0) || (m_size.cx > 0 && m_size.cy < 0);
    switch (handle) {
    case 2:
    case 6:
        return IsSquare() ? CkGraphObj::GetHandleCursor(handle) : LoadCursor(nullptr, IDC_SIZENS);
    case 4:
    case 8:
        return IsSquare() ? CkGraphObj::GetHandleCursor(handle) : LoadCursor(nullptr, IDC_SIZEWE);
    case 3:
    case 7:
        return LoadCursor(nullptr, flipped ? IDC_SIZENWSE : IDC_SIZENESW);
    default:
        return LoadCursor(nullptr, flipped ? IDC_SIZENESW : IDC_SIZENWSE);
    }
}

CRect CkGraphObjRectBase::GetBoundRect()
{
    return CRect(m_ptPosition, m_size);
}

BOOL CkGraphObjRectBase::IsEmpty()
{
    return m_size.cx == 0 && m_size.cy == 0;
}

double CkGraphObjRectBase::GetLength()
{
    CRect box = GetBoundRect();
    box.NormalizeRect();
    return 2.0 * (static_cast<double>(box.Width()) + box.Height());
}

CRect CkGraphObjRectBase::GetClientBox(UINT flags)
{
    CRect box(m_ptPosition, m_size);
    if (m_pOwner != nullptr) {
        if (m_bZoom)
            m_pOwner->DocToClient(box, flags);
        else
            m_pOwner->StatToClient(box, flags);
    }
    return box;
}

CRect CkGraphObjRectBase::GetRgnBox()
{
    CRect box(m_ptPosition, m_size);
    box.NormalizeRect();
    InflateRectIfFlat(box);
    return box;
}

// ---- Drawing the three shapes ------------------------------------------------------

namespace {

enum class BoxShape { rectangle, ellipse, rounded };

// Shared by the three shapes: an empty box is one pixel, a flat one a line
// from corner to corner, any other the shape in the normalised box with
// both corner pixels covered.  roundPixels: the corner ellipse of a
// rounded box, in the pixels it is drawn in.
void drawBoxShape(CDC* dc, const CRect& box, CSize size, BoxShape shape, POINT roundPixels)
{
    CRect n = box;
    n.NormalizeRect();
    if (size.cx != 0)
        n.right += 1;
    if (size.cy != 0)
        n.bottom += 1;
    if (size.cx != 0 && size.cy != 0) {
        if (shape == BoxShape::rectangle)
            dc->Rectangle(&n);
        else if (shape == BoxShape::ellipse)
            dc->Ellipse(&n);
        else
            dc->RoundRect(&n, roundPixels);
    } else {
        dc->MoveTo(box.TopLeft());
        dc->LineTo(box.BottomRight());
    }
}

} // namespace

void CkGraphObjRectBase::DrawBox(CDC* dc, UINT flags, int shape, POINT roundPixels)
{
    const CRect box = GetClientBox(flags);
    if (IsEmpty()) {
        DrawEmptyPoint(dc, box.TopLeft(), flags);
        return;
    }
    const int saved = dc->SaveDC();
    CPen pen;
    CBrush brush;
    if (PreparePenAndBrush(dc, pen, brush, flags))
        drawBoxShape(dc, box, m_size, static_cast<BoxShape>(shape), roundPixels);
    dc->RestoreDC(saved);
}

void CkGraphObjRect::Draw(CDC* dc, UINT flags)
{
    DrawBox(dc, flags, static_cast<int>(BoxShape::rectangle), POINT {0, 0});
}

void CkGraphObjRect::GetRgn(CRgn& rgn)
{
    const CRect box = GetRgnBox();
    rgn.CreateRectRgnIndirect(&box);
}

void CkGraphObjEllipse::Draw(CDC* dc, UINT flags)
{
    DrawBox(dc, flags, static_cast<int>(BoxShape::ellipse), POINT {0, 0});
}

void CkGraphObjEllipse::GetRgn(CRgn& rgn)
{
    const CRect box = GetRgnBox();
    rgn.CreateEllipticRgnIndirect(&box);
}

double CkGraphObjEllipse::GetLength()
{
    CRect box = GetBoundRect();
    box.NormalizeRect();
    return ellipsePerimeter(box.Width() / 2.0, box.Height() / 2.0);
}

// ---- The rounded rectangle ---------------------------------------------------------------

CkGraphObjRRect::~CkGraphObjRRect() = default;

void CkGraphObjRRect::Serialize(CArchive& ar)
{
    CkGraphObjRectBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_ptRoundness.x) << int32_t(m_ptRoundness.y);
        return;
    }
    int32_t w, h;
    ar >> w >> h;
    m_ptRoundness = CPoint(ksovr::clampCoord(w), ksovr::clampCoord(h));
}

void CkGraphObjRRect::SetRoundness(CPoint roundness)
{
    if (roundness == m_ptRoundness)
        return;
    InvalidateObj();
    m_ptRoundness = roundness;
    InvalidateObj();
}

void CkGraphObjRRect::CopyParam(CkGraphObj* model)
{
    CkGraphObjRectBase::CopyParam(model);
    if (model != nullptr && ksovr::sameClassName(model, GetRuntimeClass()))
        m_ptRoundness = static_cast<CkGraphObjRRect*>(model)->m_ptRoundness;
}

BOOL CkGraphObjRRect::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjRRect)))
        return FALSE;
    return m_ptRoundness == static_cast<CkGraphObjRRect*>(other)->m_ptRoundness
        && CkGraphObjRectBase::IsParamEqual(other);
}

void CkGraphObjRRect::Draw(CDC* dc, UINT flags)
{
    // The corner ellipse's size in view pixels, converted as the box is.
    CRect corner(0, 0, m_ptRoundness.x, m_ptRoundness.y);
    if (m_pOwner != nullptr) {
        if (m_bZoom)
            m_pOwner->DocToClient(corner, flags);
        else
            m_pOwner->StatToClient(corner, flags);
    }
    DrawBox(dc, flags, static_cast<int>(BoxShape::rounded), POINT {corner.Width(), corner.Height()});
}

void CkGraphObjRRect::DrawHandle(CDC* dc, int handle)
{
    if (handle != 9) {
        CkGraphObj::DrawHandle(dc, handle);
        return;
    }
    if (std::labs(m_size.cx) >= 7 && std::labs(m_size.cy) >= 7)
        DrawHandleSpecial(dc, 9);
}

CPoint CkGraphObjRRect::GetHandlePoint(int handle)
{
    if (handle != 9)
        return CkGraphObjRectBase::GetHandlePoint(handle);
    CRect box = GetBoundRect();
    box.NormalizeRect();
    LONG x = box.right - m_ptRoundness.x / 2;
    x = std::min(std::max(x, box.right - box.Width() / 2), box.right);
    LONG y = box.top + m_ptRoundness.y / 2;
    y = std::min(std::max(y, box.top), box.bottom - box.Height() / 2);
    return CPoint(x, y);
}

int CkGraphObjRRect::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    if (interactive && !IsStyle(GOS_RESIZABLE))
        return 1;
    if (m_pOwner == nullptr)
        return 0;
    if (handle >= 1 && handle <= 8)
        return CkGraphObjRectBase::MoveHandleTo(handle, pt, moving, FALSE);
    if (handle != 9)
        return 0;
    CRect box = GetBoundRect();
    box.NormalizeRect();
    LONG x = std::min(std::max(pt.x, box.right - box.Width() / 2), box.right - 1);
    LONG y = std::min(std::max(pt.y, box.top + 1), box.top + box.Height() / 2);
    const CPoint roundness(2 * (box.right - x), 2 * (y - box.top));
    if (roundness == m_ptRoundness && moving)
        return 1;
    InvalidateObj();
    m_ptRoundness = roundness;
    InvalidateObj();
    Notify(moving ? OVN_HANDLEMOVING : OVN_HANDLEMOVED, 9);
    return 1;
}

void CkGraphObjRRect::GetRgn(CRgn& rgn)
{
    const CRect box = GetRgnBox();
    rgn.CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, m_ptRoundness.x, m_ptRoundness.y);
}

HICON CkGraphObjRRect::GetHandleCursor(int handle)
{
    if (handle == 9)
        return LoadCursor(nullptr, IDC_SIZEALL);
    return CkGraphObjRectBase::GetHandleCursor(handle);
}

double CkGraphObjRRect::GetLength()
{
    CRect box = GetBoundRect();
    box.NormalizeRect();
    const double a = box.Width() / 2.0;
    const double b = box.Height() / 2.0;
    const double ra = std::min(m_ptRoundness.x / 2.0, a);
    const double rb = std::min(m_ptRoundness.y / 2.0, b);
    return ellipsePerimeter(ra, rb) + 4 * (a + b) - 4 * (ra + rb);
}
