// The per-process state of the library that its parts share: the main
// window, whether this is the main program's process, and the list of
// programs started by VtAppRun.  Every field may be read and written by
// several threads at once.
#pragma once

#include "vtmcall32.h"

namespace vtmcall {

// The main window known to this process (null until known).
HWND knownMainWindow();
// True in the main program's process (set by InitIpc).
bool isMainProcess();
// The progress callback given to InitIpc (null elsewhere).
ProgressCallback knownProgressCallback();
// Reads the main window from "VT4IPCSharedMem" into the known window: 0, or
// MCR_NO_MAIN_WINDOW when there is none or the last lookup was less than
// 500 ms ago.
LONG findMainWindow();
// The next packet id of this process (never 0); a shared block named
// after it with kPacketNameFormat is this process's own.
DWORD newPacketId();
// Ends the programs started with VtAppRun flag 1 that still run and
// empties the list (server.cpp).
void terminateStartedPrograms();

} // namespace vtmcall

/* The library's macro entry (macroentry.cpp); not in the public header, as
 * every tool exports an entry of this name. */
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* callbackAddress);
