// The line page: pen style and width, scale with image, and by kind the
// line endings (lines, open polygons), the outline/fill style (boxes,
// closed polygons) and the closed flag (polygons).
#include "prop_internal.h"

namespace {

using namespace ksovr;

// Edits pen, endings and outline/fill style in members that OnApply copies to the object. The kind
// given to the constructor decides which controls are filled and shown, and for a polygon the
// closed flag switches between the two groups. Style and ending lists are pictures drawn once into
// image lists, where a picture's index is also the index of its style or ending. Two flags hold
// back the notifications that the page's own writes to its controls cause. The sheet supplies the
// sample colours and receives the fill flag when a polygon is opened or closed.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

// A bitmap of w x h pixels in a memory context, white, with black stock
// drawing objects until the owner selects others.
class PictureCanvas {
public:
    PictureCanvas(HWND reference, int w, int h)
    {
        HDC screen = GetDC(reference);
        m_dc = CreateCompatibleDC(screen);
        // Made from the screen's context: a new memory context is monochrome, and a bitmap made
        // from it would be too.
        m_bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(reference, screen);
        // After a failure m_old stays null and the destructor frees whichever of the two was
        // created. Test ok() before drawing.
        if (m_dc == nullptr || m_bitmap == nullptr)
            return;
        // The context's first bitmap is kept because m_bitmap cannot be deleted while it is still
        // selected.
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all {0, 0, w, h};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(m_dc, GetStockObject(BLACK_PEN));
        SelectObject(m_dc, GetStockObject(BLACK_BRUSH));
    }
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;
    ~PictureCanvas()
    {
        // The order matters: deselect, delete the bitmap, then delete the context. After addTo,
        // m_old is null and the first step is skipped.
        if (m_old != nullptr)
            SelectObject(m_dc, m_old);
        if (m_bitmap != nullptr)
            DeleteObject(m_bitmap);
        if (m_dc != nullptr)
            DeleteDC(m_dc);
    }
    bool ok() const { return m_dc != nullptr && m_bitmap != nullptr; }
    HDC dc() const { return m_dc; }
    // Adds the picture to list (the bitmap is deselected first); the index or -1.
    int addTo(CImageList& list)
    {
        // A bitmap still selected in a context cannot be handed to the list. Call this once and
        // after all drawing, since later drawing would no longer reach the picture.
        SelectObject(m_dc, m_old);
        m_old = nullptr;
        return list.Add(m_bitmap, kMaskColour);
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

int clientWidth(HWND hwnd)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    return r.right - r.left;
}

} // namespace

// The kind is 0 for a line, 1 for a box shape and 2 for a polygon; the rest of the page tests
// these numbers.
CkGraphPageLine::CkGraphPageLine(int kind, UINT titleId)
    : CkGraphPageBase(IDD_OVR_PAGE_LINE)
    , m_nKind(kind)
{
    SetTitle(titleId);
}

CkGraphPageLine::~CkGraphPageLine() = default;

void CkGraphPageLine::DoDataExchange()
{
    m_wndStyle.SubclassDlgItem(IDC_LINE_STYLE, m_hwnd);
    m_wndStart.SubclassDlgItem(IDC_LINE_START, m_hwnd);
    m_wndEnd.SubclassDlgItem(IDC_LINE_END, m_hwnd);
    m_wndOutline.SubclassDlgItem(IDC_LINE_SWATCH_OUTLINE, m_hwnd);
    m_wndOutlineFill.SubclassDlgItem(IDC_LINE_SWATCH_BOTH, m_hwnd);
    m_wndFillOnly.SubclassDlgItem(IDC_LINE_SWATCH_FILL, m_hwnd);
}

BOOL CkGraphPageLine::OnInitDialog()
{
    if (!CkGraphPageBase::OnInitDialog())
        return FALSE;
    LoadZoomFlag(IDC_LINE_ZOOM);
    // Filling the width field raises EN_CHANGE, and the base already lets commands through at this
    // point. The flag keeps that from being taken as the user's change.
    m_bInitializing = TRUE;
    if (m_nKind == 0 || m_nKind == 1)
        ShowItem(IDC_LINE_CLOSED, FALSE);

    m_nPenStyle = m_pObj->GetPenStyle();
    m_nPenWidth = m_pObj->GetPenWidth();
    // A polygon page on an object that is not a CkGraphObjPoly is treated as open.
    auto* poly = m_nKind == 2 ? dynamic_cast<CkGraphObjPoly*>(m_pObj) : nullptr;
    m_bClosed = poly != nullptr ? poly->GetConnect() : FALSE;
    if (m_nKind == 0 || m_nKind == 2) {
        m_nStartEnding = m_pObj->GetLineEnding(0);
        m_nEndEnding = m_pObj->GetLineEnding(1);
    }
    // A plain line has no outline/fill style; -1 marks that.
    m_nRectStyle = (m_nKind == 1 || m_nKind == 2) ? m_pObj->GetRectStyle() : -1;
    // Needs m_bClosed, so it must follow the GetConnect call above.
    ApplyGroupRule();

    BuildPenStyleList();
    m_wndStyle.AttachImageList(&m_ilPenStyles);
    m_wndStyle.SetDropLines(5);

    HWND spin = item(IDC_LINE_SPIN);
    SendMessage(spin, UDM_SETRANGE32, 1, 99);
    SendMessage(spin, UDM_SETBASE, 10, 0);

    if (m_nKind == 0 || m_nKind == 2) {
        BuildEndingList(m_ilStart, m_wndStart, TRUE);
        m_wndStart.AttachImageList(&m_ilStart);
        m_wndStart.SetDropLines(m_ilStart.GetImageCount());
        BuildEndingList(m_ilEnd, m_wndEnd, FALSE);
        m_wndEnd.AttachImageList(&m_ilEnd);
        m_wndEnd.SetDropLines(m_ilEnd.GetImageCount());
    }

    // Selections are made only after the lists have been built and attached, as each index refers
    // to a picture in them.
    m_wndStyle.SetCurSel(CkGraphObj::GetPenStyleIndex(m_nPenStyle));
    SendMessage(spin, UDM_SETPOS32, 0, m_nPenWidth);
    setItemInt(IDC_LINE_WIDTH, m_nPenWidth);
    // Comes after the width has been shown, because a pen that is not solid overrides the field
    // with 1.
    ApplyStyleRule();

    if (m_nKind == 2)
        check(IDC_LINE_CLOSED, m_bClosed != FALSE);
    if (m_nKind == 0 || m_nKind == 2) {
        m_wndStart.SetCurSel(m_nStartEnding);
        m_wndEnd.SetCurSel(m_nEndEnding);
    }
    if (m_nKind == 1 || m_nKind == 2) {
        // The three samples stand for outline, both and fill only: a width of 0 leaves out the
        // outline, m_bFill FALSE the inside.
        m_wndOutline.m_nPenWidth = 3;
        m_wndOutline.m_bFill = FALSE;
        m_wndOutlineFill.m_nPenWidth = 3;
        m_wndOutlineFill.m_bFill = TRUE;
        m_wndFillOnly.m_nPenWidth = 0;
        m_wndFillOnly.m_bFill = TRUE;
        // The radio ids must stay consecutive and in the order outline, both, fill, because the
        // style is the distance from the first: style 1 ticks IDC_LINE_RADIO_BOTH. A style outside
        // 0 to 2 ticks none.
        for (int id = IDC_LINE_RADIO_OUTLINE; id <= IDC_LINE_RADIO_FILL; ++id)
            check(id, id - IDC_LINE_RADIO_OUTLINE == m_nRectStyle);
    }
    OnSetActive();
    m_bInitializing = FALSE;
    return TRUE;
}

void CkGraphPageLine::BuildPenStyleList()
{
    // A combo with no client width still gives 1, so that the list and the bitmaps are never asked
    // for a zero width.
    const int w = clientWidth(m_wndStyle.hwnd()) > 0 ? clientWidth(m_wndStyle.hwnd()) : 1;
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    if (!m_ilPenStyles.Create(w, h, ILC_COLOR24 | ILC_MASK, 5, 0))
        return;
    // Pictures are added in the order of c_nPenStyle, so the selected row can index that table
    // directly. Stopping at a failure, not skipping, keeps the rows already added in line with it.
    for (int i = 0; i < CkGraphObj::GetCountPenStyles(); ++i) {
        PictureCanvas canvas(m_hwnd, w, h);
        if (!canvas.ok())
            return;
        // The width is 1 because CreatePen draws dashes and dots only at that width; the two rows
        // below make the sample thicker.
        HPEN pen = CreatePen(CkGraphObj::c_nPenStyle[i], 1, RGB(0, 0, 0));
        if (pen == nullptr)
            return;
        HGDIOBJ old = SelectObject(canvas.dc(), pen);
        for (int row : {h / 2, h / 2 + 1}) {
            MoveToEx(canvas.dc(), 0, row, nullptr);
            LineTo(canvas.dc(), w, row);
        }
        // The pen has to leave the context before it can be deleted.
        SelectObject(canvas.dc(), old);
        DeleteObject(pen);
        if (canvas.addTo(m_ilPenStyles) < 0)
            return;
    }
}

// One picture per ending kind the object base knows: the ending drawn at
// the side of the field it belongs to, its line running to the other side
// (the part of the field left of the drop button).
BOOL CkGraphPageLine::BuildEndingList(CImageList& list, CkComboBoxImageList& combo, BOOL start)
{
    const int client = clientWidth(combo.hwnd()) > 0 ? clientWidth(combo.hwnd()) : 1;
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    // What remains of the field after both edges, the drop button and a gap of 2: a client width
    // of 120 with edges of 2 and a button of 17 gives 97.
    const int w = client - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXHSCROLL) - 2;
    if (!list.Create(client, h, ILC_COLOR24 | ILC_MASK, 10, 5))
        return FALSE;
    // The loop has no count of its own: it ends at the first kind DrawLineEnd refuses.
    for (int kind = 0;; ++kind) {
        RECT box {};
        // This first call has no context and only measures how far the ending reaches around a
        // point at 0.
        if (!CkGraphObj::DrawLineEnd(kind, CPoint(0, 0), CPoint(100, 0), &box, nullptr, 1.0f))
            break;
        // Shifts the tip by the measured reach so the ending is not cut off. With box.left at -5
        // and w at 97, a start goes to x = 7 and reaches back to 2; an end goes to 89 and,
        // mirrored, reaches 94.
        const CPoint first = start ? CPoint(2 - box.left, h / 2) : CPoint(w + box.left - 3, h / 2);
        const CPoint second = start ? CPoint(w - 2, h / 2) : CPoint(1, h / 2);
        PictureCanvas canvas(m_hwnd, client, h);
        if (!canvas.ok())
            return FALSE;
        CDC dc(canvas.dc());
        if (!CkGraphObj::DrawLineEnd(kind, first, second, nullptr, &dc, 1.0f))
            break;
        dc.MoveTo(first);
        dc.LineTo(second);
        if (canvas.addTo(list) < 0)
            return FALSE;
    }
    return TRUE;
}

