// The marker: a symbol of drawing elements in view pixels at one position.
#include "ovr_internal.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// Draws a marker from a list of small elements whose coordinates are pixel offsets from one
// position, so its size on screen does not follow the zoom. AddElement and Serialize fill the
// list, expanding ready-made symbols into basic elements. RecalcObj derives the extent and the
// filled flag from the list and must run after each change to it, because InvalidateObj, GetRgn
// and GetColorStyle rely on them. Draw converts only the position and adds the offsets afterwards.
APPFW_IMPLEMENT_SERIAL(CkGraphObjPoint, CkGraphObj, 1)

static_assert(sizeof(GRAPHELEMENT) == 20, "the stored element record is 20 bytes");

namespace {

// The highest kind kept in the list as it is. AddElement hands larger kinds to appendSymbol, which
// breaks them down.
constexpr int32_t kStoredKinds = EK_POLYVERTEX;

GRAPHELEMENT element(int32_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return GRAPHELEMENT {kind, x1, y1, x2, y2};
}

// The elements of a ready-made symbol (kinds 6 to 19).
void appendSymbol(std::vector<GRAPHELEMENT>& out, int kind)
{
    auto lines = [&](std::initializer_list<GRAPHELEMENT> list) { out.insert(out.end(), list); };
    switch (kind) {
    case EK_CIRCLE:
        // GDI leaves out the right and bottom edge, and LineTo its end pixel. Ranges from -5 to 6
        // therefore cover -5 to 5, which is symmetric about the position.
        lines({element(EK_ELLIPSE, -5, -5, 6, 6)});
        break;
    case EK_SMALLCIRCLE:
        lines({element(EK_ELLIPSE, -3, -3, 4, 4)});
        break;
    case EK_CROSS:
        lines({element(EK_LINE, -5, 0, 6, 0), element(EK_LINE, 0, -5, 0, 6)});
        break;
    case EK_DIAGCROSS:
        lines({element(EK_LINE, -5, -5, 6, 6), element(EK_LINE, 5, -5, -6, 6)});
        break;
    case EK_SMALLCROSS:
        lines({element(EK_LINE, -3, 0, 4, 0), element(EK_LINE, 0, -3, 0, 4)});
        break;
    case EK_SMALLDIAGCROSS:
        lines({element(EK_LINE, -3, -3, 4, 4), element(EK_LINE, 3, -3, -4, 4)});
        break;
    case EK_OPENCROSS:
        // Eight short lines along offsets -1 and 1 leave row 0 and column 0 free, so the marked
        // pixel stays visible.
        lines({element(EK_LINE, -5, -1, 0, -1), element(EK_LINE, -1, -5, -1, -1), element(EK_LINE, 1, -1, 6, -1),
            element(EK_LINE, 1, -5, 1, -1), element(EK_LINE, -5, 1, 0, 1), element(EK_LINE, -1, 1, -1, 6),
            element(EK_LINE, 1, 1, 6, 1), element(EK_LINE, 1, 1, 1, 6)});
        break;
    case EK_SQUARE:
        lines({element(EK_RECT, -5, -5, 6, 6)});
        break;
    case EK_SMALLSQUARE:
        lines({element(EK_RECT, -3, -3, 4, 4)});
        break;
    case EK_DIAMOND:
        // Each vertex element carries two corners, so two of them make the four: top, right,
        // bottom, left. Their order is the order in which the polygon is drawn.
        lines({element(EK_POLYVERTEX, 0, -5, 5, 0), element(EK_POLYVERTEX, 0, 5, -5, 0)});
        break;
    case EK_SMALLDIAMOND:
        lines({element(EK_POLYVERTEX, 0, -3, 3, 0), element(EK_POLYVERTEX, 0, 3, -3, 0)});
        break;
    case EK_STAR:
        appendSymbol(out, EK_CROSS);
        appendSymbol(out, EK_SMALLDIAGCROSS);
        break;
    case EK_TRIANGLEUP:
        // A triangle has three corners but elements store pairs, so the tip is given twice.
        lines({element(EK_POLYVERTEX, 0, -6, 0, -6), element(EK_POLYVERTEX, -5, 4, 6, 4)});
        break;
    case EK_TRIANGLEDOWN:
        lines({element(EK_POLYVERTEX, 0, 6, 0, 6), element(EK_POLYVERTEX, -5, -4, 6, -4)});
        break;
    default:
        break;
    }
}

} // namespace

