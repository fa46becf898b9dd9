/*
 * Small helpers over the platform's dialog, tool-tip and file-dialog calls; none of them keeps
 * state between calls. Text and paths go through buffers that leave room for the terminating null
 * and come back as std::string. The two helpers that end a dialog answer true only after EndDialog
 * was called, so a dialog procedure can ask them first and go on with its own commands on false.
 */
#include "ui/dialog_items.h"

#include "model/programinfo.h"
#include "vtsys/commdlg.h"
#include "vtutil/placement.h"

#include <cstdio>
#include <vector>

std::string DialogItemText(HWND dialog, int id, int limit)
{
    // GetDlgItemText counts the terminating null, hence the extra byte: a limit of 10 needs 11.
    // The zero fill makes an item without text give an empty string.
    std::vector<char> buffer(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemText(dialog, id, buffer.data(), limit + 1);
    return buffer.data();
}

bool ItemChecked(HWND dialog, int id)
{
    // The third state of a three-state box counts as not checked.
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void CheckItem(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void EnableItem(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void RestorePlaceKeepingSize(HWND window, const char* section, const char* key)
{
    // The size is read before the restore, which may change it; SWP_NOMOVE then keeps the restored
    // position.
    RECT own {};
    GetWindowRect(window, &own);
    if (RestoreWindowPlacement(window, GetMainWindow(), section, key))
        SetWindowPos(window, nullptr, 0, 0, own.right - own.left, own.bottom - own.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool EndDialogOnCancel(HWND dialog, UINT message, WPARAM wParam)
{
    if (message != WM_CLOSE && !(message == WM_COMMAND && LOWORD(wParam) == IDCANCEL))
        return false;
    EndDialog(dialog, IDCANCEL);
    return true;
}

bool EndDialogOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam)
{
    // WM_CLOSE needs no case here: the default dialog handling turns it into an IDCANCEL command.
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return false;
    EndDialog(dialog, LOWORD(wParam));
    return true;
}

void RelayToTooltip(HWND tooltip, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m {};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&m.pt);
    SendMessage(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

bool AskFilePath(const FileQuestion& question, std::string& path)
{
    // The dialog writes into this copy, so `path` stays as it was on Cancel or failure.
    char file[MAX_PATH] = {};
    std::snprintf(file, sizeof file, "%s", path.c_str());
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = question.owner;
    ofn.lpstrFilter = question.filter;
    ofn.nFilterIndex = question.filterIndex;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = question.folder;
    ofn.lpstrTitle = question.title;
    ofn.lpstrDefExt = question.extension;
    ofn.Flags = question.flags;
    if (!(question.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)))
        return false;
    path = file;
    return true;
}

void AddWindowTip(HWND tooltip, HWND owner, HWND tool, char* text, UINT flags)
{
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | flags;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = text;
    SendMessage(tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}
