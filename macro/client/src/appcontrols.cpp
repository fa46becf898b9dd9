// Menus, windows and dialog controls driven by macros: a menu item chosen
// by command, text or position, windows found by title, and the controls of
// the front tool window found by their label text or id and clicked, read,
// set or scrolled.  Each command runs in the main program's process (see
// appcommands.h), where its menus and windows live.
#include "appcommands.h"
#include "failure.h"
#include "state.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtmcall::appArg;
using vtmcall::appRequest;
using vtmcall::appRoom;
using vtmcall::integerArg;
using vtmcall::sendAsMacro;
using vtmcall::windowOfDocId;

// Characters only, without the NUL: buffers that hold a title are declared one byte larger, 261
// bytes.
constexpr int kTitleLength = 260;    // characters of a title read or written
constexpr size_t kControlText = 255; // characters of a control text compared
constexpr int kMenuText = 64;        // characters of a menu item read

// A null text travels as the value 0 (see appText), so the result has to be tested for null before
// it is read.
const char* textArg(const MacroRequest* r, int n)
{
    return reinterpret_cast<const char*>(appArg(r, n));
}

// The buffer starts zeroed and is cut at its first NUL, so a window without text, or a failed
// call, gives an empty string. The cut matters because sameNoCase compares sizes first, and
// padding would make equal texts differ.
std::string windowText(HWND window, int length = kTitleLength)
{
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A failed call leaves the buffer empty, which matches none of the class names compared here.
std::string className(HWND window)
{
    char name[64] = "";
    GetClassName(window, name, sizeof name);
    return name;
}

bool sameNoCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters of b as a has. The
    // casts keep bytes above 127 from reaching tolower as negative numbers, which it does not
    // accept.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A label as compared: every "&" (mnemonic mark) left out.
std::string withoutMnemonics(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

bool isDialog(HWND window)
{
    return sameNoCase(className(window), WC_DIALOG);
}

// "#" followed by a number: that number in `id`.
bool numberText(const char* text, long* id)
{
    // A null text or a lone "#" is not a number, and callers go on to treat such text as a title
    // or label.
    if (!text || text[0] != '#' || !text[1])
        return false;
    char* end = nullptr;
    *id = std::strtol(text + 1, &end, 10);
    // The number must reach the end of the text: "#12" gives 12, while "#12a" stops at the "a" and
    // counts as ordinary text. `id` has been written in both cases, so it means something only
    // when the answer is true.
    return end && *end == '\0';
}

// Both tests are needed: GetParent gives the owner of a popup window but null for an owned
// overlapped window, which only GW_OWNER reveals.
bool ownedByMain(HWND window, HWND mainWindow)
{
    return GetParent(window) == mainWindow || GetWindow(window, GW_OWNER) == mainWindow;
}

// The search order and its result, handed to findTopLevel through the LPARAM of EnumWindows. It
// can live on the caller's stack because EnumWindows returns only after the last callback. `found`
// stays null when nothing matched.
struct TopLevel {
    HWND mainWindow;
    const std::string* title; // null: any window owned by the main window
    bool stopAtMain;
    HWND found = nullptr;
};

// EnumWindows walks the top-level windows from the front to the back, so the first match is the
// frontmost one, and returning FALSE ends the walk there.
BOOL CALLBACK findTopLevel(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<TopLevel*>(lParam);
    // The main window is never a match itself. With stopAtMain it ends the walk, which limits the
    // search to windows lying in front of it.
    if (window == search->mainWindow)
        return search->stopAtMain ? FALSE : TRUE;
    // Ownership is tested first, so the text of a window that does not belong to the main window
    // is not fetched.
    if (ownedByMain(window, search->mainWindow) && (!search->title || sameNoCase(windowText(window), *search->title))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The image windows (views) of the main program, the active one first.
std::vector<HWND> imageWindowsFromActive(HWND mainWindow)
{
    std::vector<HWND> windows = vtmcall::imageWindows(mainWindow);
    const auto active = std::find(
        windows.begin(), windows.end(), reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0)));
    // Rotating keeps the cyclic order: A B C D with C active becomes C D A B. When the active
    // window is not in the list, the rotation starts at the beginning and changes nothing.
    std::rotate(windows.begin(), active == windows.end() ? windows.begin() : active, windows.end());
    return windows;
}

// A window by title: "#" and a document id names an image window; else a
// top-level window of the main window with that title, else the first
// image window, from the active one on, with that title.
HWND findToolWindow(HWND mainWindow, const char* text)
{
    if (!text)
        return nullptr;
    // A text of this form is settled here: "#12" is looked up as document 12 only, and the titles
    // are not tried if that finds no window.
    if (long id = 0; numberText(text, &id))
        return windowOfDocId(mainWindow, id);
    // The caller's title is cut at 260 characters, the same length windowText reads, so a longer
    // title is still compared on its first 260.
    const std::string title(text, strnlen(text, kTitleLength));
    TopLevel search {mainWindow, &title, false};
    EnumWindows(&findTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        return search.found;
    // An image window's title is the one the main program gives it (its
    // frame shows more, such as the frame of a sequence).
    for (HWND view : imageWindowsFromActive(mainWindow)) {
        char name[kTitleLength + 1] = "";
        WindowTextRequest request {view, name, kTitleLength + 1, 0};
        appRequest(mainWindow, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&request));
        // The last byte is set again after the request, so the comparison below ends inside the
        // buffer whatever was written to it.
        name[kTitleLength] = '\0';
        if (sameNoCase(name, title))
            return view;
    }
    return nullptr;
}

// The front tool window: the active window when the main window owns it,
// else the first window the main window owns above the main window.
HWND activeToolWindow(HWND mainWindow)
{
    // GetActiveWindow knows only the windows of the calling thread's message queue and gives null
    // otherwise; the walk below covers that case.
    const HWND active = GetActiveWindow();
    if (active && active != mainWindow && ownedByMain(active, mainWindow))
        return active;
    // No title, and stop at the main window: the first owned window met is the answer, and null if
    // none lies in front.
    TopLevel search {mainWindow, nullptr, true};
    EnumWindows(&findTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND firstChild(HWND window)
{
    return GetWindow(window, GW_CHILD);
}
HWND nextSibling(HWND window)
{
    return GetWindow(window, GW_HWNDNEXT);
}

// Searches depth first in sibling order, so with a duplicate id the first one met wins. A nested
// dialog is compared by its own id before its children are searched, and children of other kinds
// of window are not entered.
HWND findControlById(HWND window, long id)
{
    for (HWND child = firstChild(window); child; child = nextSibling(child)) {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (isDialog(child))
            if (const HWND found = findControlById(child, id))
                return found;
    }
    return nullptr;
}

// `label` must come without its mnemonic marks, since only the window's side is stripped here.
// Returns the first match in sibling order, going down into nested dialogs where they stand.
HWND findControlByLabel(HWND window, const std::string& label)
{
    for (HWND child = firstChild(window); child; child = nextSibling(child)) {
        // A nested dialog is only searched, never matched by its own title, unlike in
        // findControlById.
        if (isDialog(child)) {
            if (const HWND found = findControlByLabel(child, label))
                return found;
            continue;
        }
        // With a static "&Name:" followed by an edit field, the label "Name:" gives the edit
        // field. A button "&Apply" is not static, so "Apply" gives the button itself. If nothing
        // but statics follow the match, the search goes on with the next child.
        if (!sameNoCase(withoutMnemonics(windowText(child)), label))
            continue;
        // A static label names the control that follows it.
        for (HWND control = child; control; control = nextSibling(control))
            if (!sameNoCase(className(control), "static"))
                return control;
    }
    return nullptr;
}

HWND findControlByText(HWND window, const char* text)
{
    if (!text)
        return nullptr;
    // "#12" means the control with id 12 and is not tried as a label afterwards.
    if (long id = 0; numberText(text, &id))
        return findControlById(window, id);
    return findControlByLabel(window, withoutMnemonics(std::string(text, strnlen(text, kControlText))));
}

// A grid: the first static frame holding a grid control (nested dialogs
// first); its text is not compared.
HWND findGridControl(HWND window, const char* text)
{
    // A control named by id is returned whatever its class; only the search without an id insists
    // on a grid.
    if (long id = 0; numberText(text, &id))
        return findControlById(window, id);
    for (HWND child = firstChild(window); child; child = nextSibling(child))
        if (isDialog(child))
            if (const HWND found = findGridControl(child, text))
                return found;
    for (HWND child = firstChild(window); child; child = nextSibling(child)) {
        if (!sameNoCase(className(child), "static"))
            continue;
        // The grid inside the frame is returned, not the frame, because appCtl sends its grid
        // messages straight to the result.
        for (HWND inner = firstChild(child); inner; inner = nextSibling(inner))
            if (sameNoCase(className(inner), "KSGRIDCLASS32"))
                return inner;
    }
    return nullptr;
}

// Only direct children of the tool window are compared, so a focus that lies deeper, such as
// inside a nested dialog, gives null and appCtl answers MCR_NOT_FOUND.
HWND focusedControl(HWND window)
{
    const HWND focus = GetFocus();
    for (HWND child = firstChild(window); child; child = nextSibling(child))
        if (child == focus)
            return child;
    return nullptr;
}

// From `control` on, the first list, combo box or numeric edit.
HWND selectionControl(HWND control)
{
    // `control` itself is tried first, then the siblings after it. This lets a label or a button
    // lead to the list that follows it, even with other controls in between.
    for (; control; control = nextSibling(control)) {
        const std::string name = className(control);
        if (sameNoCase(name, "combobox") || sameNoCase(name, "listbox") || sameNoCase(name, KSEDIT_CLASS))
            return control;
    }
    return nullptr;
}

// ---- VtAppMenuSelect -----------------------------------------------------
// A menu item's text as compared: up to its first tab (the shortcut), its
// mnemonic marks left out, case kept.
std::string menuLabel(const std::string& text)
{
    // For example "&Open...\tCtrl+O" becomes "Open...". Without a tab, find gives npos and substr
    // keeps the whole text.
    return withoutMnemonics(text.substr(0, text.find('\t')));
}

// Searches depth first and returns the command id of the first item with that label, or 0 for
// none. The text of an item that opens a submenu is not compared. An invalid menu has a count of
// -1, so the loop does not run.
UINT findMenuText(HMENU menu, const std::string& label)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (const UINT id = findMenuText(sub, label))
                return id;
            continue;
        }
        char text[kMenuText + 1] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT id = GetMenuItemID(menu, i);
        // Id 0 is what separators carry and also this function's "not found"; -1 is what
        // GetMenuItemID gives for an item without a command id.
        if (id != 0 && id != static_cast<UINT>(-1) && menuLabel(text) == label)
            return id;
    }
    return 0;
}

LONG menuSelect(HWND mainWindow, const MacroRequest* r)
{
    appRequest(mainWindow, REQ_REFRESH_TOOLBARS, 0);
    const int first = integerArg(r, 1);
    const int second = integerArg(r, 2);
    const char* text = textArg(r, 3);
    const int kind = integerArg(r, 4);
    // 16, 32 and 64 are 1, 2 and 4 on the menu of the active window.
    const bool onActive = kind == 16 || kind == 32 || kind == 64;
    // For example kind 32 gives way 2, a search by text, on the active window's menu. Any kind
    // that does not come out as 1, 2 or 4 answers 0 with no command sent.
    const int way = onActive ? kind / 16 : kind;
    if (way != 1 && way != 2 && way != 4)
        return 0;
    HWND owner = mainWindow;
    if (onActive) {
        owner = GetActiveWindow();
        if (!owner || !GetMenu(owner))
            return 0;
    }
    // The main window may have no menu. Way 1 can still send its command then, while ways 2 and 4
    // need a menu to find the id and answer 0.
    const HMENU menu = GetMenu(owner);
    UINT id = 0;
    if (way == 1) {
        id = static_cast<UINT>(first);
    } else if (way == 2) {
        // The text is cut at 64 characters before it is reduced to a label, the same way
        // findMenuText reads the items, so long texts are cut alike on both sides.
        id = menu && text ? findMenuText(menu, menuLabel(std::string(text, strnlen(text, kMenuText)))) : 0;
        if (id == 0)
            return 0;
    } else {
        // Both positions count from 0: first 0 and second 2 mean the third item of the first
        // submenu.
        const HMENU sub = menu ? GetSubMenu(menu, first) : nullptr;
        id = sub ? GetMenuItemID(sub, second) : 0;
        // The signed test drops both a separator (0) and an item that opens a further submenu or
        // does not exist (-1).
        if (static_cast<int>(id) <= 0)
            return 0;
    }
    // A command that the menu does not hold (kind 1 only) is sent without
    // the check.
    if (menu) {
        const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
        // GetMenuState gives -1 for an unknown command. That value has every bit set and would
        // pass for a grayed item, so it is ruled out before the flags are tested.
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)))
            return MCR_NO_WINDOW;
    }
    // A command that failed (a save that could not be written) answers its
    // failure code, whose reason the program has said; anything else is 0.
    const LRESULT answer = sendAsMacro(mainWindow, owner, WM_COMMAND, id, 0);
    // An answer of -7 is passed on as -7, while 0, 1 or a 64-bit value below the LONG range all
    // become 0.
    if (answer >= 0 || answer < INT32_MIN)
        return 0;
    vtmcall::noteFailureSaid();
    return static_cast<LONG>(answer);
}