CkGraphObjPoint::CkGraphObjPoint() = default;
CkGraphObjPoint::~CkGraphObjPoint() = default;

void CkGraphObjPoint::Serialize(CArchive& ar)
{
    CkGraphObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_arElements.size()));
        for (const GRAPHELEMENT& e : m_arElements)
            ar << e.nKind << e.x1 << e.y1 << e.x2 << e.y2;
        return;
    }
    const uint32_t count = ar.ReadCount();
    // Checked before allocating, so a damaged count cannot request a huge vector. Dividing avoids
    // the overflow that count * 20 could cause: with 100 bytes left, at most 5 elements pass.
    if (count > ar.Remaining() / sizeof(GRAPHELEMENT))
        throw appfw::ArchiveException(appfw::ArchiveException::tooLarge,
            "marker: " + std::to_string(count) + " elements, " + std::to_string(ar.Remaining()) + " bytes left");
    std::vector<GRAPHELEMENT> elements(count);
    for (GRAPHELEMENT& e : elements) {
        int32_t v[5];
        ar >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
        // Offsets are limited so that position + offset cannot overflow.
        e = element(
            v[0], ksovr::clampCoord(v[1]), ksovr::clampCoord(v[2]), ksovr::clampCoord(v[3]), ksovr::clampCoord(v[4]));
    }
    // Replaced only after all elements were read; an exception in the loop leaves the old list in
    // place.
    m_arElements = std::move(elements);
    // Extent and filled flag are not stored, so they are rebuilt from the loaded list.
    RecalcObj();
}

void CkGraphObjPoint::AddElement(int kind, CPoint point1, CPoint point2)
{
    // Elements accumulate: adding a circle and then a cross shows both, until EK_CLEAR empties the
    // list. The two points matter only for basic kinds; symbols ignore them, and an unknown kind
    // adds nothing.
    if (kind == EK_CLEAR)
        m_arElements.clear();
    else if (kind >= EK_PIXEL && kind <= kStoredKinds)
        m_arElements.push_back(element(kind, point1.x, point1.y, point2.x, point2.y));
    else
        appendSymbol(m_arElements, kind);
    RecalcObj();
}

void CkGraphObjPoint::RecalcObj()
{
    // Starts with the pixel at the position itself, so an empty list still has a 1 by 1 extent.
    // EK_CROSS widens it to (-5, -5, 6, 6).
    CRect r(0, 0, 1, 1);
    BOOL filled = FALSE;
    auto include = [&r](LONG x, LONG y) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
    };
    for (const GRAPHELEMENT& e : m_arElements) {
        if (e.nKind == EK_RECT || e.nKind == EK_ELLIPSE || e.nKind == EK_POLYVERTEX)
            filled = TRUE;
        include(e.x1, e.y1);
        // A pixel uses only its first point; its second one must not enlarge the extent.
        if (e.nKind != EK_PIXEL)
            include(e.x2, e.y2);
    }
    m_rcExtent = r;
    m_bFilled = filled;
}

void CkGraphObjPoint::CopyParam(CkGraphObj* model)
{
    CkGraphObj::CopyParam(model);
    // The base parameters are taken from a model of another class too, but only a model of this
    // class has elements to copy.
    if (model == nullptr || !ksovr::sameClassName(model, GetRuntimeClass()))
        return;
    m_arElements = static_cast<CkGraphObjPoint*>(model)->m_arElements;
    RecalcObj();
}

BOOL CkGraphObjPoint::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjPoint)))
        return FALSE;
    // The lists must match in order as well as content, so the same elements added in a different
    // sequence count as different.
    return static_cast<CkGraphObjPoint*>(other)->m_arElements == m_arElements && CkGraphObj::IsParamEqual(other);
}

void CkGraphObjPoint::InvalidateObj()
{
    if (!CanInvalidate())
        return;
    CRect r = m_rcExtent;
    if (m_pOwner->IsActiveView() && m_pOwner->IsSelected(this)) {
        // A selected marker in the active view also shows its handle, so the area spans at least
        // -3 to 4 even for a tiny symbol.
        r.left = std::min<LONG>(r.left, -3);
        r.top = std::min<LONG>(r.top, -3);
        r.right = std::max<LONG>(r.right, 4);
        r.bottom = std::max<LONG>(r.bottom, 4);
    }
    CPoint p = m_ptPosition;
    // Only the position is converted. The extent is already in pixels and is added afterwards.
    m_pOwner->DocToClient(p, GOD_WINDOW);
    r.OffsetRect(p.x, p.y);
    // Half the pen width, rounded up, sticks out on each side: a width of 5 adds 3 pixels, a width
    // of 1 adds 1.
    r.InflateRect((m_logPen.lopnWidth.x + 1) / 2, (m_logPen.lopnWidth.y + 1) / 2);
    InvalidateRect(m_pOwner->GetOwnerHwnd(), &r, FALSE);
}