// A pen that is not solid is one pixel wide: the width is put to 1 and
// cannot be changed.
void CkGraphPageLine::ApplyStyleRule()
{
    HWND spin = item(IDC_LINE_SPIN);
    const int index = m_wndStyle.GetCurSel();
    // No selection or an index outside the table counts as solid, so the width stays editable. Pen
    // style 0 is PS_SOLID.
    const bool solid = index < 0 || index >= CkGraphObj::GetCountPenStyles() || CkGraphObj::c_nPenStyle[index] == 0;
    if (!solid) {
        SendMessage(spin, UDM_SETPOS32, 0, 1);
        setItemInt(IDC_LINE_WIDTH, 1);
        // While loading, only the field shows 1 and the member keeps the object's width, so
        // opening the page and applying it does not alter that width.
        if (!m_bInitializing)
            m_nPenWidth = 1;
    }
    EnableItem(IDC_LINE_WIDTH, solid ? TRUE : FALSE);
    EnableWindow(spin, solid ? TRUE : FALSE);
}

// Boxes and closed polygons show the outline/fill choice, lines and open
// polygons the endings.
void CkGraphPageLine::ApplyGroupRule()
{
    // m_bClosed is FALSE for lines, so they get the endings; a polygon changes sides with its
    // flag.
    const BOOL fill = (m_bClosed || m_nKind == 1) ? TRUE : FALSE;
    for (int id : {IDC_LINE_ENDS_GROUP, IDC_LINE_START_LABEL, IDC_LINE_START, IDC_LINE_END_LABEL, IDC_LINE_END})
        ShowItem(id, !fill);
    for (int id : {IDC_LINE_FILL_GROUP, IDC_LINE_SWATCH_OUTLINE, IDC_LINE_SWATCH_BOTH, IDC_LINE_SWATCH_FILL,
             IDC_LINE_RADIO_OUTLINE, IDC_LINE_RADIO_BOTH, IDC_LINE_RADIO_FILL})
        ShowItem(id, fill);
}