// ---- VtAppWindow, VtAppWndPos, VtAppWndState -----------------------------
void store32(const MacroRequest* r, int n, int32_t value)
{
    // Without an address, or with fewer than 4 bytes behind it, nothing is stored and the command
    // still gives its own answer. The copy goes through memcpy because the address need not be
    // aligned.
    if (void* out = reinterpret_cast<void*>(appArg(r, n)); out && appRoom(r, n, sizeof value) >= sizeof value)
        std::memcpy(out, &value, sizeof value);
}

// On failure `value` is left as it was, so callers set it beforehand.
bool read32(const MacroRequest* r, int n, int32_t* value)
{
    const void* in = reinterpret_cast<const void*>(appArg(r, n));
    if (!in || appRoom(r, n, sizeof *value) < sizeof *value)
        return false;
    std::memcpy(value, in, sizeof *value);
    return true;
}

// Copies at most kTitleLength characters and a NUL into the text argument
// as far as it has room.
void storeText(const MacroRequest* r, int n, const std::string& text)
{
    auto* out = reinterpret_cast<char*>(appArg(r, n));
    const size_t room = appRoom(r, n, kTitleLength + 1);
    if (!out || room == 0)
        return;
    // One byte of the room is kept for the NUL: a text of 10 characters with room for 5 bytes
    // stores 4 and the NUL.
    const size_t length = std::min({text.size(), room - 1, static_cast<size_t>(kTitleLength)});
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The window to bring forward travels as the lParam of the command. The command's own result is
// dropped, so the answer is 0 whenever there is a window to name.
LONG activate(HWND mainWindow, HWND window)
{
    if (!window)
        return MCR_NO_WINDOW;
    sendAsMacro(mainWindow, mainWindow, WM_COMMAND, 662, reinterpret_cast<LPARAM>(window));
    return 0;
}

LONG appWindow(HWND mainWindow, const MacroRequest* r)
{
    const HWND active = reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0));
    switch (integerArg(r, 3)) {
    case 0: {
        // Without an active window the caller's text stays untouched and the answer is 0; an
        // active window with an empty title answers MCR_NO_WINDOW instead.
        if (!active)
            return 0;
        char title[kTitleLength + 1] = "";
        WindowTextRequest request {active, title, kTitleLength + 1, 0};
        appRequest(mainWindow, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&request));
        title[kTitleLength] = '\0';
        if (!title[0])
            return MCR_NO_WINDOW;
        storeText(r, 1, title);
        return 0;
    }
    case 1:
        // The document id is kept to 16 bits without a sign, so a request answering -1 would be
        // stored as 65535.
        store32(r, 2, static_cast<uint16_t>(appRequest(mainWindow, REQ_WINDOW_DOC_ID, 0)));
        return 0;
    case 2:
        if (!active)
            return MCR_NO_WINDOW;
        // A window handle may be wider than the caller's 32-bit value, so its 32-bit id is stored.
        // Kind 5 accepts such an id to activate the window.
        store32(r, 2, static_cast<int32_t>(vtHandleId(active)));
        return 0;
    case 3:
        return activate(mainWindow, findToolWindow(mainWindow, textArg(r, 1)));
    case 4: {
        int32_t doc = 0;
        if (!read32(r, 2, &doc))
            return MCR_BAD_ARGUMENT;
        return activate(mainWindow, windowOfDocId(mainWindow, doc));
    }
    case 5: {
        int32_t handle = 0;
        if (!read32(r, 2, &handle))
            return MCR_BAD_ARGUMENT;
        // The cast to unsigned keeps an id with its top bit set from being sign-extended on its
        // way to a handle.
        return activate(mainWindow, vtHandleFromId<HWND>(static_cast<uint32_t>(handle)));
    }
    default:
        return 0;
    }
}

