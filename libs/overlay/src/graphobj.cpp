// The graphic object base: parameters, setters, labels, defaults and the
// 84-byte archive record every object starts with.
#include "ovr_internal.h"

#include <vtproto/appmsg.h>

#include <cmath>
#include <cstdio>

// Keeps the state that drawn objects share, such as style bits, pen, brush, line endings and
// position, and reports changes to the owning overlay. A typical setter rejects bad or unchanged
// values, invalidates the object around the change and then calls Notify. A label is a separate
// text object that is known here only by its id and looked up through the owner, so label work
// needs m_pOwner. ModifyStyle creates and removes that label, and MoveObjTo carries it along
// through RepositionLabel. CopyParam and IsParamEqual move and compare parameters for defaults and
// clones. The geometry and drawing methods are neutral versions for derived classes to replace.
APPFW_IMPLEMENT_SERIAL(CkGraphObj, appfw::Object, 1)

const int CkGraphObj::c_nPenStyle[5] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
// White; the marker's Draw takes it in place of the pen colour when GOD_MASK is set.
COLORREF CkGraphObj::c_rgbMask = 0xFFFFFF;

namespace {

bool isPenStyle(int style)
{
    // These are the same five styles that GetPenStyleIndex searches, so a style accepted here has
    // an index there.
    for (int s : CkGraphObj::c_nPenStyle)
        if (s == style)
            return true;
    return false;
}

} // namespace

CkGraphObj::CkGraphObj()
{
    m_logPen.lopnStyle = PS_SOLID;
    m_logPen.lopnWidth = POINT {1, 1};
    m_logPen.lopnColor = 0;
    m_logBrush.lbStyle = BS_SOLID;
    m_logBrush.lbColor = 0x80FFFF;
    m_logBrush.lbHatch = 0;
    // Without an owner neither path does label work or notifies.
    ModifyStyle(0, GOS_DEFAULT);
    // Both flags off reads as style 3 in GetRectStyle. SetRectStyle(1) therefore sees a real
    // change and turns outline and fill on instead of returning early.
    m_bOutline = FALSE;
    m_bFill = FALSE;
    SetRectStyle(1);
}

CkGraphObj::~CkGraphObj() = default;

// ---- Attributes ---------------------------------------------------------

BOOL CkGraphObj::IsStyle(DWORD bits) const
{
    // The label bits are alternatives, so the full mask asks whether one of them is set. Other
    // arguments require all their bits: asking for two flags fails if only one is present.
    if (bits == GOS_LABEL_MASK)
        return (m_dwStyle & GOS_LABEL_MASK) != 0;
    return (m_dwStyle & bits) == bits;
}

void CkGraphObj::Notify(UINT code, int value)
{
    // Objects can exist before an overlay owns them; their changes are then simply not reported.
    if (m_pOwner != nullptr)
        m_pOwner->NotifyOwner(this, code, value);
}

void CkGraphObj::SetPenColor(COLORREF colour)
{
    if (colour == m_logPen.lopnColor)
        return;
    m_logPen.lopnColor = colour;
    // A colour leaves the covered area unchanged, so one invalidation after the change is enough,
    // unlike the width below.
    InvalidateObj();
    Notify(OVN_PENCOLOR);
}

BOOL CkGraphObj::SetPenWidth(int width)
{
    // Accepted widths run from 1 to 99. Serialize clamps stored widths to the same range, so the
    // two limits must be changed together.
    if (width < 1 || width > 99)
        return FALSE;
    // An unchanged width still counts as success, but causes no repaint and no notification.
    if (width == m_logPen.lopnWidth.x && width == m_logPen.lopnWidth.y)
        return TRUE;
    // Invalidated before and after, because the area depends on the width. A marker going from
    // width 9 to 1 grows its rectangle by 5 pixels before the change and by 1 after it; the second
    // call alone would leave the old rim on screen.
    InvalidateObj();
    m_logPen.lopnWidth = POINT {width, width};
    InvalidateObj();
    Notify(OVN_PENWIDTH);
    return TRUE;
}

