// Property sheets: one sheet window holding a list of page captions (the
// tab strip), the current page as a child dialog, and OK, Cancel and Apply.
// Pages hear of activation, leaving, apply and cancel through WM_NOTIFY
// (PSN_ codes), as pages written against dialog procedures expect.
#include "appfw/app.h"
#include "appfw/dialog.h"

#include <algorithm>

namespace appfw {

namespace {

// Layout of the sheet in dialog units.
constexpr int kMargin = 4;
constexpr int kTabsHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

LRESULT notifyPage(HWND sheet, HWND page, UINT code)
{
    if (!page || !IsWindow(page))
        return 0;
    PSHNOTIFY n {};
    n.hdr.hwndFrom = sheet;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

} // namespace

// ---- PropertyPage ------------------------------------------------------------

PropertyPage::PropertyPage(LPCSTR templateName, HINSTANCE instance)
    : Dialog(templateName, nullptr, instance)
{
}
PropertyPage::PropertyPage(UINT templateId, HINSTANCE instance)
    : Dialog(templateId, nullptr, instance)
{
}
PropertyPage::PropertyPage(const VtDlgTemplate* tmpl, HINSTANCE instance)
    : Dialog(tmpl, nullptr, instance)
{
}

std::string PropertyPage::caption() const
{
    if (!m_caption.empty())
        return m_caption;
    const VtDlgTemplate* t = findTemplate();
    return (t && t->caption) ? std::string(t->caption) : std::string();
}

bool PropertyPage::onSetActive()
{
    return true;
}
bool PropertyPage::onKillActive()
{
    return true;
}
bool PropertyPage::onApply()
{
    return true;
}
void PropertyPage::onReset()
{
}
bool PropertyPage::onQueryCancel()
{
    return true;
}

void PropertyPage::setModified(bool changed)
{
    m_changed = changed;
    if (m_sheet && m_sheet->hwnd() && m_hwnd)
        SendMessage(m_sheet->hwnd(), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hwnd), 0);
}

LRESULT PropertyPage::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (m_sheet && hdr->hwndFrom == m_sheet->hwnd()) {
            LRESULT r = 0;
            bool known = true;
            switch (hdr->code) {
            case PSN_SETACTIVE:
                r = onSetActive() ? 0 : -1;
                break;
            case PSN_KILLACTIVE:
                r = onKillActive() ? FALSE : TRUE;
                break;
            case PSN_APPLY:
                r = onApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
                break;
            case PSN_RESET:
                onReset();
                break;
            case PSN_QUERYCANCEL:
                r = onQueryCancel() ? FALSE : TRUE;
                break;
            default:
                known = false;
                break;
            }
            if (known) {
                SetWindowLongPtr(m_hwnd, DWLP_MSGRESULT, r);
                return r;
            }
        }
    }
    return Dialog::windowProc(msg, wParam, lParam);
}

// ---- PropertySheet -----------------------------------------------------------

PropertySheet::PropertySheet(const std::string& caption, HWND owner, int startPage)
    : Dialog(static_cast<const VtDlgTemplate*>(nullptr), owner)
    , m_caption(caption)
    , m_startPage(startPage)
{
}

PropertySheet::~PropertySheet()
{
    for (PropertyPage* p : m_pages)
        if (p->m_sheet == this)
            p->m_sheet = nullptr;
}

void PropertySheet::addPage(PropertyPage* page)
{
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
    if (m_hwnd) {
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(page->caption().c_str()));
        if (m_active < 0)
            setActivePage(0);
    }
}