// Reads the window's rectangle when the third argument is 0, otherwise moves and sizes the window
// to it. The window is looked up first, so a wrong title answers MCR_NO_WINDOW even if the
// rectangle is missing too.
LONG wndPos(HWND mainWindow, const MacroRequest* r)
{
    const HWND window = findToolWindow(mainWindow, textArg(r, 1));
    if (!window)
        return MCR_NO_WINDOW;
    auto* rect = reinterpret_cast<RECT*>(appArg(r, 2));
    if (!rect || appRoom(r, 2, sizeof(RECT)) < sizeof(RECT))
        return MCR_BAD_ARGUMENT;
    RECT value {};
    if (integerArg(r, 3) == 0) {
        GetWindowRect(window, &value);
        std::memcpy(rect, &value, sizeof value);
    } else {
        std::memcpy(&value, rect, sizeof value);
        // Right and bottom are taken as the last pixel inside: left 10 and right 109 make a width
        // of 100. The flags leave the activation and the stacking order alone.
        SetWindowPos(window, nullptr, value.left, value.top, value.right - value.left + 1, value.bottom - value.top + 1,
            SWP_NOACTIVATE | SWP_NOZORDER);
    }
    return 0;
}

LONG wndState(HWND mainWindow, const MacroRequest* r)
{
    const HWND window = findToolWindow(mainWindow, textArg(r, 1));
    if (!window)
        return MCR_NO_WINDOW;
    auto* state = reinterpret_cast<unsigned char*>(appArg(r, 2));
    if (!state || appRoom(r, 2, sizeof(int16_t)) < sizeof(int16_t))
        return MCR_BAD_ARGUMENT;
    if (integerArg(r, 3) == 0) {
        // The state is a sum: 1 enabled, 2 visible, and exactly one of 4 normal, 8 minimized or 16
        // maximized. An enabled, visible, normal window gives 1 + 2 + 4 = 7, and the same window
        // minimized gives 11.
        int16_t value = IsWindowEnabled(window) ? 1 : 0;
        if (IsWindowVisible(window))
            value += 2;
        value += IsIconic(window) ? 8 : IsZoomed(window) ? 16 : 4;
        std::memcpy(state, &value, sizeof value);
        return 0;
    }
    int16_t value = 0;
    std::memcpy(&value, state, sizeof value);
    // Setting takes one of these numbers at a time. A sum as read above, such as 7, matches no
    // case, changes nothing and answers 0.
    switch (value) {
    case 1:
        EnableWindow(window, TRUE);
        break;
    case 2:
        ShowWindow(window, SW_SHOW);
        break;
    case 4:
        ShowWindow(window, SW_SHOWNORMAL);
        break;
    case 8:
        ShowWindow(window, SW_MINIMIZE);
        break;
    case 16:
        ShowWindow(window, SW_MAXIMIZE);
        break;
    default:
        break;
    }
    return 0;
}

