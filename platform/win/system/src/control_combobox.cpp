// The "COMBOBOX" class: a list with a selection field.  CBS_DROPDOWNLIST
// shows the selected item; CBS_DROPDOWN and CBS_SIMPLE have an edit child
// (id 1001, as the system's combo box) whose typing is reported as
// CBN_EDITUPDATE / CBN_EDITCHANGE.  Selections made by messages are
// silent; the keyboard reports CBN_SELCHANGE, and closing a dropped list
// CBN_SELENDOK or CBN_SELENDCANCEL followed by CBN_CLOSEUP.
//
// An owner-drawn combo box (CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE)
// asks its parent for the heights of its field and its entries when it is
// created, and has the parent draw the field of a drop-down list on its own
// surface when it paints and the entries of its dropped list when the
// screen shows them (CB_VTDRAWLISTITEM).
#include "backend.h"
#include "control_list.h"

#include "vtsys/wingdi.h"

#include <algorithm>

namespace vtsys::controls {
namespace {

constexpr int kEditId = 1001;

struct ComboState {
    ListModel list;
    HWND edit = nullptr;
    bool dropped = false;
    bool extendedUi = false;
    int droppedWidth = 0;
    int selectionHeight = 18;
    int listHeight = 0; // height of the dropped list, from the height the combo was created with
    int selectionAtDrop = -1;
    bool settingEdit = false; // our own changes of the edit are not the user's
    bool ownerDraw = false;
    bool created = false; // from here on a new height of the window is that of field and list

