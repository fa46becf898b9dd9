// The colour page: line, fill and text colour, each offered only when the
// sheet's colour flags name it.
#include "prop_internal.h"

#include <vtsys/commdlg.h>

// Loads the object's colours into members, shows them in three swatches and writes them back to
// the object on Apply. The sheet's colour flags are read afresh at each activation and at Apply,
// because the line page changes the fill bit when a polygon is opened or closed. A picked line or
// fill colour also goes to the sheet, from which the line page paints its samples when it is next
// shown.
CkGraphPageColor::CkGraphPageColor()
    : CkGraphPageBase(IDD_OVR_PAGE_COLOR)
{
    SetTitle(IDS_OVR_PAGE_COLOR);
}

void CkGraphPageColor::DoDataExchange()
{
    m_wndLine.SubclassDlgItem(ksovr::IDC_COLOR_LINE_SWATCH, m_hwnd);
    m_wndFill.SubclassDlgItem(ksovr::IDC_COLOR_FILL_SWATCH, m_hwnd);
    m_wndText.SubclassDlgItem(ksovr::IDC_COLOR_TEXT_SWATCH, m_hwnd);
}

BOOL CkGraphPageColor::OnInitDialog()
{
    // The base call subclasses the swatches and sets m_pObj, so nothing below may run before it or
    // after it fails.
    if (!CkGraphPageBase::OnInitDialog())
        return FALSE;
    m_rgbLine = m_pObj->GetPenColor();
    m_rgbFill = m_pObj->GetBrushColor();
    m_rgbText = 0;
    // A class derived from the text box has a text colour too: it is shown
    // (and applied) as the text box's, never replaced by black.
    if (m_pObj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
        m_rgbText = static_cast<CkGraphObjText*>(m_pObj)->GetTextColor();
    CkStaticRect* swatches[3] = {&m_wndLine, &m_wndFill, &m_wndText};
    const COLORREF colours[3] = {m_rgbLine, m_rgbFill, m_rgbText};
    for (int i = 0; i < 3; ++i) {
        swatches[i]->m_rgbFill = colours[i];
        swatches[i]->m_nPenWidth = 0;
    }
    OnSetActive();
    return TRUE;
}

BOOL CkGraphPageColor::OnSetActive()
{
    if (!m_bInitialised)
        return TRUE;
    CkGraphPropSheet* sheet = GetSheet();
    const UINT flags = sheet != nullptr ? sheet->GetColorStyle() : 0;
    struct Part {
        UINT bit;
        int button;
        CkStaticRect* swatch;
    };
    // Bit 1 is line, 2 is fill, 4 is text: flags of 5 enable line and text and leave the fill
    // swatch empty and its button disabled.
    const Part parts[3] = {{1, ksovr::IDC_COLOR_LINE_BUTTON, &m_wndLine}, {2, ksovr::IDC_COLOR_FILL_BUTTON, &m_wndFill},
        {4, ksovr::IDC_COLOR_TEXT_BUTTON, &m_wndText}};
    for (const Part& p : parts) {
        const bool on = (flags & p.bit) != 0;
        p.swatch->SetStyle(on ? CkStaticRect::STYLE_RECT : CkStaticRect::STYLE_NOTHING);
        if (p.swatch->hwnd() != nullptr)
            InvalidateRect(p.swatch->hwnd(), nullptr, TRUE);
        EnableItem(p.button, on ? TRUE : FALSE);
    }
    LoadUseAsDefault(ksovr::IDC_COLOR_DEFAULT);
    return TRUE;
}

void CkGraphPageColor::ChooseColour(int which)
{
    COLORREF* colour = which == 0 ? &m_rgbLine : which == 1 ? &m_rgbFill : &m_rgbText;
    CkStaticRect* swatch = which == 0 ? &m_wndLine : which == 1 ? &m_wndFill : &m_wndText;
    // Being static, the custom colours the user mixes outlast the page and are offered again at
    // the next choice.
    static COLORREF custom[16] = {};
    CHOOSECOLOR cc {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = m_hwnd;
    cc.rgbResult = *colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    // Cancel gives zero here and leaves colour, swatch and sheet as they were.
    if (!ChooseColor(&cc))
        return;
    *colour = cc.rgbResult;
    // The sheet is given only pen and brush; a text colour stays on this page until Apply.
    if (CkGraphPropSheet* sheet = GetSheet()) {
        if (which == 0)
            sheet->m_rgbPen = *colour;
        else if (which == 1)
            sheet->m_rgbBrush = *colour;
    }
    swatch->m_rgbFill = *colour;
    if (swatch->hwnd() != nullptr)
        InvalidateRect(swatch->hwnd(), nullptr, TRUE);
    SyncUseAsDefault(ksovr::IDC_COLOR_DEFAULT);
}

BOOL CkGraphPageColor::OnCommand(UINT id, UINT code, HWND)
{
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case ksovr::IDC_COLOR_LINE_BUTTON:
        ChooseColour(0);
        return TRUE;
    case ksovr::IDC_COLOR_FILL_BUTTON:
        ChooseColour(1);
        return TRUE;
    case ksovr::IDC_COLOR_TEXT_BUTTON:
        ChooseColour(2);
        return TRUE;
    case ksovr::IDC_COLOR_DEFAULT:
        SyncUseAsDefault(ksovr::IDC_COLOR_DEFAULT);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CkGraphPageColor::OnApply()
{
    if (!m_bInitialised)
        return TRUE;
    CkGraphPropSheet* sheet = GetSheet();
    const UINT flags = sheet != nullptr ? sheet->GetColorStyle() : 0;
    if (flags & 1)
        m_pObj->SetPenColor(m_rgbLine);
    if (flags & 2)
        m_pObj->SetBrushColor(m_rgbFill);
    // The class test guards the cast: bit 4 alone does not prove the object is a text box.
    if ((flags & 4) && m_pObj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
        static_cast<CkGraphObjText*>(m_pObj)->SetTextColor(m_rgbText);
    // Comes after the setters, so the object already has its new colours when it is used as the
    // default.
    ApplyDefault();
    return TRUE;
}
