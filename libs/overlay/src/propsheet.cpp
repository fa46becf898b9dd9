// The object property sheet and what its pages share.
#include "prop_internal.h"

namespace {

// Lays out the sheet around the width of the colour page, restores its last position and page, and
// holds the state its pages share: the object, the colours, the colour flags and the
// use-as-default choice. The page base turns the framework's lower-case callbacks into the virtual
// methods that the pages override. Its OnInitDialog must succeed before a page touches the object,
// and m_bInitialised records that. Pages belong to the sheet once added.
INT_PTR CALLBACK probeProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// A child's window rectangle in its parent's client coordinates.
RECT childRect(HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child relative to its
    // parent, so both corners are converted.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(GetParent(child), &corners[0]);
    ScreenToClient(GetParent(child), &corners[1]);
    return RECT {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

} // namespace

// ---- CkGraphPropSheet ---------------------------------------------------------------

const CRuntimeClass* CkGraphPropSheet::RuntimeClassOf()
{
    static const CRuntimeClass record {"CkGraphPropSheet", 0xFFFF, nullptr, nullptr};
    return &record;
}

const CRuntimeClass* CkGraphPropSheet::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

CkGraphPropSheet::CkGraphPropSheet(CkGraphObj* object, LPCSTR caption, CWnd* parent, UINT selectPage)
    : appfw::PropertySheet(
        caption != nullptr ? caption : "", parent != nullptr ? parent->hwnd() : nullptr, static_cast<int>(selectPage))
    , m_pObj(object)
{
    // Registered before any page window or the width probe is created from a template.
    ksovr::registerPageTemplates();
    if (m_pObj != nullptr) {
        // Working copies for the pages: the colour page updates them and the line page paints its
        // samples from them.
        m_rgbPen = m_pObj->GetPenColor();
        m_rgbBrush = m_pObj->GetBrushColor();
        m_nColorStyle = m_pObj->GetColorStyle();
    }
}

CkGraphPropSheet::~CkGraphPropSheet()
{
    // The sheet owns its pages, so they must be created with new and not be deleted elsewhere.
    // Clearing the list leaves no dangling pointers for the base destructor.
    for (appfw::PropertyPage* page : m_pages)
        delete page;
    m_pages.clear();
}

void CkGraphPropSheet::AddPage(CkGraphPageBase* page)
{
    if (page != nullptr)
        addPage(page);
}

CkGraphPageBase* CkGraphPropSheet::GetPage(int index) const
{
    // The cast is unchecked and relies on pages having come in through AddPage, which takes only
    // CkGraphPageBase.
    return static_cast<CkGraphPageBase*>(page(index));
}

UINT CkGraphPropSheet::GetColorStyle()
{
    // Zero counts as not yet known and is asked of the object again; any other value, including
    // one set by the line page, is kept.
    if (m_nColorStyle == 0 && m_pObj != nullptr)
        m_nColorStyle = m_pObj->GetColorStyle();
    return m_nColorStyle;
}

bool CkGraphPropSheet::onInitDialog()
{
    // The base goes first, as the layout below looks up the tab control and buttons of the
    // finished dialog.
    appfw::PropertySheet::onInitDialog();
    OnInitDialog();
    return true;
}

BOOL CkGraphPropSheet::OnInitDialog()
{
    // The width of the pages: that of the colour page's window.
    int width = 0;
    // A throwaway dialog from the colour page's template, created just to be measured and
    // destroyed at once.
    if (HWND probe = CreateDialogParam(ksovr::ownModule(), MAKEINTRESOURCE(IDD_OVR_PAGE_COLOR), m_hwnd, probeProc, 0)) {
        RECT r {};
        GetWindowRect(probe, &r);
        width = r.right - r.left;
        DestroyWindow(probe);
    }
    HWND tabs = reinterpret_cast<HWND>(SendMessage(m_hwnd, appfw::PSM_GETTABCONTROL, 0, 0));
    // Without a width or a tab control the sheet keeps its default layout, and position and start
    // page are not restored either.
    if (width <= 0 || tabs == nullptr)
        return TRUE;
    const RECT tabRect = childRect(tabs);
    SetWindowPos(tabs, nullptr, 0, 0, width, tabRect.bottom - tabRect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int left = tabRect.left, edge = GetSystemMetrics(SM_CXEDGE);

    RECT sheetRect {};
    GetWindowRect(m_hwnd, &sheetRect);
    CPoint pos(200, 200);
    if (m_pObj != nullptr && m_pObj->GetOwner() != nullptr)
        pos = m_pObj->GetOwner()->GetPropSheetPosition();
    // Adds the tab's left margin and an edge on both sides: a page of 300 with left 6 and edge 2
    // gives 316. The height stays as it was.
    SetWindowPos(m_hwnd, nullptr, pos.x, pos.y, width + 2 * (left + edge), sheetRect.bottom - sheetRect.top,
        SWP_NOZORDER | SWP_NOACTIVATE);

    // OK, Cancel and Apply spread over the sheet's width.
    GetWindowRect(m_hwnd, &sheetRect);
    const int sheetWidth = sheetRect.right - sheetRect.left;
    // The 90 is a margin of 30 at each end and two gaps of 15. A sheet of 390 gives buttons of 100
    // at x = 30, 145 and 260, ending at 360.
    const int buttonWidth = (sheetWidth - 90) / 3;
    int x = 30;
    for (int id : {IDOK, IDCANCEL, static_cast<int>(appfw::ID_APPLY_NOW)}) {
        HWND button = GetDlgItem(m_hwnd, id);
        if (button == nullptr)
            continue;
        const RECT r = childRect(button);
        SetWindowPos(button, nullptr, x, r.top, buttonWidth, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        x += buttonWidth + 15;
    }

    // The page last left open for this class.
    if (m_pObj != nullptr && m_pObj->GetOwner() != nullptr)
        if (CkGraphObj* model = m_pObj->GetOwner()->GetDefaultObj(m_pObj->GetRuntimeClass(), 0)) {
            const int start = model->GetStartPage();
            // The remembered page may not exist in this sheet, so the index is checked against the
            // page count.
            if (start >= 0 && start < pageCount())
                setActivePage(start);
        }
    return TRUE;
}

void CkGraphPropSheet::OnDestroy()
{
    m_nLastPage = activeIndex();
    if (m_pObj != nullptr && m_pObj->GetOwner() != nullptr) {
        RECT r {};
        GetWindowRect(m_hwnd, &r);
        m_pObj->GetOwner()->SetPropSheetPosition(CPoint(r.left, r.top));
    }
}

LRESULT CkGraphPropSheet::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Runs before the base handles the message, while the active page and window position can
    // still be read.
    if (msg == WM_DESTROY)
        OnDestroy();
    return appfw::PropertySheet::windowProc(msg, wParam, lParam);
}

// ---- CkGraphPageBase ------------------------------------------------------------------

const CRuntimeClass* CkGraphPageBase::RuntimeClassOf()
{
    static const CRuntimeClass record {"CkGraphPageBase", 0xFFFF, nullptr, nullptr};
    return &record;
}

const CRuntimeClass* CkGraphPageBase::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

CkGraphPageBase::CkGraphPageBase(UINT templateId)
    : appfw::PropertyPage(templateId, ksovr::ownModule())
{
    ksovr::registerPageTemplates();
}

CkGraphPageBase::~CkGraphPageBase() = default;

CkGraphPropSheet* CkGraphPageBase::GetSheet() const
{
    // Gives null when the page is in no sheet or in one of another class, so callers test the
    // result.
    return dynamic_cast<CkGraphPropSheet*>(sheet());
}

void CkGraphPageBase::SetTitle(UINT stringId)
{
    m_strTitle = ksovr::loadText(stringId);
    setCaption(m_strTitle);
}

void CkGraphPageBase::DoDataExchange()
{
}

BOOL CkGraphPageBase::OnInitDialog()
{
    // Runs before m_pObj is set, so an override may attach controls but not use the object.
    DoDataExchange();
    CkGraphPropSheet* sheet = GetSheet();
    m_pObj = sheet != nullptr ? sheet->m_pObj : nullptr;
    m_pOverlay = m_pObj != nullptr ? m_pObj->GetOwner() : nullptr;
    // Both pointers are required; the helpers below use them without testing.
    m_bInitialised = m_pObj != nullptr && m_pOverlay != nullptr;
    return m_bInitialised;
}

BOOL CkGraphPageBase::OnSetActive()
{
    return TRUE;
}

BOOL CkGraphPageBase::OnApply()
{
    return TRUE;
}

void CkGraphPageBase::OnCancel()
{
}

BOOL CkGraphPageBase::OnCommand(UINT, UINT, HWND)
{
    return FALSE;
}

bool CkGraphPageBase::onInitDialog()
{
    // The result is dropped: a page that failed still opens, and its m_bInitialised keeps it
    // inactive.
    OnInitDialog();
    return true;
}

bool CkGraphPageBase::onSetActive()
{
    return OnSetActive() != FALSE;
}

bool CkGraphPageBase::onApply()
{
    return OnApply() != FALSE;
}

void CkGraphPageBase::onReset()
{
    OnCancel();
}

bool CkGraphPageBase::onCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands reach a page's OnCommand only once it is initialised, so handlers can use m_pObj
    // freely. What they refuse goes on to the base.
    if (m_bInitialised && OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
        return true;
    return appfw::PropertyPage::onCommand(wParam, lParam);
}

void CkGraphPageBase::LoadZoomFlag(int checkId)
{
    m_bZoom = m_pObj->GetZoomFlag() ? TRUE : FALSE;
    check(checkId, m_bZoom != FALSE);
}

void CkGraphPageBase::SaveZoomFlag(int checkId)
{
    // Changes only the page's copy; the object gets the flag in the page's OnApply.
    m_bZoom = isChecked(checkId) ? TRUE : FALSE;
    setModified(true);
}

void CkGraphPageBase::LoadUseAsDefault(int checkId)
{
    if (CkGraphPropSheet* sheet = GetSheet())
        check(checkId, sheet->m_bUseAsDefault != FALSE);
}

void CkGraphPageBase::SyncUseAsDefault(int checkId)
{
    CkGraphPropSheet* sheet = GetSheet();
    if (sheet != nullptr) {
        // The choice is kept in the sheet, so each page's box shows the same state when
        // LoadUseAsDefault runs on activation.
        sheet->m_bUseAsDefault = isChecked(checkId) ? TRUE : FALSE;
        // The mark on the class's default object changes at once, not at Apply. ModifyStyle takes
        // the bits to remove first, then those to add.
        if (CkGraphObj* model = m_pOverlay->GetDefaultObj(m_pObj->GetRuntimeClass(), 0)) {
            if (sheet->m_bUseAsDefault)
                model->ModifyStyle(0, GOS_DEFAULTMARK);
            else
                model->ModifyStyle(GOS_DEFAULTMARK, 0);
        }
    }
    setModified(true);
}

void CkGraphPageBase::ApplyDefault()
{
    CkGraphPropSheet* sheet = GetSheet();
    if (sheet != nullptr && sheet->m_bUseAsDefault)
        m_pObj->UseAsDefault();
}

void CkGraphPageBase::EnableItem(int id, BOOL enable)
{
    // An id the dialog does not have is passed over silently.
    if (HWND h = item(id))
        EnableWindow(h, enable);
}

void CkGraphPageBase::ShowItem(int id, BOOL show)
{
    if (HWND h = item(id))
        ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}
