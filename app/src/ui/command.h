// The main frame's WM_COMMAND handler and opening files handed over by atom.
#ifndef VTWIN32_COMMAND_H
#define VTWIN32_COMMAND_H

#include "requests/menucommand.h"
#include "vtsys/windows.h"

#include <functional>
#include <string>

// Returns 1 when handled (the window procedure returns *result), 0 when the
// framework's default processing follows: the requests' menu command
// dispatcher (requests/dispatch.h) over their families and the user
// interface's (UiMenuCommandFamilies).
int MainCommandDispatcher(HWND mainWindow, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The families of menu commands that the user interface serves, in the
// order they are searched; installed in the requests' port.
MenuCommandFamilies UiMenuCommandFamilies();

// The frame's own state switched by menu commands.
// Hides the frame around the image windows (the client area fills the work
// area) or restores it; records "VtAppHide(%d)".
void ToggleAppHide(HWND mainWindow);
int IsAppHidden();
// Dark display mode on or off; returns the new state (the preference
// "PrfDarkMode" follows it).
int ToggleDarkMode(HWND mainWindow);
// The Window menu lists the visible image windows in z-order as items
// 606-615 and, below them, the window list item 616.
constexpr UINT kFirstWindowItem = MENU_WINDOW_ITEM_FIRST;
constexpr UINT kWindowListItems = MENU_WINDOW_ITEM_LAST - MENU_WINDOW_ITEM_FIRST + 1;
constexpr UINT kWindowListMoreItem = MENU_WINDOW_LIST;
// Activates the visible image window numbered id - 606 in z-order.
void ActivateWindowMenuItem(HWND mainWindow, UINT id);
// The Window popup of a menu bar: the column the menu file marks, else the
// second-to-last popup.
HMENU GetWindowMenuPopup(HMENU menuBar);
// Lists the image windows in the Window popup again; returns 1.
int RebuildWindowMenu(HWND mainWindow);
// Routes the MDI client's key presses to the main window and its menu
// refresh to RebuildWindowMenu.
void SubclassMdiClient(HWND client);
// Shows or hides a control bar; a shown floating bar is kept on the screen.
void ShowControlBarOnScreen(HWND bar, int show, int delay);
// Makes `name` the menu file and rebuilds the menu bar from it; false when
// the file gives no menu bar (the old one stays).
bool SwitchMenuFile(HWND mainWindow, const char* name);

// MSG_OPEN_FILE_ATOM: opens the named file; the atom is deleted in any case.
LRESULT OpenFileFromAtom(HWND mainWindow, ATOM atom);
// MSG_OPEN_SCRIPT_ATOM: macro file atom and macro name atom (either may be 0).
LRESULT OpenScriptFromAtoms(HWND mainWindow, ATOM fileAtom, ATOM nameAtom);

// This program's own command line reaches its main window without the
// session's atoms (a session that cannot be written would lose it): a file
// is queued and posted as MSG_OPEN_FILE_ATOM with atom 0 and
// kOwnCommandLineFile, the macro is posted as REQ_OPEN_SCRIPT.  False when
// the message could not be posted.
constexpr LPARAM kOwnCommandLineFile = 1;
bool PostOwnCommandLineFile(HWND mainWindow, const std::string& name);
LRESULT OpenOwnCommandLineFile(HWND mainWindow);
bool PostScriptRequest(HWND mainWindow, const std::string& file, const std::string& name);

// Opening an image file into a new image window; installed by the image
// windows.  Returns the new view window or 0.
using OpenImageFileHook = std::function<HWND(HWND mainWindow, const std::string& path)>;
void SetOpenImageFileHook(OpenImageFileHook hook);

// The record that MSG_OPEN_SCRIPT_ATOM hands to REQ_OPEN_SCRIPT.
struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int macroNumber;
};

// Files of this program's own command line (the words HandOverCommandLine
// posts to this program's main window) are noted when posted and reported
// when opened or not.  A headless run ends with exit status 2 when one of
// them could not be opened: nobody saw the message.
void NoteCommandLineFile(const std::string& name);
void ReportCommandLineFile(const std::string& name, bool opened);
int CommandLineFileFailures();

#endif