void CkGraphObj::SetPenStyle(int style)
{
    // An unknown style falls back to solid before the comparison, so passing one to an object that
    // is already solid changes nothing.
    if (!isPenStyle(style))
        style = PS_SOLID;
    if (static_cast<UINT>(style) == m_logPen.lopnStyle)
        return;
    InvalidateObj();
    m_logPen.lopnStyle = static_cast<UINT>(style);
    // Only solid pens draw wider than one pixel.
    if (style != PS_SOLID)
        m_logPen.lopnWidth = POINT {1, 1};
    InvalidateObj();
    Notify(OVN_PENSTYLE);
}

void CkGraphObj::SetBrushColor(COLORREF colour)
{
    if (colour == m_logBrush.lbColor)
        return;
    m_logBrush.lbColor = colour;
    InvalidateObj();
    Notify(OVN_BRUSHCOLOR);
}

int CkGraphObj::GetRectStyle() const
{
    // Packs the two flags into one number: 0 is outline only, 1 outline and fill, 2 fill only, 3
    // neither. The tables in SetRectStyle are the inverse and must stay in step.
    if (m_bOutline)
        return m_bFill ? 1 : 0;
    return m_bFill ? 2 : 3;
}

BOOL CkGraphObj::SetRectStyle(int style)
{
    static const BOOL outline[4] = {TRUE, TRUE, FALSE, FALSE};
    static const BOOL fill[4] = {FALSE, TRUE, TRUE, FALSE};
    // The range check has to come before the tables are indexed.
    if (style < 0 || style > 3)
        return FALSE;
    if (GetRectStyle() == style)
        return TRUE;
    InvalidateObj();
    m_bOutline = outline[style];
    m_bFill = fill[style];
    InvalidateObj();
    Notify(OVN_RECTSTYLE);
    return TRUE;
}

int CkGraphObj::GetLineEnding(int which) const
{
    if (which == 0)
        return m_nStartEnding;
    if (which == 1)
        return m_nEndEnding;
    // Tells a bad index apart from the ending kinds, which SetLineEnding accepts from GLE_NONE to
    // GLE_LONGBAR.
    return -1;
}

BOOL CkGraphObj::SetLineEnding(int which, int kind)
{
    if ((which != 0 && which != 1) || kind < GLE_NONE || kind > GLE_LONGBAR)
        return FALSE;
    // A reference to the chosen field lets both ends share the compare and store steps below.
    int& field = which == 0 ? m_nStartEnding : m_nEndEnding;
    if (field == kind)
        return TRUE;
    InvalidateObj();
    field = kind;
    InvalidateObj();
    Notify(which == 0 ? OVN_STARTENDING : OVN_ENDENDING);
    return TRUE;
}

void CkGraphObj::SetZoomFlag(BOOL scaleWithImage)
{
    // Compares truth values, so a stored 1 and a passed 2 count as the same setting.
    if ((scaleWithImage != FALSE) == (m_bZoom != FALSE))
        return;
    InvalidateObj();
    m_bZoom = scaleWithImage;
    // The extent may depend on the flag, so the old area is invalidated before the recalculation
    // and the new one after it.
    RecalcObj();
    InvalidateObj();
    Notify(OVN_ZOOMFLAG);
}

int CkGraphObj::GetCountPenStyles()
{
    return static_cast<int>(sizeof c_nPenStyle / sizeof c_nPenStyle[0]);
}

int CkGraphObj::GetPenStyleIndex(int style)
{
    for (int i = 0; i < GetCountPenStyles(); ++i)
        if (c_nPenStyle[i] == style)
            return i;
    // An unlisted style yields 0, the index of PS_SOLID, so the result cannot tell an unknown
    // style from a solid one.
    return 0;
}

