// The main frame of the program and its window procedure.
#ifndef VTWIN32_MAINFRAME_H
#define VTWIN32_MAINFRAME_H

#include "ui/recovery.h"
#include "appfw/frame.h"
#include "vtsys/windows.h"

#include <functional>
#include <vector>

#define MAIN_FRAME_CLASS "AfxMDIFrame"

// The main window: an MDI frame whose client holds the image windows.  The
// object deletes itself when its window is gone.
class CMainFrame : public appfw::MdiFrameWnd {
public:
    CMainFrame();

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The status bar is not one of the framework's control bars: it keeps
    // its own place along the bottom and the MDI client takes the rest.
    void recalcLayout(bool notify = true) override;
    // The menu bar's accelerators, for keys of every window of the program.
    bool preTranslateMessage(MSG* msg) override;

protected:
    bool preCreateWindow(CREATESTRUCT& cs) override;
};

// Registers the frame's window class (20 extra bytes) with the framework's
// window procedure; false on failure.
// Gives the requests (requests/uiport.h) the functions of the user
// interface they call.
void InstallRequestPort();
bool RegisterMainFrameClass(HINSTANCE instance);
// Creates the frame: menu bar from the menu file, preferences, audit log,
// bars.  Returns the window or 0.
HWND CreateMainFrame(HINSTANCE instance);
// The menu file of the start: the last one read (or the command line's),
// the choice dialog when the prompt setting asks for it or the file is
// missing; the file read is remembered as LastMenu.
void ChooseMenuFileAtStart(HWND frame);

// Closes all image windows with their save prompts; 0 while a transient
// tool runs (string 30138).
int ConfirmCanExit(HWND owner);
// Tells the tools that the program ends (event 2004: they write their
// settings and close their windows), once a frame, on whichever path ends
// it first (closing the frame, the end of the session, the end of a
// headless run); false when they were told already.
bool TellToolsOfExit(HWND window, WPARAM wParam, LPARAM lParam);
// The end of the frame and of the tools, in this order: the tools are told
// (TellToolsOfExit, when not told yet), the frame is destroyed with every
// window in it (the tools' own dialogs and windows too, while their code is
// still loaded), and the tools are unloaded.
void DestroyFrameAndTools(HWND frame);

// Enables and greys the items of top-level menu `index` (its popup, or the
// whole menu bar when popup is 0) for the active image window, the
// recording and the macro that plays.
void UpdateMenuPopup(HMENU popup, int index);

// Runs the menu command whose accelerator text names the key of a key-down
// message (its greyed item runs nothing); true when the key is an
// accelerator of the frame's menu bar.
bool TranslateMenuAccelerator(HWND frame, const MSG* msg);

int RunNestedMessageLoop(int runUntilQuit, int stopCode, int mode);
int ShowContextHelp(UINT key);
int GetNestedLoopStopCode();
void SetNestedLoopStopCode(int code);
bool IsNestedLoopRunning();

// Hooks that the image windows install.
struct ImageWindowHooks {
    // Closes every image window, asking to save the modified ones; false
    // when one refused.
    std::function<bool(HWND owner)> closeAll;
    // The modified documents an unattended close saves for recovery.
    std::function<std::vector<RecoveryDocument>()> modifiedDocuments;
    // Drops every image window without asking (after recovery saving).
    std::function<void()> discardAll;
};
void SetImageWindowHooks(ImageWindowHooks hooks);

#endif