// ---- VtAppCtl, VtAppCtlText ----------------------------------------------
LONG scrollTo(HWND control, int32_t request)
{
    // Requests from 0 up are positions and -1 to -6 are moves or ends of the range; anything lower
    // is refused before the control is touched.
    if (request < -6)
        return MCR_BAD_ARGUMENT;
    int low = 0;
    int high = 0;
    GetScrollRange(control, SB_CTL, &low, &high);
    const int position = GetScrollPos(control, SB_CTL);
    int target = request;
    switch (request) {
    case -6:
        target = position + 10;
        break;
    case -5:
        target = position - 10;
        break;
    case -4:
        target = high;
        break;
    case -3:
        target = low;
        break;
    case -2:
        target = position + 1;
        break;
    case -1:
        target = position - 1;
        break;
    default:
        break;
    }
    // With a range of 0 to 100 and the thumb at 95, request -6 aims at 105 and ends at 100. The
    // bounds are sorted because std::clamp requires the lower one first.
    target = std::clamp(target, std::min(low, high), std::max(low, high));
    // The thumb is not moved here. The parent is told as if the user had dropped it, and it is the
    // parent's handler that reacts. The position travels in the high word, so only 16 bits of it
    // arrive.
    SendMessage(GetParent(control), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(target)),
        reinterpret_cast<LPARAM>(control));
    return 0;
}