BOOL CkGraphObj::IsRectFlat(RECT* rect)
{
    // One zero dimension is enough: a rectangle 10 wide and 0 high is flat. The comparison is
    // exact, so a reversed rectangle is not flat.
    return rect->right == rect->left || rect->bottom == rect->top;
}

// ---- Style and labels -----------------------------------------------------

BOOL CkGraphObj::ModifyStyle(DWORD remove, DWORD add)
{
    const DWORD old = m_dwStyle;
    // Removal comes first, so a bit given in both arguments ends up set. CopyParam relies on this
    // when it removes all bits and adds the model's.
    DWORD style = (old & ~remove) | add;
    if (style == old)
        return TRUE;
    // A label carries no label of its own.
    if (IsCategory(CAT_LABEL) && (old & GOS_LABEL_MASK) != 0)
        style &= ~GOS_LABEL_MASK;
    if (((remove | add) & GOS_HANDLES) != 0)
        InvalidateObj();
    if (((remove | add) & GOS_VISIBLE) != 0)
        InvalidateObj();
    // An object that gives up hit testing must not stay selected, so the owner drops it from the
    // selection.
    if ((old & GOS_HITTEST) != 0 && (remove & GOS_HITTEST) != 0 && m_pOwner != nullptr && m_pOwner->IsSelected(this))
        m_pOwner->Deselect(this);

    const DWORD oldLabel = old & GOS_LABEL_MASK;
    // Compares label bits before and after. There are three cases: the label goes away, its kind
    // changes, or a first label is created.
    if (m_pOwner != nullptr && oldLabel != (style & GOS_LABEL_MASK)) {
        if ((style & GOS_LABEL_MASK) == 0) {
            if (CkGraphObjText* label = GetLabelObj())
                m_pOwner->RemoveSysObj(label);
            // Cleared even if no label object was found, so that no stale id remains.
            m_lLabelID = 0;
        } else if (oldLabel != 0) {
            // The label bits hold one choice, not a set. If kind A is set and B is added without
            // removing A, the union would be A|B; this keeps only B.
            if ((add & GOS_LABEL_MASK) != 0)
                style = (style & ~GOS_LABEL_MASK) | (add & GOS_LABEL_MASK);
        } else {
            auto* label = static_cast<CkGraphObjText*>(m_pOwner->CreateObj(RUNTIME_CLASS(CkGraphObjText), 0, FALSE));
            if (label != nullptr) {
                if (!IsCategory(CAT_SYSTEM)) {
                    CkGraphObj* def = m_pOwner->GetDefaultObj(GetRuntimeClass(), 0);
                    // A default object may itself be the one getting a label; it must not serve as
                    // its own template.
                    if (def != nullptr && def != this)
                        if (CkGraphObjText* defLabel = def->GetLabelObj())
                            label->CopyParam(defLabel);
                }
                // The category must include CAT_LABEL, or GetLabelObj would refuse this object
                // when it looks up the id.
                label->m_dwCategory = m_dwCategory | CAT_LABEL;
                // Clears the style bits, so the label starts out invisible. CreationDone shows it
                // once the object itself is finished.
                label->ModifyStyle(0xFFFFFFFF, 0);
                m_pOwner->AddObj(label);
                m_lLabelID = label->GetID();
                char text[16];
                // The first text is the object's id. Sixteen characters hold a 32-bit number with
                // sign and terminator, which needs at most 12.
                std::snprintf(text, sizeof text, "%ld", m_lID);
                label->SetText(text, TRUE);
                label->RectAutoSize(nullptr, TRUE);
            }
        }
    }
    if (((old ^ style) & GOS_LABELHIDDEN) != 0) {
        if (CkGraphObjText* label = GetLabelObj()) {
            if ((style & GOS_LABELHIDDEN) != 0)
                label->ModifyStyle(GOS_VISIBLE, 0);
            else
                label->ModifyStyle(0, GOS_VISIBLE);
        }
    }
    // Stored only now, so the calls above, invalidation included, still see the old style through
    // IsStyle.
    m_dwStyle = style;
    if (oldLabel != 0 && (style & GOS_LABEL_MASK) != 0)
        RepositionLabel();
    return TRUE;
}

