// The dialog manager: dialogs built from templates defined in code, the
// dialog class procedure (DefDlgProc), keyboard navigation
// (IsDialogMessage) and the modal loop.
//
// Without a display a modal dialog is answered by the test harness: its
// responder runs once after WM_INITDIALOG, and a dialog still open when the
// queue is empty ends with its default answer, so scripted runs never hang.
#include "backend.h"
#include "control_internal.h"
#include "harness_internal.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace vtsys::dialogs {
namespace {

// ---- template registry ----------------------------------------------------

struct TemplateKey {
    // Handle id of the registering module. Id 0 is also the fallback that findTemplate tries for
    // other modules.
    uint32_t module;
    std::string name; // upper-cased name, or "#<id>"
    bool operator<(const TemplateKey& o) const { return module != o.module ? module < o.module : name < o.name; }
};

// Guards templates(). The map keeps the pointers it is given and copies no template, so a template
// has to stay in place while it is registered.
std::mutex g_templateLock;
std::map<TemplateKey, const VtDlgTemplate*>& templates()
{
    // Allocated once and not deleted, so the map is still there for code that unregisters
    // templates while the process exits.
    static auto* t = new std::map<TemplateKey, const VtDlgTemplate*>;
    return *t;
}

// Brings the ways of naming a template to one spelling. MAKEINTRESOURCE(2009), "#2009" and
// "#02009" all become "#2009", and "About" becomes "ABOUT". IS_INTRESOURCE has to be tested first,
// because such a name is a number and must not be read as a string.
std::string keyOf(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    // "#2009" is the string form of MAKEINTRESOURCE(2009).
    if (name[0] == '#')
        return "#" + std::to_string(std::strtoul(name + 1, nullptr, 10));
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// ---- per-dialog state -------------------------------------------------------

struct DialogState {
    bool modal = false;
    // Set by EndDialog. The window still exists then; for a modal dialog runModal destroys it
    // later.
    bool ended = false;
    INT_PTR result = 0;
    // Id from DM_SETDEFID. While it is 0, DM_GETDEFID looks for a child drawn as the default
    // button.
    int defId = 0;
    // Control that gets the keys back on activation. It may have been destroyed meanwhile, so
    // WM_SETFOCUS checks it before use.
    HWND lastFocus = nullptr;
    // The owner a modal dialog disabled, enabled again when it ends.
    HWND disabledOwner = nullptr;
};

// Keyed by handle id. createFromTemplate adds the entry once the window exists and WM_NCDESTROY
// erases it, so a missing entry means that the window is gone or was not built from a template.
std::unordered_map<uint32_t, DialogState>& dialogStates()
{
    static auto* m = new std::unordered_map<uint32_t, DialogState>;
    return *m;
}

// The pointer holds until the entry is erased. A sent message can run code that destroys the
// dialog, so look the state up again after one.
DialogState* stateOf(HWND dlg)
{
    auto& m = dialogStates();
    auto it = m.find(vtHandleId(dlg));
    return it == m.end() ? nullptr : &it->second;
}

// Dialog units to pixels: base units 6 x 13 (see vtsys/winctrl.h).
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;
// Rounds to the nearest integer, halves away from zero. Five horizontal units are 5 * 6 / 4 = 7.5,
// giving 8 pixels, and -5 gives -8. The product is formed in 64 bits so that it cannot overflow.
int mulDiv(int v, int num, int den)
{
    const long long p = static_cast<long long>(v) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}
int duToPxX(int v)
{
    return mulDiv(v, kBaseX, 4);
}
// A base height is 8 vertical units: 14 units are 14 * 13 / 8 = 22.75, so 23 pixels.
int duToPxY(int v)
{
    return mulDiv(v, kBaseY, 8);
}

// Tests the window's own style bits and not those of its parents. createFromTemplate relies on
// this: it looks for the first tab stop while the dialog is still hidden, when IsWindowVisible
// would be false for its controls.
bool isUsable(HWND hwnd)
{
    const DWORD style = controls::styleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The direct child of `dlg` that contains `hwnd` (a combo box for its edit).
HWND directChild(HWND dlg, HWND hwnd)
{
    // Climbs the parents until one sits directly in `dlg`. Reaching a window without WS_CHILD
    // first means that `hwnd` is not inside the dialog, and the result is null.
    while (hwnd && GetParent(hwnd) != dlg) {
        if (!(controls::styleOf(hwnd) & WS_CHILD))
            return nullptr;
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// A snapshot in z-order, which is also the order of tab stops and groups. Callers send messages
// while going through it, so they do not depend on the sibling links staying unchanged.
std::vector<HWND> childrenOf(HWND dlg)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

void selectAllIfEdit(HWND hwnd)
{
    if (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(hwnd, EM_SETSEL, 0, -1);
}

// Selects the text, moves the focus, then records the control for the next activation. The state
// is looked up after SetFocus because the focus messages can run code that ends the dialog's life.
// A null control changes nothing.
void setDialogFocus(HWND dlg, HWND control)
{
    if (!control)
        return;
    selectAllIfEdit(control);
    SetFocus(control);
    if (DialogState* st = stateOf(dlg))
        st->lastFocus = control;
}

HWND firstTabItem(HWND dlg)
{
    return GetNextDlgTabItem(dlg, nullptr, FALSE);
}

// Default push button handling on Enter: a focused push button is pressed
// itself; otherwise the default id (DM_GETDEFID), else IDOK.
void pressDefault(HWND dlg)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dlg, focus)) {
        const LRESULT code = SendMessage(focus, WM_GETDLGCODE, 0, 0);
        // Both button codes count, so Enter presses the focused push button even when another one
        // is the default. A disabled one falls through to the default id.
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
            SendMessage(focus, BM_CLICK, 0, 0);
            return;
        }
    }
    const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND button = GetDlgItem(dlg, id);
    // A disabled default button stops the command with a beep. With no such control the command
    // still goes out with a null lParam, so a dialog without an OK button also learns of Enter.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The visible, enabled control of `dlg` whose text marks `ch` as its
// mnemonic ("&No" for 'n', either case; "&&" is an ampersand).
HWND mnemonicControl(HWND dlg, WPARAM ch)
{
    // Zero is refused because a text ending in a single '&' would otherwise match it through its
    // terminator. Characters beyond ASCII have no mnemonic here.
    if (ch == 0 || ch > 0x7F)
        return nullptr;
    const int wanted = std::tolower(static_cast<int>(ch));
    for (HWND c : childrenOf(dlg)) {
        if (!IsWindowVisible(c) || !IsWindowEnabled(c))
            continue;
        const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        // Leaves out controls that are neither button nor label, whose text is content, and labels
        // with SS_NOPREFIX, where '&' is an ordinary character.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC)) || ((code & DLGC_STATIC) && (controls::styleOf(c) & SS_NOPREFIX)))
            continue;
        char text[256] = "";
        GetWindowText(c, text, sizeof text);
        // In "Save && &Exit" the first pair is skipped whole, then 'E' is compared. The first
        // single '&' decides: if its letter differs, the loop stops and the next control is tried.
        for (const char* p = text; *p; ++p) {
            if (*p != '&')
                continue;
            if (p[1] == '&') {
                ++p;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(p[1])) == wanted)
                return c;
            break;
        }
    }
    return nullptr;
}

// A mnemonic typed in a dialog: a button is pressed (a check box or radio
// button toggled), a label gives the keys to the control after it.
bool pressMnemonic(HWND dlg, WPARAM ch)
{
    HWND c = mnemonicControl(dlg, ch);
    if (!c)
        return false;
    const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        // The search starts at the label, so it finds the next usable tab stop after it. The key
        // counts as handled even when there is none.
        if (HWND next = GetNextDlgTabItem(dlg, c, FALSE))
            setDialogFocus(dlg, next);
        return true;
    }
    // The focus moves before the click, so a command handler run by the click finds it on the
    // pressed button.
    setDialogFocus(dlg, c);
    SendMessage(c, BM_CLICK, 0, 0);
    return true;
}

// The id that ends a dialog in a headless run: the same choice as pressDefault makes, without
// looking at the focus or at whether the button is enabled.
int defaultAnswer(HWND dlg)
{
    const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

// Messages whose answer is the dialog procedure's own return value, such as the brush for
// WM_CTLCOLORDLG. For the others a nonzero return just means "handled", and DefDlgProc takes the
// answer from DWLP_MSGRESULT.
bool messageReturnsDirectly(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

LRESULT defaultDialogHandling(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogState* st = stateOf(dlg);
    switch (msg) {
    // Closing becomes the Cancel command and destroys nothing itself, so the dialog procedure
    // decides what happens. A disabled Cancel button blocks it with a beep.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFOCUS: {
        HWND target = st && st->lastFocus && IsWindow(st->lastFocus) && IsChild(dlg, st->lastFocus) ? st->lastFocus
                                                                                                    : firstTabItem(dlg);
        if (target)
            SetFocus(target);
        return 0;
    }
    // Deactivation notes the focused control, and activation goes through WM_SETFOCUS to give the
    // keys back to it. It is sent as a message, so the dialog procedure can handle it first.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (st && focus && IsChild(dlg, focus))
                st->lastFocus = focus;
        } else {
            SendMessage(dlg, WM_SETFOCUS, 0, 0);
        }
        return 0;
    case DM_GETDEFID: {
        if (st && st->defId)
            return MAKELRESULT(st->defId, DC_HASDEFID);
        for (HWND c : childrenOf(dlg))
            if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
        return 0;
    }
    // The old default button loses its heavy border and the button with the new id gains it.
    // Controls reporting neither push button code are left as they are. The id is stored even when
    // no child carries it.
    case DM_SETDEFID: {
        const int id = static_cast<int>(wParam);
        for (HWND c : childrenOf(dlg)) {
            const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
            if ((code & DLGC_DEFPUSHBUTTON) && GetDlgCtrlID(c) != id)
                SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            else if ((code & DLGC_UNDEFPUSHBUTTON) && GetDlgCtrlID(c) == id)
                SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        if (st)
            st->defId = id;
        return TRUE;
    }
    case DM_REPOSITION:
        return 0;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam makes wParam the control itself. Otherwise wParam is the
        // direction from the current focus, nonzero meaning backwards.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
        setDialogFocus(dlg, target);
        return 0;
    }
    case WM_NCDESTROY:
        // After this `st` points to nothing. The missing entry is also how runModal's loop learns
        // that the dialog was destroyed without EndDialog.
        dialogStates().erase(vtHandleId(dlg));
        return DefWindowProc(dlg, msg, wParam, lParam);
    case WM_ERASEBKGND: {
        // The dialog's own brush (WM_CTLCOLORDLG), else the face colour its
        // controls stand on.
        if (!wParam)
            return 1;
        // Sent as a message so that the dialog procedure can supply the brush.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT rc {};
        GetClientRect(dlg, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    default:
        return DefWindowProc(dlg, msg, wParam, lParam);
    }
}

// Shared by modal and modeless creation: the window is made hidden, then its controls, then
// WM_INITDIALOG is sent, and the dialog is shown last. Returns null without a template, when
// creation fails, or when the dialog was destroyed during WM_INITDIALOG.
HWND createFromTemplate(HINSTANCE instance, const VtDlgTemplate* t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    controls::registerStandardClasses();
    if (!t)
        return nullptr;
    DWORD style = t->style;
    const bool child = (style & WS_CHILD) != 0;
    if (!child && !(style & WS_POPUP))
        style |= WS_POPUP;
    // A modal dialog is shown whatever its template says. The style bit is taken out below so that
    // the user does not see the dialog before WM_INITDIALOG has filled it.
    const bool visible = modal || (style & WS_VISIBLE);
    style &= ~static_cast<DWORD>(WS_VISIBLE);

    // The template gives the size of the client area. AdjustWindowRectEx adds the frame around it
    // and can make left and top negative, so the sizes are taken as differences.
    RECT rc {0, 0, duToPxX(t->cx), duToPxY(t->cy)};
    AdjustWindowRectEx(&rc, style, FALSE, (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    int x = duToPxX(t->x), y = duToPxY(t->y);
    // Centres on the owner's window, or on the screen without one. A 300 pixel wide dialog in an
    // area from 0 to 1024 starts at 362.
    if (t->style & (DS_CENTER | DS_CENTERMOUSE)) {
        RECT area {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner && !child)
            GetWindowRect(owner, &area);
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    } else if (owner && !child && !(t->style & DS_ABSALIGN)) {
        // The template's position counts from the owner's client area, while a popup is placed in
        // screen coordinates. A child dialog needs no shift, as its position is relative to its
        // parent already.
        POINT origin {0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }

    HWND dlg = CreateWindowEx((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0, WC_DIALOG,
        t->caption ? t->caption : "", style, x, y, width, height, owner, nullptr, instance, nullptr);
    if (!dlg)
        return nullptr;
    // Messages sent while CreateWindowEx runs find neither this state nor a dialog procedure, so
    // the default handling has to accept both being absent. The two are set before the controls
    // are created, so that the procedure receives their notifications.
    DialogState& st = dialogStates()[vtHandleId(dlg)];
    st.modal = modal;
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    for (int i = 0; i < t->itemCount; ++i) {
        const VtDlgItem& item = t->items[i];
        HWND c = CreateWindowEx(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
            duToPxX(item.x), duToPxY(item.y), duToPxX(item.cx), duToPxY(item.cy), dlg,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        // One failed control undoes the whole dialog, and DestroyWindow takes the controls already
        // made with it. DS_NOFAILCREATE goes on without the control.
        if (!c && !(t->style & DS_NOFAILCREATE)) {
            DestroyWindow(dlg);
            return nullptr;
        }
    }

    HWND first = firstTabItem(dlg);
    // A nonzero answer asks for the default focus. The procedure may have destroyed or ended the
    // dialog meanwhile, so the window and its state are checked again before the focus moves.
    if (SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg)) {
        DialogState* after = stateOf(dlg);
        if (first && after && !after->ended)
            setDialogFocus(dlg, first);
    } else if (DialogState* after = IsWindow(dlg) ? stateOf(dlg) : nullptr) {
        // The procedure set the focus itself: the dialog's activation
        // brings the keys back there, not to the first tab stop.
        HWND focus = GetFocus();
        if (focus && IsChild(dlg, focus))
            after->lastFocus = focus;
    }
    if (!IsWindow(dlg))
        return nullptr;
    // Looked up once more, because moving the focus may have run handlers. A dialog ended during
    // WM_INITDIALOG is returned without being shown.
    DialogState* after = stateOf(dlg);
    if (visible && after && !after->ended)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

// Disables the owner, creates the dialog and runs messages until it ends. Returns the value given
// to EndDialog, -1 when no dialog could be made, and IDCANCEL when it went away without an answer.
INT_PTR runModal(HINSTANCE instance, const VtDlgTemplate* t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!t)
        return -1;
    // A dialog is owned by the top-level window of the window given.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (root)
        owner = root;
    // An owner that was disabled before stays so afterwards: just the call that disabled it
    // enables it again.
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, FALSE);

    HWND dlg = createFromTemplate(instance, t, owner, proc, param, true);
    if (!dlg) {
        if (disabledOwner)
            EnableWindow(owner, TRUE);
        return -1;
    }
    // EndDialog called from WM_INITDIALOG ran before this and found no owner to enable. Recording
    // it now lets the code after the loop do so.
    if (DialogState* st = stateOf(dlg); st && disabledOwner)
        st->disabledOwner = owner;
    const uint32_t id = vtHandleId(dlg);
    // Holds the id and not a pointer to the state, since the entry can be erased by a handler that
    // the loop runs.
    auto ended = [id]() {
        auto& m = dialogStates();
        auto it = m.find(id);
        return it == m.end() || it->second.ended;
    };

    if (!ended() && harness::detail::isHeadless())
        harness::detail::runDialogResponder(dlg);

    // Keeps WM_ENTERIDLE to one per idle period. The queue is read again after sending it, because
    // the owner's handler may have posted something.
    bool sentIdle = false;
    while (!ended() && IsWindow(dlg)) {
        MSG msg;
        // No window filter: the thread's other windows go on painting and handling timers while
        // the dialog is up.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            sentIdle = false;
            if (msg.message == WM_QUIT) {
                // The dialog ends and the quit request goes on to the outer loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // TRUE means that the message was dispatched or swallowed in there, and dispatching it
            // again would deliver it twice. Messages for windows outside the dialog come back
            // FALSE.
            if (!IsDialogMessage(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        if (owner && !sentIdle && !(t->style & DS_NOIDLEMSG)) {
            sentIdle = true;
            SendMessage(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(dlg));
            continue;
        }
        // Nothing more can arrive from a user, so the default answer ends the dialog where
        // WaitMessage would block.
        if (harness::detail::isHeadless()) {
            EndDialog(dlg, defaultAnswer(dlg));
            break;
        }
        WaitMessage();
    }

    // Read before DestroyWindow, which erases the state. IDCANCEL remains for a quit request and
    // for a dialog whose window is already gone.
    INT_PTR result = IDCANCEL;
    if (DialogState* st = stateOf(dlg))
        result = st->ended ? st->result : IDCANCEL;
    // The owner is enabled before the dialog goes, so that activation
    // returns to it (EndDialog has done so already).
    if (DialogState* st = stateOf(dlg); st && st->disabledOwner) {
        st->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    } else if (disabledOwner && !IsWindowEnabled(owner)) {
        // Reached when the state vanished with the window before the owner was enabled; without
        // this the owner would stay disabled.
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    return result;
}

} // namespace

// Searches the module's own templates, then those registered for module 0, and then any module's,
// where the lowest module id with that name wins. A null module skips the last step. The lock
// covers the search, not the later use of the template.
const VtDlgTemplate* findTemplate(HINSTANCE module, LPCSTR name)
{
    if (!name)
        return nullptr;
    const std::string key = keyOf(name);
    std::lock_guard lock(g_templateLock);
    auto& t = templates();
    auto it = t.find({vtHandleId(module), key});
    if (it == t.end())
        it = t.find({0, key});
    if (it == t.end() && module) {
        // A module that registered nothing under this name may show the
        // template of another module, as a resource of a loaded library.
        for (auto& [k, v] : t)
            if (k.name == key)
                return v;
        return nullptr;
    }
    return it == t.end() ? nullptr : it->second;
}

} // namespace vtsys::dialogs

namespace vtsys::controls {
LRESULT dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProc(hwnd, msg, wParam, lParam);
}
} // namespace vtsys::controls

using namespace vtsys::dialogs;

// Answers every modal dialog of the process as Escape does (IDCANCEL), and
// the boxes, file dialogs and popup menus of the display backend likewise:
// used when a signal closes the program while one is up.
VT_EXPORT void vtsysCancelModalWindows(void)
{
    // The open dialogs are gathered first and the commands posted afterwards. Being posted, they
    // are handled by the modal loops already running, and the dialog procedures still get to
    // answer them.
    std::vector<HWND> open;
    for (const auto& [id, st] : vtsys::dialogs::dialogStates())
        if (st.modal && !st.ended)
            open.push_back(vtHandleFromId<HWND>(id));
    for (HWND dlg : open)
        if (IsWindow(dlg))
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    vtsys::backend::current().cancelModal();
}

VT_EXPORT void vtsysRegisterDialogTemplate(HINSTANCE module, const VtDlgTemplate* tmpl)
{
    // A template needs a name or an id to be found again. With both it is entered twice, so either
    // finds it. Registering a key again for the same module replaces the earlier pointer.
    if (!tmpl || (!tmpl->name && tmpl->id == 0))
        return;
    std::lock_guard lock(g_templateLock);
    auto& t = templates();
    if (tmpl->name)
        t[{vtHandleId(module), keyOf(tmpl->name)}] = tmpl;
    if (tmpl->id > 0 && tmpl->id <= 0xFFFF)
        t[{vtHandleId(module), keyOf(MAKEINTRESOURCE(tmpl->id))}] = tmpl;
}

VT_EXPORT void vtsysUnregisterDialogTemplates(HINSTANCE module)
{
    std::lock_guard lock(g_templateLock);
    auto& t = templates();
    // erase returns the following entry, so the walk goes on without using the erased iterator.
    for (auto it = t.begin(); it != t.end();)
        it = it->first.module == vtHandleId(module) ? t.erase(it) : std::next(it);
}

VT_EXPORT const VtDlgTemplate* vtsysFindDialogTemplate(HINSTANCE module, LPCSTR name)
{
    return findTemplate(module, name);
}

VT_EXPORT INT_PTR DialogBoxIndirectParam(
    HINSTANCE hInstance, const VtDlgTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM initParam)
{
    return runModal(hInstance, tmpl, owner, proc, initParam);
}

VT_EXPORT INT_PTR DialogBoxIndirect(HINSTANCE hInstance, const VtDlgTemplate* tmpl, HWND owner, DLGPROC proc)
{
    return runModal(hInstance, tmpl, owner, proc, 0);
}

// An unknown name gives a null template, and runModal then returns -1 before it touches the owner.
VT_EXPORT INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam)
{
    return runModal(hInstance, findTemplate(hInstance, templateName), owner, proc, initParam);
}

VT_EXPORT INT_PTR DialogBox(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(hInstance, templateName, owner, proc, 0);
}

// Returns as soon as the dialog is set up. The caller's message loop has to pass messages through
// IsDialogMessage for the dialog keys to work.
VT_EXPORT HWND CreateDialogIndirectParam(
    HINSTANCE hInstance, const VtDlgTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM initParam)
{
    return createFromTemplate(hInstance, tmpl, owner, proc, initParam, false);
}

VT_EXPORT HWND CreateDialogIndirect(HINSTANCE hInstance, const VtDlgTemplate* tmpl, HWND owner, DLGPROC proc)
{
    return CreateDialogIndirectParam(hInstance, tmpl, owner, proc, 0);
}

VT_EXPORT HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam)
{
    return createFromTemplate(hInstance, findTemplate(hInstance, templateName), owner, proc, initParam, false);
}

VT_EXPORT HWND CreateDialog(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(hInstance, templateName, owner, proc, 0);
}

// Marks the dialog as ended, and a modal one is destroyed by its loop later. A modeless one is
// hidden and exists until someone destroys it. FALSE means that the window has no dialog state. A
// second call before destruction replaces the result.
VT_EXPORT BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* st = stateOf(dialog);
    if (!st)
        return FALSE;
    st->ended = true;
    st->result = result;
    // The owner is enabled before the dialog is hidden: activation goes
    // back to it, not to another window of the program.
    if (HWND owner = st->disabledOwner) {
        st->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    }
    if (st->modal) {
        // Wake the modal loop; it destroys the dialog.
        PostMessage(dialog, WM_NULL, 0, 0);
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

VT_EXPORT LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
    // WM_NCDESTROY is kept apart so that the default handling follows whatever the procedure
    // answers; otherwise a procedure returning TRUE would leave the state in the map.
    if (proc && msg != WM_NCDESTROY) {
        const INT_PTR handled = proc(dialog, msg, wParam, lParam);
        if (handled) {
            if (messageReturnsDirectly(msg))
                return handled;
            // The procedure may have destroyed the window, and its extra bytes with it, so the
            // answer is then 0.
            return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog))
            return 0;
        // WM_INITDIALOG answered FALSE: the focus goes to the first control
        // unless the procedure gave it to one of the dialog's controls.
        if (msg == WM_INITDIALOG) {
            HWND focus = GetFocus();
            // TRUE tells createFromTemplate to focus the first tab stop, FALSE to leave the focus
            // where the procedure put it.
            return focus && IsChild(dialog, focus) ? FALSE : TRUE;
        }
    } else if (proc && msg == WM_NCDESTROY) {
        proc(dialog, msg, wParam, lParam);
    }
    return defaultDialogHandling(dialog, msg, wParam, lParam);
}

// Takes the dialog's keys and dispatches the rest itself. After TRUE the caller must not dispatch
// the message again; FALSE means that it belongs to a window outside the dialog.
VT_EXPORT BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    if (key && msg->hwnd) {
        // The control is asked with the message itself, so its answer can depend on the key.
        // DLGC_WANTMESSAGE keeps this key from the dialog's navigation.
        const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & DLGC_WANTMESSAGE)) {
            if (msg->message == WM_KEYDOWN) {
                switch (msg->wParam) {
                case VK_TAB:
                    if (!(code & DLGC_WANTTAB)) {
                        // A negative GetKeyState means that the key is down, so Shift+Tab sends 1
                        // and moves backwards.
                        SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                        return TRUE;
                    }
                    break;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN:
                    if (!(code & DLGC_WANTARROWS)) {
                        // The focus may be in an inner window, such as the edit of a combo box,
                        // while groups consist of direct children.
                        HWND from = directChild(dialog, msg->hwnd);
                        HWND next = GetNextDlgGroupItem(dialog, from, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                        if (next && next != from) {
                            setDialogFocus(dialog, next);
                            const LRESULT nextCode = SendMessage(next, WM_GETDLGCODE, 0, 0);
                            // Moving to an automatic radio button also checks it, by a click that
                            // tells the dialog too. Other controls just get the focus.
                            if ((nextCode & DLGC_RADIOBUTTON)
                                && (vtsys::controls::styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                                SendMessage(next, BM_CLICK, 0, 0);
                        }
                        return TRUE;
                    }
                    break;
                case VK_ESCAPE: {
                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                    // A disabled Cancel button swallows Escape. Without such a control IDCANCEL is
                    // still sent.
                    if (cancel && !IsWindowEnabled(cancel))
                        return TRUE;
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                    return TRUE;
                }
                case VK_RETURN:
                case VK_EXECUTE:
                    pressDefault(dialog);
                    return TRUE;
                default:
                    break;
                }
            } else if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) {
                // The characters of keys the dialog took itself.
                if (msg->wParam != '\t' || !(code & DLGC_WANTTAB))
                    return TRUE;
            } else if (!(code & DLGC_WANTCHARS) && pressMnemonic(dialog, msg->wParam)) {
                return TRUE;
            }
        }
    }
    // Alt with a letter reaches a mnemonic whatever control has the keys.
    if (msg->message == WM_SYSCHAR && msg->hwnd && pressMnemonic(dialog, msg->wParam))
        return TRUE;
    // TranslateMessage turns a key press not taken above into a character message, which comes
    // through here later and is then tried as a mnemonic.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Looks at direct children and returns the first match in z-order, so of two controls with the
// same id the upper one is found.
VT_EXPORT HWND GetDlgItem(HWND dialog, int id)
{
    if (!dialog)
        return nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id)
            return c;
    return nullptr;
}

VT_EXPORT LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

VT_EXPORT BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<BOOL>(SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

VT_EXPORT UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    // Emptied before the lookup, so that a missing control leaves an empty string and not old
    // contents.
    if (buffer && size > 0)
        buffer[0] = '\0';
    HWND c = GetDlgItem(dialog, id);
    if (!c || !buffer || size <= 0)
        return 0;
    return static_cast<UINT>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

VT_EXPORT BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The longest text is "-2147483648", 11 characters and the terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

VT_EXPORT UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Stays FALSE on every failing path, which is how a caller tells a refused text from a real 0.
    if (translated)
        *translated = FALSE;
    char text[64];
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    const LRESULT len = SendMessage(c, WM_GETTEXTLENGTH, 0, 0);
    // A text that does not fit is refused and not cut, because its first digits alone would read
    // as another number.
    if (len < 0 || len >= static_cast<LRESULT>(sizeof text))
        return 0;
    GetDlgItemText(dialog, id, text, sizeof text);
    // Blanks around one optional sign and the digits; nothing else.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // For an unsigned read the minus is not consumed, so the digit test below refuses "-5".
    if (*p == '-' && isSigned) {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so v stays below about 43 billion and the 64-bit value cannot
        // wrap however many digits follow.
        if (v > 0xFFFFFFFFull)
            return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    if (isSigned) {
        // The negative range reaches one further: "-2147483648" passes with v equal to INT_MAX +
        // 1, while "2147483648" is refused.
        if ((!negative && v > static_cast<unsigned long long>(INT_MAX))
            || (negative && v > static_cast<unsigned long long>(INT_MAX) + 1))
            return 0;
        if (translated)
            *translated = TRUE;
        // Negated in 64 bits, where 2147483648 has a negative. "-1" comes back as 0xFFFFFFFF,
        // which the caller casts to int.
        return static_cast<UINT>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
    }
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

VT_EXPORT BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

// 0 stands for an unchecked button and for a missing control alike.
VT_EXPORT UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the range are included and may come in either order. A checkId outside it unchecks
// the whole range. TRUE means that at least one control had an id in it.
VT_EXPORT BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    if (firstId > lastId)
        std::swap(firstId, lastId);
    bool any = false;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        if (id < firstId || id > lastId)
            continue;
        SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        any = true;
    }
    return any ? TRUE : FALSE;
}

VT_EXPORT HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> kids = childrenOf(dialog);
    if (kids.empty())
        return nullptr;
    HWND from = control ? directChild(dialog, control) : nullptr;
    const int n = static_cast<int>(kids.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == from)
            start = i;
    // With five children, going forward starts at 4 and first reaches (4 + 1) % 5 = 0. Going back
    // starts at 0 and reaches -1, which the added n turns into 4.
    if (start < 0)
        start = previous ? 0 : n - 1; // so that the first step lands on the first / last
    // k runs up to n, so the starting control is tried last and is returned when it is the sole
    // usable tab stop.
    for (int k = 1; k <= n; ++k) {
        const int i = ((previous ? start - k : start + k) % n + n) % n;
        HWND c = kids[static_cast<size_t>(i)];
        if ((vtsys::controls::styleOf(c) & WS_TABSTOP) && isUsable(c))
            return c;
    }
    // No usable tab stop: the direct child that was started from, or null when there was none.
    return from;
}

VT_EXPORT HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> kids = childrenOf(dialog);
    if (kids.empty())
        return nullptr;
    HWND from = control ? directChild(dialog, control) : nullptr;
    auto pos = std::find(kids.begin(), kids.end(), from);
    // Without a starting control in this dialog the first child is returned, whether usable or
    // not.
    if (pos == kids.end())
        return kids.front();
    // The group: from the last WS_GROUP control at or before `from` up to
    // the next WS_GROUP control.
    size_t first = static_cast<size_t>(pos - kids.begin());
    while (first > 0 && !(vtsys::controls::styleOf(kids[first]) & WS_GROUP))
        --first;
    size_t last = static_cast<size_t>(pos - kids.begin());
    while (last + 1 < kids.size() && !(vtsys::controls::styleOf(kids[last + 1]) & WS_GROUP))
        ++last;
    const int count = static_cast<int>(last - first + 1);
    const int at = static_cast<int>(pos - kids.begin()) - static_cast<int>(first);
    for (int k = 1; k <= count; ++k) {
        // Wraps inside the group: with children 3 to 5 and the start at 5, count is 3 and at is 2,
        // so one step forward gives 0, which is child 3.
        const int i = ((previous ? at - k : at + k) % count + count) % count;
        HWND c = kids[first + static_cast<size_t>(i)];
        if (isUsable(c))
            return c;
    }
    return from;
}

VT_EXPORT BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    (void)dialog;
    if (!rect)
        return FALSE;
    // Converts in place, rounding the edges one by one: left 5 and right 10 become 8 and 15, so
    // the width is 7 although 5 units alone give 8.
    rect->left = duToPxX(rect->left);
    rect->right = duToPxX(rect->right);
    rect->top = duToPxY(rect->top);
    rect->bottom = duToPxY(rect->bottom);
    return TRUE;
}

VT_EXPORT LONG GetDialogBaseUnits(void)
{
    // The horizontal unit is in the low word, the vertical one in the high word.
    return MAKELONG(kBaseX, kBaseY);
}
