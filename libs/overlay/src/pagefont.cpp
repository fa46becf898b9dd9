// The font page of a text box: face, size, bold, italic, underline,
// transparency, word wrap, alignment, auto-size and scale with image.
#include "prop_internal.h"
#include "vtutil/fieldnumbers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using namespace ksovr;

// Edits a working copy of the text box's font and flags: OnInitDialog loads it, OnCommand changes
// it and OnApply writes it to the object. The controls are kept in step by ShowButtonState for the
// bar and ApplyAutoSizeRule for wrapping and alignment. Changes go through SyncUseAsDefault, which
// also marks the page modified. The sizes listed here are only suggestions, since the size field
// takes typed numbers too.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

const CRuntimeClass* CkGraphPageFont::RuntimeClassOf()
{
    static const CRuntimeClass record {"CkGraphPageFont", 0xFFFF, nullptr, CkGraphPageBase::RuntimeClassOf()};
    return &record;
}

const CRuntimeClass* CkGraphPageFont::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

CkGraphPageFont::CkGraphPageFont()
    : CkGraphPageBase(IDD_OVR_PAGE_FONT)
{
    SetTitle(IDS_OVR_PAGE_FONT);
}

CkGraphPageFont::~CkGraphPageFont() = default;

// Called from the base's OnInitDialog, before m_pText is set, so it may use the window but not the
// text box.
void CkGraphPageFont::DoDataExchange()
{
    m_wndFont.SubclassDlgItem(IDC_FONT_FACE, m_hwnd);
    m_wndSize.SubclassDlgItem(IDC_FONT_SIZE, m_hwnd);
}