CkGraphObjText* CkGraphObj::GetLabelObj()
{
    // Only a text object of the label category serves as a label, and a
    // label has none: stored label ids cannot make chains or cycles.
    if (m_pOwner == nullptr || m_lLabelID == 0 || IsCategory(CAT_LABEL))
        return nullptr;
    CkGraphObj* obj = m_pOwner->GetObjectA(m_lLabelID);
    // The id may come from an archive and name some other object, so class and category are
    // checked before the cast.
    if (obj == nullptr || obj == this || !obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)) || !obj->IsCategory(CAT_LABEL))
        return nullptr;
    return static_cast<CkGraphObjText*>(obj);
}

void CkGraphObj::SetLabelOffset(long x, long y)
{
    // Only stores the values; the label moves at the next RepositionLabel. They are window pixels,
    // measured outward along the anchor's direction.
    m_lLabelOffsetX = x;
    m_lLabelOffsetY = y;
}

void CkGraphObj::RepositionLabel()
{
    CkGraphObjText* label = GetLabelObj();
    if (label == nullptr)
        return;
    CPoint anchor = m_ptPosition;
    CSize direction(1, 1);
    // Derived classes may choose another anchor and direction; the values set above are the plain
    // case, growing right and down.
    GetLabelAnchor(anchor, direction);
    // m_pOwner needs no test here, since GetLabelObj finds a label only when there is an owner.
    const double zoom = m_pOwner->GetZoom();
    // Window pixels to image units; an offset never vanishes.
    auto toImage = [zoom](long v) -> long {
        // At a zoom of 100 both units coincide, and the early return avoids rounding. At 200 an
        // offset of 10 pixels becomes 5 image units.
        if (std::fabs(zoom - 100.0) < ksovr::kZoomEpsilon)
            return v;
        long r = ksovr::truncToLong((1.0 / zoom) * 100.0 * static_cast<double>(v));
        return (r == 0 && v != 0) ? 1 : r;
    };
    // With anchor x 100, offset 10, zoom 100 and direction -1 this gives 90. A label 40 wide is
    // then shifted to 50 below, so that its right edge lies at 90.
    CPoint pos(anchor.x + toImage(m_lLabelOffsetX) * direction.cx, anchor.y + toImage(m_lLabelOffsetY) * direction.cy);
    // Only a label that extends left or up is placed by its size.
    if (direction.cx < 0 || direction.cy < 0) {
        CRect bound = label->GetBoundRect();
        bound.NormalizeRect();
        if (direction.cx < 0)
            pos.x -= toImage(bound.Width());
        if (direction.cy < 0)
            pos.y -= toImage(bound.Height());
    }
    // Moved as a non-interactive step, so a label without GOS_MOVABLE still follows its object.
    label->MoveObjTo(pos, FALSE, FALSE);
}

// ---- Parameters and defaults ---------------------------------------------

void CkGraphObj::CopyParam(CkGraphObj* model)
{
    if (model == nullptr)
        return;
    // Takes over the model's style as a whole but keeps this object visible if it was. This may
    // create or remove the label, so it has to run before the label parameters are copied.
    ModifyStyle(0xFFFFFFFF, model->m_dwStyle | (m_dwStyle & GOS_VISIBLE));
    m_lLabelOffsetX = model->m_lLabelOffsetX;
    m_lLabelOffsetY = model->m_lLabelOffsetY;
    if (IsStyle(GOS_LABEL_MASK)) {
        CkGraphObjText* label = GetLabelObj();
        CkGraphObjText* modelLabel = model->GetLabelObj();
        if (label != nullptr && modelLabel != nullptr)
            label->CopyParam(modelLabel);
    }
    m_logPen.lopnStyle = model->m_logPen.lopnStyle;
    m_logPen.lopnWidth = POINT {model->m_logPen.lopnWidth.x, model->m_logPen.lopnWidth.x};
    m_logPen.lopnColor = model->m_logPen.lopnColor;
    m_logBrush.lbColor = model->m_logBrush.lbColor;
    m_nStartEnding = model->m_nStartEnding;
    m_nEndEnding = model->m_nEndEnding;
    SetRectStyle(model->GetRectStyle());
    m_bZoom = model->m_bZoom;
}