// Works in two passes over `kind`: the first switch finds the control, the second acts on it, so a
// new kind needs a case in both. Between them come the checks for a missing control and a missing
// value.
LONG appCtl(HWND mainWindow, const MacroRequest* r)
{
    const HWND tool = activeToolWindow(mainWindow);
    if (!tool)
        return MCR_NO_TOOL_WINDOW;
    const char* text = textArg(r, 1);
    const int kind = integerArg(r, 2);
    int32_t value = 0;
    // Read once for all kinds. Those that only report something may come without a value, so its
    // absence is not yet a failure.
    const bool hasValue = read32(r, 3, &value);
    HWND control = nullptr;
    switch (kind) {
    case 3:
        control = focusedControl(tool);
        break;
    case 4:
        // Kind 4 looks the control up by the value itself, so the value must be there before the
        // search and not only at the later check.
        if (!hasValue)
            return MCR_BAD_ARGUMENT;
        control = findControlById(tool, value);
        break;
    case 11:
    case 12:
        control = findGridControl(tool, text);
        break;
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        control = findControlByText(tool, text);
        break;
    default:
        return 0;
    }
    if (!control)
        return MCR_NOT_FOUND;
    const bool needsValue = kind == 6 || kind == 8 || kind == 10 || kind == 11 || kind == 12;
    // Checked after the search, so a wrong label answers MCR_NOT_FOUND even when the value is
    // missing as well.
    if (needsValue && !hasValue)
        return MCR_BAD_ARGUMENT;
    switch (kind) {
    case 1:
        store32(r, 3, static_cast<int32_t>(vtHandleId(control)));
        return 0;
    case 2:
        // BM_CLICK makes the button notify its parent by itself, so no WM_COMMAND is sent here as
        // it is for kind 6.
        SendMessage(control, BM_CLICK, 0, 0);
        return 0;
    case 3:
        store32(r, 3, GetDlgCtrlID(control));
        return 0;
    case 4:
        // SetFocus works only on windows of the calling thread's message queue.
        SetFocus(control);
        return 0;
    case 5:
        store32(r, 3, static_cast<int32_t>(SendMessage(control, BM_GETCHECK, 0, 0)));
        return 0;
    case 6: {
        const int id = GetDlgCtrlID(control);
        // CheckDlgButton changes the mark without any notification, so the click is reported by
        // hand below. The mark is set through the control's direct parent, which may be a nested
        // dialog, while the notification goes to the tool window.
        CheckDlgButton(GetParent(control), id, static_cast<UINT>(value));
        SendMessage(tool, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return 0;
    }
    case 7:
        store32(r, 3, GetScrollPos(control, SB_CTL));
        return 0;
    case 8:
        return scrollTo(control, value);
    case 9:
    case 10: {
        // The control found by its label need not be a list, so the search goes on through its
        // following siblings. Finding none is not a failure: the answer is 0 and nothing is
        // stored.
        const HWND selection = selectionControl(control);
        if (!selection)
            return 0;
        const std::string name = className(selection);
        if (sameNoCase(name, KSEDIT_CLASS)) {
            double number = value;
            if (kind == 9) {
                SendMessage(selection, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&number));
                // The fraction is cut off towards zero: 2.9 is stored as 2.
                store32(r, 3, static_cast<int32_t>(number));
            } else {
                SendMessage(selection, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&number));
            }
            return 0;
        }
        // Combo boxes and list boxes use different message numbers for the same request. Both
        // report -1 when nothing is selected, and setting -1 clears the selection.
        const bool combo = sameNoCase(name, "combobox");
        if (kind == 9)
            store32(r, 3, static_cast<int32_t>(SendMessage(selection, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0)));
        else
            SendMessage(selection, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(value), 0);
        return 0;
    }
    case 11:
    case 12:
        SendMessage(control, kind == 11 ? 4313 : 4309, static_cast<WPARAM>(value), 0);
        return 0;
    default:
        return 0;
    }
}