PropertyPage* PropertySheet::page(int index) const
{
    return index >= 0 && index < pageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

bool PropertySheet::isApplyEnabled() const
{
    HWND apply = m_hwnd ? GetDlgItem(m_hwnd, IDC_SHEET_APPLY) : nullptr;
    return apply && IsWindowEnabled(apply);
}

INT_PTR PropertySheet::doModal()
{
    if (m_hwnd || m_pages.empty())
        return -1;
    // The sheet is as large as the largest page.
    int pageCx = 100, pageCy = 60;
    for (PropertyPage* p : m_pages)
        if (const VtDlgTemplate* t = p->findTemplate()) {
            pageCx = std::max(pageCx, t->cx);
            pageCy = std::max(pageCy, t->cy);
        }
    const int width = pageCx + 2 * kMargin;
    const int buttonsY = kMargin + kTabsHeight + kMargin + pageCy + kMargin;
    const int height = buttonsY + kButtonHeight + kMargin;
    m_sheetItems = {
        {IDC_SHEET_TABS, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | WS_BORDER, 0, kMargin, kMargin,
            width - 2 * kMargin, kTabsHeight},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, width - 3 * (kButtonWidth + kMargin),
            buttonsY, kButtonWidth, kButtonHeight},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, width - 2 * (kButtonWidth + kMargin),
            buttonsY, kButtonWidth, kButtonHeight},
        {IDC_SHEET_APPLY, "BUTTON", "&Apply", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0,
            width - (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
    };
    m_sheetTemplate = VtDlgTemplate {};
    m_sheetTemplate.caption = m_caption.c_str();
    m_sheetTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    m_sheetTemplate.cx = width;
    m_sheetTemplate.cy = height;
    m_sheetTemplate.items = m_sheetItems.data();
    m_sheetTemplate.itemCount = static_cast<int>(m_sheetItems.size());
    m_template = &m_sheetTemplate;
    m_active = -1;
    const INT_PTR r = Dialog::doModal();
    m_template = nullptr;
    m_active = -1;
    for (PropertyPage* p : m_pages)
        p->m_changed = false;
    return r;
}

bool PropertySheet::onInitDialog()
{
    setText(m_caption);
    for (PropertyPage* p : m_pages)
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->caption().c_str()));
    const int start = (m_startPage >= 0 && m_startPage < pageCount()) ? m_startPage : 0;
    if (!setActivePage(start) && start != 0)
        setActivePage(0);
    return true;
}

bool PropertySheet::createPage(int index)
{
    PropertyPage* p = page(index);
    if (!p)
        return false;
    if (p->hwnd())
        return true;
    const VtDlgTemplate* t = p->findTemplate();
    if (!t)
        return false;
    // The page's template, made a borderless child of the sheet.
    p->m_childTemplate = *t;
    p->m_childTemplate.style
        = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED))
        | WS_CHILD | DS_CONTROL;
    p->m_sheet = this;
    p->m_modal = false;
    HWND hwnd = CreateDialogIndirectParam(
        p->templateInstance(), &p->m_childTemplate, m_hwnd, dialogProcThunk, reinterpret_cast<LPARAM>(p));
    if (!hwnd)
        return false;
    if (!p->hwnd())
        p->attach(hwnd);
    RECT place {kMargin, kMargin + kTabsHeight + kMargin, 0, 0};
    MapDialogRect(m_hwnd, &place);
    SetWindowPos(hwnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void PropertySheet::layoutPages()
{
    for (int i = 0; i < pageCount(); ++i)
        if (HWND h = m_pages[static_cast<size_t>(i)]->hwnd())
            ShowWindow(h, i == m_active ? SW_SHOWNA : SW_HIDE);
}

bool PropertySheet::setActivePage(int index)
{
    if (index < 0 || index >= pageCount())
        return false;
    if (!m_hwnd) {
        m_startPage = index;
        return true;
    }
    if (index == m_active)
        return true;
    PropertyPage* old = activePage();
    // The page left may refuse (its values do not validate).
    if (old && old->hwnd() && notifyPage(m_hwnd, old->hwnd(), PSN_KILLACTIVE)) {
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_SETCURSEL, static_cast<WPARAM>(m_active), 0);
        return false;
    }
    if (!createPage(index)) {
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_SETCURSEL, static_cast<WPARAM>(m_active), 0);
        return false;
    }
    PropertyPage* next = page(index);
    if (notifyPage(m_hwnd, next->hwnd(), PSN_SETACTIVE) == -1) {
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_SETCURSEL, static_cast<WPARAM>(m_active), 0);
        return false;
    }
    m_active = index;
    layoutPages();
    SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return true;
}