BOOL CkGraphObj::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr)
        return FALSE;
    const LOGPEN& a = m_logPen;
    const LOGPEN& b = other->m_logPen;
    const LOGBRUSH& c = m_logBrush;
    const LOGBRUSH& d = other->m_logBrush;
    return m_bZoom == other->m_bZoom && m_bOutline == other->m_bOutline && a.lopnStyle == b.lopnStyle
        && a.lopnWidth.x == b.lopnWidth.x && a.lopnWidth.y == b.lopnWidth.y && a.lopnColor == b.lopnColor
        && m_bFill == other->m_bFill && c.lbStyle == d.lbStyle && c.lbColor == d.lbColor && c.lbHatch == d.lbHatch;
}

BOOL CkGraphObj::IsParamDefault()
{
    if (m_pOwner == nullptr)
        return FALSE;
    // If the owner has no default for the class, IsParamEqual receives null and the answer is
    // FALSE.
    return IsParamEqual(m_pOwner->GetDefaultObj(GetRuntimeClass(), 0));
}

void CkGraphObj::UseAsDefault()
{
    if (m_pOwner == nullptr)
        return;
    // Nothing to do when the default in use already matches. A missing default compares unequal,
    // so the copy below still goes ahead.
    if (IsParamEqual(m_pOwner->GetDefaultObj(GetRuntimeClass(), 0)))
        return;
    CkGraphObj* user = m_pOwner->GetDefaultObj_UserDefined(GetRuntimeClass(), 0);
    if (user == nullptr)
        return;
    user->CopyParam(this);
    Notify(OVN_USEASDEFAULT);
}

CkGraphObj* CkGraphObj::Clone(CkGraphObj* model, CPoint offset)
{
    if (m_pOwner == nullptr)
        return nullptr;
    CkGraphObj* obj = m_pOwner->CreateObj(GetRuntimeClass(), 0, FALSE);
    if (obj == nullptr)
        return nullptr;
    // Class, owner and starting position come from this object, the parameters from the model. The
    // new object is returned without being added to the overlay; that is left to the caller.
    obj->CopyParam(model);
    obj->MoveObjTo(m_ptPosition + CSize(offset.x, offset.y), FALSE, FALSE);
    return obj;
}

void CkGraphObj::EditProperties(int page)
{
    if (m_pOwner == nullptr || !IsStyle(GOS_EDITPROPS))
        return;
    CkGraphOverlay* owner = m_pOwner;
    CkGraphPropSheet sheet(this, owner->GetPropSheetTitle().c_str(), owner->GetOwnerDlg(), 0);
    // Pages must be added before the count is read, since the requested page is checked against
    // it. A page out of range, such as -1, leaves the remembered start page alone.
    AddAllPages(&sheet);
    if (page >= 0 && page < sheet.GetPageCount())
        if (CkGraphObj* model = owner->GetDefaultObj(GetRuntimeClass(), 0))
            model->m_nStartPage = page;
    sheet.DoModal();
    // The class's default object may have become the user default while
    // the sheet ran: the page is remembered on the one in use now.
    if (sheet.GetLastActivePage() >= 0)
        if (CkGraphObj* model = owner->GetDefaultObj(GetRuntimeClass(), 0))
            model->m_nStartPage = sheet.GetLastActivePage();
}

void CkGraphObj::AddAllPages(CkGraphPropSheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddPage(new CkGraphPageColor);
}

// ---- Geometry and the overridable operations ------------------------------