// Uses the same search as VtAppCtl: "#" with an id, or the label. A nonzero third argument writes
// the text, 0 reads it.
LONG appCtlText(HWND mainWindow, const MacroRequest* r)
{
    const HWND tool = activeToolWindow(mainWindow);
    if (!tool)
        return MCR_NO_TOOL_WINDOW;
    const HWND control = findControlByText(tool, textArg(r, 1));
    if (!control)
        return MCR_NOT_FOUND;
    if (integerArg(r, 3) != 0) {
        const char* text = textArg(r, 2);
        // A null text reaches this point as null and empties the control.
        SetWindowText(control, text ? text : "");
    } else {
        storeText(r, 2, windowText(control));
    }
    return 0;
}

} // namespace

// True means the number belongs here, even if the command failed; its code is then in `result`. On
// false `result` is untouched, so the caller can offer the number elsewhere.
bool vtmcall::serveAppControlCommand(HWND mainWindow, WORD number, const MacroRequest* r, LONG* result)
{
    switch (number) {
    case kAppMenuSelect:
        *result = menuSelect(mainWindow, r);
        return true;
    case kAppWindow:
        *result = appWindow(mainWindow, r);
        return true;
    case kAppWndPos:
        *result = wndPos(mainWindow, r);
        return true;
    case kAppWndState:
        *result = wndState(mainWindow, r);
        return true;
    case kAppCtl:
        *result = appCtl(mainWindow, r);
        return true;
    case kAppCtlText:
        *result = appCtlText(mainWindow, r);
        return true;
    default:
        return false;
    }
}

