// What the program's dialogs and bars do alike: read an item's text, read
// and set a check box, enable an item, bring a window back to its place,
// end a modal dialog on Cancel or on closing its window, ask for a file,
// hand the mouse to a tool-tip control, keep the object a dialog was
// created with and hand it the messages (a modeless editor's activation
// and close box alike for every editor).
#ifndef VTWIN32_UI_DIALOG_ITEMS_H
#define VTWIN32_UI_DIALOG_ITEMS_H

#include "model/toolevent.h"
#include "vtsys/commdlg.h"
#include "vtsys/windows.h"

#include <string>

// The text of item `id`: at most `limit` characters of it.
std::string DialogItemText(HWND dialog, int id, int limit);

bool ItemChecked(HWND dialog, int id);
void CheckItem(HWND dialog, int id, bool on);
void EnableItem(HWND dialog, int id, bool on);

// Puts a window back at the place kept in the settings under `section` and
// `key`; its size stays the one it has (its layout's, not the user's).
void RestorePlaceKeepingSize(HWND window, const char* section, const char* key);

// The Cancel button (IDCANCEL) and closing the window end a modal dialog
// with IDCANCEL.  True when `message` was one of them and the dialog ended:
// the dialog procedure then answers TRUE.
bool EndDialogOnCancel(HWND dialog, UINT message, WPARAM wParam);
// OK and Cancel end a modal dialog with their id.  True when `message` was
// one of them and the dialog ended: the dialog procedure then answers TRUE.
bool EndDialogOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam);

// The platform's open (or save) dialog of one file.  `path` gives the
// file it starts at and takes the one chosen; false when cancelled.
struct FileQuestion {
    HWND owner = nullptr;
    const char* filter = nullptr;
    const char* title = nullptr;
    const char* folder = nullptr;    // where it starts
    const char* extension = nullptr; // added to a name typed without one
    DWORD flags = OFN_HIDEREADONLY;
    DWORD filterIndex = 0;
    bool save = false;
};
bool AskFilePath(const FileQuestion& question, std::string& path);

// Adds the window `tool` of `owner` to a tool-tip control, with `text`
// (kept by the caller while the tip lives) and TTF_IDISHWND besides `flags`.
void AddWindowTip(HWND tooltip, HWND owner, HWND tool, char* text, UINT flags = 0);

// Hands a mouse message of `window` to its tool-tip control
// (TTM_RELAYEVENT), with the time and the cursor position of now.
void RelayToTooltip(HWND tooltip, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The object a dialog was created with (the lParam of WM_INITDIALOG, kept
// in the window's `slot` from then on); null before WM_INITDIALOG.
template<typename T> T* DialogData(HWND dialog, UINT message, LPARAM lParam, int slot = DWLP_USER)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtr(dialog, slot, lParam);
    return reinterpret_cast<T*>(GetWindowLongPtr(dialog, slot));
}

// The dialog procedure of a dialog made by an object (its address the
// creation parameter): every message goes to the object's member `Proc`;
// FALSE before WM_INITDIALOG.
template<typename T, INT_PTR (T::*Proc)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR CALLBACK ObjectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    T* object = DialogData<T>(dialog, message, lParam);
    return object ? (object->*Proc)(dialog, message, wParam, lParam) : FALSE;
}

// The dialog procedure of a modeless editor made by an object, as
// ObjectDialogProc: while the editor is active its keys go through the
// program's message loop (it is the front tool window); its OK button is
// the object's `Ok` (whatever that answers), its Cancel button and close
// box the object's `Cancel`; every other message goes to `Proc`.
template<typename T, INT_PTR (T::*Proc)(HWND, UINT, WPARAM, LPARAM), auto Ok, void (T::*Cancel)()>
INT_PTR CALLBACK EditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    T* object = DialogData<T>(dialog, message, lParam);
    if (!object)
        return FALSE;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFrontToolWindow(dialog);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            (object->*Ok)();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            (object->*Cancel)();
            return TRUE;
        }
        return (object->*Proc)(dialog, message, wParam, lParam);
    case WM_CLOSE:
        (object->*Cancel)();
        return TRUE;
    default:
        return (object->*Proc)(dialog, message, wParam, lParam);
    }
}

#endif