bool PropertySheet::apply()
{
    if (!m_hwnd)
        return false;
    if (PropertyPage* cur = activePage(); cur && notifyPage(m_hwnd, cur->hwnd(), PSN_KILLACTIVE))
        return false;
    for (int i = 0; i < pageCount(); ++i) {
        PropertyPage* p = m_pages[static_cast<size_t>(i)];
        if (!p->hwnd())
            continue; // never shown: nothing to apply
        const LRESULT r = notifyPage(m_hwnd, p->hwnd(), PSN_APPLY);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            setActivePage(i);
            return false;
        }
    }
    for (PropertyPage* p : m_pages)
        p->m_changed = false;
    if (HWND btn = GetDlgItem(m_hwnd, IDC_SHEET_APPLY))
        EnableWindow(btn, FALSE);
    return true;
}

void PropertySheet::onOK()
{
    if (apply())
        endDialog(IDOK);
}

void PropertySheet::onCancel()
{
    if (PropertyPage* cur = activePage(); cur && notifyPage(m_hwnd, cur->hwnd(), PSN_QUERYCANCEL))
        return;
    for (PropertyPage* p : m_pages)
        if (p->hwnd())
            notifyPage(m_hwnd, p->hwnd(), PSN_RESET);
    endDialog(IDCANCEL);
}

bool PropertySheet::onCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == static_cast<UINT>(IDC_SHEET_TABS) && HIWORD(wParam) == LBN_SELCHANGE) {
        const auto sel = static_cast<int>(SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, LB_GETCURSEL, 0, 0));
        setActivePage(sel);
        return true;
    }
    if (id == static_cast<UINT>(IDC_SHEET_APPLY) && HIWORD(wParam) == BN_CLICKED) {
        apply();
        return true;
    }
    return Dialog::onCommand(wParam, lParam);
}

LRESULT PropertySheet::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        HWND pageHwnd = reinterpret_cast<HWND>(wParam);
        bool any = false;
        for (PropertyPage* p : m_pages) {
            if (p->hwnd() == pageHwnd)
                p->m_changed = (msg == PSM_CHANGED);
            any = any || p->m_changed;
        }
        if (HWND btn = GetDlgItem(m_hwnd, IDC_SHEET_APPLY))
            EnableWindow(btn, any ? TRUE : FALSE);
        return 0;
    }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (lParam)
            for (int i = 0; i < pageCount(); ++i)
                if (m_pages[static_cast<size_t>(i)]->hwnd() == reinterpret_cast<HWND>(lParam))
                    index = i;
        return setActivePage(index) ? TRUE : FALSE;
    }
    case PSM_APPLY:
        return apply() ? TRUE : FALSE;
    case PSM_GETCURRENTPAGEHWND: {
        PropertyPage* p = activePage();
        return reinterpret_cast<LRESULT>(p ? p->hwnd() : nullptr);
    }
    case PSM_INDEXTOPAGE: {
        PropertyPage* p = page(static_cast<int>(wParam));
        return reinterpret_cast<LRESULT>(p ? p->hwnd() : nullptr);
    }
    case PSM_GETTABCONTROL:
        return reinterpret_cast<LRESULT>(GetDlgItem(m_hwnd, IDC_SHEET_TABS));
    case PSM_PRESSBUTTON:
        switch (static_cast<int>(wParam)) {
        case PSBTN_OK:
            onOK();
            break;
        case PSBTN_CANCEL:
            onCancel();
            break;
        case PSBTN_APPLYNOW:
            apply();
            break;
        default:
            break;
        }
        return 0;
    case PSM_SETTITLE:
        if (lParam)
            setText(reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        return Dialog::windowProc(msg, wParam, lParam);
    }
}

} // namespace appfw