BOOL CkGraphPageLine::OnSetActive()
{
    if (!m_bInitialised)
        return TRUE;
    CkGraphPropSheet* sheet = GetSheet();
    // The colours come from the sheet, not the object, so a colour picked on the colour page shows
    // here before it is applied.
    if ((m_nKind == 1 || m_nKind == 2) && sheet != nullptr) {
        m_wndOutline.m_rgbPen = sheet->m_rgbPen;
        m_wndOutlineFill.m_rgbPen = sheet->m_rgbPen;
        m_wndOutlineFill.m_rgbFill = sheet->m_rgbBrush;
        m_wndFillOnly.m_rgbFill = sheet->m_rgbBrush;
        for (CkStaticRect* s : {&m_wndOutline, &m_wndOutlineFill, &m_wndFillOnly})
            if (s->hwnd() != nullptr)
                InvalidateRect(s->hwnd(), nullptr, TRUE);
    }
    LoadUseAsDefault(IDC_LINE_DEFAULT);
    return TRUE;
}

BOOL CkGraphPageLine::OnCommand(UINT id, UINT code, HWND)
{
    switch (id) {
    case IDC_LINE_STYLE: {
        if (code != CBN_SELCHANGE)
            return FALSE;
        if (m_bInitializing)
            return TRUE;
        const int index = m_wndStyle.GetCurSel();
        if (index < 0 || index >= CkGraphObj::GetCountPenStyles())
            return TRUE;
        const int style = CkGraphObj::c_nPenStyle[index];
        if (style != m_nPenStyle) {
            m_nPenStyle = style;
            ApplyStyleRule();
            SyncUseAsDefault(IDC_LINE_DEFAULT);
        }
        return TRUE;
    }
    case IDC_LINE_WIDTH: {
        if (code != EN_CHANGE)
            return FALSE;
        // Putting a width back writes to the field and raises EN_CHANGE again; m_bPuttingBack
        // stops that second round.
        if (m_bInitializing || m_bPuttingBack)
            return TRUE;
        // The low word is the position, and a high word other than zero reports an invalid field.
        // Typing 12 gives 12, which is taken if it differs from the current width.
        const auto p = static_cast<DWORD>(SendMessage(item(IDC_LINE_SPIN), UDM_GETPOS, 0, 0));
        if (p == static_cast<DWORD>(m_nPenWidth))
            return TRUE;
        if (HIWORD(p) != 0) {
            // Not a width (letters, 0, above 99): the object's own width goes back.
            m_nPenWidth = m_pObj->GetPenWidth();
            m_bPuttingBack = TRUE;
            SendMessage(item(IDC_LINE_SPIN), UDM_SETPOS32, 0, m_nPenWidth);
            setItemInt(IDC_LINE_WIDTH, m_nPenWidth);
            m_bPuttingBack = FALSE;
        } else {
            m_nPenWidth = static_cast<int>(static_cast<short>(LOWORD(p)));
        }
        SyncUseAsDefault(IDC_LINE_DEFAULT);
        return TRUE;
    }
    case IDC_LINE_START:
    case IDC_LINE_END: {
        if (code != CBN_SELCHANGE)
            return FALSE;
        if (m_bInitializing)
            return TRUE;
        // A reference, so that the code below stores into whichever end the command came from.
        int& ending = id == IDC_LINE_START ? m_nStartEnding : m_nEndEnding;
        const int index = (id == IDC_LINE_START ? m_wndStart : m_wndEnd).GetCurSel();
        if (index >= 0 && index != ending) {
            ending = index;
            SyncUseAsDefault(IDC_LINE_DEFAULT);
        }
        return TRUE;
    }
    case IDC_LINE_CLOSED: {
        if (code != BN_CLICKED)
            return FALSE;
        if (m_bInitializing)
            return TRUE;
        const BOOL closed = isChecked(IDC_LINE_CLOSED) ? TRUE : FALSE;
        // Without a real change, neither the rectangle style nor the sheet's flags are touched.
        if (closed == m_bClosed)
            return TRUE;
        m_bClosed = closed;
        if (!m_bClosed) {
            // An open polygon has an outline: fill only becomes outline and fill.
            if (m_nRectStyle == 2)
                m_nRectStyle = 1;
            else if (m_nRectStyle == 3)
                m_nRectStyle = 0;
            CheckRadioButton(m_hwnd, IDC_LINE_RADIO_OUTLINE, IDC_LINE_RADIO_FILL, IDC_LINE_RADIO_OUTLINE);
        }
        ApplyGroupRule();
        SyncUseAsDefault(IDC_LINE_DEFAULT);
        if (CkGraphPropSheet* sheet = GetSheet()) {
            const UINT flags = sheet->GetColorStyle();
            // Bit 2 is the fill colour: flags of 3 become 1 when the polygon is opened and 3 again
            // when it is closed. The colour page picks this up at its next activation.
            sheet->m_nColorStyle = m_bClosed ? (flags | 2) : (flags & ~2u);
        }
        return TRUE;
    }
    case IDC_LINE_ZOOM:
        if (code != BN_CLICKED)
            return FALSE;
        SaveZoomFlag(IDC_LINE_ZOOM);
        SyncUseAsDefault(IDC_LINE_DEFAULT);
        return TRUE;
    case IDC_LINE_DEFAULT:
        if (code != BN_CLICKED)
            return FALSE;
        SyncUseAsDefault(IDC_LINE_DEFAULT);
        return TRUE;
    case IDC_LINE_RADIO_OUTLINE:
    case IDC_LINE_RADIO_BOTH:
    case IDC_LINE_RADIO_FILL: {
        if (code != BN_CLICKED)
            return FALSE;
        // The reverse of the mapping in OnInitDialog: the distance from the first radio id is the
        // style.
        const int style = static_cast<int>(id) - IDC_LINE_RADIO_OUTLINE;
        if (m_bInitializing || style == m_nRectStyle)
            return TRUE;
        m_nRectStyle = style;
        SyncUseAsDefault(IDC_LINE_DEFAULT);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CkGraphPageLine::OnApply()
{
    if (!m_bInitialised)
        return TRUE;
    m_pObj->SetZoomFlag(m_bZoom);
    m_pObj->SetPenStyle(m_nPenStyle);
    m_pObj->SetPenWidth(m_nPenWidth);
    auto* poly = m_nKind == 2 ? dynamic_cast<CkGraphObjPoly*>(m_pObj) : nullptr;
    if (poly != nullptr)
        poly->SetConnect(m_bClosed);
    // Boxes and closed polygons leave the object's endings alone, while an open polygon stores its
    // style and both endings.
    if (m_nKind == 1 || (m_nKind == 2 && m_bClosed)) {
        m_pObj->SetRectStyle(m_nRectStyle);
    } else if (m_nKind == 2) {
        m_pObj->SetRectStyle(m_nRectStyle);
        m_pObj->SetLineEnding(0, m_nStartEnding);
        m_pObj->SetLineEnding(1, m_nEndEnding);
    } else if (m_nKind == 0) {
        m_pObj->SetLineEnding(0, m_nStartEnding);
        m_pObj->SetLineEnding(1, m_nEndEnding);
    }
    ApplyDefault();
    return TRUE;
}
