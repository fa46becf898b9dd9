// Property sheets: one sheet window holding a tab control with a tab per
// page, the current page as a child dialog in the tab control's display
// area, and OK, Cancel and Apply below.  Pages hear of activation, leaving,
// apply and cancel through WM_NOTIFY (PSN_ codes), as pages written against
// dialog procedures expect.
//
// The pages lie above the tab control in the z-order, so that they are
// drawn over its pane and the mouse reaches their controls.  The tab
// control's rows depend on its width (its tabs wrap), so whenever the sheet
// changes size the tab control is made as high as the largest page needs
// and the buttons and the sheet follow.  Ctrl+Tab would be the dialog's own
// Tab before the sheet saw it: a message hook of the sheet's thread turns
// it into a message to the sheet first.
#include "appfw/app.h"
#include "appfw/dialog.h"

#include <algorithm>
#include <functional>

namespace appfw {

namespace {

// Layout of the sheet in dialog units (the tab control's height is only a
// first guess: fitToTabs makes it what the tabs and pages need).
constexpr int kMargin = 4;
constexpr int kTabsHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

// What the key hook turns Ctrl+Tab into: wParam the step (+1 / -1).
constexpr UINT kStepPageMessage = WM_USER + 0x7F0;

RECT childRectIn(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool isChildWindow(HWND h)
{
    return (GetWindowLong(h, GWL_STYLE) & WS_CHILD) != 0;
}

// One hook per thread, shared by the sheets that thread shows (nested
// sheets too); it passes every message on to the hooks installed before it.
thread_local HHOOK t_keyHook = nullptr;
thread_local int t_keyHookUsers = 0;

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp for a window of
// a sheet become the sheet's kStepPageMessage.
LRESULT CALLBACK sheetKeyHook(int code, WPARAM removed, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed && msg && msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0
        && (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR)) {
        for (HWND w = msg->hwnd; w; w = isChildWindow(w) ? GetParent(w) : nullptr) {
            if (!dynamic_cast<PropertySheet*>(Window::fromHandle(w)))
                continue;
            const bool back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            msg->hwnd = w;
            msg->message = kStepPageMessage;
            msg->wParam = static_cast<WPARAM>(back ? -1 : 1);
            msg->lParam = 0;
            break;
        }
    }
    return CallNextHookEx(t_keyHook, code, removed, lParam);
}

HHOOK acquireKeyHook()
{
    if (!t_keyHook) {
        t_keyHook = SetWindowsHookEx(WH_GETMESSAGE, sheetKeyHook, nullptr, GetCurrentThreadId());
        t_keyHookUsers = 0;
    }
    if (t_keyHook)
        ++t_keyHookUsers;
    return t_keyHook;
}

void releaseKeyHook(HHOOK& held)
{
    if (!held)
        return;
    held = nullptr;
    if (t_keyHookUsers > 0 && --t_keyHookUsers == 0 && t_keyHook) {
        UnhookWindowsHookEx(t_keyHook);
        t_keyHook = nullptr;
    }
}

// The largest page's template size, in dialog units.
SIZE largestPage(
    const std::vector<PropertyPage*>& pages, const std::function<const VtDlgTemplate*(PropertyPage*)>& tmpl)
{
    SIZE size {100, 60};
    for (PropertyPage* p : pages)
        if (const VtDlgTemplate* t = tmpl(p)) {
            size.cx = std::max<LONG>(size.cx, t->cx);
            size.cy = std::max<LONG>(size.cy, t->cy);
        }
    return size;
}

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

void PropertyPage::setCaption(const std::string& caption)
{
    m_caption = caption;
    if (!m_sheet)
        return;
    for (int i = 0; i < m_sheet->pageCount(); ++i)
        if (m_sheet->page(i) == this)
            m_sheet->updateTab(i);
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
    releaseKeyHook(m_keyHook);
    for (PropertyPage* p : m_pages)
        if (p->m_sheet == this)
            p->m_sheet = nullptr;
}

namespace {

void insertTab(HWND sheet, int index, const std::string& caption)
{
    TCITEM item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption.c_str());
    SendDlgItemMessage(
        sheet, IDC_SHEET_TABS, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

} // namespace

void PropertySheet::addPage(PropertyPage* page)
{
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
    if (m_hwnd) {
        insertTab(m_hwnd, pageCount() - 1, page->caption());
        // The tab control selects its first tab itself: the sheet says which is current.
        SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, TCM_SETCURSEL, static_cast<WPARAM>(m_active), 0);
        fitToTabs();
        if (m_active < 0)
            setActivePage(0);
    }
}

void PropertySheet::removePage(int index)
{
    PropertyPage* p = page(index);
    if (!p)
        return;
    const bool wasActive = index == m_active;
    m_pages.erase(m_pages.begin() + index);
    if (p->m_sheet == this)
        p->m_sheet = nullptr;
    if (!m_hwnd) {
        if (m_startPage > index)
            --m_startPage;
        return;
    }
    if (HWND h = p->hwnd())
        DestroyWindow(h);
    SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    if (m_active > index)
        --m_active;
    if (wasActive) {
        // The page went: nobody is asked to be left.
        m_active = -1;
        const int next = std::min(index, pageCount() - 1);
        if (next >= 0 && !changePage(next, false))
            for (int i = 0; i < pageCount() && m_active < 0; ++i)
                changePage(i, false);
    }
    SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, TCM_SETCURSEL, static_cast<WPARAM>(m_active), 0);
    fitToTabs();
}

void PropertySheet::removePage(PropertyPage* p)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), p);
    if (it != m_pages.end())
        removePage(static_cast<int>(it - m_pages.begin()));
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

