// The program-wide part of the application context: names and folders,
// the active image window, display resources, the progress display, the
// tool event table and the macro messages.  Each part is reached through
// Program(), a view into the context the application owns (context.h);
// the model may use it, so it never includes a user-interface header.
#ifndef VTWIN32_PROGRAMSTATE_H
#define VTWIN32_PROGRAMSTATE_H

#include "app.h"
#include "macromsg.h"
#include "progress.h"
#include "toolevent.h"
#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ToolEventContext {
    std::array<ToolSlot, TOOL_EVENT_SLOTS> slots {};
    int activeSlot = -1;
    HWND frontWindow = nullptr;
    bool shuttingDown = false;
};

struct ProgressDisplay {
    std::string text;
    std::string shownText;
    std::string savedText;
    int savedStart = 0;
    int savedEnd = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    HCURSOR restoreCursor = nullptr;
    bool busy = false;
    bool suspended = false;
    LPARAM owner = 0;
};

struct ProgressContext {
    ProgressDisplay state;
    ProgressCallback current = nullptr;
    ProgressStepHook stepHook = nullptr;
};

struct MacroMessageContext {
    int macroRunning = 0;
    int templateMode = 0;
    int repaintSuspended = 0;
    int counter = -2; // the next unique wait id counts down from -2
    int waitId = -1;
    int waitResult = -6;
    bool clickWait = false;
    HWND messageWindow = nullptr;
    MacroCommandHandler commandHandler = nullptr;
    // The progress callback whose address the macro library reads.
    ProgressCallback progressCallback = nullptr;
};

struct AppInfo {
    std::string appName = "Vistrel Prime";
    std::string appVersion = "6.1";
    std::string companyName = "Kestrane Systems, Inc.";
    std::string nameAndVersion = "Vistrel Prime 6.1";
    std::string registrySubKey;
    int menuLock = 1;
    int allowNewLook = 1;
    std::string programFolder;
    std::string siteProfilePath;
    std::string profilePath;
    std::string defaultDataFolder;
    std::string userDataFolder;
    std::string logsFolder;
    std::string menuFileName = "Complete.mnu";
    bool menuFileFromCommandLine = false;
    std::string helpFile;
    std::string supportHelpFile;
    bool firstIdle = true;
    bool exiting = false;
    std::vector<std::string> pendingCommandLineFiles;
    int commandLineFileFailures = 0;
    HANDLE startupMutex = nullptr;
    HANDLE sharedWindow = nullptr;
    void* sharedView = nullptr;
    uint32_t publishedId = 0; // the window id written into the shared record
};

struct ProgramState {
    AppInfo app;
    HWND activeImage = nullptr; // view of the active image window
    DisplayResources display;
    ProgressContext progress;
    ToolEventContext toolEvents;
    MacroMessageContext macroMessages;
};

// The program-wide part of the current application context.
ProgramState& Program();

#endif
