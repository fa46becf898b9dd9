// The window of a macro-built dialog: showing it, its window procedure and
// the events it hands to the macro's subs.
//
// The window's first extra word holds the dialog's id, not its record: an
// event's sub may destroy the record, so every message looks it up again.
#include "dialog.h"
#include "state.h"
#include "vtovrl32.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/windows.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vtovrl {

namespace {

// Turns a dialog's records into a window, handles its messages and stores the control values back
// when the window goes. showDialog creates the window hidden, adds the controls and shows it; a
// modal dialog keeps that call waiting until it closes. The message handlers find the record
// through the window's id and pass named events to raiseEvent, which runs one sub at a time per
// dialog and holds one later event. As a sub may destroy its dialog, code after raiseEvent looks
// the record up again or leaves it alone. Closing goes through onDestroy, which ends a modal wait
// or removes a modeless record.
constexpr char kClassName[] = "VtMacroDlgClass";

// What each kind is made of: window class, style bits, extended style.
struct KindWindow {
    // Null marks a kind without a window, such as a timer, which createControls skips.
    const char* className;
    DWORD style;
    DWORD exStyle;
};

KindWindow kindWindow(const MacroDialogControl& c)
{
    constexpr DWORD kTab = WS_TABSTOP;
    switch (c.kind) {
    case ControlKind::Button:
        return {"button", BS_PUSHBUTTON | kTab, 0};
    case ControlKind::Radio:
        return {"button", BS_AUTORADIOBUTTON | kTab, 0};
    case ControlKind::Check:
        return {"button", 3 /* auto check box */ | kTab, 0};
    case ControlKind::Frame:
        return {"button", BS_GROUPBOX, 0};
    case ControlKind::Text:
        return {"edit", WS_BORDER | kTab, WS_EX_CLIENTEDGE};
    case ControlKind::Int:
        return {KSEDIT_CLASS, KSES_NOCAPTION | kTab, 0};
    case ControlKind::Float:
        return {KSEDIT_CLASS, KSES_REAL | KSES_NOCAPTION | kTab, 0};
    case ControlKind::Label:
        return {"static", SS_SIMPLE /* one left-aligned line */, 0};
    case ControlKind::Scroll: {
        // The longer side decides the direction; a square bar becomes vertical.
        const bool wide = c.rect.right - c.rect.left > c.rect.bottom - c.rect.top;
        return {"scrollbar", (wide ? 0u : static_cast<DWORD>(SBS_VERT)) | kTab, 0};
    }
    case ControlKind::List:
        return {"listbox", 0xA00081 | kTab, WS_EX_CLIENTEDGE};
    case ControlKind::Combo:
        return {"combobox", 0x200003 | kTab, 0};
    case ControlKind::Memo:
        return {"edit", 0xB010C4 | kTab, WS_EX_CLIENTEDGE};
    case ControlKind::ScrollText:
        return {"edit", 0x800800 | kTab, WS_EX_CLIENTEDGE};
    default:
        return {nullptr, 0, 0};
    }
}

int16_t dialogIdOf(HWND window)
{
    return static_cast<int16_t>(GetWindowLongPtr(window, 0));
}

// The record counts only if it names this window too. Until showDialog has stored both id and
// window, and after onDestroy has cleared the window, the result is null and the handlers ignore
// the message.
MacroDialog* dialogOf(HWND window)
{
    MacroDialog* d = findDialog(dialogIdOf(window));
    return d && d->window == window ? d : nullptr;
}

// Ids follow the order of insertion from 1, so id 3 is element 2. An unset link is 0 and gives
// null.
MacroDialogControl* controlOfId(MacroDialog& d, int id)
{
    if (id < 1 || id > static_cast<int>(d.controls.size()))
        return nullptr;
    return &d.controls[static_cast<size_t>(id - 1)];
}

MacroDialogControl* controlOfWindow(MacroDialog& d, HWND window)
{
    // Timers are left out because their window member holds a timer id, which could equal a handle
    // by chance.
    for (MacroDialogControl& c : d.controls)
        if (c.kind != ControlKind::Timer && c.window && c.window == window)
            return &c;
    return nullptr;
}

void showScrollText(MacroDialog& d, const MacroDialogControl& bar)
{
    MacroDialogControl* text = controlOfId(d, bar.link);
    if (text && text->kind == ControlKind::ScrollText && text->window)
        SetWindowText(text->window, std::to_string(static_cast<int>(bar.value)).c_str());
}

double secondsNow()
{
    return GetTickCount() / 1000.0;
}

// Needs the dialog's window, which receives the WM_TIMER messages. The result of SetTimer is kept
// in window, where onTimer compares it with the message's timer id and storeControls passes it to
// KillTimer.
void startTimer(MacroDialog& d, MacroDialogControl& c)
{
    const double ms = std::clamp(c.value * 1000.0, 1.0, 2147483647.0);
    c.window = reinterpret_cast<HWND>(SetTimer(d.window, c.id, static_cast<UINT>(ms), nullptr));
    c.minimum = secondsNow();
}

void setInitialState(MacroDialog& d, MacroDialogControl& c)
{
    HWND w = c.window;
    switch (c.kind) {
    case ControlKind::Radio:
    case ControlKind::Check:
        SendMessage(w, BM_SETCHECK, static_cast<WPARAM>(c.state), 0);
        break;
    case ControlKind::Text:
    case ControlKind::Memo:
        // With a limit of 0 the edit control keeps its own default.
        if (c.textLimit > 0)
            SendMessage(w, EM_LIMITTEXT, static_cast<WPARAM>(c.textLimit), 0);
        break;
    case ControlKind::Int:
    case ControlKind::Float: {
        // The messages carry pointers to doubles, so copies are sent and the record's numbers stay
        // as they are.
        double low = c.minimum, high = c.maximum, value = c.value;
        SendMessage(w, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(w, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        SendMessage(w, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        break;
    }
    case ControlKind::Scroll: {
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = static_cast<int>(c.minimum);
        si.nMax = static_cast<int>(c.maximum);
        // A page is a tenth of the range but at least 2: 0 to 100 gives 10, 0 to 5 gives 2. It
        // stays in state because onScroll needs it for page steps and for the highest position.
        c.state = std::max(static_cast<int>((c.maximum - c.minimum) / 10.0), 2);
        si.nPage = static_cast<UINT>(c.state);
        si.nPos = static_cast<int>(c.value);
        SetScrollInfo(w, SB_CTL, &si, TRUE);
        break;
    }
    case ControlKind::List:
    case ControlKind::Combo: {
        const bool list = c.kind == ControlKind::List;
        // The items go in before the selection, which can only name an existing entry. The caption
        // "red@green" with state 1 selects green.
        for (const std::string& item : listItems(c.text))
            SendMessage(w, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessage(w, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(c.state), 0);
        break;
    }
    case ControlKind::ScrollText:
        if (MacroDialogControl* bar = controlOfId(d, c.link))
            SetWindowText(w, std::to_string(static_cast<int>(bar->value)).c_str());
        break;
    default:
        break;
    }
}

// Over all controls but timers: the smallest left and top, the greatest
// right and bottom.
RECT controlBounds(const MacroDialog& d)
{
    // The first control's edges replace these extremes. A control without a rectangle has 0 for
    // all edges and so draws left and top to 0.
    RECT r {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool any = false;
    for (const MacroDialogControl& c : d.controls) {
        if (c.kind == ControlKind::Timer)
            continue;
        any = true;
        r.left = std::min(r.left, c.rect.left);
        r.top = std::min(r.top, c.rect.top);
        r.right = std::max(r.right, c.rect.right);
        r.bottom = std::max(r.bottom, c.rect.bottom);
    }
    return any ? r : RECT {0, 0, 0, 0};
}

RECT windowPlace(const MacroDialog& d, const RECT& rect)
{
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    RECT place {};
    // A right edge of -1 asks for a window that fits its controls, and left and top are then
    // dialog units. Otherwise left and top are pixels, and only the width and height are scaled.
    if (rect.right == -1 && !d.controls.empty()) {
        const RECT b = controlBounds(d);
        place.left = rect.left * bx / 4;
        place.top = rect.top * by / 8;
        // Adding left once more repeats the left margin on the right side. With a border of 1 and
        // controls from 16 to 174, the width is 4 + 174 + 16 + 3 = 197.
        place.right = 4 * GetSystemMetrics(SM_CXBORDER) + b.right + b.left + 3;
        place.bottom = GetSystemMetrics(SM_CYCAPTION) + 4 * GetSystemMetrics(SM_CYBORDER) + b.bottom + b.top + 3;
    } else {
        place.left = rect.left;
        place.top = rect.top;
        // Base units of 8 by 16 turn 200 by 100 dialog units into 400 by 200 pixels.
        place.right = (rect.right - rect.left) * bx / 4;
        place.bottom = (rect.bottom - rect.top) * by / 8;
    }
    return place; // right and bottom hold the width and height
}

// The state of every control into its record, before the windows go.
void storeControls(MacroDialog& d)
{
    // The control windows still exist here, because WM_DESTROY reaches the parent before its
    // children are destroyed. Afterwards no control has a window, so VtDlgGet answers from the
    // records.
    for (MacroDialogControl& c : d.controls) {
        if (c.kind == ControlKind::Timer) {
            if (c.window && d.window)
                KillTimer(d.window, reinterpret_cast<UINT_PTR>(c.window));
            c.window = nullptr;
            // A timer therefore does not start by itself when the dialog is shown again.
            c.state = 0;
            continue;
        }
        HWND w = c.window;
        if (!w || !IsWindow(w)) {
            c.window = nullptr;
            continue;
        }
        switch (c.kind) {
        case ControlKind::Radio:
        case ControlKind::Check:
            c.state = static_cast<int32_t>(SendMessage(w, BM_GETCHECK, 0, 0));
            break;
        case ControlKind::Button:
        case ControlKind::Label:
        case ControlKind::Text:
        case ControlKind::Memo: {
            const int length = GetWindowTextLength(w);
            std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
            text.resize(static_cast<size_t>(std::max(GetWindowText(w, text.data(), length + 1), 0)));
            c.text = text;
            break;
        }
        case ControlKind::Int:
        case ControlKind::Float:
            SendMessage(w, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&c.value));
            break;
        case ControlKind::Scroll:
            c.value = GetScrollPos(w, SB_CTL);
            break;
        case ControlKind::List:
            // Only the index is stored; the text keeps the joined items, from which a later show
            // fills the list again.
            c.state = static_cast<int32_t>(SendMessage(w, LB_GETCURSEL, 0, 0));
            break;
        case ControlKind::Combo:
            c.state = static_cast<int32_t>(SendMessage(w, CB_GETCURSEL, 0, 0));
            break;
        default:
            break;
        }
        c.window = nullptr;
    }
}

// A modal dialog reports only through its result. In the other modes a notification becomes the
// control's name plus _click or _change; text and memo controls raise nothing.
void onCommand(HWND window, WPARAM wParam)
{
    MacroDialog* d = dialogOf(window);
    if (!d)
        return;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    MacroDialogControl* c = controlOfId(*d, id);
    if (!c)
        return;
    if (d->mode == 0) {
        if (c->kind == ControlKind::Button && code == BN_CLICKED) {
            // Stored before DestroyWindow, because onDestroy ends the wait and showDialog then
            // returns this result.
            d->result = c->id;
            DestroyWindow(window);
        }
        return;
    }
    if (c->name.empty())
        return;
    // Copies, because the sub may destroy the dialog and its controls while raiseEvent still needs
    // the event's text.
    const int16_t dialogId = d->id;
    const std::string name = c->name;
    switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::Radio:
    case ControlKind::Check:
        if (code == BN_CLICKED)
            raiseEvent(dialogId, name + "_click", true);
        break;
    case ControlKind::List:
        if (code == 1 /* selection changed */)
            raiseEvent(dialogId, name + "_click", true);
        break;
    case ControlKind::Combo:
        if (code == 9 /* selection confirmed */)
            raiseEvent(dialogId, name + "_click", true);
        break;
    case ControlKind::Int:
    case ControlKind::Float:
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
            raiseEvent(dialogId, name + "_change", false);
        break;
    default:
        break;
    }
}

// A scroll bar control only reports what the user does, so the position is moved here. During a
// drag, SB_THUMBTRACK updates the bar and its text without an event; the event follows with
// SB_ENDSCROLL.
void onScroll(HWND window, WPARAM wParam, LPARAM lParam)
{
    MacroDialog* d = dialogOf(window);
    if (!d)
        return;
    MacroDialogControl* c = controlOfWindow(*d, reinterpret_cast<HWND>(lParam));
    if (!c || c->kind != ControlKind::Scroll)
        return;
    const int16_t dialogId = d->id;
    const std::string event = c->name.empty() ? std::string() : c->name + "_change";
    const int code = LOWORD(wParam);
    double pos = c->value;
    switch (code) {
    case SB_LINEUP:
        pos -= 1;
        break;
    case SB_LINEDOWN:
        pos += 1;
        break;
    case SB_PAGEUP:
        pos -= c->state;
        break;
    case SB_PAGEDOWN:
        pos += c->state;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The high word holds the position in 16 bits; the signed cast keeps negative ones, so
        // 0xFFF6 is -10.
        pos = static_cast<int16_t>(HIWORD(wParam));
        break;
    case SB_ENDSCROLL:
        showScrollText(*d, *c);
        // Raised even if the bar did not move, so a macro can get a change event with an unchanged
        // value.
        if (!event.empty())
            raiseEvent(dialogId, event, false);
        return;
    default:
        return;
    }
    // The bar's page keeps its last position at maximum - page + 1.
    const double low = std::min(c->minimum, c->maximum);
    // For a range of 0 to 100 and a page of 10 the highest position is 91, so paging down from 85
    // stops there. The outer max keeps high from falling below low, which std::clamp requires,
    // when the page exceeds the range.
    const double high = std::max(low, std::max(c->minimum, c->maximum) - std::max(c->state, 1) + 1);
    pos = std::clamp(pos, low, high);
    if (pos == c->value)
        return;
    SetScrollPos(c->window, SB_CTL, static_cast<int>(pos), TRUE);
    c->value = pos;
    showScrollText(*d, *c);
    if (!event.empty() && code != SB_THUMBTRACK)
        raiseEvent(dialogId, event, false);
}

void onTimer(HWND window, WPARAM timerId)
{
    EnableWindow(window, TRUE);
    MacroDialog* d = dialogOf(window);
    // A tick that comes while one of the dialog's subs runs is dropped and not queued.
    if (!d || d->delivering)
        return;
    for (const MacroDialogControl& c : d->controls) {
        if (c.kind == ControlKind::Timer && c.window && reinterpret_cast<WPARAM>(c.window) == timerId) {
            if (!c.name.empty()) {
                const int16_t dialogId = d->id;
                const std::string event = c.name + "_click";
                // The click flag empties pendingEvent first, so an event found there afterwards
                // arrived during this sub.
                raiseEvent(dialogId, event, true);
                // The event that arrived while this one ran.
                if (MacroDialog* after = findDialog(dialogId); after && !after->pendingEvent.empty()) {
                    // Copied and cleared before the call, which may queue another event or destroy
                    // the record.
                    const std::string pending = after->pendingEvent;
                    after->pendingEvent.clear();
                    raiseEvent(dialogId, pending, false);
                }
            }
            // The loop must end here, since the sub may have destroyed the vector being walked.
            return;
        }
    }
}

void onDestroy(HWND window)
{
    MacroDialog* d = dialogOf(window);
    if (!d)
        return;
    const HWND main = overlayState().mainWindow;
    // Comes before window is cleared, because stopping the timers needs the dialog's window.
    storeControls(*d);
    d->window = nullptr;
    if (d->font) {
        DeleteObject(d->font);
        d->font = nullptr;
    }
    // Enabled while the dialog still exists; a disabled main window could not take over the
    // activation when the dialog goes.
    if ((d->mode == 0 || d->mode == 2) && main)
        EnableWindow(main, TRUE);
    const int16_t id = d->id;
    if (d->mode == 0) {
        // A waitId of 0 means that no wait has to be ended, for example when the dialog was
        // answered without a screen.
        if (main && d->waitId)
            // Wait ids are negative: sign-extended, the message ends a wait
            // rather than starting one.
            SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(static_cast<LONG_PTR>(d->waitId)), 0);
        d->waitId = 0;
    } else if (!d->destroying) {
        // Reached when the window closes other than through VtDlgDestroy. The values are already
        // stored, so the close sub can still read them with VtDlgGet.
        if (!d->closeName.empty())
            raiseEvent(id, d->closeName + "_close", false);
        // The close sub may have destroyed the record itself.
        if (MacroDialog* still = findDialog(id); still && !still->destroying)
            VtDlgDestroy(id);
    }
    // The record may be gone by now, so only main is used from here on.
    if (main) {
        pfx::Request(mainWindow(), REQ_SET_FRONT_WINDOW, 0);
        SetActiveWindow(main);
    }
}

LRESULT CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An exception must not leave a window procedure, because it would pass through the system
    // code that called it. The message then counts as handled.
    try {
        switch (message) {
        case WM_COMMAND:
            // Controls send their handle in lParam; a command from a menu or an accelerator has
            // none and is ignored.
            if (lParam)
                onCommand(window, wParam);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            onScroll(window, wParam, lParam);
            return 0;
        case WM_TIMER:
            onTimer(window, wParam);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE)
                pfx::Request(mainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
            break;
        case WM_CLOSE:
            // A modal dialog closed this way keeps the result 0 that showDialog gave it.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            onDestroy(window);
            return 0;
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool createControls(MacroDialog& d)
{
    for (MacroDialogControl& c : d.controls) {
        const KindWindow k = kindWindow(c);
        if (!k.className)
            continue;
        const DWORD style = WS_CHILD | WS_VISIBLE | k.style | c.style;
        // The other kinds do not show their caption as window text: that of a list, for example,
        // holds its items.
        const bool hasCaption = c.kind == ControlKind::Button || c.kind == ControlKind::Radio
            || c.kind == ControlKind::Check || c.kind == ControlKind::Frame || c.kind == ControlKind::Label
            || c.kind == ControlKind::Text || c.kind == ControlKind::Memo;
        // The edges are inclusive, hence the plus 1: from 16 to 94 makes 79 pixels. The control's
        // id travels in the menu parameter and comes back in WM_COMMAND.
        c.window = CreateWindowEx(k.exStyle, k.className, hasCaption ? c.text.c_str() : "", style, c.rect.left,
            c.rect.top, c.rect.right - c.rect.left + 1, c.rect.bottom - c.rect.top + 1, d.window,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), overlayState().instance, nullptr);
        if (!c.window)
            return false;
        SendMessage(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), 0);
        setInitialState(d, c);
    }
    // A frame drawn over the controls it groups would hide them: frames
    // go to the bottom of the stacking order, their ids unchanged.
    for (const MacroDialogControl& c : d.controls)
        if (c.kind == ControlKind::Frame)
            SetWindowPos(c.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Timers start after all control windows exist. state was set by the values text or by a
    // VtDlgSet before the dialog was shown.
    for (MacroDialogControl& c : d.controls)
        if (c.kind == ControlKind::Timer && c.state)
            startTimer(d, c);
    return true;
}

// The answer of a modal dialog nobody is at the screen to close: what the
// test's responder did, else the first push button.
void answerWithoutScreen(int16_t id)
{
    MacroDialog* d = findDialog(id);
    if (!d || !d->window)
        return;
    // The responder may close or destroy the dialog, so the record is looked up again. If the
    // window is still up, the first button answers after all.
    if (const ModalResponder& responder = modalResponder()) {
        const HWND window = d->window;
        responder(window);
        d = findDialog(id);
        if (!d || !d->window)
            return;
    }
    for (const MacroDialogControl& c : d->controls) {
        if (c.kind == ControlKind::Button) {
            d->result = c.id;
            break;
        }
    }
    DestroyWindow(d->window);
}

} // namespace

bool registerDialogClass()
{
    // After a failed registration this stays false, and the next call tries again.
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASS wc {};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &dialogProc;
    // The id lies at offset 0 of these bytes. They start as zero, which is no dialog's id.
    wc.cbWndExtra = 32;
    wc.hInstance = overlayState().instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    registered = RegisterClass(&wc) != 0;
    return registered;
}

LONG showDialog(MacroDialog& dialog, int16_t mode, const RECT* rect)
{
    const HWND main = overlayState().mainWindow;
    if (!main)
        return OVRL_NOT_READY;
    if (!registerDialogClass())
        return OVRL_NO_MEMORY;
    // Without a rectangle, the right edge of -1 makes windowPlace size the window to its controls
    // at 0,0.
    const RECT given = rect ? *rect : RECT {0, 0, -1, 0};
    const RECT place = windowPlace(dialog, given);
    DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
    // A modal dialog gets a system menu only if a sysmenu entry named its close event.
    if (mode == 1 || mode == 2 || !dialog.closeName.empty())
        style |= WS_SYSMENU;
    dialog.mode = mode;
    dialog.result = 0;
    const int16_t id = dialog.id;
    // The record is found through the window's word from the first message.
    HWND window = CreateWindowEx(0, kClassName, dialog.title.c_str(), style & ~WS_VISIBLE, place.left, place.top,
        place.right, place.bottom, main, nullptr, overlayState().instance, nullptr);
    if (!window)
        return OVRL_NO_MEMORY;
    // The id and the window must both be stored before the controls are made, or messages sent
    // meanwhile would find no record.
    SetWindowLongPtr(window, 0, id);
    dialog.window = window;
    dialog.font = CreateFont(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_ROMAN, "MS Sans Serif");
    pfx::Request(mainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
    // In modes 1 and 2 DestroyWindow may remove the record as well, so dialog must not be used
    // after it. The main window is not disabled until all controls exist.
    if (!createControls(dialog)) {
        DestroyWindow(window);
        return OVRL_NO_MEMORY;
    }
    ShowWindow(window, SW_SHOW);
    if (mode == 0 || mode == 2)
        EnableWindow(main, FALSE);
    if (mode != 0)
        return id;
    if (!mainProgramWait()) {
        answerWithoutScreen(id);
    } else {
        // The wait id must be in the record before the wait begins, because onDestroy sends it to
        // end the wait.
        const auto wait = static_cast<int16_t>(SendMessage(main, MSG_NEXT_UNIQUE_ID, 0, 0));
        if (MacroDialog* d = findDialog(id))
            d->waitId = wait;
        SendMessage(main, MSG_MACRO_MESSAGE, 2, 0);
    }
    // If the record was destroyed during the wait, the result is 0, as for a dialog closed without
    // a button.
    MacroDialog* d = findDialog(id);
    if (!d)
        return 0;
    // The wait ended while the dialog is still up (the macro was stopped):
    // it closes as though closed otherwise, without ending a wait again.
    d->waitId = 0;
    if (d->window)
        DestroyWindow(d->window);
    d = findDialog(id);
    return d ? static_cast<LONG>(d->result) : 0;
}

void raiseEvent(int16_t dialogId, const std::string& event, bool click)
{
    MacroDialog* d = findDialog(dialogId);
    if (!d)
        return;
    // A click drops the event that was waiting, even if the click itself has to wait then.
    if (click)
        d->pendingEvent.clear();
    if (d->delivering) {
        // There is room for one waiting event, so a later one replaces it; onTimer takes it out
        // after a timer's sub. A name of 30 bytes with _change has 37 and fits.
        d->pendingEvent = event.substr(0, 42);
        return;
    }
    // While this is set, further events wait and VtDlgDestroy only marks closePending, so the
    // record is not erased under a running sub.
    d->delivering = true;
    runSub(event);
    // The sub may have done anything, the record's end included.
    d = findDialog(dialogId);
    if (!d)
        return;
    d->delivering = false;
    if (d->closePending) {
        d->closePending = false;
        // delivering must be false by now, or VtDlgDestroy would only mark the close again.
        VtDlgDestroy(dialogId);
    }
}

// The caller must have set destroying for a modeless dialog; otherwise onDestroy would remove the
// record this reference points to.
void destroyDialogWindows(MacroDialog& dialog)
{
    if (dialog.window) {
        const HWND window = dialog.window;
        // WM_DESTROY stores the controls and, for a modal dialog, ends the
        // main program's wait.
        DestroyWindow(window);
        dialog.window = nullptr;
    }
    for (MacroDialogControl& c : dialog.controls)
        c.window = nullptr;
    if (dialog.font) {
        DeleteObject(dialog.font);
        dialog.font = nullptr;
    }
}

// Offers an image click to the dialogs that listen for mouse events, newest first, and returns 1
// as soon as one consumes it.
int deliverImageClick(HWND window, WPARAM /*wParam*/, LPARAM lParam)
{
    // Ids are collected first, because the subs may create or destroy dialogs during the round.
    std::vector<int16_t> listening;
    for (const int16_t id : dialogIds())
        if (const MacroDialog* d = findDialog(id); d && d->mouseEvents)
            listening.push_back(id);
    if (listening.empty())
        return 0;
    const auto document
        = static_cast<int16_t>(pfx::Request(mainWindow(), REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    if (document < 0)
        return 0;
    // The halves of lParam are signed, so a point left of or above the window stays negative:
    // 0xFFFF is -1.
    POINT at {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // Starts as the window position, so the point is defined even if the request leaves it
    // unchanged.
    POINT image = at;
    PointListRequest request {window, &image, &at, 1};
    pfx::Request(mainWindow(), REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request));
    for (const int16_t id : listening) {
        MacroDialog* d = findDialog(id);
        // The sub of an earlier dialog may have destroyed this one or switched off its mouse
        // events.
        if (!d || !d->mouseEvents)
            continue;
        d->clickX = image.x;
        d->clickY = image.y;
        d->clickDocument = document;
        // Cleared for each click, so the answer to an earlier one does not count.
        d->consumeClick = false;
        raiseEvent(id, "lmouse_click", true);
        if (MacroDialog* after = findDialog(id); after && after->consumeClick)
            return 1;
    }
    return 0;
}

} // namespace vtovrl