void PropertySheet::useSheetItems(std::vector<VtDlgItem> items, int width, int height, int x, int y)
{
    m_sheetItems = std::move(items);
    m_sheetTemplate = VtDlgTemplate {};
    m_sheetTemplate.caption = m_caption.c_str();
    m_sheetTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    m_sheetTemplate.x = x;
    m_sheetTemplate.y = y;
    m_sheetTemplate.cx = width;
    m_sheetTemplate.cy = height;
    m_sheetTemplate.items = m_sheetItems.data();
    m_sheetTemplate.itemCount = static_cast<int>(m_sheetItems.size());
    m_template = &m_sheetTemplate;
    m_active = -1;
}

INT_PTR PropertySheet::doModal()
{
    if (m_hwnd || m_pages.empty())
        return -1;
    // The sheet is as large as the largest page.
    const SIZE pageSize = largestPage(m_pages, [](PropertyPage* p) { return p->findTemplate(); });
    const int width = static_cast<int>(pageSize.cx) + 2 * kMargin;
    const int tabsHeight = kTabsHeight + static_cast<int>(pageSize.cy) + kMargin;
    const int buttonsY = kMargin + tabsHeight + kMargin;
    const int height = buttonsY + kButtonHeight + kMargin;
    useSheetItems(
        {
            {IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, kMargin, kMargin,
                width - 2 * kMargin, tabsHeight},
            {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, width - 3 * (kButtonWidth + kMargin),
                buttonsY, kButtonWidth, kButtonHeight},
            {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                width - 2 * (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
            {IDC_SHEET_APPLY, "BUTTON", "&Apply", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0,
                width - (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
        },
        width, height);
    const INT_PTR r = Dialog::doModal();
    m_template = nullptr;
    m_active = -1;
    releaseKeyHook(m_keyHook);
    for (PropertyPage* p : m_pages)
        p->m_changed = false;
    return r;
}

bool PropertySheet::onInitDialog()
{
    setText(m_caption);
    if (!m_keyHook)
        m_keyHook = acquireKeyHook();
    SendDlgItemMessage(m_hwnd, IDC_SHEET_TABS, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < pageCount(); ++i)
        insertTab(m_hwnd, i, m_pages[static_cast<size_t>(i)]->caption());
    fitToTabs(true);
    const int start = (m_startPage >= 0 && m_startPage < pageCount()) ? m_startPage : 0;
    if (!setActivePage(start) && start != 0)
        setActivePage(0);
    return true;
}

void PropertySheet::updateTab(int index)
{
    PropertyPage* p = page(index);
    if (!m_hwnd || !p)
        return;
    const std::string caption = p->caption();
    TCITEM item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption.c_str());
    SendDlgItemMessage(
        m_hwnd, IDC_SHEET_TABS, TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    fitToTabs();
}

void PropertySheet::fitToTabs(bool toPages)
{
    HWND tabs = m_hwnd ? GetDlgItem(m_hwnd, IDC_SHEET_TABS) : nullptr;
    if (!tabs || m_fitting)
        return;
    m_fitting = true;
    const SIZE pageSize = largestPage(m_pages, [](PropertyPage* p) { return p->findTemplate(); });
    RECT page {0, 0, pageSize.cx, pageSize.cy};
    MapDialogRect(m_hwnd, &page);
    // The display area as high as the largest page and as wide as it
    // (toPages) or as the tab control is now: the window around it is
    // what the tab control needs.
    const RECT now = childRectIn(m_hwnd, tabs);
    RECT need {now.left, now.top, now.right, now.top};
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&need));
    if (toPages)
        need.right = need.left + page.right;
    need.bottom = need.top + page.bottom;
    SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&need));
    const int wider = static_cast<int>((need.right - need.left) - (now.right - now.left));
    const int taller = static_cast<int>((need.bottom - need.top) - (now.bottom - now.top));
    if (wider != 0 || taller != 0) {
        SetWindowPos(tabs, nullptr, 0, 0, need.right - need.left, need.bottom - need.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (int id : {IDOK, IDCANCEL, IDC_SHEET_APPLY})
            if (HWND b = GetDlgItem(m_hwnd, id)) {
                const RECT r = childRectIn(m_hwnd, b);
                SetWindowPos(
                    b, nullptr, r.left + wider, r.top + taller, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        RECT sheet {};
        GetWindowRect(m_hwnd, &sheet);
        SetWindowPos(m_hwnd, nullptr, 0, 0, sheet.right - sheet.left + wider, sheet.bottom - sheet.top + taller,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (PropertyPage* p : m_pages)
        placePage(p);
    m_fitting = false;
}

void PropertySheet::placePage(PropertyPage* p)
{
    HWND tabs = m_hwnd ? GetDlgItem(m_hwnd, IDC_SHEET_TABS) : nullptr;
    if (!tabs || !p || !p->hwnd())
        return;
    RECT display = childRectIn(m_hwnd, tabs);
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // Every page fills the display area, as large as the largest page;
    // above the tab control it is drawn over its pane and the mouse
    // reaches its controls.
    SetWindowPos(p->hwnd(), HWND_TOP, display.left, display.top, std::max<LONG>(0, display.right - display.left),
        std::max<LONG>(0, display.bottom - display.top), SWP_NOACTIVATE);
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
    placePage(p);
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
    return changePage(index, true);
}

bool PropertySheet::changePage(int index, bool askOld)
{
    if (index < 0 || index >= pageCount())
        return false;
    if (index == m_active)
        return true;
    HWND tabs = GetDlgItem(m_hwnd, IDC_SHEET_TABS);
    // The tab stays on (or goes back to) the current page unless it changes.
    auto keep = [&] {
        SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(m_active), 0);
        return false;
    };
    PropertyPage* old = activePage();
    // The page left may refuse (its values do not validate).
    if (askOld && old && old->hwnd() && notifyPage(m_hwnd, old->hwnd(), PSN_KILLACTIVE))
        return keep();
    if (!createPage(index))
        return keep();
    PropertyPage* next = page(index);
    if (notifyPage(m_hwnd, next->hwnd(), PSN_SETACTIVE) == -1)
        return keep();
    m_active = index;
    layoutPages();
    SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return true;
}

void PropertySheet::stepPage(int delta)
{
    const int n = pageCount();
    if (n < 2 || !m_hwnd)
        return;
    const int from = m_active >= 0 ? m_active : 0;
    setActivePage(((from + delta) % n + n) % n);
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
    if (id == static_cast<UINT>(IDC_SHEET_APPLY) && HIWORD(wParam) == BN_CLICKED) {
        apply();
        return true;
    }
    return Dialog::onCommand(wParam, lParam);
}

LRESULT PropertySheet::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        HWND tabs = GetDlgItem(m_hwnd, IDC_SHEET_TABS);
        if (!hdr || !tabs || hdr->hwndFrom != tabs)
            break;
        if (hdr->code == TCN_SELCHANGING) {
            // The user leaves the page: it may refuse (TRUE keeps the tab).
            PropertyPage* cur = activePage();
            return cur && cur->hwnd() && notifyPage(m_hwnd, cur->hwnd(), PSN_KILLACTIVE) ? TRUE : FALSE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            changePage(static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)), false);
            return 0;
        }
        break;
    }
    case kStepPageMessage:
        stepPage(static_cast<int>(wParam));
        return 0;
    case WM_SIZE: {
        const LRESULT r = Dialog::windowProc(msg, wParam, lParam);
        fitToTabs();
        return r;
    }
    case WM_DESTROY:
        releaseKeyHook(m_keyHook);
        break;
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
    case PSM_ADDPAGE: {
        // lParam is the page object, as a page handle is to the system's
        // sheets: an address of this process, which another one cannot name.
        auto* p = reinterpret_cast<PropertyPage*>(lParam);
        if (!p || vtsysMessageSenderProcess() != 0)
            return FALSE;
        addPage(p);
        return std::find(m_pages.begin(), m_pages.end(), p) != m_pages.end() ? TRUE : FALSE;
    }
    case PSM_REMOVEPAGE: {
        int index = lParam ? -1 : static_cast<int>(wParam);
        for (int i = 0; lParam && i < pageCount(); ++i)
            if (reinterpret_cast<LPARAM>(m_pages[static_cast<size_t>(i)]) == lParam
                || (m_pages[static_cast<size_t>(i)]->hwnd()
                    && reinterpret_cast<LPARAM>(m_pages[static_cast<size_t>(i)]->hwnd()) == lParam))
                index = i;
        removePage(index);
        return 0;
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
        // The title is an address of the sender: another process's is not read.
        if (lParam && vtsysMessageSenderProcess() == 0) {
            m_caption = reinterpret_cast<const char*>(lParam);
            setText(m_caption);
        }
        return 0;
    default:
        break;
    }
    return Dialog::windowProc(msg, wParam, lParam);
}

} // namespace appfw