CPoint CkGraphObj::GetCenterPoint()
{
    return GetBoundRect().CenterPoint();
}

void CkGraphObj::GetPointArray(std::vector<CPoint>& points)
{
    // Appends to the vector without clearing it, so callers can gather the points of several
    // objects.
    const int n = GetPointCount();
    for (int i = 0; i < n; ++i) {
        CPoint p;
        GetPoint(i, p);
        points.push_back(p);
    }
}

void CkGraphObj::InvalidateObj()
{
}

void CkGraphObj::RecalcObj()
{
}

void CkGraphObj::Draw(CDC* dc, UINT flags)
{
    (void)dc;
    (void)flags;
}

void CkGraphObj::DrawHandle(CDC* dc, int handle)
{
    // The last argument is true only for handle 1 of an object that does not scale with the image.
    DrawHandleSelected(dc, handle, !m_bZoom && handle == 1);
}

BOOL CkGraphObj::MoveObjTo(const CPoint& pt, BOOL moving, BOOL interactive)
{
    // A refused drag still returns TRUE. Only interactive moves are refused; calls from code move
    // the object regardless of the flag.
    if (interactive && !IsStyle(GOS_MOVABLE))
        return TRUE;
    if (pt != m_ptPosition) {
        InvalidateObj();
        m_ptPosition = pt;
        InvalidateObj();
    }
    // Runs even when the position is unchanged, so moving an object to where it already is
    // realigns its label and still notifies the owner.
    RepositionLabel();
    Notify(moving ? OVN_MOVING : OVN_MOVED);
    return TRUE;
}

int CkGraphObj::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    (void)handle;
    (void)pt;
    (void)moving;
    (void)interactive;
    return 0;
}

void CkGraphObj::GetRgn(CRgn& rgn)
{
    (void)rgn;
}

int CkGraphObj::GetDefaultDragHandle()
{
    return 0;
}

void CkGraphObj::GetLabelAnchor(CPoint& anchor, CSize& direction)
{
    anchor = m_ptPosition;
    direction = CSize(1, 1);
}

int CkGraphObj::GetHandleCount()
{
    return 0;
}

int CkGraphObj::GetPointCount()
{
    return 0;
}

CPoint CkGraphObj::GetHandlePoint(int handle)
{
    (void)handle;
    return CPoint(0, 0);
}

int CkGraphObj::GetPoint(int index, CPoint& pt)
{
    (void)index;
    pt = CPoint(0, 0);
    return 0;
}

HICON CkGraphObj::GetHandleCursor(int handle)
{
    (void)handle;
    return LoadCursor(nullptr, IDC_ARROW);
}

CRect CkGraphObj::GetBoundRect()
{
    // An empty rectangle at the position, which makes GetCenterPoint return the position itself.
    return CRect(m_ptPosition, m_ptPosition);
}

void CkGraphObj::CreationDone(BOOL flag)
{
    (void)flag;
    if (m_bCreationDone)
        return;
    // Set before notifying, so that a second call made from within the owner's handler stops at
    // the test above.
    m_bCreationDone = TRUE;
    Notify(OVN_CREATED);
    if (IsStyle(GOS_VISIBLE) && !IsStyle(GOS_LABELHIDDEN))
        if (CkGraphObjText* label = GetLabelObj())
            label->ModifyStyle(0, GOS_VISIBLE);
}

BOOL CkGraphObj::IsEmpty()
{
    return TRUE;
}

double CkGraphObj::GetLength()
{
    return 0.0;
}

UINT CkGraphObj::GetColorStyle()
{
    return 1;
}

// ---- Archive ----------------------------------------------------------------

