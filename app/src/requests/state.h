// Program-wide values that application requests read or switch and that
// other parts of the program set: each starts at 0 (false) and lives until
// the program ends.
#ifndef VTWIN32_REQUEST_STATE_H
#define VTWIN32_REQUEST_STATE_H

#include "requests/uiport.h"
#include "vtsys/windows.h"

#include <string>
#include <vector>

// Process-wide values with no meaning to the program itself (170/171, 196).
int GetToolFlag();
void SetToolFlag(int on);
LRESULT NextToolCounter();

// Synchronised pan, scroll and zoom of the image windows.
bool GetSyncView();
void SetSyncView(bool on);

// The current-operation code (0 = none) the frame consults while busy.
int GetBusyCode();
void SetBusyCode(int code);

// Whether opened files go to the recent-files menu.
bool GetNoRecentFiles();
void SetNoRecentFiles(bool on);

// Set to 1 by the frame during its creation.
int GetFrameCreatedFlag();
void SetFrameCreatedFlag(int value);

// The port input/output driver handle opened at start.
HANDLE GetPortDriverHandle();
void SetPortDriverHandle(HANDLE handle);

// The shared command text block handed out by REQ_GET_SHARED_BLOCK.
constexpr int kSharedCommandBlockSize = 1024;
char* SharedCommandBlock();

// The requests' part of the application context.
struct RequestState {
    int toolFlag = 0;
    LRESULT counter = 0;
    bool syncView = false;
    int busyCode = 0;
    bool noRecent = false;
    int frameCreated = 0;
    HANDLE portDriver = nullptr;
    char sharedBlock[kSharedCommandBlockSize] = {};
    // 1 between drags; 2 while a drag moves the AOI without resizing it.
    int aoiMoveState = 1;
    // Where that drag began: an AOI set on another window or of another
    // kind ends no drag (a drag that never ended must not turn a later
    // outline into a move).
    HWND dragView = nullptr;
    int dragAoiType = 0;
    // The AOI at the start of a drag.  Rectangle or ellipse: its rectangle;
    // irregular: first and last point.
    LONG dragStart[4] = {0, 0, 0, 0};
    // What the user interface does for the requests (installed by it).
    UiPort ui = DefaultUiPort();
    // Tool modules that macro commands loaded and keep (at most 100), freed
    // when the program ends.
    std::vector<HMODULE> keptModules;
    // Set when a tool's macro entry answered the command being served: the
    // tool says why it failed itself.
    bool toolAnswered = false;
    // Why the command being served refused, in words of its own; empty: the
    // words of its code (macrocommand.cpp).
    std::string refusal;
};

// The requests' part of the current application context (context.h): the
// one the application bound, else the process's own.
RequestState& Requests();
// The application binds its context's request state while it lives (null
// unbinds).
void BindRequestState(RequestState* state);

#endif