using vtmcall::appInOut;
using vtmcall::appOutText;
using vtmcall::appText;
using vtmcall::appValue;
using vtmcall::runInMainProgram;

namespace {
// The room promised to the main program for a text, 261 bytes with the NUL; a caller's buffer must
// be at least that large.
constexpr LONG kTextRoom = kTitleLength + 1;
}

VT_EXPORT LONG VtAppMenuSelect(LONG first, LONG second, const char* text, LONG kind)
{
    // The order in this list is the numbering the command reads by: menuSelect takes `first` as
    // argument 1 and `kind` as argument 4. Both must change together.
    return runInMainProgram(
        vtmcall::kAppMenuSelect, {appValue(first), appValue(second), appText(text), appValue(kind)});
}

VT_EXPORT LONG VtAppWindow(char* text, LONG* value, LONG kind)
{
    // Kind 0 writes the text, kind 3 reads it.
    const auto k = static_cast<int16_t>(kind);
    // A text passed for reading is read up to its NUL, so kinds that use no text pass null and an
    // unfilled buffer of the caller is left alone.
    const vtmcall::AppArg textArgument = k == 0 ? appOutText(text, kTextRoom) : appText(k == 3 ? text : nullptr);
    // The value goes both ways for every kind, because kinds 1 and 2 store it and kinds 4 and 5
    // read it.
    return runInMainProgram(vtmcall::kAppWindow, {textArgument, appInOut(value, sizeof *value), appValue(kind)});
}

VT_EXPORT LONG VtAppWndPos(const char* title, RECT* rect, LONG set)
{
    // sizeof only looks at the type, so a null `rect` is not read here; it goes as the value 0 and
    // wndPos answers MCR_BAD_ARGUMENT if the window exists.
    return runInMainProgram(vtmcall::kAppWndPos, {appText(title), appInOut(rect, sizeof *rect), appValue(set)});
}

VT_EXPORT LONG VtAppWndState(const char* title, SHORT* state, LONG set)
{
    return runInMainProgram(vtmcall::kAppWndState, {appText(title), appInOut(state, sizeof *state), appValue(set)});
}

VT_EXPORT LONG VtAppCtl(const char* text, LONG kind, LONG* value)
{
    // The value is passed in both directions because `kind` decides in appCtl whether it is read
    // or stored.
    return runInMainProgram(vtmcall::kAppCtl, {appText(text), appValue(kind), appInOut(value, sizeof *value)});
}

VT_EXPORT LONG VtAppCtlText(const char* text, char* buffer, LONG set)
{
    // The direction must be known before the call: when writing, the buffer is a text that ends
    // with a NUL; when reading, its content may be undefined and only its room counts.
    const bool write = static_cast<int16_t>(set) != 0;
    return runInMainProgram(
        vtmcall::kAppCtlText, {appText(text), write ? appText(buffer) : appOutText(buffer, kTextRoom), appValue(set)});
}