    explicit ComboState(const CREATESTRUCT* cs)
    {
        const DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
        list.configure(style, CBS_SORT, CBS_HASSTRINGS, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
        ownerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    }

    // The window of a dropping combo box: the field with its frame.  An
    // owner-drawn field is exactly as high as its item within an edge all
    // round.
    int fieldHeight() const { return selectionHeight + (ownerDraw ? 2 * GetSystemMetrics(SM_CYEDGE) : 6); }
};

UINT comboType(HWND hwnd)
{
    return styleOf(hwnd) & 3;
}

ULONG_PTR itemDataOf(const ComboState* s, int i)
{
    return s->list.valid(i) ? s->list.items[static_cast<size_t>(i)].data : 0;
}

// The field of an owner-drawn drop-down list (as vtsys/winctrl.h gives it).
RECT ownerDrawField(HWND hwnd)
{
    RECT rc {};
    GetClientRect(hwnd, &rc);
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    InflateRect(&rc, -ex, -ey);
    rc.right = std::max(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL));
    return rc;
}

void paintOwnerDrawField(HWND hwnd, ComboState* s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && comboType(hwnd) == CBS_DROPDOWNLIST) {
        const RECT field = ownerDrawField(hwnd);
        FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
        UINT state = ODS_COMBOBOXEDIT;
        if (GetFocus() == hwnd && !s->dropped)
            state |= ODS_SELECTED | ODS_FOCUS;
        if (!IsWindowEnabled(hwnd))
            state |= ODS_DISABLED;
        const int i = s->list.current;
        drawItem(hwnd, ODT_COMBOBOX, dc, s->list.valid(i) ? static_cast<UINT>(i) : static_cast<UINT>(-1),
            ODA_DRAWENTIRE, state, field, itemDataOf(s, i));
    }
    EndPaint(hwnd, &ps);
}

// The screen's picture of one entry of the dropped list.
LRESULT drawListEntry(HWND hwnd, ComboState* s, WPARAM index, const VTDRAWLISTITEM* req)
{
    const int i = static_cast<int>(index);
    if (!s->ownerDraw || !s->list.valid(i) || !req || !req->pixels || req->width <= 0 || req->height <= 0
        || req->width > 8192 || req->height > 1024)
        return CB_ERR;
    const VtsysMemoryPicture canvas(req->width, req->height);
    HDC mem = canvas.dc();
    if (!mem)
        return CB_ERR;
    const RECT rc {0, 0, req->width, req->height};
    FillRect(mem, &rc, GetSysColorBrush(COLOR_WINDOW));
    UINT state = req->selected ? ODS_SELECTED : 0;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    drawItem(hwnd, ODT_COMBOBOX, mem, static_cast<UINT>(i), ODA_DRAWENTIRE, state, rc, itemDataOf(s, i));
    GdiFlush();
    const DWORD* src = canvas.bits();
    const size_t n = static_cast<size_t>(req->width) * static_cast<size_t>(req->height);
    for (size_t k = 0; k < n; ++k)
        req->pixels[k] = src[k] & 0x00FFFFFFu;
    return TRUE;
}

void setEditText(ComboState* s, const std::string& text)
{
    if (!s->edit)
        return;
    s->settingEdit = true;
    SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(s->edit, EM_SETSEL, 0, -1);
    s->settingEdit = false;
}

void select(HWND hwnd, ComboState* s, int i)
{
    s->list.current = s->list.valid(i) ? i : -1;
    setEditText(
        s, s->list.current >= 0 && s->list.hasStrings ? s->list.items[static_cast<size_t>(i)].text : std::string());
    InvalidateRect(hwnd, nullptr, TRUE);
}

void userSelect(HWND hwnd, ComboState* s, int i)
{
    if (!s->list.valid(i) || i == s->list.current)
        return;
    select(hwnd, s, i);
    notifyParent(hwnd, CBN_SELCHANGE);
}

void showDropDown(HWND hwnd, ComboState* s, bool show, bool accept)
{
    if (comboType(hwnd) == CBS_SIMPLE || s->dropped == show)
        return;
    if (show) {
        notifyParent(hwnd, CBN_DROPDOWN);
        s->dropped = true;
        s->selectionAtDrop = s->list.current;
    } else {
        s->dropped = false;
        notifyParent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
        notifyParent(hwnd, CBN_CLOSEUP);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The user opens the list.  On a screen it is a popup of its own over the
// dialog, under the field, and closes on a choice, Escape or a click
// elsewhere; without a display it stays a state of the control.
void dropByUser(HWND hwnd, ComboState* s)
{
    showDropDown(hwnd, s, true, true);
    if (!s->dropped)
        return;
    std::vector<std::string> texts;
    texts.reserve(s->list.items.size());
    for (const auto& item : s->list.items)
        texts.push_back(item.text);
    RECT field;
    GetWindowRect(hwnd, &field);
    const int count = s->list.count();
    const int fit = std::max(0, s->listHeight - (s->ownerDraw ? 2 * GetSystemMetrics(SM_CYEDGE) : 0))
        / std::max(1, s->list.itemHeight);
    const int rows = std::clamp(fit > 0 ? fit : 8, 1, std::max(count, 1));
    const int width = std::max<int>(s->droppedWidth, field.right - field.left);
    bool shown = false;
    const int chosen = backend::current().trackDropList(hwnd, texts, s->list.current, field, width, rows, shown);
    // The dialog may have gone while the list was up.
    if (!shown || !IsWindow(hwnd))
        return;
    if (chosen >= 0)
        userSelect(hwnd, s, chosen);
    showDropDown(hwnd, s, false, chosen >= 0);
}

Answer handleComboBox(HWND hwnd, ComboState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (s->ownerDraw) {
            // The field first, then the entries, as the parent expects.
            s->selectionHeight = static_cast<int>(
                measureItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(-1), static_cast<UINT>(s->selectionHeight)));
            s->list.itemHeight
                = static_cast<int>(measureItem(hwnd, ODT_COMBOBOX, 0, static_cast<UINT>(s->list.itemHeight)));
        }
        if (cs && comboType(hwnd) >= CBS_DROPDOWN) {
            // As on any desktop, the height a dropping combo box is created
            // with is that of its open list: the window itself is the field,
            // and the list (with its scroll bar) opens over what lies below.
            const int fieldHeight = s->fieldHeight();
            s->listHeight = std::max(0, cs->cy - fieldHeight);
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(styleOf(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
            SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, std::min(cs->cy, fieldHeight),
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        s->created = true;
        if (comboType(hwnd) != CBS_DROPDOWNLIST) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
            if (styleOf(hwnd) & CBS_UPPERCASE)
                editStyle |= ES_UPPERCASE;
            if (styleOf(hwnd) & CBS_LOWERCASE)
                editStyle |= ES_LOWERCASE;
            s->edit = CreateWindowEx(0, "EDIT", "", editStyle, 0, 0, rc.right, s->selectionHeight, hwnd,
                reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)),
                reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE)), nullptr);
            if (!s->edit)
                return -1;
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // Sized later (MoveWindow, SetWindowPos), a dropping combo box takes
        // the new height as that of field and list together, as at creation.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (s->created && pos && !(pos->flags & SWP_NOSIZE) && comboType(hwnd) >= CBS_DROPDOWN
            && pos->cy != s->fieldHeight()) {
            s->listHeight = std::max(0, pos->cy - s->fieldHeight());
            pos->cy = s->fieldHeight();
        }
        break;
    }
    case CB_VTDRAWLISTITEM:
        return drawListEntry(hwnd, s, wParam, reinterpret_cast<const VTDRAWLISTITEM*>(lParam));
    case WM_COMMAND:
        // Notifications of the edit child.
        if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit && !s->settingEdit) {
            switch (HIWORD(wParam)) {
            case EN_UPDATE:
                notifyParent(hwnd, CBN_EDITUPDATE);
                break;
            case EN_CHANGE:
                notifyParent(hwnd, CBN_EDITCHANGE);
                break;
            case EN_SETFOCUS:
                notifyParent(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                showDropDown(hwnd, s, false, false);
                notifyParent(hwnd, CBN_KILLFOCUS);
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETTEXT: {
        if (s->edit) {
            setEditText(s, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        }
        const int i = s->list.find(-1, lParam, true);
        if (i < 0)
            return CB_ERR;
        select(hwnd, s, i);
        return TRUE;
    }
    case WM_GETTEXT:
        if (s->edit)
            return SendMessage(s->edit, WM_GETTEXT, wParam, lParam);
        return copyOut(s->list.current >= 0 ? s->list.items[static_cast<size_t>(s->list.current)].text : std::string(),
            reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        if (s->edit)
            return SendMessage(s->edit, WM_GETTEXTLENGTH, 0, 0);
        return s->list.current >= 0
            ? static_cast<LRESULT>(s->list.items[static_cast<size_t>(s->list.current)].text.size())
            : 0;
    case CB_ADDSTRING:
        return s->list.add(lParam);
    case CB_INSERTSTRING:
        return s->list.insert(static_cast<int>(wParam), lParam);
    case CB_DELETESTRING: {
        const bool wasSelected = static_cast<int>(wParam) == s->list.current;
        const int left = s->list.remove(static_cast<int>(wParam));
        if (wasSelected && left >= 0 && !s->edit)
            InvalidateRect(hwnd, nullptr, TRUE);
        return left;
    }
    case CB_RESETCONTENT:
        s->list.reset();
        setEditText(s, std::string());
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return s->list.count();
    case CB_GETCURSEL:
        return s->list.current;
    case CB_SETCURSEL: {
        const int i = static_cast<int>(wParam);
        select(hwnd, s, i);
        return s->list.valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT:
        return s->list.copyText(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN:
        return s->list.textLength(static_cast<int>(wParam));
    case CB_FINDSTRING:
        return s->list.find(static_cast<int>(wParam), lParam, false);
    case CB_FINDSTRINGEXACT:
        return s->list.find(static_cast<int>(wParam), lParam, true);
    case CB_SELECTSTRING: {
        const int i = s->list.find(static_cast<int>(wParam), lParam, false);
        if (i >= 0)
            select(hwnd, s, i);
        return i;
    }
    case CB_GETITEMDATA: {
        const int i = static_cast<int>(wParam);
        return s->list.valid(i) ? static_cast<LRESULT>(s->list.items[static_cast<size_t>(i)].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
        const int i = static_cast<int>(wParam);
        if (!s->list.valid(i))
            return CB_ERR;
        s->list.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        showDropDown(hwnd, s, wParam != 0, true);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return CB_ERR;
        GetWindowRect(hwnd, r);
        // The dropped list takes the height the combo box was given beyond
        // its field; one never given a list's height shows its items.
        if (s->listHeight > 0 && comboType(hwnd) >= CBS_DROPDOWN)
            r->bottom += s->listHeight;
        else
            r->bottom += s->list.itemHeight * std::clamp(s->list.count(), 1, 20);
        return TRUE;
    }
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? s->selectionHeight : s->list.itemHeight;
    case CB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return CB_ERR;
        if (static_cast<int>(wParam) == -1) {
            s->selectionHeight = LOWORD(lParam);
            if (comboType(hwnd) >= CBS_DROPDOWN) {
                // The window follows its field; the list keeps its height.
                RECT wr;
                GetWindowRect(hwnd, &wr);
                const int listHeight = s->listHeight;
                SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, s->fieldHeight(),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                s->listHeight = listHeight;
            }
            if (s->edit) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                MoveWindow(s->edit, 0, 0, rc.right, s->selectionHeight, TRUE);
            }
        } else {
            s->list.itemHeight = LOWORD(lParam);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case CB_SETTOPINDEX:
        if (!s->list.valid(static_cast<int>(wParam)))
            return CB_ERR;
        s->list.top = static_cast<int>(wParam);
        return 0;
    case CB_GETTOPINDEX:
        return s->list.top;
    case CB_LIMITTEXT:
        if (!s->edit)
            return CB_ERR;
        SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        return SendMessage(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int>(static_cast<SHORT>(LOWORD(lParam)))),
            static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
        return TRUE;
    case CB_SETEXTENDEDUI:
        s->extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s->extendedUi ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH: {
        if (s->droppedWidth > 0)
            return s->droppedWidth;
        RECT rc;
        GetWindowRect(hwnd, &rc);
        return rc.right - rc.left;
    }
    case CB_SETDROPPEDWIDTH:
        s->droppedWidth = static_cast<int>(wParam);
        return s->droppedWidth;
    case CB_INITSTORAGE:
        // Items are kept in blocks: room for any number of them.
        return static_cast<LRESULT>(s->list.items.size() + wParam);
    case CB_SETLOCALE:
    case CB_GETLOCALE:
    case CB_GETHORIZONTALEXTENT:
    case CB_SETHORIZONTALEXTENT:
        return 0;
    case CB_DIR:
        return addDirectoryEntries(
            hwnd, CB_ADDSTRING, static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    case WM_SETFOCUS:
        if (s->edit) {
            SetFocus(s->edit);
            SendMessage(s->edit, EM_SETSEL, 0, -1);
        } else {
            if (s->ownerDraw)
                InvalidateRect(hwnd, nullptr, FALSE);
            notifyParent(hwnd, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (!s->edit) {
            if (s->ownerDraw)
                InvalidateRect(hwnd, nullptr, FALSE);
            showDropDown(hwnd, s, false, false);
            notifyParent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (!s->edit)
            SetFocus(hwnd);
        if (s->dropped)
            showDropDown(hwnd, s, false, true);
        else
            dropByUser(hwnd, s);
        return 0;
    case WM_KEYDOWN: {
        const int n = s->list.count();
        switch (wParam) {
        case VK_F4:
            if (s->dropped)
                showDropDown(hwnd, s, false, true);
            else
                dropByUser(hwnd, s);
            return 0;
        case VK_RETURN:
            showDropDown(hwnd, s, false, true);
            return 0;
        case VK_ESCAPE:
            if (s->dropped) {
                select(hwnd, s, s->selectionAtDrop);
                showDropDown(hwnd, s, false, false);
            }
            return 0;
        case VK_UP:
        case VK_DOWN:
            if (GetKeyState(VK_MENU) < 0) { // Alt+arrow opens and closes the list
                if (s->dropped)
                    showDropDown(hwnd, s, false, true);
                else
                    dropByUser(hwnd, s);
                return 0;
            }
            [[fallthrough]];
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT: {
            if (n == 0)
                return 0;
            if (s->extendedUi && !s->dropped && wParam == VK_DOWN) {
                dropByUser(hwnd, s);
                return 0;
            }
            int i = s->list.current;
            if (wParam == VK_UP)
                i = std::max(0, i - 1);
            else if (wParam == VK_DOWN)
                i = std::min(n - 1, i + 1);
            else if (wParam == VK_HOME || wParam == VK_PRIOR)
                i = 0;
            else
                i = n - 1;
            userSelect(hwnd, s, i);
            return 0;
        }
        default:
            return 0;
        }
    }
    case WM_CHAR: {
        if (s->edit || wParam < 0x20 || !s->list.hasStrings)
            return 0;
        const char prefix[2] = {static_cast<char>(wParam), 0};
        const int i = s->list.find(s->list.current, reinterpret_cast<LPARAM>(prefix), false);
        if (i >= 0)
            userSelect(hwnd, s, i);
        return 0;
    }
    case WM_ENABLE:
        if (s->edit)
            EnableWindow(s->edit, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return std::nullopt;
}

} // namespace

LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        if (ComboState* s = stateOf<ComboState>(hwnd); s && s->ownerDraw) {
            paintOwnerDrawField(hwnd, s);
            return 0;
        }
    return controlProc<ComboState, handleComboBox>(hwnd, msg, wParam, lParam);
}

} // namespace vtsys::controls
