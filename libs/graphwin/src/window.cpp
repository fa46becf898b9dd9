// The graph window's statements, first layout, messages and macro
// commands, for any tool's record and statement prefix.
#include "graphwin/window.h"

#include "kspfx/host.h"
#include "kspfx/tabsheet.h"
#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

// Runs a graph window for any tool: it creates and lays out the dialog, records what the user does
// with it as macro statements, and carries out the same actions when a macro asks for them. Both
// directions share WindowState. Its quiet counter suppresses recording while the program acts, and
// skipMove and skipSize each swallow one message that the program caused. All statements pass
// through Statements::record, where quiet is tested. AttachGraphWindow fills in the dialog handle
// that the other functions rely on, and DetachGraphWindow clears it.
extern "C" int vtsysIsHeadless(void);

namespace graphwin {

void Statements::record(std::string_view statement) const
{
    // Quiet is a counter, not a flag, so that silent stretches can nest; recording resumes when
    // the last one ends.
    if (state.quiet == 0)
        pfx::Record(mainWindow, statement);
}

void Statements::call(std::string_view name) const
{
    std::string statement(prefix);
    statement += name;
    statement += "()";
    record(statement);
}

void Statements::select() const
{
    record(std::string(prefix) + Formatted("Select(%d)", slot));
}

void Statements::setAttr(std::string_view attribute, std::string_view value) const
{
    std::string statement(prefix);
    statement += "SetAttr(";
    statement += attribute;
    statement += ", ";
    statement += value;
    statement += ")";
    record(statement);
}

void Statements::setAttr(std::string_view attribute, int value) const
{
    setAttr(attribute, std::to_string(value));
}

void Statements::setColourModel(int model) const
{
    static constexpr const char* kModels[] = {"CM_RGB", "CM_HSI", "CM_HSV", "CM_YIQ"};
    // Models count from 1: model 3 records CM_HSV. Any other number records nothing.
    if (model >= 1 && model <= 4)
        setAttr("COLORMODEL", kModels[model - 1]);
}

void Statements::setChannelShown(int channel, bool shown) const
{
    // Channels count from 0 here and from 1 in the statement: channel 0 is recorded as CHANNEL1.
    setAttr("CHANNEL" + std::to_string(channel + 1), shown ? 1 : 0);
}

bool CreateGraphWindow(
    HWND mainWindow, WindowState& state, const VtDlgTemplate& dialogTemplate, DLGPROC procedure, void* record)
{
    // A macro running without a display gets success although no window is made, so state.dialog
    // can be null after a true answer.
    if (vtsysIsHeadless() && pfx::MacroRunning(mainWindow))
        return true;
    // Its first moves and sizes are the program's: none is recorded.
    ++state.quiet;
    HWND dialog = CreateDialogIndirectParam(vtsysModuleFromAddress(&dialogTemplate), &dialogTemplate, mainWindow,
        procedure, reinterpret_cast<LPARAM>(record));
    if (dialog)
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
    --state.quiet;
    // A skip flag still set after creation would swallow the user's first move or size.
    state.skipMove = state.skipSize = false;
    return dialog != nullptr;
}

void DestroyGraphWindow(WindowState& state)
{
    if (state.dialog && IsWindow(state.dialog) && !state.closing) {
        // Set before the call because DestroyWindow sends messages that may lead back here; the
        // flag stops a second destruction.
        state.closing = true;
        DestroyWindow(state.dialog);
    }
}

void AttachGraphWindow(HWND dialog, WindowState& state, void* record, HMENU menu, const VtDlgTemplate& dialogTemplate)
{
    state.dialog = dialog;
    state.skipMove = true;
    state.skipSize = true;
    SetWindowLongPtr(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    if (menu) {
        SetMenu(dialog, menu);
        // The menu bar takes its height from the client area: the window
        // grows by it so that the template's layout stays in view.
        RECT wanted {0, 0, dialogTemplate.cx, dialogTemplate.cy};
        // The template measures in dialog units, which depend on the dialog's font; the client
        // area is in pixels.
        MapDialogRect(dialog, &wanted);
        RECT client {}, outer {};
        GetClientRect(dialog, &client);
        GetWindowRect(dialog, &outer);
        // Only missing space is added: if 200 pixels are wanted and the client area has 180, the
        // outer height grows by 20. A larger client area is not shrunk.
        const int wider = std::max<int>(0, wanted.right - client.right);
        const int taller = std::max<int>(0, wanted.bottom - client.bottom);
        if (wider || taller)
            SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + taller,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Measured after the menu is attached and the window has grown, because LimitTrackSize uses
    // this as the smallest size allowed.
    RECT outer {};
    GetWindowRect(dialog, &outer);
    state.initialSize = {outer.right - outer.left, outer.bottom - outer.top};
}

void DetachGraphWindow(HWND dialog, WindowState& state)
{
    // Both links are cut, from the window to the record and from the state to the window, so
    // neither side reaches the other after this.
    SetWindowLongPtr(dialog, GWLP_USERDATA, 0);
    state.dialog = nullptr;
}

void InvalidateGraphArea(const WindowState& state, int id, bool erase)
{
    if (!state.dialog)
        return;
    // The area is a window of its own and is invalidated separately from the dialog around it.
    if (HWND area = GetDlgItem(state.dialog, id))
        InvalidateRect(area, nullptr, erase ? TRUE : FALSE);
    InvalidateRect(state.dialog, nullptr, erase ? TRUE : FALSE);
}

void PlaceItem(HWND dialog, int id, RECT units)
{
    if (HWND item = GetDlgItem(dialog, id)) {
        // The rectangle is a copy, so the conversion to pixels does not touch the caller's values.
        MapDialogRect(dialog, &units);
        SetWindowPos(item, nullptr, units.left, units.top, units.right - units.left, units.bottom - units.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void RecordMove(HWND dialog, const Statements& statements)
{
    WindowState& state = statements.state;
    // Moves of a minimised window or during sizing are not recorded. They return before the skip
    // flag is looked at, so it stays set for a later move.
    if (IsIconic(dialog) || state.sizing > 0)
        return;
    if (state.skipMove) {
        state.skipMove = false;
        return;
    }
    RECT outer {};
    GetWindowRect(dialog, &outer);
    // A child window is placed relative to its parent's client area, so its screen position is
    // converted. The style is tested too because GetParent also answers the owner of a popup
    // window.
    if (HWND parent = GetParent(dialog); parent && (GetWindowLongPtr(dialog, GWL_STYLE) & WS_CHILD)) {
        POINT corner {outer.left, outer.top};
        ScreenToClient(parent, &corner);
        outer.left = corner.x;
        outer.top = corner.y;
    }
    char statement[64];
    // The prefix is a view that need not end in a null, so its length is passed along.
    std::snprintf(statement, sizeof statement, "%.*sMove(%d, %d)", static_cast<int>(statements.prefix.size()),
        statements.prefix.data(), static_cast<int>(outer.left), static_cast<int>(outer.top));
    statements.record(statement);
}

void RecordSize(HWND dialog, const Statements& statements)
{
    WindowState& state = statements.state;
    if (state.skipSize) {
        state.skipSize = false;
        return;
    }
    RECT outer {};
    GetWindowRect(dialog, &outer);
    char statement[64];
    std::snprintf(statement, sizeof statement, "%.*sSize(%d, %d)", static_cast<int>(statements.prefix.size()),
        statements.prefix.data(), static_cast<int>(outer.right - outer.left + 1),
        static_cast<int>(outer.bottom - outer.top + 1));
    statements.record(statement);
}

void StretchItem(HWND dialog, int id, const WindowState& state, const RECT& client)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return;
    const RECT rect = pfx::childRect(dialog, item);
    // The item grows by the difference between the new client area and the one in state: from 400
    // to 450 wide, an item of 300 becomes 350. The state's client rectangle must therefore be
    // updated only after all items are stretched.
    const int width = rect.right - rect.left + (client.right - state.client.right);
    const int height = rect.bottom - rect.top + (client.bottom - state.client.bottom);
    // A strongly shrunk window still leaves each side at least one pixel.
    SetWindowPos(
        item, nullptr, rect.left, rect.top, std::max(1, width), std::max(1, height), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void RecordSystemCommand(const Statements& statements, WPARAM command)
{
    WindowState& state = statements.state;
    // The system uses the low four bits of a system command itself, so they are masked off before
    // comparing.
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        statements.call("Minimize");
        break;
    case SC_MAXIMIZE:
        statements.call("Maximize");
        // The move and size that follow belong to the command just recorded and must not become
        // statements of their own.
        state.skipMove = state.skipSize = true;
        break;
    case SC_RESTORE:
        statements.select();
        statements.call("Restore");
        state.skipMove = state.skipSize = true;
        break;
    default:
        break;
    }
}

void TellActivated(HWND mainWindow, HWND dialog, int clientId)
{
    pfx::Request(mainWindow, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
    pfx::Request(mainWindow, REQ_SET_ACTIVE_SLOT, clientId);
}

void LimitTrackSize(const WindowState& state, LPARAM info)
{
    // The initial size is zero until it has been measured, and Windows can ask for the limits
    // earlier, during creation; its defaults then stand.
    if (auto* limits = reinterpret_cast<MINMAXINFO*>(info); limits && state.initialSize.cx > 0) {
        limits->ptMinTrackSize.x = state.initialSize.cx;
        limits->ptMinTrackSize.y = state.initialSize.cy;
    }
}

void PassKeyToImage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND image = pfx::ActiveWindow(mainWindow))
        SendMessage(image, message, wParam, lParam);
}

bool ShowFromMacro(WindowState& state, int how)
{
    if (!state.dialog)
        return false;
    const Quiet quiet(state);
    state.skipMove = state.skipSize = true;
    ShowWindow(state.dialog, how);
    // Showing a window need not move or size it, so flags left unused are cleared, or they would
    // swallow the user's next action.
    state.skipMove = state.skipSize = false;
    return true;
}

bool MoveFromMacro(WindowState& state, int x, int y)
{
    if (!state.dialog)
        return false;
    const Quiet quiet(state);
    // The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(state.dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool SizeFromMacro(WindowState& state, int width, int height)
{
    if (!state.dialog)
        return false;
    const Quiet quiet(state);
    SetWindowPos(state.dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CloseFromMacro(WindowState& state)
{
    if (!state.dialog)
        return false;
    ++state.quiet;
    SendMessage(state.dialog, WM_CLOSE, 0, 0);
    return true;
}

void ShowItem(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}

void CheckMenuMark(HMENU menu, UINT id, bool on)
{
    CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void EnableMenuCommand(HMENU menu, UINT id, bool on)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

std::string Formatted(const char* format, int value)
{
    char text[64];
    // The format must take exactly one int. Text beyond 63 characters is cut.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace graphwin