BOOL CkGraphPageFont::OnInitDialog()
{
    if (!CkGraphPageBase::OnInitDialog())
        return FALSE;
    m_pText = dynamic_cast<CkGraphObjText*>(m_pObj);
    // The bar is not even created when there is no text box. Clearing m_bInitialised then keeps
    // commands away from OnCommand and makes OnApply do nothing, so neither meets a null m_pText.
    if (m_pText == nullptr || !m_wndToolBar.Create(m_hwnd, appfw::AFX_IDW_TOOLBAR)) {
        // Without its bar (or a text box) the page keeps its controls empty.
        m_bInitialised = FALSE;
        return FALSE;
    }
    // The buttons start where the hidden marker static is.
    if (HWND marker = item(IDC_FONT_BARPOS)) {
        RECT r {};
        GetWindowRect(marker, &r);
        POINT at {r.left, r.top};
        ScreenToClient(m_hwnd, &at);
        // The bar is moved up and left by its border, so that its buttons and not its edge meet
        // the marker. The two zeros are ignored because of SWP_NOSIZE.
        SetWindowPos(m_wndToolBar.hwnd(), nullptr, at.x - CkGraphFontBar::kBorder, at.y - CkGraphFontBar::kBorder, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_bInitializing = TRUE;
    LoadZoomFlag(IDC_FONT_ZOOM);

    m_pText->GetLogfont(m_logFont);
    // A face missing from the list shows the first entry, but that entry is not copied into
    // m_logFont; only a selection handled in OnCommand does that.
    if (m_wndFont.SetSelFont(m_logFont) < 0 && m_wndFont.GetCount() > 0)
        m_wndFont.SetCurSel(0);

    // Index -1 means the selection field itself, not the rows of the list.
    m_wndSize.SetItemHeight(-1, static_cast<UINT>(GetSystemMetrics(SM_CYHSCROLL)));
    int selected = -1;
    for (int size : kSizes) {
        const std::string text = std::to_string(size);
        const int index = m_wndSize.AddString(text.c_str());
        if (index < 0)
            continue;
        // The number travels with the row, so OnCommand reads the size from the item data and need
        // not parse the text.
        m_wndSize.SetItemData(index, static_cast<DWORD_PTR>(size));
        // A height of 12 selects its row; 13 matches none, leaves selected at -1 and is written
        // into the field as text below.
        if (size == m_logFont.lfHeight)
            selected = index;
    }
    if (selected >= 0)
        m_wndSize.SetCurSel(selected);
    else
        setItemInt(IDC_FONT_SIZE, static_cast<int>(m_logFont.lfHeight));

    const int rectStyle = m_pText->GetRectStyle();
    // Styles 0 and 3 both count as transparent, yet OnApply writes only 3 or 2.
    m_bTransparent = (rectStyle == 0 || rectStyle == 3) ? TRUE : FALSE;
    m_bWordWrap = m_pText->GetBoolParam(BP_WORDWRAP) ? TRUE : FALSE;
    m_nAlignment = m_pText->GetBoolParam(BP_CENTERED) ? 1 : 0;
    m_bAutoSize = m_pText->GetBoolParam(BP_AUTOSIZE) ? TRUE : FALSE;
    check(IDC_FONT_TRANSPARENT, m_bTransparent != FALSE);
    check(IDC_FONT_AUTOSIZE, m_bAutoSize != FALSE);
    ApplyAutoSizeRule();
    ShowButtonState();
    OnSetActive();
    m_bInitializing = FALSE;
    return TRUE;
}

// Auto-size sizes the box to the text: no wrapping and no alignment then.
void CkGraphPageFont::ApplyAutoSizeRule()
{
    // An alignment of -1 means that neither button is ticked. When auto-size goes off, wrapping
    // and alignment come from the object again, not from what was ticked on the page before.
    if (m_bAutoSize) {
        m_bWordWrap = FALSE;
        m_nAlignment = -1;
    } else {
        m_bWordWrap = m_pText->GetBoolParam(BP_WORDWRAP) ? TRUE : FALSE;
        m_nAlignment = m_pText->GetBoolParam(BP_CENTERED) ? 1 : 0;
    }
    check(IDC_FONT_WORDWRAP, m_bWordWrap != FALSE);
    check(IDC_FONT_CORNER, m_nAlignment == 0);
    check(IDC_FONT_CENTRE, m_nAlignment == 1);
    for (int id : {IDC_FONT_WORDWRAP, IDC_FONT_CORNER, IDC_FONT_CENTRE})
        EnableItem(id, m_bAutoSize ? FALSE : TRUE);
}

void CkGraphPageFont::ShowButtonState()
{
    // The weight is reduced to two values, which the bold button can show: 300 becomes 400 and 500
    // becomes 700. As this runs while loading, OnApply stores the reduced weight.
    m_logFont.lfWeight = m_logFont.lfWeight > 400 ? 700 : 400;
    HWND bar = m_wndToolBar.hwnd();
    SendMessage(bar, TB_CHECKBUTTON, IDC_FONT_BOLD, MAKELONG(m_logFont.lfWeight == 700, 0));
    SendMessage(bar, TB_CHECKBUTTON, IDC_FONT_ITALIC, MAKELONG(m_logFont.lfItalic != 0, 0));
    SendMessage(bar, TB_CHECKBUTTON, IDC_FONT_UNDERLINE, MAKELONG(m_logFont.lfUnderline != 0, 0));
}

BOOL CkGraphPageFont::OnSetActive()
{
    if (m_bInitialised)
        LoadUseAsDefault(IDC_FONT_DEFAULT);
    return TRUE;
}

void CkGraphPageFont::CommitSizeText()
{
    long size = 0;
    // Accepts 1 to kMaxFontSize. Anything else, such as 0 or letters, leaves the height alone and
    // puts the last good one back in the field.
    if (vtutil::ParseFieldLong(itemText(IDC_FONT_SIZE), size) && size > 0 && size <= kMaxFontSize)
        m_logFont.lfHeight = size;
    else
        setItemInt(IDC_FONT_SIZE, static_cast<int>(m_logFont.lfHeight));
}

BOOL CkGraphPageFont::OnCommand(UINT id, UINT code, HWND)
{
    // These ids come before the BN_CLICKED test below: the combo boxes send codes of their own,
    // and the bar's buttons are taken whatever the code.
    switch (id) {
    case IDC_FONT_FACE: {
        if (code != CBN_SELCHANGE)
            return FALSE;
        LOGFONTA chosen {};
        if (m_wndFont.GetSelFont(chosen) < 0)
            return TRUE;
        // Only what makes the face: size and style stay the page's.
        m_logFont.lfCharSet = chosen.lfCharSet;
        m_logFont.lfOutPrecision = chosen.lfOutPrecision;
        m_logFont.lfClipPrecision = chosen.lfClipPrecision;
        m_logFont.lfQuality = chosen.lfQuality;
        m_logFont.lfPitchAndFamily = chosen.lfPitchAndFamily;
        std::memcpy(m_logFont.lfFaceName, chosen.lfFaceName, sizeof m_logFont.lfFaceName);
        // The whole array was copied, so the last byte is forced to zero to keep the name
        // terminated.
        m_logFont.lfFaceName[sizeof m_logFont.lfFaceName - 1] = '\0';
        SyncUseAsDefault(IDC_FONT_DEFAULT);
        return TRUE;
    }
    case IDC_FONT_SIZE:
        if (code == CBN_SELCHANGE) {
            const int index = m_wndSize.GetCurSel();
            if (index < 0)
                return TRUE;
            const auto size = static_cast<LONG>(m_wndSize.GetItemData(index));
            // Picking the size already in use does not mark the page modified.
            if (size > 0 && size != m_logFont.lfHeight) {
                m_logFont.lfHeight = size;
                SyncUseAsDefault(IDC_FONT_DEFAULT);
            }
            return TRUE;
        }
        // Typed text is judged when the focus leaves, not at each key, so a half-typed number is
        // not rejected.
        if (code == CBN_KILLFOCUS) {
            CommitSizeText();
            SyncUseAsDefault(IDC_FONT_DEFAULT);
            return TRUE;
        }
        return FALSE;
    case IDC_FONT_BOLD:
        m_logFont.lfWeight = m_logFont.lfWeight <= 400 ? 700 : 400;
        ShowButtonState();
        SyncUseAsDefault(IDC_FONT_DEFAULT);
        return TRUE;
    case IDC_FONT_ITALIC:
        m_logFont.lfItalic = m_logFont.lfItalic ? 0 : 1;
        ShowButtonState();
        SyncUseAsDefault(IDC_FONT_DEFAULT);
        return TRUE;
    case IDC_FONT_UNDERLINE:
        m_logFont.lfUnderline = m_logFont.lfUnderline ? 0 : 1;
        ShowButtonState();
        SyncUseAsDefault(IDC_FONT_DEFAULT);
        return TRUE;
    default:
        break;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_FONT_TRANSPARENT:
        if (m_bInitializing)
            return TRUE;
        m_bTransparent = isChecked(IDC_FONT_TRANSPARENT) ? TRUE : FALSE;
        break;
    case IDC_FONT_AUTOSIZE:
        m_bAutoSize = isChecked(IDC_FONT_AUTOSIZE) ? TRUE : FALSE;
        ApplyAutoSizeRule();
        break;
    case IDC_FONT_ZOOM:
        SaveZoomFlag(IDC_FONT_ZOOM);
        break;
    // Nothing to store here: the SyncUseAsDefault call after the switch reads the box itself.
    case IDC_FONT_DEFAULT:
        break;
    case IDC_FONT_WORDWRAP:
        m_bWordWrap = isChecked(IDC_FONT_WORDWRAP) ? TRUE : FALSE;
        break;
    case IDC_FONT_CORNER:
    case IDC_FONT_CENTRE:
        // Gives 1 for centred, 0 for the corner and -1 when neither is ticked, the same values
        // ApplyAutoSizeRule uses.
        m_nAlignment = isChecked(IDC_FONT_CENTRE) ? 1 : isChecked(IDC_FONT_CORNER) ? 0 : -1;
        break;
    default:
        return FALSE;
    }
    SyncUseAsDefault(IDC_FONT_DEFAULT);
    return TRUE;
}

BOOL CkGraphPageFont::OnApply()
{
    if (!m_bInitialised)
        return TRUE;
    // A size typed but not yet taken (the focus never left the field).
    if (itemText(IDC_FONT_SIZE) != std::to_string(m_logFont.lfHeight))
        CommitSizeText();
    m_pText->SetZoomFlag(m_bZoom);
    m_pText->SetLogfont(m_logFont);
    m_pText->SetRectStyle(m_bTransparent ? 3 : 2);
    m_pText->SetBoolParam(BP_WORDWRAP, m_bWordWrap);
    m_pText->SetBoolParam(BP_AUTOSIZE, m_bAutoSize);
    // Only 1 is stored as centred; 0 and the -1 of auto-size both store FALSE.
    m_pText->SetBoolParam(BP_CENTERED, m_nAlignment == 1);
    ApplyDefault();
    return TRUE;
}
