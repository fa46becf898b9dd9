// The table windows' menu, frame and output commands (tablewin.h).
#include "kspfx/host.h"
#include "tablewin.h"

#include "ksgrid32.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>

#include <algorithm>
#include <iterator>

namespace blob {

namespace {

// Supplies the menu, the frame behaviour and the dialog procedure that the table windows have in
// common, calling back through tables of function pointers for what differs. tableDialogProcedure
// receives the messages: it hands initialisation, commands and destruction to the window's
// TableWindowClass, and most others to tableFrameMessage. A window's command handler passes menu
// ids on to tableCommand, which calls its TableCommands. On closing, the grid goes first, then the
// window, whose WM_DESTROY handler is expected to finish with tableWindowGone.
const MenuRow kFileMenu[] = {
    {kTableSave, "ﾃﾞｰﾀをﾌｧｲﾙに保存(&F)"},
    {kTableAppend, "ﾃﾞｰﾀをﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&A)"},
    {0, nullptr},
    {kTableCopyData, "ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&L)"},
    {kTablePrint, "ﾃﾞｰﾀを印刷(&P)"},
    {kTableCopyPicture, "表をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&T)"},
    {0, nullptr},
    {kTableTransfer, "データ転送(&D)"},
    {kTableTransferOptions, "データ転送のオプション(&O)"},
    {0, nullptr},
    {kTableClose, "閉じる(&C)"},
};

// The texts of the data export's messages.
constexpr UINT kStrNotWritten = 20470;
constexpr UINT kStrNotCopied = 20471;

} // namespace

HMENU createFileMenu(std::span<const MenuRow> rows)
{
    return CreateMenuBar("ﾌｧｲﾙ(&F)", rows);
}

HMENU createTableMenu()
{
    return createFileMenu(kFileMenu);
}

// Attaching a menu bar shrinks the client area, so the height is restored straight afterwards. If
// no menu can be made the window stays as it is.
void attachTableMenu(HWND window, const VtDlgTemplate& layout)
{
    HMENU menu = createTableMenu();
    if (!menu)
        return;
    SetMenu(window, menu);
    keepClientHeight(window, layout.cx, layout.cy);
}

void keepClientHeight(HWND window, short cx, short cy)
{
    RECT wanted {0, 0, cx, cy};
    // Turns dialog units into pixels using the dialog's font, so the window must be a dialog.
    MapDialogRect(window, &wanted);
    RECT client {};
    GetClientRect(window, &client);
    // Only ever grows the window. With 260 pixels wanted and 240 left under the menu, the outer
    // height gains 20; the width is kept.
    if (client.bottom >= wanted.bottom)
        return;
    RECT outer {};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left,
        outer.bottom - outer.top + (wanted.bottom - client.bottom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void detachTableMenu(HWND window)
{
    if (HMENU menu = GetMenu(window)) {
        // Taken off the window before it is destroyed, so the window never refers to a dead menu
        // and does not destroy it a second time itself.
        SetMenu(window, nullptr);
        DestroyMenu(menu);
    }
}

void TableFrame::start(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    // A client area of 480 by 260 gives a minimum of 480 by 240; the height cannot go below 0.
    minimum = {client.right - client.left, std::max<LONG>(0, client.bottom - client.top - 20)};
}

void TableFrame::limit(LPARAM minMaxInfo) const
{
    auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    // A zero width means start has not run yet, and the system's own limits then stand.
    if (!info || minimum.x <= 0)
        return;
    info->ptMinTrackSize = minimum;
}

void followSize(HWND window, WPARAM sizeKind)
{
    // A minimised window has no useful client area to lay the grid out in.
    if (sizeKind == SIZE_MINIMIZED)
        return;
    if (HWND grid = GetDlgItem(window, kTableGridId))
        SendMessage(grid, GM_LAYOUT, 0, 0);
}

void paintTableFrame(HWND window)
{
    PAINTSTRUCT ps {};
    // BeginPaint and EndPaint run even when nothing is drawn: without them the update region would
    // stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &ps);
    if (dc && !IsIconic(window)) {
        RECT line {};
        GetClientRect(window, &line);
        line.bottom = line.top + 2;
        KsDrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    EndPaint(window, &ps);
}

void eraseTableBackground(HWND window, WPARAM dc)
{
    HBRUSH brush = GetBkgndBrush(window);
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT client {};
    GetClientRect(window, &client);
    FillRect(reinterpret_cast<HDC>(dc), &client, brush);
    // A dialog procedure returns the message's real result through this slot; 1 says the
    // background is erased. It counts only because tableFrameMessage also answers TRUE.
    SetWindowLongPtr(window, DWLP_MSGRESULT, 1);
}

bool tableFrameMessage(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, const TableFrame* frame, INT_PTR& result)
{
    // Set in advance for the handled messages; the default case turns it back to FALSE so that the
    // dialog manager processes the rest.
    result = TRUE;
    switch (message) {
    case WM_GETMINMAXINFO:
        if (frame)
            frame->limit(lParam);
        return true;
    case WM_SIZE:
        followSize(window, wParam);
        return true;
    case WM_ERASEBKGND:
        eraseTableBackground(window, wParam);
        return true;
    case WM_PAINT:
        paintTableFrame(window);
        return true;
    case WM_CLOSE:
        closeTableWindow(window);
        return true;
    default:
        result = FALSE;
        return false;
    }
}

void closeTableWindow(HWND window)
{
    // DestroyWindow sends WM_DESTROY to the dialog before its children go, and that handler may
    // free the data the grid was built from, so the grid is released first.
    if (HWND grid = GetDlgItem(window, kTableGridId))
        GridDestroy(grid);
    DestroyWindow(window);
}

void tellFrontWindow(HWND window)
{
    pfx::Request(tool().app, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
    // With no window the active slot becomes -1, not this tool's slot.
    pfx::Request(tool().app, REQ_SET_ACTIVE_SLOT, window ? tool().slot : -1);
}

// Meant to be called while WM_DESTROY is handled: the handle is still valid then, so the placement
// can be read and the menu detached.
void tableWindowGone(HWND window, const char* statement, const char* placement)
{
    tellFrontWindow(nullptr);
    record(statement);
    SaveWindowPlacement(window, tool().app, kSettingsSection, placement);
    detachTableMenu(window);
}

void reportTableNotWritten(HWND window, const std::string& file)
{
    messageBox(window, text(kStrNotWritten) + file, MB_OK | MB_ICONEXCLAMATION);
}

void reportTableNotCopied(HWND window)
{
    messageBox(window, kStrNotCopied, MB_OK | MB_ICONEXCLAMATION);
}

bool copyTableData(HWND window, LONG flags, bool transfer)
{
    WaitCursor wait;
    // Nonzero means failure, and the transfer is then not started, since it follows only a
    // successful copy.
    if (CopyTable(window, kTableGridId, flags) != 0)
        return false;
    if (transfer)
        DDEclipboard();
    return true;
}

bool tableCommand(HWND window, UINT id, LPARAM lParam, const TableCommands& commands)
{
    switch (id) {
    case kTablePrint:
        commands.print(window);
        return true;
    case kTableSave:
    case kTableAppend:
        commands.save(window, id, lParam);
        return true;
    case kTableCopyData:
        commands.copy(window, lParam, false);
        return true;
    case kTableCopyPicture:
        // A window without a hasGrid entry skips the test; one whose entry answers false still has
        // the command taken, with nothing copied.
        if (!commands.hasGrid || commands.hasGrid(window)) {
            WaitCursor wait;
            GridToClipboard(GetDlgItem(window, kTableGridId), GRID_PICTURE);
        }
        return true;
    case kTableTransfer:
        commands.copy(window, lParam, true);
        return true;
    case kTableTransferOptions:
        // Disabled for the duration of the call, so this window takes no input until the options
        // are done.
        EnableWindow(window, FALSE);
        DDEoptions(tool().app);
        EnableWindow(window, TRUE);
        return true;
    // The dialog manager sends these ids for Enter and Esc, so both keys close the window like the
    // menu command.
    case IDOK:
    case IDCANCEL:
    case kTableClose:
        commands.close(window);
        return true;
    default:
        return false;
    }
}

bool raiseTableWindow(HWND window)
{
    // The handle may outlive its window, so it is checked with IsWindow as well as for null.
    if (!window || !IsWindow(window))
        return false;
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    return true;
}

void openTableWindow(HWND& open, const VtDlgTemplate& layout, DLGPROC procedure, const char* statement)
{
    if (raiseTableWindow(open))
        return;
    // Drops a stale handle first. The new one is not stored here: the window's own WM_INITDIALOG
    // handling must set it during the create call.
    open = nullptr;
    Tool& t = tool();
    HWND window = CreateDialogIndirectParam(t.instance, &layout, t.app, procedure, 0);
    if (!window)
        return;
    ShowWindow(window, SW_SHOW);
    // Reached only for a newly made window; raising an open one records nothing.
    record(statement);
}

void findBoxClicked(HWND window)
{
    EnableWindow(GetDlgItem(window, kTableScroll), IsDlgButtonChecked(window, kTableFind) == BST_CHECKED);
}

int boxChecked(HWND window, int id)
{
    // Any state other than checked counts as 0, including the indeterminate one.
    return IsDlgButtonChecked(window, id) == BST_CHECKED ? 1 : 0;
}

INT_PTR tableDialogProcedure(const TableWindowClass& kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        kind.initialise(window);
        return kind.initialAnswer;
    case WM_ACTIVATE:
        // The high word carries the minimised state, so only the low word is compared. FALSE is
        // returned to leave the default activation handling in place.
        if (LOWORD(wParam) != WA_INACTIVE)
            (kind.activated ? kind.activated : &tellFrontWindow)(window);
        return FALSE;
    case WM_COMMAND:
        kind.command(window, wParam, lParam);
        return TRUE;
    case WM_DESTROY:
        kind.destroyed(window);
        return TRUE;
    default:
        break;
    }
    INT_PTR result = FALSE;
    // Asked before the frame, so a window can take over sizing, painting or closing; the four
    // messages in the switch above never reach it.
    if (kind.own && kind.own(window, message, wParam, lParam, result))
        return result;
    if (kind.frameOf) {
        // frameOf is called afresh for each message, as the state may not exist yet or may already
        // be gone.
        tableFrameMessage(window, message, wParam, lParam, kind.frameOf(window), result);
        return result;
    }
    // Reached only by windows without a frame, which have no shared grid to release first.
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return TRUE;
    }
    return FALSE;
}

} // namespace blob