void CkGraphObj::Serialize(CArchive& ar)
{
    appfw::Object::Serialize(ar);
    if (ar.IsStoring()) {
        // The record is 21 values of four bytes, 84 bytes in all. Order and widths must match the
        // reads below, or stored documents become unreadable.
        ar << int32_t(m_nShape) << uint32_t(m_dwStyle) << int32_t(m_lID) << uint32_t(m_dwCategory);
        ar << int32_t(m_ptPosition.x) << int32_t(m_ptPosition.y) << int32_t(m_bOutline);
        ar << uint32_t(m_logPen.lopnStyle) << int32_t(m_logPen.lopnWidth.x) << int32_t(m_logPen.lopnWidth.y)
           << uint32_t(m_logPen.lopnColor);
        ar << int32_t(m_bFill) << uint32_t(m_logBrush.lbStyle) << uint32_t(m_logBrush.lbColor)
           << uint32_t(m_logBrush.lbHatch);
        ar << int32_t(m_nStartEnding) << int32_t(m_nEndEnding) << int32_t(m_bZoom) << int32_t(m_lLabelID);
        ar << int32_t(m_lLabelOffsetX) << int32_t(m_lLabelOffsetY);
        return;
    }
    // Everything is read into locals first, so an exception during reading leaves the base fields
    // as they were.
    int32_t shape, id, x, y, outline, penWidthX, penWidthY, fill, start, end, zoom, labelId, offX, offY;
    uint32_t style, category, penStyle, penColour, brushStyle, brushColour, hatch;
    ar >> shape >> style >> id >> category >> x >> y >> outline;
    ar >> penStyle >> penWidthX >> penWidthY >> penColour;
    ar >> fill >> brushStyle >> brushColour >> hatch;
    ar >> start >> end >> zoom >> labelId >> offX >> offY;
    m_nShape = shape;
    m_dwStyle = style;
    m_lID = id;
    m_dwCategory = category;
    m_ptPosition = CPoint(ksovr::clampCoord(x), ksovr::clampCoord(y));
    m_bOutline = outline != 0;
    // Pens and brushes are made from these fields: a stored brush must not
    // name a pattern (its hatch would be taken for a bitmap or an address)
    // and a pen stays within the widths the setters allow.
    m_logPen.lopnStyle = penStyle <= PS_INSIDEFRAME ? penStyle : PS_SOLID;
    // A stored 0 becomes 1 and 150 becomes 99. The horizontal value is used for both directions,
    // keeping the pen square as SetPenWidth does.
    const int32_t width = penWidthX < 1 ? 1 : penWidthX > 99 ? 99 : penWidthX;
    m_logPen.lopnWidth = POINT {width, width};
    (void)penWidthY;
    m_logPen.lopnColor = penColour;
    m_bFill = fill != 0;
    const bool hatched = brushStyle == BS_HATCHED;
    m_logBrush.lbStyle = (brushStyle == BS_SOLID || brushStyle == BS_NULL || hatched) ? brushStyle : BS_SOLID;
    m_logBrush.lbColor = brushColour;
    // A hatched brush needs a valid hatch index, so values above HS_DIAGCROSS turn into horizontal
    // lines. The next test clears the hatch if the brush style itself was replaced by solid.
    m_logBrush.lbHatch = hatched ? (hatch <= HS_DIAGCROSS ? hatch : HS_HORIZONTAL) : hatch;
    if (!hatched && m_logBrush.lbStyle != brushStyle)
        m_logBrush.lbHatch = 0;
    m_nStartEnding = start;
    m_nEndEnding = end;
    m_bZoom = zoom != 0;
    m_lLabelID = labelId;
    m_lLabelOffsetX = ksovr::clampCoord(offX);
    m_lLabelOffsetY = ksovr::clampCoord(offY);
    // A loaded object counts as created, so a later CreationDone does not announce it as new.
    m_bCreationDone = TRUE;
}

CArchive& operator>>(CArchive& ar, CkGraphObj*& obj)
{
    // The static_cast checks nothing itself; the class passed to ReadObject is what ties the
    // result to this type.
    obj = static_cast<CkGraphObj*>(ar.ReadObject(RUNTIME_CLASS(CkGraphObj)));
    return ar;
}