void CkGraphObjPoint::Draw(CDC* dc, UINT flags)
{
    CPoint p = m_ptPosition;
    if (m_pOwner != nullptr)
        m_pOwner->DocToClient(p, flags);
    if (m_arElements.empty()) {
        DrawEmptyPoint(dc, p, flags);
        return;
    }
    // Declared here so that they outlive the RestoreDC at the end; a GDI object must not be
    // deleted while it is still selected.
    CPen pen;
    CBrush brush;
    int saved = 0;
    if (!BeginDrawing(dc, pen, brush, flags, saved))
        return;
    // The pixel colour follows the mask pass as every pen does, so that a
    // burnt-in marker keeps its pixels.
    const COLORREF pixel = (flags & GOD_MASK) != 0 ? c_rgbMask : m_logPen.lopnColor;
    std::vector<POINT> run;
    // Draws the collected corners as one closed polygon. Vertex elements that follow each other
    // form a single polygon, however they were added.
    auto flush = [&]() {
        if (!run.empty())
            dc->Polygon(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (const GRAPHELEMENT& e : m_arElements) {
        // Used as a pair of points and deliberately not normalised: sorting the edges would change
        // line directions and mix up polygon corners.
        const CRect r(p.x + e.x1, p.y + e.y1, p.x + e.x2, p.y + e.y2);
        if (e.nKind == EK_POLYVERTEX) {
            run.push_back(r.TopLeft());
            run.push_back(r.BottomRight());
            continue;
        }
        // An element of another kind ends the current polygon, which is drawn first so that the
        // list order is also the stacking order.
        flush();
        switch (e.nKind) {
        case EK_PIXEL:
            dc->SetPixel(r.left, r.top, pixel);
            break;
        case EK_LINE:
            dc->MoveTo(r.left, r.top);
            dc->LineTo(r.right, r.bottom);
            break;
        case EK_RECT:
            dc->Rectangle(&r);
            break;
        case EK_ELLIPSE:
            dc->Ellipse(&r);
            break;
        default:
            break;
        }
    }
    // The list may end with vertices, as it does for a diamond; without this call they would not
    // be drawn.
    flush();
    dc->RestoreDC(saved);
}

int CkGraphObjPoint::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    (void)handle;
    // Dragging the handle moves the whole marker. An interactive drag needs GOS_RESIZABLE here and
    // GOS_MOVABLE in the base method.
    if (interactive && !IsStyle(GOS_RESIZABLE))
        return 1;
    return CkGraphObj::MoveObjTo(pt, moving, interactive);
}

void CkGraphObjPoint::GetRgn(CRgn& rgn)
{
    const CPoint p = m_ptPosition;
    // Reaches at least 3 pixels to each side, so even a marker with a 1 by 1 extent gets a 6 by 6
    // region.
    const CRect r(std::min(p.x - 3, p.x + m_rcExtent.left), std::min(p.y - 3, p.y + m_rcExtent.top),
        std::max(p.x + 3, p.x + m_rcExtent.right), std::max(p.y + 3, p.y + m_rcExtent.bottom));
    rgn.CreateRectRgnIndirect(&r);
}

CPoint CkGraphObjPoint::GetHandlePoint(int handle)
{
    (void)handle;
    return m_ptPosition;
}

int CkGraphObjPoint::GetPoint(int index, CPoint& pt)
{
    if (index == 0) {
        pt = m_ptPosition;
        return 1;
    }
    // pt is set in this case too; the return value of 0 tells the caller that the index has no
    // point.
    pt = CPoint(0, 0);
    return 0;
}

UINT CkGraphObjPoint::GetColorStyle()
{
    const int s = GetRectStyle();
    UINT style = 0;
    if (s == 0 || s == 1)
        style |= 1;
    // Bit 2 needs both a fill style and a shape that can be filled. With rectangle style 1 a
    // circle gives 3, while a cross, made only of lines, gives 1.
    if (m_bFilled && (s == 1 || s == 2))
        style |= 2;
    return style;
}
