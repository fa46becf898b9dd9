// The macro commands that drive the main program's windows, menus and
// dialog controls the way a user would (appwindows.cpp, appcontrols.cpp).
//
// Menus, window geometry and the controls of dialogs belong to the main
// program's process: a window handle of another process only takes sent
// and posted messages there.  So every one of these commands is served by
// a function that runs in the main program's process.  Called there, the
// export calls it directly; called from another process, the export sends
// the arguments to the library's own entry (module "VTMCALL32") under the
// command's number below, and the entry calls the same function.
#ifndef VTMCALL32_APPCOMMANDS_H
#define VTMCALL32_APPCOMMANDS_H

#include "requestargs.h"
#include "vtmcall32.h"

#include <initializer_list>

namespace vtmcall {

// Numbers of the library's entry that run these commands in the main
// program's process, in the order of the exports' declarations.
enum AppCommand : WORD {
    kAppCloseAll = 3200,
    kAppExit = 3201,
    kAppMaximize = 3202,
    kAppMinimize = 3203,
    kAppRestore = 3204,
    kAppMove = 3205,
    kAppSize = 3206,
    kAppArrange = 3207,
    kAppSelectDoc = 3208,
    kAppUpdateDoc = 3209,
    kAppHide = 3210,
    kAppCloseTools = 3211,
    kDocClose = 3212,
    kDocCloseEx = 3213,
    kDocMaximize = 3214,
    kDocMinimize = 3215,
    kDocRestore = 3216,
    kDocMove = 3217,
    kDocSize = 3218,
    kAppMenuSelect = 3220,
    kAppWindow = 3221,
    kAppWndPos = 3222,
    kAppWndState = 3223,
    kAppCtl = 3224,
    kAppCtlText = 3225,
};

// True when `command` is one of the numbers above; its answer in `result`.
bool serveAppCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);
// The window and menu commands (appwindows.cpp) and the menu and control
// commands (appcontrols.cpp) behind serveAppCommand.
bool serveAppWindowCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);
bool serveAppControlCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);

// One argument of a request: a value, or an address with its flags and the
// size of the data behind it.
struct AppArg {
    LONG_PTR value = 0;
    DWORD flags = MACRO_ARG_VALUE;
    LONG size = 0;
};
inline AppArg appValue(LONG v)
{
    return {v, MACRO_ARG_VALUE, 0};
}
// A text the main program reads; a null text goes as the value 0.
inline AppArg appText(const char* s)
{
    return s ? AppArg {reinterpret_cast<LONG_PTR>(s), MACRO_ARG_IN_TEXT, -1} : AppArg {};
}
// A block read and written (null: the value 0).
inline AppArg appInOut(void* p, LONG size)
{
    return p ? AppArg {reinterpret_cast<LONG_PTR>(p), MACRO_ARG_IN | MACRO_ARG_OUT, size} : AppArg {};
}
// A text the main program writes, `size` bytes with the NUL (null: 0).
inline AppArg appOutText(char* p, LONG size)
{
    return p ? AppArg {reinterpret_cast<LONG_PTR>(p), MACRO_ARG_OUT_TEXT, size} : AppArg {};
}

// The main window of the prelude: the known one, else the one
// FindMainWindow finds; MCR_NO_MAIN_WINDOW when there is none.
LONG preludeMainWindow(HWND* mainWindow);
// Runs the command in the main program's process (see above) after the
// prelude: its answer, or the prelude's or the transport's failure.
// A failure is said on the error output headless under `name`.
LONG runInMainProgram(AppCommand command, std::initializer_list<AppArg> args, const char* name = __builtin_FUNCTION());

// Sends a message with the main program's macro-running flag set, then
// restores the flag as it was; the message's result.
LRESULT sendAsMacro(HWND mainWindow, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vtmcall

// Main window and image windows.  Each answers 0 unless noted; -1 when no
// main window is found, -6 when the image window it needs is missing.
VT_EXPORT LONG VtAppCloseAll(void);
VT_EXPORT LONG VtAppExit(void);
VT_EXPORT LONG VtAppMaximize(void);
VT_EXPORT LONG VtAppMinimize(void);
VT_EXPORT LONG VtAppRestore(void);
VT_EXPORT LONG VtAppMove(LONG x, LONG y);
VT_EXPORT LONG VtAppSize(LONG width, LONG height);
VT_EXPORT LONG VtAppArrange(LONG kind);
// The document id of the window it activated.
VT_EXPORT LONG VtAppSelectDoc(LONG doc);
VT_EXPORT LONG VtAppUpdateDoc(LONG doc);
VT_EXPORT LONG VtAppHide(LONG hide);
VT_EXPORT LONG VtAppCloseTools(void);
VT_EXPORT LONG VtDocClose(void);
VT_EXPORT LONG VtDocCloseEx(LONG doc);
VT_EXPORT LONG VtDocMaximize(void);
VT_EXPORT LONG VtDocMinimize(void);
VT_EXPORT LONG VtDocRestore(void);
VT_EXPORT LONG VtDocMove(LONG x, LONG y);
VT_EXPORT LONG VtDocSize(LONG width, LONG height);

// Menus, windows and controls.  Text buffers written here receive at most
// 260 characters and a NUL; value, rect and state are a 32-bit value, a
// RECT and a 16-bit value.  -6 a disabled menu item or a missing window,
// -2 a missing control, -1000 no tool window, -7 a bad scroll request.
VT_EXPORT LONG VtAppMenuSelect(LONG first, LONG second, const char* text, LONG kind);
VT_EXPORT LONG VtAppWindow(char* text, LONG* value, LONG kind);
VT_EXPORT LONG VtAppWndPos(const char* title, RECT* rect, LONG set);
VT_EXPORT LONG VtAppWndState(const char* title, SHORT* state, LONG set);
VT_EXPORT LONG VtAppCtl(const char* text, LONG kind, LONG* value);
VT_EXPORT LONG VtAppCtlText(const char* text, char* buffer, LONG set);

#endif // VTMCALL32_APPCOMMANDS_H
