// The program-wide part of the application context: what the start-up
// keeps, display resources, the progress display and the macro messages.
// Each part is reached through Program(), a view into the context the
// application owns (context.h).  The names and folders of the program are
// the model's (model/programinfo.h).
#ifndef VTWIN32_PROGRAMSTATE_H
#define VTWIN32_PROGRAMSTATE_H

#include "app.h"
#include "macromsg.h"
#include "progress.h"
#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
    int counter = -2; // the next unique wait id counts down from -2
    int waitId = -1;
    int waitResult = -6;
    bool clickWait = false;
    HWND messageWindow = nullptr;
    MacroCommandHandler commandHandler = nullptr;
    // The progress callback whose address the macro library reads.
    ProgressCallback progressCallback = nullptr;
};

// What the start-up machinery keeps between its steps.
struct StartupState {
    bool menuFileFromCommandLine = false;
    std::vector<std::string> pendingCommandLineFiles;
    int commandLineFileFailures = 0;
    HANDLE startupMutex = nullptr;
    HANDLE sharedWindow = nullptr;
    void* sharedView = nullptr;
    uint32_t publishedId = 0; // the window id written into the shared record
};

struct ProgramState {
    StartupState startup;
    DisplayResources display;
    ProgressContext progress;
    MacroMessageContext macroMessages;
};

// The program-wide part of the current application context.
ProgramState& Program();

#endif
